#include "engine/LoopEngine.h"

using State = LoopStateMachine::State;
using Event = LoopStateMachine::Event;

//==============================================================================
void LoopEngine::processAudioBlock (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples)
{
    const juce::ScopedLock sl (engineLock);

    meterInputs (inputs, numInputs, numSamples);
    serveRequests();
    processLoop (inputs, numInputs, outputs, numOutputs, numSamples);
}

void LoopEngine::serveRequests()
{
    if (stopAllRequested.exchange (false))
        stopAllTracks();

    if (playAllRequested.exchange (false))
        playAllTracks();

    for (auto& track : tracks)
    {
        auto& t = *track;

        if (t.isFollower())
        {
            t.clearRequest.exchange (false);
            t.stopRequest.exchange (false);
            t.pressRequest.exchange (false);
            continue;
        }

        // One request per block: the others wait for a later one.
        if (t.clearRequest.exchange (false))
        {
            clearTrack (t);
            t.pendingEvent.exchange ((int) Event::Cleared);
        }
        else if (t.stopRequest.exchange (false))
        {
            stopTrack (t);
        }
        else if (t.pressRequest.exchange (false))
        {
            pressTrack (t);
        }
    }
}

void LoopEngine::processLoop (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples)
{
    const long long clockStart = tempoClockPosition.load();
    const bool clockRuns = followingTempoClock();
    const int countInLeft = clockRuns && clockStart < 0 ? (int) std::min ((long long) numSamples, -clockStart) : 0;

    const int masterPhase = getEffectiveMasterPhase();
    const int masterLength = getEffectiveMasterLength();
    const auto* master = clockRuns ? nullptr : firstSoundingTrack();
    const int masterBeats = master != nullptr ? master->beats.load() : 0;

    const int stereoOutputs = outputs != nullptr ? std::min (numOutputs, 2) : 0;

    // Pads: the pad engine renders into padMix; a block longer than the work size plays none.
    if (padMix.getNumChannels() > 0 && padMix.getNumSamples() >= numSamples)
    {
        padMix.clear (0, numSamples);

        for (int o = 0; o < stereoOutputs; ++o)
            if (outputs[o] != nullptr && ! padMix.hasBeenCleared())
                juce::FloatVectorOperations::add (outputs[o], padMix.getReadPointer (std::min (o, padMix.getNumChannels() - 1)), numSamples);
    }
    else
    {
        padMix.clear();
    }

    // The drum machine renders into its bus, which the recording feed and the meters read.
    if (drumMachineBus.getNumSamples() >= numSamples)
        drumMachineBus.clear (0, numSamples);
    else
        drumMachineBus.clear();

    if (inputMonitoring.load() && inputs != nullptr && numInputs > 0)
        mixInputMonitoring (inputs, numInputs, outputs, stereoOutputs, numSamples);

    syncHarmoniesFollowers();
    processTracks (inputs, numInputs, outputs, numOutputs, numSamples, masterPhase, masterLength, countInLeft);

    if (clockRuns)
    {
        renderClick (outputs, numOutputs, numSamples, clockStart, getTempoBarLength(), projectBeatsPerBar.load(),
                     clickEnabled.load() && anyTrackActive());
        tempoClockPosition.fetch_add (numSamples);
    }
    else if (masterBeats > 0 && clickEnabled.load())
    {
        renderClick (outputs, numOutputs, numSamples, masterPhase, masterLength, masterBeats, true);
    }
}

//==============================================================================
void LoopEngine::processTracks (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples,
                                int masterPhase, int masterLength, int countInLeft)
{
    masterPhaseAtBlockEnd = ! followingTempoClock() && masterLength > 0
                                ? (int) (((long long) masterPhase + numSamples) % masterLength)
                                : -1;

    for (auto& track : tracks)
    {
        auto& t = *track;

        if (t.getCapacity() <= 0)
            continue;

        const auto state = t.state.load();
        const bool listening = state == State::Armed || state == State::Recording || state == State::Overdub;
        const float inputLevel = listening ? computeInputPeakForTrack (t, inputs, numInputs, numSamples) : 0.0f;
        updatePeakWithDecay (t.inputPeak, inputLevel);

        float blockPeak = 0.0f;

        switch (state)
        {
            case State::Armed:
            {
                if (masterLength <= 0)
                {
                    if (! t.isFollower())
                    {
                        t.syncStartOffset = recordSyncArmedTrack (t, inputs, numInputs, numSamples, -1);
                    }
                    else if (const auto* leader = t.harmoniesLeader.load(); leader != nullptr && leader->syncStartOffset >= 0)
                    {
                        recordSyncArmedTrack (t, inputs, numInputs, numSamples, leader->syncStartOffset);
                    }
                }
                else if (countInLeft < numSamples)
                {
                    recordArmedTrackFromMasterBoundary (t, inputs, numInputs, numSamples, masterPhase, masterLength, countInLeft);
                }

                break;
            }

            case State::Recording:
                recordTrack (t, inputs, numInputs, 0, numSamples);
                break;

            case State::Stopped:
            {
                if (t.startQueued.load())
                {
                    const int start = tryStartQueuedTrack (t, masterPhase, masterLength, numSamples);

                    if (start >= 0)
                        playTrack (t, inputs, numInputs, outputs, numOutputs, start, numSamples, blockPeak);
                }

                break;
            }

            case State::Overdub:
            case State::Playing:
                if (t.hasLoop())
                    playTrack (t, inputs, numInputs, outputs, numOutputs, 0, numSamples, blockPeak);

                break;

            case State::Empty:
                break;
        }

        updatePeakWithDecay (t.outputPeak, blockPeak);
    }

    masterPhaseAtBlockEnd = -1;

    for (auto& track : tracks)
    {
        auto& t = *track;
        t.effectsRanThisBlock = false;

        // A closed (not cleared) recording of the drum machine stops it.
        const bool recordsDrumMachine = t.inputSource.load() == kSourceDrumMachine && t.state.load() == State::Recording;

        if (t.wasRecordingDrumMachine && ! recordsDrumMachine && t.state.load() != State::Empty)
            grooveStartPending.exchange (false);

        t.wasRecordingDrumMachine = recordsDrumMachine;
    }
}

