/*
 * Builds one text from the names of all audio and MIDI devices, stores it in the settings and
 * compares it with the one stored before. When the two differ, both are logged and the settings
 * window opens shortly after.
 */
#include "app/MainComponent.h"

#include "core/AppSettings.h"

namespace
{
constexpr const char* kLastSeenDeviceListKey = "lastSeenDeviceList";

// A damaged stored list can be any size; the log and its view get only its start.
constexpr int kMaxLoggedListLength = 1000;

juce::String boundedForLog (const juce::String& list)
{
    return list.length() <= kMaxLoggedListLength ? list : list.substring (0, kMaxLoggedListLength) + "...";
}

juce::String sortedAndJoined (juce::StringArray names)
{
    // Sorting keeps a mere change in listing order from counting as a change. Duplicates stay, so
    // a second device of the same name does count.
    names.sort (true);
    return names.joinIntoString ("|");
}

juce::String midiNames (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;

    for (const auto& device : devices)
        names.add (device.name);

    return sortedAndJoined (names);
}
} // namespace

//==============================================================================
juce::String MainComponent::buildDeviceListSnapshot()
{
    return "audioOut:" + sortedAndJoined (backend.getOutputDeviceNames()) + ";audioIn:" + sortedAndJoined (backend.getInputDeviceNames())
           + ";midiIn:" + midiNames (midiDeviceListConnection.listInputs()) + ";midiOut:" + midiNames (midiDeviceListConnection.listOutputs());
}

void MainComponent::checkDeviceListChangedSinceLastRun()
{
    if (! backend.hasDeviceControls())
        return;

    auto& settings = AppSettings::get();
    const auto now = buildDeviceListSnapshot();
    const auto was = settings.getValue (kLastSeenDeviceListKey);

    // Stored before the comparison, so one change is reported once and the next run compares
    // against this list.
    settings.setValue (kLastSeenDeviceListKey, now);

    // Sorted ignoring case but compared exactly: a name that changed its case is a change.
    if (was.isEmpty() || was == now)
        return;

    appendLog ("Device list changed since last run");
    appendLog ("  was: " + boundedForLog (was));
    appendLog ("  now: " + boundedForLog (now));

    // Opened from the message loop, after the caller has returned; the component may be gone by
    // then.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (this)] {
        if (safe != nullptr)
            safe->showSettingsWindow();
    });
}
