/*
 * Turns played notes and a mono voice signal into harmonies mixed into the outputs, and turns the
 * voice's detected pitch into note events for tracks. Notes that reach the harmonizer are also
 * written into follower tracks that are recording or overdubbing, so a take keeps what was played.
 * renderHarmonizer stores the rendered block length in harmonizerBusLength, and
 * trackVoiceNoteForRecording trusts the detected pitch only while that length is above zero, so it
 * relies on the render having run. Switching on or off only leaves a reset request, which the next
 * render carries out.
 */
#include "engine/LoopEngine.h"

#include <cmath>

using State = LoopStateMachine::State;

//==============================================================================
void LoopEngine::setHarmonizerEnabled (bool on)
{
    // The exchange returns the old value, so only a real change drops the held notes; setting the
    // same value twice leaves them sounding.
    if (harmonizerEnabled.exchange (on) != on)
    {
        harmonizer.allNotesOff();
        harmonizerResetRequested.exchange (true);
    }
}

void LoopEngine::setHarmonizerMidiDevice (const juce::String& identifier)
{
    {
        const juce::ScopedLock sl (harmonizerMidiDeviceLock);
        harmonizerMidiDevice = identifier;
    }

    // Once the filter names another device, note-offs from the old one are turned away, so notes
    // it still holds would hang without this.
    harmonizer.allNotesOff();
}

juce::String LoopEngine::getHarmonizerMidiDevice() const
{
    const juce::ScopedLock sl (harmonizerMidiDeviceLock);
    return harmonizerMidiDevice;
}

void LoopEngine::offerMidiToHarmonizer (const juce::MidiMessage& message, const juce::String& deviceIdentifier)
{
    {
        const juce::ScopedLock sl (harmonizerMidiDeviceLock);

        // An empty identifier accepts every device.
        if (harmonizerMidiDevice.isNotEmpty() && harmonizerMidiDevice != deviceIdentifier)
            return;
    }

    // A note-on with velocity 0 counts as a note-off: the false here refuses it and the true in
    // the next test picks it up.
    if (message.isNoteOn (false))
        harmonizer.noteOn (message.getNoteNumber());
    else if (message.isNoteOff (true))
        harmonizer.noteOff (message.getNoteNumber());
    else if (message.isSustainPedalOn() || message.isSustainPedalOff())
        harmonizer.setSustainPedal (message.isSustainPedalOn());
    else if (message.isAllNotesOff() || message.isAllSoundOff())
        harmonizer.allNotesOff();
    else
        return;

    // Only messages the harmonizer acted on get this far; the final else has returned for the
    // rest.
    recordHarmonizerMidi (message);
}

void LoopEngine::recordHarmonizerMidi (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (trackListLock);

    for (auto& track : tracks)
    {
        auto& t = *track;

        if (! t.isFollower())
            continue;

        // Stays -1 in states that capture nothing, and the message is then not stored for this
        // track.
        long long position = -1;
        const auto state = t.state.load();

        if (state == State::Recording)
        {
            position = t.writePosition.load();
        }
        else if (state == State::Overdub)
        {
            const int length = t.length.load();

            if (length <= 0)
                continue;

            // The double modulo keeps the result in 0 to length - 1 even for a negative position:
            // -3 in a loop of 100 gives -3, then 97.
            position = ((t.playPosition.load() % length) + length) % length;
        }

        if (position >= 0)
            addTrackMidiEvent (t, message, (double) position);
    }
}

void LoopEngine::harmonizerNoteOn (int note)
{
    if (! harmonizerEnabled.load())
        return;

    harmonizer.noteOn (note);
    recordHarmonizerMidi (juce::MidiMessage::noteOn (1, note, 0.8f));
}

void LoopEngine::harmonizerNoteOff (int note)
{
    // Unlike the note-on, this is not gated by harmonizerEnabled, so a key released after
    // switching off still ends its note.
    harmonizer.noteOff (note);
    recordHarmonizerMidi (juce::MidiMessage::noteOff (1, note));
}

