/*
 * Brings the engine up for a device or an offline render, and answers which loop the others align
 * to. Each device start sizes the per-block work buffers from the rate and block size, and the
 * record latency has to be stored before that, because the pad record delay is derived from it.
 * The rate of the loops is kept apart from the device's rate, so it outlives a stopped device. The
 * master is remembered by serial, not by index, and the length, phase and armed-start queries
 * resolve it anew through one search of the sounding tracks, with a running tempo clock taking
 * precedence.
 */
#include "engine/LoopEngine.h"

LoopEngine::LoopEngine()
{
    // Room for the largest track count up front, so that listing the serials of up to kMaxTracks
    // tracks allocates nothing.
    growthSerials.reserve ((size_t) kMaxTracks);
    midiSenderThread.startThread (juce::Thread::Priority::high);
}

LoopEngine::~LoopEngine()
{
    // The exit flag is set before the signal, so that a sender thread woken by it sees the flag
    // and leaves. The outputs are closed last, once that thread no longer drains them.
    stopGrowthThread();
    midiSenderThread.signalThreadShouldExit();
    midiSendSignal.signal();
    midiSenderThread.stopThread (kMidiSenderStopMs);
    closeMidiOutputs();
}

//==============================================================================
void LoopEngine::prepare (double newSampleRate, int newBlockSize, int newNumOutputChannels)
{
    sampleRate.exchange (newSampleRate);
    blockSize.exchange (newBlockSize);

    // A rate of 0, a NaN or an infinity leaves the loops' rate as it was, so preparing without a
    // device does not lose it.
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        loopSampleRate.exchange (newSampleRate);

    numOutputChannels.exchange (newNumOutputChannels);

    // A block of 512 gives work buffers of 1024 samples; a block of 0 still gives 1, so that no
    // buffer is empty.
    const int workSize = std::max (1, 2 * std::max (0, newBlockSize));
    const int oneSecond = std::max (1, (int) newSampleRate);

    drumSampler.prepare (newSampleRate);

    padMix.setSize (2, workSize);
    padMix.clear();

    grooveMachine.prepare (newSampleRate, workSize);

    drumMachineEffects.prepare (newSampleRate);

    padRecordDelayLine.setSize (2, oneSecond);
    padRecordDelayLine.clear();
    recordDelayWritePosition = 0;

    for (auto* buffer : { &delayedPadMix, &drumMachineBus, &delayedDrumMachineBus })
    {
        buffer->setSize (2, workSize);
        buffer->clear();
    }

    drumMachineRecordDelayLine.setSize (2, oneSecond);
    drumMachineRecordDelayLine.clear();

    // The delay must stay below the line's length: with a line of 48000 samples, a latency of
    // 50000 becomes 47999 and a negative one 0.
    const int latency = recordLatencySamples.load();
    padRecordDelaySamples.exchange (latency < 0 ? 0 : std::min (latency, oneSecond - 1));

    voiceNoteSampleRate = newSampleRate;
    voiceNote = voiceNoteCandidate = -1;
    voiceNoteCandidateSamples = 0;

    harmonizer.prepare (newSampleRate);

    // getWorkSize reports the size of effectsLeft for all the work buffers, so they must all get
    // the same size here.
    for (auto* work : { &harmonizerBus, &harmonizerScratch, &effectsLeft, &effectsRight, &liveLeft, &liveRight })
        work->assign ((size_t) workSize, 0.0f);

    harmonizerBusLength.exchange (0);
    trackMidiBuffer.ensureSize (kTrackMidiBufferBytes);
}

void LoopEngine::deviceAboutToStart (juce::AudioIODevice* device)
{
    if (device == nullptr)
    {
        recordLatencySamples.exchange (0);
        prepare (0.0, 0, 0);
        return;
    }

    const auto rate = device->getCurrentSampleRate();
    const auto block = device->getCurrentBufferSizeSamples();
    const auto outputs = device->getActiveOutputChannels().countNumberOfSetBits();

    // Each part is held at 0 or above, so that a negative report cannot cancel the others: input
    // 128, output 256 and block 512 give 896. Stored before prepare, which reads it to set the pad
    // delay.
    recordLatencySamples.exchange (std::max (0, device->getInputLatencyInSamples())
                                   + std::max (0, device->getOutputLatencyInSamples())
                                   + std::max (0, block));
    prepare (rate, block, outputs);
}

void LoopEngine::deviceStopped()
{
    sampleRate.exchange (0.0);
    blockSize.exchange (0);
}

double LoopEngine::getLoopSampleRate() const noexcept
{
    const auto running = sampleRate.load();
    return running > 0.0 ? running : loopSampleRate.load();
}

void LoopEngine::adoptProjectSampleRate (double rate) noexcept
{
    // Once prepare has seen a usable rate this does nothing; the negated comparison also counts a
    // stored NaN as no rate.
    if (rate > 0.0 && std::isfinite (rate) && ! (loopSampleRate.load() > 0.0))
        loopSampleRate.exchange (rate);
}

void LoopEngine::prepareForOfflineRender (double newSampleRate, int newBlockSize)
{
    // Comes first because the loop buffers are made for the rate and channel count it stores. The
    // loops are not preserved.
    prepare (newSampleRate, newBlockSize, 2);
    prepareLoopBuffer (false);
}

