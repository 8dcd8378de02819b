/*
 * Handles one audio block of the looper: it serves the waiting requests, renders pads, drum
 * machine and harmonizer, then records and plays the tracks and adds the click. Output is added to
 * the caller's buffers, so the sources pile up there in turn. Requests arrive as atomic flags
 * which the block takes by exchange, and results such as events and positions go back through
 * atomics as well. The effectsLeft/effectsRight pair is one shared work space: each user fills it,
 * processes it and adds it to the outputs before the next one needs it. Loop buffers are touched
 * between beginWrite and endWrite.
 */
#include "engine/LoopEngine.h"

using State = LoopStateMachine::State;
using Event = LoopStateMachine::Event;

//==============================================================================
void LoopEngine::processAudioBlock (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples)
{
    // Raised before audioHeldOff is read: a thread that sets the hold and then reads this flag
    // sees either a block in progress or knows that the next one will find the hold.
    audioInBlock.store (true);

    // The tracks are in another thread's hands (no block came when it asked): nothing plays.
    if (audioHeldOff.load())
    {
        // The early return has to lower the flag too, or a thread waiting for the block to end
        // would wait on a block that is already over.
        audioInBlock.store (false);
        return;
    }

    lastBlockThread.store (juce::Thread::getCurrentThreadId());
    lastBlockStartMs.store ((juce::int64) juce::Time::getMillisecondCounter());

    // A reader of the loop buffers off the audio thread keeps only what it copied between blocks.
    bufferWrites.beginWrite();
    serveTrackChange();
    meterInputs (inputs, numInputs, numSamples);
    // Served before processLoop, so a press or a stop already shapes the audio of this same block.
    serveRequests();
    processLoop (inputs, numInputs, outputs, numOutputs, numSamples);
    bufferWrites.endWrite();

    servePublishedSlice();
    audioInBlock.store (false);
}

