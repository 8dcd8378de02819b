/*
 * The populate methods are empty and leave the track boxes as they are; the apply methods ignore
 * their arguments, change no selection and write one line with their own name to the dev log.
 */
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
void MainComponent::populateTrackSourceBoxes (bool) {}
void MainComponent::populateTrackMidiBoxes (bool) {}

void MainComponent::applyTrackSourceSelection (int)
{
    logNotBuilt ("applyTrackSourceSelection");
}

void MainComponent::applyTrackMidiInSelection (int, const juce::String&, int)
{
    logNotBuilt ("applyTrackMidiInSelection");
}

void MainComponent::applyTrackMidiOutSelection (int, const juce::String&, int)
{
    logNotBuilt ("applyTrackMidiOutSelection");
}
