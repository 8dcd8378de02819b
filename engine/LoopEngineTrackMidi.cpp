#include "engine/LoopEngine.h"

#include <vector>

using State = LoopStateMachine::State;

namespace
{
/** The loop position of a capturing track now, or -1 when it is not capturing. */
long long capturePosition (const LoopTrack& t) noexcept
{
    const auto state = t.state.load();

    if (state == State::Recording)
        return t.writePosition.load();

    if (state == State::Overdub)
    {
        const int length = t.length.load();
        return length > 0 ? ((t.playPosition.load() % length) + length) % length : -1;
    }

    return -1;
}

int firstEventAtOrAfter (const juce::MidiMessageSequence& sequence, double time) noexcept
{
    int low = 0, high = sequence.getNumEvents();

    while (low < high)
    {
        const int mid = (low + high) / 2;

        if (sequence.getEventPointer (mid)->message.getTimeStamp() < time)
            low = mid + 1;
        else
            high = mid;
    }

    return low;
}

/** Where a note recorded to end at offTime ends in a loop of length samples, its key first
    starting at firstOnTime: as recorded inside the loop, else wrapped round the loop's start
    when that is before the key first starts, else on the loop's last sample.
*/
double noteEndInLoop (double offTime, double firstOnTime, int length) noexcept
{
    if (offTime < length)
        return offTime;

    const double wrapped = offTime - length;
    return wrapped < firstOnTime ? wrapped : (double) (length - 1);
}

/** Ends every note of the sequence that would sound on past the end of a loop of length
    samples. Events at or past the end never play: a note-off there is moved into the loop, and
    a note that has none gets one on the loop's last sample. Running it again changes nothing.
    True when it changed the sequence.
*/
bool endNotesHeldPastTheLoopEnd (juce::MidiMessageSequence& sequence, int length)
{
    constexpr int kKeys = 16 * 128;
    std::vector<double> firstOn ((size_t) kKeys, -1.0);
    std::vector<bool> sounding ((size_t) kKeys, false), endedBeforeFirstOn ((size_t) kKeys, false);
    bool moved = false;

    for (auto* event : sequence)
    {
        auto& m = event->message;

        if (! m.isNoteOnOrOff() || m.getChannel() < 1)
            continue;

        const auto key = (size_t) ((m.getChannel() - 1) * 128 + m.getNoteNumber());
        const double time = m.getTimeStamp();

        if (time >= length)
        {
            if (m.isNoteOff() && sounding[key])
            {
                const double end = noteEndInLoop (time, firstOn[key], length);
                m.setTimeStamp (end);
                moved = true;
                sounding[key] = false;
                endedBeforeFirstOn[key] = endedBeforeFirstOn[key] || end < firstOn[key];
            }

            continue;
        }

        if (m.isNoteOn())
        {
            if (firstOn[key] < 0.0)
                firstOn[key] = time;

            sounding[key] = true;
        }
        else
        {
            sounding[key] = false;

            if (firstOn[key] < 0.0)
                endedBeforeFirstOn[key] = true;
        }
    }

    if (moved)
        sequence.sort();

    bool added = false;

    for (int key = 0; key < kKeys; ++key)
    {
        // A note-off before the key's first note-on ends it on every later pass.
        if (sounding[(size_t) key] && ! endedBeforeFirstOn[(size_t) key])
        {
            sequence.addEvent (juce::MidiMessage::noteOff (key / 128 + 1, key % 128, (juce::uint8) 0).withTimeStamp ((double) (length - 1)));
            added = true;
        }
    }

    return moved || added;
}
} // namespace

//==============================================================================
void LoopEngine::addTrackMidiEvent (LoopTrack& t, const juce::MidiMessage& message, double position)
{
    const juce::ScopedLock sl (t.midiSequenceLock);
    applyPendingRetire (t);
    t.midiSequence.addEvent (message.withTimeStamp (position));
    t.midiGeneration.fetch_add (1);
}

void LoopEngine::recordMidiIntoCapturingTracks (const juce::MidiMessage& message, bool checkRouting, const juce::String& deviceIdentifier, int sampleOffset)
{
    if (! (getSampleRate() > 0.0))
        return;

    const juce::ScopedLock sl (trackListLock);

    for (auto& track : tracks)
    {
        auto& t = *track;
        const auto position = capturePosition (t);

        if (position < 0)
            continue;

        if (checkRouting)
        {
            const auto id = t.getMidiInDeviceId();
            const int wanted = t.midiInChannel.load();

            if (id.isEmpty() || id != deviceIdentifier)
                continue;

            if (wanted != 0 && message.getChannel() != 0 && message.getChannel() != wanted)
                continue;
        }

        long long at = position + sampleOffset;
        const int length = t.length.load();

        // An overdub is in loop time already: what falls past the end wraps round it.
        if (t.state.load() == State::Overdub && length > 0)
            at %= length;

        if (at >= 0)
            addTrackMidiEvent (t, message, (double) at);
    }
}

