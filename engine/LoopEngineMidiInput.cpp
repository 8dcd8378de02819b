/*
 * Passes each incoming MIDI message to the action dispatcher, the activity stamps, the capturing
 * tracks, the sync-record trigger and the harmonizer, in that order. Activity is stamped in
 * milliseconds per device, per channel and per track, and isRecentActivity judges such a stamp
 * against the present time. Device slots are claimed by an atomic swap on their key, so stamping
 * and reading them take no lock, while the track list is walked under trackListLock.
 */
#include "engine/LoopEngine.h"

#include "controls/MidiActionDispatcher.h"

using State = LoopStateMachine::State;

//==============================================================================
void LoopEngine::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    if (source == nullptr)
        return;

    const auto info = source->getDeviceInfo();
    consumeMidiInputMessage (message, info.identifier, info.name);
}

void LoopEngine::setActionDispatcher (MidiActionDispatcher* dispatcher)
{
    actionDispatcher.store (dispatcher);
}

void LoopEngine::consumeMidiInputMessage (const juce::MidiMessage& message, const juce::String& deviceIdentifier, const juce::String& deviceName)
{
    if (auto* dispatcher = actionDispatcher.load())
        dispatcher->handleIncomingMidiMessage (message, deviceIdentifier, deviceName);

    const auto* raw = message.getRawData();
    // Timing clock (0xf8) and active sensing (0xfe) arrive steadily from an idle device and would
    // make it look active all the time.
    const bool clockOrSensing = message.getRawDataSize() > 0 && (raw[0] == 0xf8 || raw[0] == 0xfe);

    if (! clockOrSensing)
    {
        const auto now = millisecondCounter();
        const int channel = message.getChannel();

        if (auto* slot = findOrClaimMidiDeviceSlot (midiDeviceKey (deviceIdentifier)))
        {
            slot->anyChannelMs.store (now, std::memory_order_relaxed);

            // System messages report channel 0 and so stamp only the device as a whole.
            if (channel >= 1 && channel <= 16)
                slot->channelMs[(size_t) channel - 1].store (now, std::memory_order_relaxed);
        }

        const juce::ScopedLock sl (trackListLock);

        for (auto& track : tracks)
        {
            const auto id = track->getMidiInDeviceId();

            if (id.isEmpty() || id != deviceIdentifier)
                continue;

            const int wanted = track->midiInChannel.load();

            // A wanted channel of 0 means any channel, and a message without a channel counts for
            // each track on this device.
            if (wanted == 0 || channel == 0 || channel == wanted)
                track->midiInActivityMs.store (now, std::memory_order_relaxed);
        }
    }

    recordMidiIntoCapturingTracks (message, true, deviceIdentifier, 0);

    if (syncRecord.load())
        offerSyncRecordTrigger (message, deviceIdentifier);

    if (harmonizerEnabled.load())
        offerMidiToHarmonizer (message, deviceIdentifier);
}

void LoopEngine::offerSyncRecordTrigger (const juce::MidiMessage& message, const juce::String& deviceIdentifier)
{
    // On the tempo clock an armed track starts on the bar line, never on a note.
    if (! message.isNoteOn (false) || followingTempoClock())
        return;

    const juce::ScopedLock sl (trackListLock);

    // Once a track sounds, a note must not start a recording.
    for (const auto& track : tracks)
        if (track->sounds())
            return;

    for (auto& track : tracks)
    {
        if (track->state.load() != State::Armed)
            continue;

        const auto id = track->getMidiInDeviceId();

        if (id.isEmpty() || id != deviceIdentifier)
            continue;

        const int wanted = track->midiInChannel.load();

        if (wanted != 0 && wanted != message.getChannel())
            continue;

        // recordSyncArmedTrack consumes this flag and then starts the take at the first sample of
        // its block.
        track->midiSyncTriggered.exchange (true);

        // The triggering note is the first event of the loop.
        const juce::ScopedLock sequenceLock (track->midiSequenceLock);
        track->midiSequence.addEvent (message.withTimeStamp (0.0));
        track->midiGeneration.fetch_add (1);
    }
}

//==============================================================================
int LoopEngine::midiDeviceKey (const juce::String& deviceIdentifier) noexcept
{
    // Setting the lowest bit keeps the key from being 0, which marks a free slot. Hashes that
    // differ only in that bit share a key.
    return deviceIdentifier.hashCode() | 1;
}

MidiDeviceActivity* LoopEngine::findOrClaimMidiDeviceSlot (int key) noexcept
{
    for (auto& slot : midiDeviceActivity)
    {
        int current = slot.deviceKey.load();

        if (current == key)
            return &slot;

        if (current == 0)
        {
            // When the swap fails, current holds the key that got in first. If that is the same
            // key, the slot is still the right one; otherwise the search goes on.
            if (slot.deviceKey.compare_exchange_strong (current, key) || current == key)
                return &slot;
        }
    }

    // With every slot taken by other keys, the caller just leaves out the device stamp.
    return nullptr;
}

juce::uint32 LoopEngine::getMidiDeviceActivityMs (const juce::String& deviceIdentifier, int channel) const noexcept
{
    const int key = midiDeviceKey (deviceIdentifier);

    for (const auto& slot : midiDeviceActivity)
    {
        if (slot.deviceKey.load() != key)
            continue;

        if (channel <= 0)
            return slot.anyChannelMs.load (std::memory_order_relaxed);

        // Channels above 16 are read as 16, so the index stays within 0 to 15.
        return slot.channelMs[(size_t) std::min (channel, 16) - 1].load (std::memory_order_relaxed);
    }

    return 0;
}

bool LoopEngine::isRecentActivity (juce::uint32 stampMs, juce::uint32 nowMs) noexcept
{
    // A stamp of 0 means no activity yet. The unsigned difference stays right when the counter
    // wraps: stamp 0xfffffff0 and now 0x10 give 32 ms.
    return stampMs != 0 && nowMs - stampMs <= kMidiActivityWindowMs;
}