void LoopEngine::setRecordLatencySamples (int samples)
{
    recordLatencySamples.exchange (samples);

    // Before the first prepare the line is empty, so its length counts as 1 and the delay is 0;
    // prepare derives the delay again from the stored latency.
    const int lineLength = std::max (1, padRecordDelayLine.getNumSamples());
    padRecordDelaySamples.exchange (samples < 0 ? 0 : std::min (samples, lineLength - 1));
}

//==============================================================================
juce::String LoopEngine::loopStateName (LoopStateMachine::State state)
{
    using State = LoopStateMachine::State;

    switch (state)
    {
        case State::Empty: return "Empty";
        case State::Armed: return "Armed";
        case State::Recording: return "Recording";
        case State::Overdub: return "Overdub";
        case State::Playing: return "Playing";
        case State::Stopped: return "Stopped";
    }

    return "Unknown";
}

void LoopEngine::applyTransition (LoopTrack& track, const LoopStateMachine::Transition& t)
{
    if (! t.valid)
        return;

    // Clearing and rewinding come before the new state is stored, and the event comes last, so a
    // thread that sees the event also finds the state that goes with it. An event not yet consumed
    // is replaced.
    if (t.clear)
        clearTrack (track);

    if (t.resetPosition)
        track.playPosition.exchange (0);

    track.state.exchange (t.state);
    track.pendingEvent.exchange ((int) t.event);
}

//==============================================================================
const LoopTrack* LoopEngine::firstSoundingTrack() const noexcept
{
    // The remembered master wins wherever it stands in the list; otherwise the first sounding
    // track does. With serials 5, 7 and 9 sounding and 7 as master the result is 7, and once 7
    // falls silent it is 5.
    const auto master = masterSerial.load();
    const LoopTrack* first = nullptr;

    for (const auto& track : tracks)
    {
        if (! track->sounds())
            continue;

        if (track->serial == master)
            return track.get();

        if (first == nullptr)
            first = track.get();
    }

    return first;
}

// Storing the choice makes it stick: a track earlier in the list that starts sounding later does
// not take over.
void LoopEngine::keepMaster() noexcept
{
    // Without a sounding track the master stays, so that the next play-all starts under it.
    if (const auto* master = firstSoundingTrack())
        masterSerial.store (master->serial);
}

bool LoopEngine::anyTrackSounds() const noexcept
{
    return firstSoundingTrack() != nullptr;
}

int LoopEngine::findMasterTrackIndex() const noexcept
{
    const auto* master = firstSoundingTrack();

    for (int i = 0; i < getNumTracks(); ++i)
        if (tracks[(size_t) i].get() == master)
            return i;

    return -1;
}

int LoopEngine::getMasterTrackIndex() const noexcept
{
    if (const auto sounding = findMasterTrackIndex(); sounding >= 0)
        return sounding;

    // Nothing sounds, so the remembered serial decides, but only while its track still holds a
    // loop; a master emptied since then gives -1.
    const auto master = masterSerial.load();

    for (int i = 0; i < getNumTracks(); ++i)
        if (tracks[(size_t) i]->serial == master && tracks[(size_t) i]->hasLoop())
            return i;

    return -1;
}

void LoopEngine::setMasterTrack (int index) noexcept
{
    const auto* track = getTrack (index);
    masterSerial.store (track != nullptr ? track->serial : 0);
}

int LoopEngine::getEffectiveMasterLength() const noexcept
{
    // The phase query must make the same choice in the same order, since a phase means something
    // only within the length it belongs to.
    if (followingTempoClock())
        return getTempoBarLength();

    if (const auto* master = firstSoundingTrack())
        return master->length.load();

    return 0;
}

int LoopEngine::getEffectiveMasterPhase() const noexcept
{
    if (followingTempoClock())
        return LoopTiming::clockBarPhase (tempoClockPosition.load(), getTempoBarLength());

    if (const auto* master = firstSoundingTrack())
        return master->playPosition.load();

    return 0;
}

int LoopEngine::getSamplesUntilArmedStart() const noexcept
{
    const int length = getEffectiveMasterLength();

    if (length <= 0)
        return -1;

    // With a length of 1000, phase 300 leaves 700 samples. The outer modulo turns the full 1000 at
    // phase 0 into 0, so a track on the boundary starts at once instead of a loop later; the inner
    // one folds a phase beyond the length back into it.
    const int phase = getEffectiveMasterPhase();
    return (length - phase % length) % length;
}

bool LoopEngine::anyTrackActive() const noexcept
{
    using State = LoopStateMachine::State;

    if (grooveMachine.isActive())
        return true;

    for (const auto& track : tracks)
    {
        const auto s = track->state.load();

        // A queued start counts whatever the track's state is, since the track is still waiting to
        // play.
        if (s == State::Armed || s == State::Recording || s == State::Overdub || s == State::Playing || track->startQueued.load())
            return true;
    }

    return false;
}

bool LoopEngine::hasRecordedLoops() const noexcept
{
    using State = LoopStateMachine::State;

    for (const auto& track : tracks)
    {
        const auto s = track->state.load();

        // Armed and Recording count even at length 0, because a first take may not have a length
        // yet; in the other states only the length decides.
        if (track->length.load() > 0 || s == State::Armed || s == State::Recording)
            return true;
    }

    return false;
}

bool LoopEngine::anyTrackTagged() const noexcept
{
    for (const auto& track : tracks)
        if (track->beats.load() > 0)
            return true;

    return false;
}
