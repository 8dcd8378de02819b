#include "app/MainComponent.h"

#include "core/DevLog.h"

//==============================================================================
void MainComponent::loadProjectFromFile (const juce::File&, bool)
{
    DevLog::write ("loadProjectFromFile: not built yet");
}