//==============================================================================
void LoopEngine::retireTrackMidi (LoopTrack& t) noexcept
{
    // The clearing thread may be the audio thread: it never waits for a writer here.
    const juce::ScopedTryLock sl (t.midiSequenceLock);

    if (! sl.isLocked())
    {
        t.midiRetirePending.exchange (true);
        return;
    }

    t.midiRetirePending.exchange (true);
    applyPendingRetire (t);
}

void LoopEngine::applyPendingRetire (LoopTrack& t) noexcept
{
    if (! t.midiRetirePending.exchange (false))
        return;

    if (t.retiredMidiSequence.getNumEvents() == 0)
        t.midiSequence.swapWith (t.retiredMidiSequence);
    else
        t.midiSequence.clear(); // cleared twice before the tick: freed in place

    t.midiGeneration.fetch_add (1);
}

void LoopEngine::installTrackMidi (LoopTrack& t, juce::MidiMessageSequence& sequence)
{
    const juce::ScopedLock sl (t.midiSequenceLock);
    applyPendingRetire (t);
    t.midiSequence.swapWith (sequence);
    t.midiGeneration.fetch_add (1);
}

void LoopEngine::collectRetiredTrackMidi()
{
    for (auto& track : tracks)
    {
        juce::MidiMessageSequence retired;

        {
            const juce::ScopedLock sl (track->midiSequenceLock);
            applyPendingRetire (*track);
            track->retiredMidiSequence.swapWith (retired);
        }
    }
}

//==============================================================================
void LoopEngine::collectTrackMidiWindow (const LoopTrack& t, int start, int numSamples, int loopLength, int offsetBase, bool late) noexcept
{
    const auto& sequence = t.midiSequence;

    // Only 1..16 name a channel: any other stored value keeps the recorded one.
    const int storedChannel = t.midiOutChannel.load();
    const int outChannel = storedChannel >= 1 && storedChannel <= 16 ? storedChannel : 0;
    const long long end = (long long) start + numSamples;

    const auto add = [&] (const juce::MidiMessage& m, int offset) {
        const auto* raw = m.getRawData();
        const int size = m.getRawDataSize();

        // The buffer was sized at preparation; what does not fit waits for no one.
        if (trackMidiBuffer.data.size() + size + 16 > kTrackMidiBufferBytes)
            return;

        if (outChannel > 0 && m.getChannel() > 0 && size <= 3)
        {
            juce::uint8 bytes[3] = { (juce::uint8) ((raw[0] & 0xf0) | (outChannel - 1)), size > 1 ? raw[1] : (juce::uint8) 0, size > 2 ? raw[2] : (juce::uint8) 0 };
            trackMidiBuffer.addEvent (bytes, size, offset);
        }
        else
        {
            trackMidiBuffer.addEvent (raw, size, offset);
        }
    };

    const auto scan = [&] (long long from, long long to, long long shift) {
        for (int i = firstEventAtOrAfter (sequence, (double) from); i < sequence.getNumEvents(); ++i)
        {
            const auto& m = sequence.getEventPointer (i)->message;
            const auto time = (long long) m.getTimeStamp();

            if (time >= to)
                break;

            if (time >= from)
                add (m, late ? offsetBase : offsetBase + (int) (time + shift));
        }
    };

    scan (start, std::min (end, (long long) loopLength), -start);

    if (end > loopLength)
        scan (0, end - loopLength, (long long) loopLength - start);
}

