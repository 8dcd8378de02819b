/*
 * Starts, stops and resumes the drum machine's sequencer, renders it against a transport, and
 * turns its hits into captured notes for tracks that take it as input. The flag grooveStartPending
 * ties a stop-all to a later play-all. Hits wait in grooveHitsToRecord across blocks, so queueing
 * must run once per block with that block's length.
 */
#include "engine/LoopEngine.h"

#include <cmath>

using State = LoopStateMachine::State;

//==============================================================================
void LoopEngine::startGroove (bramble::GrooveSection section)
{
    // On the tempo clock with nothing else going, the drum machine starts the performance.
    if (followingTempoClock() && ! anyTrackActive())
        tempoClockPosition.exchange (0);

    grooveStartPending.exchange (false);
    grooveMachine.sequencer.start (section);
}

void LoopEngine::stopGroove()
{
    grooveStartPending.exchange (false);
    grooveMachine.sequencer.stop();
}

void LoopEngine::stopGrooveForStopAll() noexcept
{
    // Read before the stop below, which would hide that it was running. A second stop-all leaves
    // an earlier pending resume standing.
    if (grooveMachine.isActive())
        grooveStartPending.exchange (true);

    grooveMachine.sequencer.stop();
}

void LoopEngine::resumeGrooveForPlayAll (bool clockRuns) noexcept
{
    if (! grooveStartPending.load() || grooveMachine.isActive())
        return;

    // Without the tempo clock only a known project tempo brings the drum machine back.
    if (! clockRuns && ! (getProjectBpm() > 0.0))
        return;

    grooveStartPending.exchange (false);
    grooveMachine.sequencer.start ((bramble::GrooveSection) grooveMachine.sequencer.mainSection.load());
}

//==============================================================================
void LoopEngine::renderGroove (float* const* outputs, int numOutputs, int numSamples, bool clockRuns, long long clockStart,
                               int masterPhase, int masterLength, int masterBeats) noexcept
{
    bool hasTempo = false;
    long long transport = 0;
    double samplesPerBeat = 0.0;

    // The running clock wins: at 120 BPM and 48000 Hz a beat is 24000 samples. Otherwise the
    // master loop sets it: 96000 samples over 4 beats give 24000 too. With neither, hasTempo stays
    // false.
    if (clockRuns)
    {
        hasTempo = true;
        transport = clockStart;
        samplesPerBeat = getSampleRate() * 60.0 / tempoBpm.load();
    }
    else if (masterBeats > 0 && masterLength > 0)
    {
        hasTempo = true;
        transport = masterPhase;
        samplesPerBeat = (double) masterLength / (double) masterBeats;
    }

    grooveMachine.render (outputs, numOutputs, numSamples, hasTempo, transport, samplesPerBeat);
}

void LoopEngine::queueGrooveHitsForRecording (int numSamples) noexcept
{
    const int delay = std::max (0, padRecordDelaySamples.load());

    // Once the list is full, further hits of this block are left out of the recording.
    for (int i = 0; i < grooveMachine.getNumPendingHits() && numGrooveHitsToRecord < kMaxGrooveHitsToRecord; ++i)
    {
        const int note = grooveMachine.getBlockHitMidiNote (i);

        if (note <= 0)
            continue;

        const auto& hit = grooveMachine.getPendingHit (i);
        const int velocity = juce::jlimit (1, 127, (int) std::nearbyint (hit.velocity * 127.0f));
        grooveHitsToRecord[(size_t) numGrooveHitsToRecord++] = { note, velocity, hit.sampleOffset + delay };
    }

    const int duration = (int) (getSampleRate() * kGrooveNoteSeconds);
    int kept = 0;

    for (int i = 0; i < numGrooveHitsToRecord; ++i)
    {
        auto hit = grooveHitsToRecord[(size_t) i];

        // With 512-sample blocks, a hit due in 1100 samples waits as 588, then 76, and is captured
        // in the third block. kept never passes i, so compacting in place overwrites no unread
        // hit.
        if (hit.samplesUntilDue >= numSamples)
        {
            hit.samplesUntilDue -= numSamples;
            grooveHitsToRecord[(size_t) kept++] = hit;
            continue;
        }

        // Track positions at the block start: where the delayed drum-machine audio is written.
        for (int j = 0; j < getNumTracks(); ++j)
        {
            const auto& t = *tracks[(size_t) j];

            if (t.inputSource.load() != kSourceDrumMachine)
                continue;

            const auto state = t.state.load();
            const int length = t.length.load();
            long long position = 0;
            int loopLength = 0;

            if (state == State::Recording)
            {
                // While recording there is no loop to wrap in, so the position runs on and
                // loopLength stays 0.
                position = (long long) t.writePosition.load() + hit.samplesUntilDue;
            }
            else if (state == State::Overdub && length > 0)
            {
                // Wraps past the loop end: 95900 + 200 in a 96000-sample loop lands at 100. Adding
                // length before the second modulo keeps a negative position in range.
                position = (((long long) t.playPosition.load() + hit.samplesUntilDue) % length + length) % length;
                loopLength = length;
            }
            else
            {
                continue;
            }

            pushCapturedMidi ({ j, 10, hit.note, hit.velocity, (int) position, loopLength, duration, t.serial, t.clearCount.load() });
        }
    }

    numGrooveHitsToRecord = kept;
}
