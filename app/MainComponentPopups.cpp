#include "app/MainComponent.h"

#include "core/DevLog.h"

namespace
{
void logNotBuilt (const juce::String& name)
{
    DevLog::write (name + ": not built yet");
}
} // namespace

//==============================================================================
void MainComponent::showBarsPopupForTrack (int)
{
    logNotBuilt ("showBarsPopupForTrack");
}

void MainComponent::showTrackEffectsPopup (int)
{
    logNotBuilt ("showTrackEffectsPopup");
}