// Keys already down when a follower starts recording send no new note-on, so their notes are
// written into the take from the harmonizer's held notes.
void LoopEngine::serviceHarmoniesNotes()
{
    for (auto& track : tracks)
    {
        auto& t = *track;

        // The exchange consumes the start flag, so one start is served once. It is reached only
        // for followers, so another track's flag stays as it was.
        if (! t.isFollower() || ! t.harmoniesRecordingStarted.exchange (false))
            continue;

        const int base = t.writePosition.load();

        for (int note = 0; note < 128; ++note)
        {
            if (! harmonizer.isNoteHeld (note))
                continue;

            long long position = -1;
            const auto state = t.state.load();

            if (state == State::Recording)
            {
                position = (long long) t.writePosition.load() - base;
            }
            else if (state == State::Overdub)
            {
                const int length = t.length.load();

                if (length <= 0)
                    continue;

                position = ((t.playPosition.load() % length) + length) % length - base;
            }

            if (position >= 0)
                addTrackMidiEvent (t, juce::MidiMessage::noteOn (1, note, 0.8f), (double) position);
        }
    }
}

//==============================================================================
void LoopEngine::renderHarmonizer (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples) noexcept
{
    // Cleared first, so each early return below leaves a length of 0, which means no harmonizer
    // signal in this block.
    harmonizerBusLength.exchange (0);

    // Stands before the enabled test, so a reset requested by switching off is carried out too.
    if (harmonizerResetRequested.exchange (false))
        harmonizer.reset();

    if (! harmonizerEnabled.load() || numSamples > (int) harmonizerBus.size() || inputs == nullptr || numInputs <= 0)
        return;

    // The mono voice input: a channel, or the average of a pair.
    const int source = harmonizerInput.load();
    auto* voice = harmonizerScratch.data();
    // Out-of-range channels are clamped: channel 5 with two inputs reads input 1.
    const auto channel = [&] (int c) -> const float* { return inputs[juce::jlimit (0, numInputs - 1, c)]; };

    if (isSpecialSource (source))
    {
        std::fill_n (voice, numSamples, 0.0f);
    }
    else if (source >= 0)
    {
        const auto* in = channel (source);

        for (int i = 0; i < numSamples; ++i)
            voice[i] = in != nullptr ? in[i] : 0.0f;
    }
    else
    {
        // Negative sources name a pair of neighbouring channels: -1 and -2 start at channel 0, -3
        // at 1, -4 at 2. With three inputs, -4 gives a = 2 and b = 3 clamped to 2, so that one
        // channel is used alone. The 64-bit type lets the lowest int be negated without overflow.
        const long long first = source == -1 ? 0 : -(long long) source - 2;
        const int a = (int) juce::jlimit (0LL, (long long) numInputs - 1, first);
        const int b = (int) juce::jlimit (0LL, (long long) numInputs - 1, first + 1);
        const auto* left = inputs[a];
        const auto* right = inputs[b];

        for (int i = 0; i < numSamples; ++i)
        {
            const float l = left != nullptr ? left[i] : 0.0f;
            const float r = right != nullptr ? right[i] : 0.0f;
            voice[i] = a == b ? l : 0.5f * (l + r);
        }
    }

    harmonizer.process (voice, harmonizerBus.data(), numSamples);
    juce::FloatVectorOperations::multiply (harmonizerBus.data(), boundedGain (harmonizerLevel.load(), kMaxHarmonizerLevel), numSamples);
    // Set only once the bus holds the finished signal with its level applied.
    harmonizerBusLength.exchange (numSamples);

    if (outputs != nullptr)
        for (int o = 0; o < numOutputs; ++o)
            if (outputs[o] != nullptr)
                juce::FloatVectorOperations::add (outputs[o], harmonizerBus.data(), numSamples);
}