void LoopEngine::processMidiForBlock (LoopTrack& track, int numSamples, int loopLength, int blockOffset)
{
    if (numSamples <= 0 || loopLength <= 0)
        return;

    const auto outputKey = track.midiOutKey.load();

    // The output changed: what sounds at the old one ends there first.
    if (track.outputNotesKey != outputKey)
    {
        for (auto word : track.outputNotesOn)
        {
            if (word != 0)
            {
                releaseHangingNotes (track);
                break;
            }
        }

        track.outputNotesKey = outputKey;
    }

    if (outputKey == 0)
        return;

    const int start = std::max (0, track.playPosition.load()) % loopLength;
    trackMidiBuffer.clear();

    {
        // Writers allocate under this lock: a block never waits for them. The part of the loop
        // a busy lock kept back is sent, late, with the next block.
        const juce::ScopedTryLock sl (track.midiSequenceLock);

        if (! sl.isLocked())
        {
            if (track.midiMissedSamples == 0)
                track.midiMissedFrom = start;

            track.midiMissedSamples = std::min (loopLength, track.midiMissedSamples + numSamples);
            return;
        }

        applyPendingRetire (track);

        if (track.midiMissedSamples > 0)
        {
            collectTrackMidiWindow (track, track.midiMissedFrom, track.midiMissedSamples, loopLength, blockOffset, true);
            track.midiMissedSamples = 0;
        }

        collectTrackMidiWindow (track, start, numSamples, loopLength, blockOffset, false);
    }

    if (trackMidiBuffer.isEmpty())
        return;

    track.midiOutActivityMs.store (millisecondCounter(), std::memory_order_relaxed);

    // Remember what sounds at the receiver, so that a stop, mute or clear can end it.
    for (const auto metadata : trackMidiBuffer)
    {
        const auto* raw = metadata.data;

        if (metadata.numBytes < 3 || (raw[0] & 0xe0) != 0x80)
            continue;

        const int bit = (raw[0] & 0x0f) * 128 + (raw[1] & 0x7f);
        auto& word = track.outputNotesOn[(size_t) bit / 64];
        const auto mask = (juce::uint64) 1 << (bit % 64);

        if ((raw[0] & 0xf0) == 0x90 && raw[2] > 0)
            word |= mask;
        else
            word &= ~mask;
    }

    if (getSampleRate() > 0.0)
        sendTrackMidiToKey (outputKey, trackMidiBuffer);
}

void LoopEngine::releaseHangingNotes (LoopTrack& t) noexcept
{
    // What a busy lock kept back belongs to this play of the loop; a later play must not send it.
    t.midiMissedSamples = 0;

    bool any = false;

    for (auto word : t.outputNotesOn)
        any = any || word != 0;

    if (! any)
        return;

    trackMidiBuffer.clear();

    for (size_t w = 0; w < t.outputNotesOn.size(); ++w)
    {
        for (int b = 0; b < 64 && t.outputNotesOn[w] != 0; ++b)
        {
            if ((t.outputNotesOn[w] & ((juce::uint64) 1 << b)) == 0)
                continue;

            const int bit = (int) w * 64 + b;
            const juce::uint8 bytes[3] = { (juce::uint8) (0x80 | (bit / 128)), (juce::uint8) (bit % 128), 0 };
            trackMidiBuffer.addEvent (bytes, 3, 0);
        }

        t.outputNotesOn[w] = 0;
    }

    // To the output the notes went to, whatever the track's output is now.
    if (getSampleRate() > 0.0)
        sendTrackMidiToKey (t.outputNotesKey, trackMidiBuffer);
}

bool LoopEngine::sendTrackMidiToKey (juce::int64 outputKey, const juce::MidiBuffer& buffer) noexcept
{
    const double rate = getSampleRate();

    if (! (rate > 0.0))
        return false;

    bool pushed = false;

    {
        const juce::ScopedLock sl (midiOutputsLock);

        for (const auto& entry : midiOutputs)
        {
            if (entry.second != nullptr && entry.second->key == outputKey)
            {
                pushed = entry.second->fifo.pushBlock (buffer, juce::Time::getMillisecondCounterHiRes(), rate);
                break;
            }
        }
    }

    if (pushed)
        midiSendSignal.signal();

    return pushed;
}

//==============================================================================
void LoopEngine::pushCapturedMidi (const GrooveMidiNote& note) noexcept
{
    const auto scope = capturedMidiFifo.write (1);

    if (scope.blockSize1 > 0)
        capturedMidi[(size_t) scope.startIndex1] = note;
    else if (scope.blockSize2 > 0)
        capturedMidi[(size_t) scope.startIndex2] = note;
}

LoopTrack* LoopEngine::findTrackBySerial (juce::uint32 serial) const noexcept
{
    for (const auto& track : tracks)
        if (track->serial == serial)
            return track.get();

    return nullptr;
}

