/*
 * Opens the system's MIDI inputs and connects them to the loop engine, keeping two lists of
 * identifiers. Setup sorts the inputs into attached and busy ones, a retry moves those that open
 * later from busy to attached, and teardown detaches what the attached list holds. The lists are
 * changed together with the device manager's state, so an attachment made elsewhere would be
 * missed by the teardown.
 */
#include "host/StandaloneAudioHost.h"

#include "engine/LoopEngine.h"

//==============================================================================
juce::Array<juce::MidiDeviceInfo> StandaloneAudioHost::getAvailableMidiInputs()
{
    return juce::MidiInput::getAvailableDevices();
}

void StandaloneAudioHost::enableMidiInput (const juce::String& identifier)
{
    deviceManager.setMidiInputDeviceEnabled (identifier, true);
}

bool StandaloneAudioHost::isMidiInputEnabled (const juce::String& identifier)
{
    return deviceManager.isMidiInputDeviceEnabled (identifier);
}

void StandaloneAudioHost::attachMidiInput (const juce::String& identifier)
{
    // The engine itself is the callback; detaching has to name the same identifier and the same
    // engine to find this registration.
    deviceManager.addMidiInputDeviceCallback (identifier, &loopEngine);
}

void StandaloneAudioHost::detachMidiInput (const juce::String& identifier)
{
    deviceManager.removeMidiInputDeviceCallback (identifier, &loopEngine);
}

void StandaloneAudioHost::rememberAttached (const juce::String& identifier)
{
    attachedMidiInputIds.addIfNotAlreadyThere (identifier);
}

//==============================================================================
void StandaloneAudioHost::setupMidiInputs()
{
    const auto inputs = getAvailableMidiInputs();
    // The busy list is rebuilt from the current inputs, so identifiers from an earlier setup are
    // not retried.
    busyMidiInputIds.clear();
    juce::StringArray failedNames;

    for (const auto& input : inputs)
    {
        // Enabling comes before attaching, because the device manager registers a callback for a
        // named input only while that input is enabled.
        enableMidiInput (input.identifier);
        attachMidiInput (input.identifier);

        // Enabling returns no result here, so success is read back from the manager.
        if (isMidiInputEnabled (input.identifier))
        {
            rememberAttached (input.identifier);
        }
        else
        {
            busyMidiInputIds.add (input.identifier);
            failedNames.add (input.name);
        }
    }

    // With three inputs of which one is busy this reads "2 of 3".
    auto line = "MIDI inputs enabled: " + juce::String (inputs.size() - busyMidiInputIds.size()) + " of " + juce::String (inputs.size());

    if (! failedNames.isEmpty())
        line << " (would not open, probably in use by another app: " << failedNames.joinIntoString (", ") << ")";

    log (line);
}

void StandaloneAudioHost::teardownMidiInputs()
{
    // Also the inputs that have left the system's list since they were attached.
    for (const auto& identifier : attachedMidiInputIds)
        detachMidiInput (identifier);

    attachedMidiInputIds.clear();
}

bool StandaloneAudioHost::retryBusyMidiInputs()
{
    bool anyOpened = false;

    // Runs backwards because entries are removed on the way: taking out index 1 of three moves the
    // last one to index 1, and that one has already been tried.
    for (int i = busyMidiInputIds.size(); --i >= 0;)
    {
        // A copy, since the entry is removed from the list before the identifier is used again.
        const auto identifier = busyMidiInputIds[i];
        enableMidiInput (identifier);

        if (! isMidiInputEnabled (identifier))
            continue;

        busyMidiInputIds.remove (i);
        attachMidiInput (identifier);
        rememberAttached (identifier);
        log ("MIDI input opened on retry: " + identifier);
        anyOpened = true;
    }

    return anyOpened;
}