// Follows the sung note with a delay against flicker: a new note, or silence as -1, must last for
// a threshold time before it replaces voiceNote. The change is then pushed to each capturing track
// that uses the voice input, dated back by the samples counted before this block.
void LoopEngine::trackVoiceNoteForRecording (int numSamples) noexcept
{
    const int previous = voiceNote;

    // Up to two note events of this block: a note-off of the old note, a note-on of the new.
    struct NoteEvent
    {
        int note, velocity;
    };

    std::array<NoteEvent, 2> events {};
    int numEvents = 0;
    int offset = 0;

    const float hz = harmonizer.detectedHz.load();
    const bool pitched = harmonizerBusLength.load() > 0 && hz > 0.0f;
    // MIDI note number with fractions: 440 Hz gives 69, 880 Hz gives 81.
    const double m = pitched ? 69.0 + 12.0 * std::log2 ((double) hz / 440.0) : 0.0;

    // The held note keeps a margin wider than rounding: with 60 held, a pitch of 60.6 stays 60,
    // while 60.7 makes 61 a candidate.
    if (pitched && voiceNote >= 0 && std::abs (m - voiceNote) < 0.65)
    {
        voiceNoteCandidate = voiceNote;
        voiceNoteCandidateSamples = 0;
    }
    else
    {
        const int c = pitched ? juce::jlimit (0, 127, (int) std::lround (m)) : -1;

        if (c == voiceNote)
        {
            voiceNoteCandidate = c;
            voiceNoteCandidateSamples = 0;
        }
        else
        {
            if (c == voiceNoteCandidate)
            {
                // Taken before this block is added. With blocks of 512 at 48000 Hz, a note needs
                // 2160 samples: the fifth block reaches 2560, and the event is dated 2048 samples
                // back.
                offset = voiceNoteCandidateSamples;
                voiceNoteCandidateSamples += numSamples;
            }
            else
            {
                voiceNoteCandidate = c;
                offset = 0;
                voiceNoteCandidateSamples = numSamples;
            }

            // Silence needs longer than a new note, 2880 against 2160 samples at 48000 Hz, so
            // short gaps do not cut a note.
            const int threshold = (int) (voiceNoteSampleRate * (c < 0 ? 0.06 : 0.045));

            if (voiceNoteCandidateSamples >= threshold)
            {
                if (voiceNote >= 0)
                    events[(size_t) numEvents++] = { voiceNote, 0 };

                if (c >= 0)
                    events[(size_t) numEvents++] = { c, 100 };

                voiceNote = c;
                voiceNoteCandidateSamples = 0;
            }
        }
    }

    for (int j = 0; j < getNumTracks(); ++j)
    {
        auto& t = *tracks[(size_t) j];

        if (t.inputSource.load() != kSourceVoiceInput)
        {
            t.voiceNoteOpen = false;
            continue;
        }

        const auto push = [&] (int note, int velocity, long long position, int loopLength) {
            // The serial and clear count go along with the event; clearTrack raises the count, so
            // events pushed before a clear can be told from later ones.
            pushCapturedMidi ({ j, 1, note, velocity, (int) position, loopLength, 0, t.serial, t.clearCount.load() });
        };

        const auto state = t.state.load();
        const int length = t.length.load();

        if (state == State::Recording)
        {
            const int w = t.writePosition.load();

            // A capture that begins in the middle of a note gets its note-on here. It uses the
            // note from before this block's change, since the events below carry the change
            // itself.
            if (! t.voiceNoteOpen && previous >= 0)
                push (previous, 100, std::max (0, w), 0);

            for (int e = 0; e < numEvents; ++e)
                push (events[(size_t) e].note, events[(size_t) e].velocity, std::max (0, w - offset), 0);

            t.voiceNoteOpen = true;
        }
        else if (state == State::Overdub && length > 0)
        {
            const int p = t.playPosition.load();

            if (! t.voiceNoteOpen && previous >= 0)
                push (previous, 100, ((p % length) + length) % length, length);

            // Dating back may cross the loop start: position 100 less 2048 in a loop of 48000
            // becomes 46052.
            for (int e = 0; e < numEvents; ++e)
                push (events[(size_t) e].note, events[(size_t) e].velocity, (((long long) p - offset) % length + length) % length, length);

            t.voiceNoteOpen = true;
        }
        else
        {
            // When capture ends with a note open, its note-off goes on the loop's last sample. An
            // emptied track has no loop to close it in.
            if (t.voiceNoteOpen && previous >= 0 && length > 0 && state != State::Empty)
                push (previous, 0, length - 1, 0);

            t.voiceNoteOpen = false;
        }
    }
}