void LoopEngine::serviceDrumMachineMidi()
{
    if (capturedMidiFifo.getNumReady() > 0)
    {
        const juce::ScopedLock sl (trackListLock);
        const auto scope = capturedMidiFifo.read (capturedMidiFifo.getNumReady());

        const auto write = [this] (const GrooveMidiNote& r) {
            // The track the note was made for, in the take it was made in.
            auto* t = findTrackBySerial (r.trackSerial);

            if (t == nullptr || t->clearCount.load() != r.trackClearCount || t->state.load() == State::Empty)
                return;

            if (r.velocity > 0)
                addTrackMidiEvent (*t, juce::MidiMessage::noteOn (r.channel, r.note, (juce::uint8) r.velocity), r.samplePosition);

            if (r.velocity == 0 || r.durationSamples > 0)
            {
                long long off = (long long) r.samplePosition + r.durationSamples;

                if (r.loopLength > 0)
                    off %= r.loopLength;

                addTrackMidiEvent (*t, juce::MidiMessage::noteOff (r.channel, r.note, (juce::uint8) 0), (double) off);
            }

            // Made during a first take that has closed since: its end is placed below.
            if (r.loopLength == 0 && t->length.load() > 0)
                t->heldNotesEndedForClear.reset();
        };

        for (int i = 0; i < scope.blockSize1; ++i)
            write (capturedMidi[(size_t) (scope.startIndex1 + i)]);

        for (int i = 0; i < scope.blockSize2; ++i)
            write (capturedMidi[(size_t) (scope.startIndex2 + i)]);
    }

    // Only this thread changes the list, so it is walked without the list lock.
    for (auto& track : tracks)
    {
        auto& t = *track;
        const auto clears = t.clearCount.load();
        const auto state = t.state.load();

        // An overdub still records the notes it holds: its loop is looked at once it plays.
        if (t.length.load() <= 0 || t.heldNotesEndedForClear == clears || (state != State::Playing && state != State::Stopped))
            continue;

        const juce::ScopedLock sl (t.midiSequenceLock);
        applyPendingRetire (t);

        // A clear since the count was read leaves the new take to a later tick.
        const int length = t.length.load();

        if (length > 0 && t.clearCount.load() == clears)
        {
            if (endNotesHeldPastTheLoopEnd (t.midiSequence, length))
                t.midiGeneration.fetch_add (1);

            t.heldNotesEndedForClear = clears;
        }
    }
}

//==============================================================================
float LoopEngine::readPadMixAtSample (int channel, int sample) const noexcept
{
    const int channels = padMix.getNumChannels();

    if (channels == 0 || ! juce::isPositiveAndBelow (sample, padMix.getNumSamples()))
        return 0.0f;

    return padMix.getSample (std::min (channel, channels - 1), sample);
}

void LoopEngine::renderDelayedPadForRecording (int numSamples) noexcept
{
    const int n = padRecordDelayLine.getNumSamples();

    if (delayedPadMix.getNumChannels() == 0 || n <= 0)
        return;

    // Such a block renders neither the pads nor the drum machine's bus: the feed must hold
    // nothing of the last block. The lines wait, as the pad hits do.
    if (numSamples > delayedPadMix.getNumSamples())
    {
        delayedPadMix.clear();
        delayedDrumMachineBus.clear();
        return;
    }

    const int d = juce::jlimit (0, n - 1, padRecordDelaySamples.load());

    // A plain delay by d: the first d samples of a run come from the line as it was before the
    // run, the rest straight from the source; then the run goes into the line. Runs are at most
    // the line's length, so that each wraps the line at most once.
    const auto delay = [&] (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& line, juce::AudioBuffer<float>& delayed,
                            int offset, int count) {
        const bool haveSource = source.getNumChannels() > 0 && source.getNumSamples() >= numSamples;
        const int p = recordDelayWritePosition;
        const int fromLine = std::min (d, count);

        for (int c = 0; c < std::min (2, delayed.getNumChannels()); ++c)
        {
            const float* in = haveSource ? source.getReadPointer (std::min (c, source.getNumChannels() - 1)) + offset : nullptr;
            float* ring = line.getWritePointer (std::min (c, line.getNumChannels() - 1));
            float* out = delayed.getWritePointer (c) + offset;

            const int readStart = p - d < 0 ? p - d + n : p - d;
            const int firstRead = std::min (fromLine, n - readStart);
            juce::FloatVectorOperations::copy (out, ring + readStart, firstRead);
            juce::FloatVectorOperations::copy (out + firstRead, ring, fromLine - firstRead);

            if (in != nullptr)
                juce::FloatVectorOperations::copy (out + fromLine, in, count - fromLine);
            else
                juce::FloatVectorOperations::clear (out + fromLine, count - fromLine);

            const int firstWrite = std::min (count, n - p);

            if (in != nullptr)
            {
                juce::FloatVectorOperations::copy (ring + p, in, firstWrite);
                juce::FloatVectorOperations::copy (ring, in + firstWrite, count - firstWrite);
            }
            else
            {
                juce::FloatVectorOperations::clear (ring + p, firstWrite);
                juce::FloatVectorOperations::clear (ring, count - firstWrite);
            }
        }
    };

    const bool drumMachineLine = drumMachineRecordDelayLine.getNumSamples() == n && numSamples <= delayedDrumMachineBus.getNumSamples();

    if (! drumMachineLine)
        delayedDrumMachineBus.clear();

    for (int offset = 0; offset < numSamples;)
    {
        const int count = std::min (n, numSamples - offset);
        delay (padMix, padRecordDelayLine, delayedPadMix, offset, count);

        if (drumMachineLine)
            delay (drumMachineBus, drumMachineRecordDelayLine, delayedDrumMachineBus, offset, count);

        recordDelayWritePosition = (recordDelayWritePosition + count) % n;
        offset += count;
    }
}