void LoopEngine::serveRequests()
{
    // exchange reads and lowers the flag in one step, so a request raised just afterwards is kept
    // for the next block. With both requests waiting, play all works on the tracks as stop all
    // left them.
    if (stopAllRequested.exchange (false))
        stopAllTracks();

    if (playAllRequested.exchange (false))
        playAllTracks();

    for (auto& track : tracks)
    {
        auto& t = *track;

        if (t.isFollower())
        {
            // A follower's own requests are taken and dropped. Left raised, they would fire later
            // if the track ceased to be a follower.
            t.clearRequest.exchange (false);
            t.stopRequest.exchange (false);
            t.pressRequest.exchange (false);
            continue;
        }

        // One request per block: the others wait for a later one.
        if (t.clearRequest.exchange (false))
        {
            // Clear comes before stop, and stop before press. With clear and press both raised,
            // this block clears the loop and the next one applies the press to the emptied track.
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

// The order matters: pads, drum machine and harmonizer are rendered before processTracks, because
// the tracks may record them in the same block. The tempo clock moves on at the very end, so all
// steps share one clockStart.
void LoopEngine::processLoop (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples)
{
    const long long clockStart = tempoClockPosition.load();
    const bool clockRuns = followingTempoClock();
    // A negative clock position is the count-in still to go. At -100 with a block of 256 this
    // gives 100, so an armed track may start inside the block; at -1000 it gives 256, and
    // processTracks leaves armed tracks waiting.
    const int countInLeft = clockRuns && clockStart < 0 ? (int) std::min ((long long) numSamples, -clockStart) : 0;

    keepMaster();
    // Phase and length are read once and handed down, so groove, tracks and click agree on them
    // even if a track changes the master during the block.
    const int masterPhase = getEffectiveMasterPhase();
    const int masterLength = getEffectiveMasterLength();
    const auto* master = clockRuns ? nullptr : firstSoundingTrack();
    const int masterBeats = master != nullptr ? master->beats.load() : 0;

    const int stereoOutputs = outputs != nullptr ? std::min (numOutputs, 2) : 0;

    // Pads: the pad engine renders into padMix; a block longer than the work size plays none.
    if (padMix.getNumChannels() > 0 && padMix.getNumSamples() >= numSamples)
    {
        drumSampler.renderBlock (padMix, numSamples);

        // With a mono padMix both outputs read its channel 0. A mix still marked as cleared is
        // silent and is not added.
        for (int o = 0; o < stereoOutputs; ++o)
            if (outputs[o] != nullptr && ! padMix.hasBeenCleared())
                juce::FloatVectorOperations::add (outputs[o], padMix.getReadPointer (std::min (o, padMix.getNumChannels() - 1)), numSamples);
    }
    else
    {
        // Without this, later readers of padMix would find the pads of an earlier block.
        padMix.clear();
    }

    // The drum machine renders into its bus, which the recording feed and the meters read, and
    // plays through the bus effects.
    if (getWorkSize() >= numSamples && drumMachineBus.getNumSamples() >= numSamples)
    {
        drumMachineBus.clear (0, numSamples);
        renderGroove (drumMachineBus.getArrayOfWritePointers(), 2, numSamples, clockRuns, clockStart, masterPhase, masterLength, masterBeats);
        // The effects work on a copy, so the bus keeps the dry groove for its readers.
        std::copy_n (drumMachineBus.getReadPointer (0), numSamples, effectsLeft.data());
        std::copy_n (drumMachineBus.getReadPointer (1), numSamples, effectsRight.data());

        if (drumMachineEffects.needsProcessing())
            drumMachineEffects.process (effectsLeft.data(), effectsRight.data(), numSamples, getProjectSamplesPerBeat(), nullptr, nullptr, false);

        addEffectsPairTo (outputs, numOutputs, numSamples);
    }
    else
    {
        // The block does not fit the work buffers: the groove goes straight to the outputs without
        // effects, and the bus readers get silence instead of old audio.
        drumMachineBus.clear();
        renderGroove (outputs, stereoOutputs, numSamples, clockRuns, clockStart, masterPhase, masterLength, masterBeats);
    }

    renderDelayedPadForRecording (numSamples);
    queueGrooveHitsForRecording (numSamples);

    if (inputMonitoring.load() && inputs != nullptr && numInputs > 0)
        mixInputMonitoring (inputs, numInputs, outputs, stereoOutputs, numSamples);

    renderHarmonizer (inputs, numInputs, outputs, stereoOutputs, numSamples);
    trackVoiceNoteForRecording (numSamples);
    syncHarmoniesFollowers();
    processTracks (inputs, numInputs, outputs, numOutputs, numSamples, masterPhase, masterLength, countInLeft);

    if (clockRuns)
    {
        renderClick (outputs, numOutputs, numSamples, clockStart, getTempoBarLength(), projectBeatsPerBar.load(),
                     clickEnabled.load() && anyTrackActive());
        // From -100, a block of 256 moves the clock to 156, which ends the count-in.
        tempoClockPosition.fetch_add (numSamples);
    }
    else if (masterBeats > 0 && clickEnabled.load())
    {
        // Without the tempo clock the click divides the master loop by its beats, so a master with
        // no beat count gives no click.
        renderClick (outputs, numOutputs, numSamples, masterPhase, masterLength, masterBeats, true);
    }
}

//==============================================================================
void LoopEngine::workTrackLedgers() noexcept
{
    const size_t count = tracks.size();

    if (count == 0)
        return;

    // One budget is shared by all tracks, which bounds the ledger work of a block however many
    // tracks owe some. Urgent ledgers draw on it first.
    int budget = kLedgerSamplesPerBlock;
    const auto work = [&] (LoopTrack& t) {
        if (budget > 0 && t.getCapacity() > 0 && ! t.ledger.isIdle())
            budget -= t.ledger.work (t.loopBuffer, t.overdubLayer, t.length.load(), budget);
    };

    for (auto& track : tracks)
        if (track->ledger.isUrgent())
            work (*track);

    // The starting track moves on by one each block, so one with much work left cannot keep the
    // others from their turn. With three tracks the cursor goes 0, 1, 2, 0; the comparison also
    // brings it back in range after tracks were removed.
    ledgerCursor = ledgerCursor + 1 < count ? ledgerCursor + 1 : 0;

    for (size_t k = 0; k < count && budget > 0; ++k)
        work (*tracks[(ledgerCursor + k) % count]);
}

// Two walks over the tracks. The first records or plays each one by its state, running the chain
// of those that sound; the second runs the chains still needed by silent tracks and watches for
// recordings of the drum machine that ended.
void LoopEngine::processTracks (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples,
                                int masterPhase, int masterLength, int countInLeft)
{
    // Holds a value just during the first walk and is -1 otherwise. Phase 900 in a master of 1000
    // samples ends a block of 256 at 156; the sum is taken in long long so that it cannot
    // overflow.
    masterPhaseAtBlockEnd = ! followingTempoClock() && masterLength > 0
                                ? (int) (((long long) masterPhase + numSamples) % masterLength)
                                : -1;

    const double samplesPerBeat = getProjectSamplesPerBeat();
    const bool workFits = getWorkSize() >= numSamples;
    float* const scratch[] = { effectsLeft.data(), effectsRight.data() };
    const int stereoOutputs = outputs != nullptr ? std::min (numOutputs, 2) : 0;

    workTrackLedgers();

    for (auto& track : tracks)
    {
        auto& t = *track;

        if (t.getCapacity() <= 0)
            continue;

        const auto state = t.state.load();
        const bool listening = state == State::Armed || state == State::Recording || state == State::Overdub;
        const float inputLevel = listening ? computeInputPeakForTrack (t, inputs, numInputs, numSamples) : 0.0f;
        updatePeakWithDecay (t.inputPeak, inputLevel);

        // The first sample of the block at which the track sounds: 0 for the whole block, a later
        // offset for a queued start, -1 for silence.
        int playFrom = -1;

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
                        // The follower is given the offset its leader's own step stored, so both
                        // takes begin on the same sample. While that offset is negative the
                        // follower stays armed.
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
                if (t.startQueued.load())
                    playFrom = tryStartQueuedTrack (t, masterPhase, masterLength, numSamples);

                break;

            case State::Overdub:
            case State::Playing:
                if (t.hasLoop())
                    playFrom = 0;

                break;

            case State::Empty:
                break;
        }

        float blockPeak = 0.0f;

        if (playFrom >= 0 && ! t.muted.load())
            processMidiForBlock (t, numSamples - playFrom, t.length.load(), playFrom);

        // A track that no longer plays, or is muted, ends the notes it left on at its output.
        if (playFrom < 0 || t.muted.load())
            releaseHangingNotes (t);

        if (playFrom >= 0)
        {
            // Through the track's chain when it needs it and the work buffers hold the block.
            if (workFits && t.effects.needsProcessing())
            {
                // playTrack adds to its target, so the pair must be silent first or the previous
                // user's audio would sound again through this chain.
                clearEffectsPair (numSamples);
                playTrack (t, inputs, numInputs, scratch, 2, playFrom, numSamples, blockPeak);
                runTrackEffects (t, inputs, numInputs, numSamples, samplesPerBeat, wantsLiveEffects (t));
                t.effectsRanThisBlock = true;
                addEffectsPairTo (outputs, numOutputs, numSamples);
            }
            else
            {
                playTrack (t, inputs, numInputs, outputs, stereoOutputs, playFrom, numSamples, blockPeak);
            }
        }

        updatePeakWithDecay (t.outputPeak, blockPeak);
    }

    masterPhaseAtBlockEnd = -1;

    // Chains the first walk did not run: live input of recording tracks, tails, a last reset.
    for (auto& track : tracks)
    {
        auto& t = *track;

        if (workFits && ! t.effectsRanThisBlock)
        {
            const bool live = wantsLiveEffects (t);

            // The track itself is silent here, so the chain gets a cleared pair: it runs for live
            // input, to let a tail ring out, or once more while still active after its last effect
            // was switched off.
            if (live || t.effects.getTailSamplesRemaining() > 0 || (t.effects.isActive() && ! t.effects.hasEffectOn()))
            {
                clearEffectsPair (numSamples);
                runTrackEffects (t, inputs, numInputs, numSamples, samplesPerBeat, live);
                addEffectsPairTo (outputs, numOutputs, numSamples);
            }
        }

        t.effectsRanThisBlock = false;

        // A closed (not cleared) recording of the drum machine stops it.
        const bool recordsDrumMachine = t.inputSource.load() == kSourceDrumMachine && t.state.load() == State::Recording;

        // Compares with the previous block: the track was recording the drum machine and no longer
        // is. Dropping the pending start as well keeps the machine from starting again right after
        // the stop. An Empty track is one that was cleared, and the machine plays on.
        if (t.wasRecordingDrumMachine && ! recordsDrumMachine && t.state.load() != State::Empty)
        {
            grooveStartPending.exchange (false);
            grooveMachine.sequencer.stop();
        }

        t.wasRecordingDrumMachine = recordsDrumMachine;
    }
}

// The drum machine is left out because processLoop already sends it through its own effects.
bool LoopEngine::wantsLiveEffects (const LoopTrack& t) const noexcept
{
    const auto state = t.state.load();
    const int source = t.inputSource.load();

    return (state == State::Armed || state == State::Recording || state == State::Overdub)
           && liveInputEffects.load() && t.effects.hasEffectOn() && t.loopBuffer.getNumChannels() > 0
           && source != kSourceNone && source != kSourceDrumMachine;
}

void LoopEngine::runTrackEffects (LoopTrack& t, const float* const* inputs, int numInputs, int numSamples, double samplesPerBeat, bool withLiveSignal)
{
    if (! withLiveSignal)
    {
        t.effects.process (effectsLeft.data(), effectsRight.data(), numSamples, samplesPerBeat, nullptr, nullptr, false);
        return;
    }

    const int source = t.inputSource.load();
    // Tells whether the dry signal is already in the outputs, through the harmonizer or through
    // input monitoring. If so the live signal goes in at full level; otherwise it takes the
    // track's gain.
    const bool alreadyHeard = source == kSourceHarmonies ? harmonizerBusLength.load() > 0 : inputMonitoring.load();
    const float scale = alreadyHeard ? 1.0f : boundedGain (t.gain.load(), kMaxTrackGain);
    // A mono loop gives 0 here, so both sides of the chain hear the same source channel.
    const int rightChannel = std::min (1, t.loopBuffer.getNumChannels() - 1);

    for (int i = 0; i < numSamples; ++i)
    {
        liveLeft[(size_t) i] = readTrackSourceAtSample (source, 0, inputs, numInputs, i) * scale;
        liveRight[(size_t) i] = readTrackSourceAtSample (source, rightChannel, inputs, numInputs, i) * scale;
    }

    t.effects.process (effectsLeft.data(), effectsRight.data(), numSamples, samplesPerBeat, liveLeft.data(), liveRight.data(), alreadyHeard);
}

// The caller must have checked that numSamples fits the work size; nothing here bounds it.
void LoopEngine::clearEffectsPair (int numSamples) noexcept
{
    std::fill_n (effectsLeft.data(), numSamples, 0.0f);
    std::fill_n (effectsRight.data(), numSamples, 0.0f);
}

void LoopEngine::addEffectsPairTo (float* const* outputs, int numOutputs, int numSamples) noexcept
{
    if (outputs == nullptr)
        return;

    if (numOutputs > 0 && outputs[0] != nullptr)
        juce::FloatVectorOperations::add (outputs[0], effectsLeft.data(), numSamples);

    if (numOutputs > 1 && outputs[1] != nullptr)
        juce::FloatVectorOperations::add (outputs[1], effectsRight.data(), numSamples);
}

// Adds the loop, with its overdub layer unless undone, to the target from startSample on, moves
// the play position and in Overdub writes the layer. There are three paths: playback in runs,
// overdub sample by sample through the recorder, and overdub from a source block read beforehand.
void LoopEngine::playTrack (LoopTrack& t, const float* const* inputs, int numInputs, float* const* target, int targetChannels,
                            int startSample, int numSamples, float& blockPeak)
{
    const int n = t.length.load();
    const int loopChannels = t.loopBuffer.getNumChannels();

    if (n <= 0 || loopChannels == 0 || startSample >= numSamples)
        return;

    // A muted track still runs through at zero gain, so its position keeps moving with the other
    // loops and an overdub goes on.
    const float g = t.muted.load() ? 0.0f : boundedGain (t.gain.load(), kMaxTrackGain);

    // The request toggles: one undo silences the layer, the next brings it back. The layer's
    // samples stay in place.
    if (t.undoRequest.exchange (false))
        t.undone.exchange (! t.undone.load());

    const bool useLayer = ! t.undone.load() && n <= t.getLayerCapacity() && t.overdubLayer.getNumChannels() > 0;
    const int first = std::max (0, t.playPosition.load()) % n;

    // The part of a loop past its buffers is silence; only a loop they hold whole overdubs.
    const int held = std::min (n, t.getCapacity());
    const bool overdub = t.state.load() == State::Overdub && t.buffersHoldLoop();
    const long long latency = recordLatencySamples.load();
    // Input arrives late by the recording latency, so it is written that far behind the play
    // position. With first 100, latency 300 and n 1000, the remainder is -200, which C++ leaves
    // negative; adding n gives 800.
    const int writeFirst = (int) ((((long long) first - latency) % n + n) % n);

    // The part of the loop this block plays (and overdubs) first gets the commits it still owes.
    t.ledger.settleRange (t.loopBuffer, t.overdubLayer, n, first, numSamples - startSample);

    // The write range lies behind the play range by the latency, so it needs settling of its own
    // before the layer is changed there.
    if (overdub)
        t.ledger.settleRange (t.loopBuffer, t.overdubLayer, n, writeFirst, numSamples - startSample);

    const auto layerChannel = [&] (int ch) { return std::min (ch, t.overdubLayer.getNumChannels() - 1); };

    if (! overdub)
    {
        // Playback only: channel by channel, in runs up to the loop's end.
        for (int c = 0; c < targetChannels; ++c)
        {
            auto* out = target[c];

            if (out == nullptr)
                continue;

            const int ch = std::min (c, loopChannels - 1);
            const float* loop = t.loopBuffer.getReadPointer (ch);
            const float* layer = useLayer ? t.overdubLayer.getReadPointer (layerChannel (ch)) : nullptr;
            int position = first;

            for (int i = startSample; i < numSamples;)
            {
                const bool inBuffer = position < held;
                // A run stops at the block's end, the end of the buffer or the end of the loop.
                // With n 1000, held 800 and position 700, a block of 256 plays 100 samples from
                // the buffer, then 156 past it, and stops at 956. A block longer than the loop
                // wraps as often as needed.
                const int run = std::min (numSamples - i, (inBuffer ? held : n) - position);

                if (inBuffer)
                {
                    for (int k = 0; k < run; ++k)
                    {
                        const float x = (layer != nullptr ? loop[position + k] + layer[position + k] : loop[position + k]) * g;
                        out[i + k] += x;
                        blockPeak = std::max (blockPeak, std::abs (x));
                    }
                }
                else if (layer != nullptr)
                {
                    for (int k = 0; k < run; ++k)
                    {
                        const float x = layer[position + k] * g;
                        out[i + k] += x;
                        blockPeak = std::max (blockPeak, std::abs (x));
                    }
                }

                i += run;
                position = (position + run) % n;
            }
        }

        // Stored once after all channels, since each of them starts again from first.
        t.playPosition.store ((int) (((long long) first + numSamples - startSample) % n));
        return;
    }

    // Overdub: each sample is played before the overdub of the same step writes the layer.
    const auto playSample = [&] (int i, int position) {
        for (int c = 0; c < targetChannels; ++c)
        {
            if (auto* out = target[c])
            {
                const int ch = std::min (c, loopChannels - 1);
                float x = t.loopBuffer.getReadPointer (ch)[position];

                if (useLayer)
                    x += t.overdubLayer.getReadPointer (layerChannel (ch))[position];

                x *= g;
                out[i] += x;
                blockPeak = std::max (blockPeak, std::abs (x));
            }
        }
    };

    const int loopChannelsToWrite = loopChannels;
    const bool layerWritable = n <= t.getLayerCapacity() && loopChannelsToWrite <= t.overdubLayer.getNumChannels();

    if (! layerWritable || numSamples > getWorkSize())
    {
        // The general path, sample by sample through the recorder's own step.
        int position = first;

        for (int i = startSample; i < numSamples; ++i)
        {
            // The position is stored after every sample because overdubTrackAtSample is given just
            // the block index and no place in the loop.
            playSample (i, position);

            overdubTrackAtSample (t, inputs, numInputs, i);
            position = (position + 1) % n;
            t.playPosition.store (position);
        }

        return;
    }

    // The same steps with the block's source read up front into the live work buffers.
    const int source = t.inputSource.load();
    const bool addPads = ! t.isFollower();
    // The live buffers are free to borrow here: runTrackEffects refills them after playTrack has
    // returned.
    float* sourceBlock[] = { liveLeft.data(), liveRight.data() };

    for (int c = 0; c < std::min (loopChannelsToWrite, 2); ++c)
        readTrackSourceBlock (source, c, inputs, numInputs, startSample, numSamples, addPads, sourceBlock[c]);

    int position = first;
    int writeIndex = writeFirst;
    float* layerWrite[] = { t.overdubLayer.getWritePointer (0), loopChannelsToWrite > 1 ? t.overdubLayer.getWritePointer (1) : nullptr };

    for (int i = startSample; i < numSamples; ++i)
    {
        // With no latency both indices are the same, and writing first would play the new input
        // back at once on top of the loop.
        playSample (i, position);

        // The old layer fades by the feedback factor on each pass and the sum is limited: 1.3 is
        // stored as 1.0.
        for (int c = 0; c < std::min (loopChannelsToWrite, 2); ++c)
            layerWrite[c][writeIndex] = juce::jlimit (-1.0f, 1.0f, layerWrite[c][writeIndex] * kOverdubFeedback + sourceBlock[c][i]);

        position = position + 1 == n ? 0 : position + 1;
        writeIndex = writeIndex + 1 == n ? 0 : writeIndex + 1;
    }

    t.layerDirty.exchange (true);
    t.playPosition.store (position);
}

//==============================================================================
void LoopEngine::stopAllTracks()
{
    // Followers are skipped here as they are in serveRequests and playAllTracks: they do not take
    // transport commands of their own.
    for (auto& track : tracks)
        if (! track->isFollower())
            stopTrack (*track);

    stopGrooveForStopAll();
}

void LoopEngine::stopAllTracksImmediate()
{
    // Makes the stop as a track change, without waiting for serveRequests to find a flag.
    changeTracks ([this] { stopAllTracks(); });
}

// Three cases. Without the tempo clock, stopped loops go on from where they stand. With the clock
// and no active track, clock and loops restart at 0. With the clock and a track already active,
// the others are queued.
void LoopEngine::playAllTracks()
{
    const bool clockRuns = followingTempoClock();
    const bool restart = clockRuns && ! anyTrackActive();
    const bool queue = clockRuns && ! restart;

    resumeGrooveForPlayAll (clockRuns);

    if (restart)
        tempoClockPosition.exchange (0);

    for (auto& track : tracks)
    {
        auto& t = *track;

        if (t.isFollower() || t.state.load() != State::Stopped || ! t.hasLoop())
            continue;

        if (queue)
        {
            // The track stays Stopped; processTracks then starts it through tryStartQueuedTrack,
            // possibly in the middle of a block.
            t.startQueued.exchange (true);
            continue;
        }

        // Drops an earlier queued start, which would otherwise still be set the next time the
        // track is stopped.
        t.startQueued.exchange (false);

        if (restart)
            t.playPosition.exchange (0);

        t.state.exchange (State::Playing);
        t.pendingEvent.exchange ((int) Event::PlaybackStarted);
    }
}