void LoopEngine::playTrack (LoopTrack& t, const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                            int startSample, int numSamples, float& blockPeak)
{
    const int n = t.length.load();
    const int loopChannels = t.loopBuffer.getNumChannels();

    if (n <= 0 || loopChannels == 0 || startSample >= numSamples)
        return;

    const float g = t.muted.load() ? 0.0f : t.gain.load();

    if (t.undoRequest.exchange (false))
        t.undone.exchange (! t.undone.load());

    const bool useLayer = ! t.undone.load() && n <= t.getLayerCapacity() && t.overdubLayer.getNumChannels() > 0;
    const int targetChannels = outputs != nullptr ? std::min (numOutputs, 2) : 0;
    const int first = std::max (0, t.playPosition.load()) % n;

    const auto layerChannel = [&] (int ch) { return std::min (ch, t.overdubLayer.getNumChannels() - 1); };

    if (t.state.load() != State::Overdub)
    {
        // Playback only: channel by channel, in runs up to the loop's end.
        for (int c = 0; c < targetChannels; ++c)
        {
            auto* out = outputs[c];

            if (out == nullptr)
                continue;

            const int ch = std::min (c, loopChannels - 1);
            const float* loop = t.loopBuffer.getReadPointer (ch);
            const float* layer = useLayer ? t.overdubLayer.getReadPointer (layerChannel (ch)) : nullptr;
            int position = first;

            for (int i = startSample; i < numSamples;)
            {
                const int run = std::min (numSamples - i, n - position);

                for (int k = 0; k < run; ++k)
                {
                    const float x = (layer != nullptr ? loop[position + k] + layer[position + k] : loop[position + k]) * g;
                    out[i + k] += x;
                    blockPeak = std::max (blockPeak, std::abs (x));
                }

                i += run;
                position = (position + run) % n;
            }
        }

        t.playPosition.store ((int) (((long long) first + numSamples - startSample) % n));
        return;
    }

    // Overdub: each sample is played before the overdub of the same step writes the layer.
    int position = first;

    for (int i = startSample; i < numSamples; ++i)
    {
        for (int c = 0; c < targetChannels; ++c)
        {
            auto* out = outputs[c];

            if (out == nullptr)
                continue;

            const int ch = std::min (c, loopChannels - 1);
            float x = t.loopBuffer.getReadPointer (ch)[position];

            if (useLayer)
                x += t.overdubLayer.getReadPointer (layerChannel (ch))[position];

            x *= g;
            out[i] += x;
            blockPeak = std::max (blockPeak, std::abs (x));
        }

        overdubTrackAtSample (t, inputs, numInputs, i);
        position = (position + 1) % n;
        t.playPosition.store (position);
    }
}

//==============================================================================
void LoopEngine::stopAllTracks()
{
    for (auto& track : tracks)
        if (! track->isFollower())
            stopTrack (*track);
}

void LoopEngine::stopAllTracksImmediate()
{
    const juce::ScopedLock sl (engineLock);
    stopAllTracks();
}

void LoopEngine::playAllTracks()
{
    const bool clockRuns = followingTempoClock();
    const bool restart = clockRuns && ! anyTrackActive();
    const bool queue = clockRuns && ! restart;

    if (restart)
        tempoClockPosition.exchange (0);

    for (auto& track : tracks)
    {
        auto& t = *track;

        if (t.isFollower() || t.state.load() != State::Stopped || ! t.hasLoop())
            continue;

        if (queue)
        {
            t.startQueued.exchange (true);
            continue;
        }

        t.startQueued.exchange (false);

        if (restart)
            t.playPosition.exchange (0);

        t.state.exchange (State::Playing);
        t.pendingEvent.exchange ((int) Event::PlaybackStarted);
    }
}
