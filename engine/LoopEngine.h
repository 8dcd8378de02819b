#pragma once

#include "drums/DrumSampler.h"
#include "drums/GrooveMachine.h"
#include "engine/BufferWriteSequence.h"
#include "engine/EngineContentMark.h"
#include "engine/Harmonizer.h"
#include "engine/JuceMidiOutputSink.h"
#include "engine/LoopStateMachine.h"
#include "engine/LoopTiming.h"
#include "engine/LoopTrack.h"
#include "engine/MidiOutputFifo.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

//==============================================================================
/**
    The real-time engine: owns the loop tracks and runs them block by block.

    The audio thread holds engineLock for the whole of processAudioBlock. The message thread
    changes a track through its atomics at any time, and structurally (adding, removing,
    moving, preparing buffers, swapping a grown buffer) only while it holds engineLock, then
    trackListLock, which also guards walking the list from the MIDI threads. Everything the
    audio thread publishes (states, positions, meters, events) is an atomic.
*/
class MidiActionDispatcher;

//==============================================================================
/** One slot of the engine's table of MIDI input activity: a device key and its last stamps. */
struct MidiDeviceActivity
{
    /** 0: free; else the hash of the device identifier with bit 0 set. */
    std::atomic<int> deviceKey { 0 };
    std::atomic<juce::uint32> anyChannelMs { 0 };
    std::array<std::atomic<juce::uint32>, 16> channelMs {};
};

class LoopEngine : public juce::MidiInputCallback
{
public:
    LoopEngine();
    ~LoopEngine() override;

    //==============================================================================
    // Special track sources; see isValidSource for the encoding of input channels.
    static constexpr int kSourceNone = -1000000;
    static constexpr int kSourceHarmonies = -2000000;
    static constexpr int kSourceVoiceInput = -3000000;
    static constexpr int kSourceDrumMachine = -4000000;

    static constexpr int kMaxMeteredInputs = 32;
    static constexpr float kMeterDecay = 0.85f;
    static constexpr float kOverdubFeedback = 0.95f;
    static constexpr double kInitialLoopSeconds = 30.0;

    /** What the loop and layer buffers of a track without a loop hold together at most, unless
        the growth lead needs more: the initial capacity is the smaller of kInitialLoopSeconds and
        the larger of kGrowLeadSeconds and what fits in it.
    */
    static constexpr int kEmptyTrackBytes = 1 << 20;

    /** A recording asks for growth this long before its buffer is full at the latest (and at four
        fifths of it), so that the growth thread has time to make the new pages resident.
    */
    static constexpr double kGrowLeadSeconds = 4.0;
    static constexpr double kMaxLoopSeconds = 600.0;
    static constexpr int kMaxTracks = 64;
    static constexpr double kFallbackSampleRate = 48000.0;

    //==============================================================================
    /** Records the device parameters and sizes every work buffer. Message thread (or the
        device-start notification), never while a block runs. Does not touch the loop buffers.
    */
    void prepare (double sampleRate, int blockSize, int numOutputChannels);

    /** Estimates the record latency from the device and prepares for it; null = no device. */
    void deviceAboutToStart (juce::AudioIODevice* device);

    /** The device stopped: sample rate and block size become 0, everything else stays, the rate
        of the loops (getLoopSampleRate) too.
    */
    void deviceStopped();

    /** Prepares without a device: two outputs and fresh loop buffers. */
    void prepareForOfflineRender (double sampleRate, int blockSize);

    /** A measured record latency; may be called while audio runs. */
    void setRecordLatencySamples (int samples);
    int getRecordLatencySamples() const noexcept { return recordLatencySamples.load(); }
    int getPadRecordDelaySamples() const noexcept { return padRecordDelaySamples.load(); }

    /** The running device's rate, 0 while none runs. Any thread. */
    double getSampleRate() const noexcept { return sampleRate.load(); }

    /** The rate the loops were recorded at and play at: the running device's, else the last one
        that ran, else that of the project put into the engine before any device ran; 0 when
        none is known. What a save stamps its files with. Any thread.
    */
    double getLoopSampleRate() const noexcept;

    /** The rate of a project loaded into the engine: it becomes the loops' rate while no device
        has run yet (afterwards the loops play at the device's rate). Message thread.
    */
    void adoptProjectSampleRate (double rate) noexcept;
    int getBlockSize() const noexcept { return blockSize.load(); }
    int getNumOutputChannels() const noexcept { return numOutputChannels.load(); }

    /** The size of every per-block work buffer: twice the announced block, at least 1. */
    int getWorkSize() const noexcept { return (int) effectsLeft.size(); }

    //==============================================================================
    /** Runs one device block. Audio thread only. The outputs were cleared by the host; the
        engine adds into at most the first two (the click may use a later pair). Any pointer
        may be null.
    */
    void processAudioBlock (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples);

    /** Global requests, served at the start of the next block. Any thread. */
    void requestStopAll() noexcept { stopAllRequested.exchange (true); }
    void requestPlayAll() noexcept { playAllRequested.exchange (true); }

    /** Stops every track (and the drum machine) at once; message thread, takes engineLock. */
    void stopAllTracksImmediate();

    /** Clears every track under engineLock and raises the engine-wide event 11 ("all loops
        cleared"); the tracks raise no events of their own. Message thread.
    */
    void clearAllTracksUnderLock();

    /** The engine-wide event raised since the last call (11 after clearAllTracksUnderLock), or
        0; taken by exchange, so each is seen once. Message thread.
    */
    int pollGlobalLoopEvent() noexcept { return globalLoopEvent.exchange (0); }

    static constexpr int kAllLoopsClearedEvent = 11;

    bool anyTrackActive() const noexcept;
    bool hasRecordedLoops() const noexcept;

    //==============================================================================
    // The master loop: the tempo bar when the tempo clock runs, else the master track: the first
    // sounding track in list order when the last master stopped sounding, kept while it sounds
    // (a move, a stop of the others, a stop-all and play-all keep it).
    int getEffectiveMasterLength() const noexcept;
    int getEffectiveMasterPhase() const noexcept;
    int findMasterTrackIndex() const noexcept;

    /** The track that is master, or was master when the loops last sounded, while it holds a
        loop; else findMasterTrackIndex(). What a save names as the master. Message thread.
    */
    int getMasterTrackIndex() const noexcept;

    /** Makes the track at index the master once it sounds with the others (a loaded project's
        master at its first play-all); -1 leaves the choice to the list order. Message thread.
    */
    void setMasterTrack (int index) noexcept;

    /** Samples to the next master boundary (0 on one), or -1 without a master. */
    int getSamplesUntilArmedStart() const noexcept;

    //==============================================================================
    /** The display name of a state: "Empty" .. "Stopped", "Unknown" for any other value. */
    static juce::String loopStateName (LoopStateMachine::State state);

    /** Applies a transition: clear, reset the play position, then store state and event.
        Does nothing for an invalid transition. Audio thread, or message thread under engineLock.
    */
    void applyTransition (LoopTrack& track, const LoopStateMachine::Transition& t);

    /** Empties a track (and first its harmonies follower): loop, layer, positions, tag, gain
        and mute; keeps its source, routing, effects, link, unconsumed requests and event.
        Audio thread, or message thread under engineLock.
    */
    void clearTrack (LoopTrack& track);

    //==============================================================================
    // Track list. Message thread unless noted.
    int getNumTracks() const noexcept { return (int) tracks.size(); }

    /** The track at index, or null out of range. Message thread, or under engineLock. */
    LoopTrack* getTrack (int index) noexcept;
    const LoopTrack* getTrack (int index) const noexcept;

    void addTrack();
    bool removeTrack (int index);
    void removeLastTrack();

    /** Adds tracks at the end or removes the last ones, whatever they hold, until there are n
        (at least 1, at most kMaxTracks). Each change takes engineLock, then trackListLock.
    */
    void setTrackCount (int n);
    void moveTrack (int from, int to);

    /** What a save of the tracks writes of them, read from their atomics and routing while the
        list and the buffers stay in place. Constant time a track, whatever the loops' lengths.
        Any thread but the audio thread.
    */
    bramble::EngineContentMark readContentMark() const;

    int addHarmoniesTrack (int leaderIndex);
    bool linkHarmoniesTrack (int leaderIndex, int followerIndex);
    bool unlinkHarmoniesTrack (int leaderIndex);
    void unlinkAllHarmoniesTracks();

    /** The first track that follows leader, or null. Audio thread, or under engineLock. */
    LoopTrack* followerOf (const LoopTrack& leader) const noexcept;
    int getHarmoniesTrackIndex (int leaderIndex) const noexcept;
    int getHarmoniesLeaderIndex (int trackIndex) const noexcept;

    //==============================================================================
    // Loop buffers.
    struct PreparedTrackSnapshot
    {
        juce::AudioBuffer<float> audio;
        juce::AudioBuffer<float> overdubLayer;
        bool layerDirty = false;
        bool undone = false;
        int length = 0;
        int writePosition = 0;
        int playPosition = 0;
        int queuedCloseLength = 0;
        LoopStateMachine::State state = LoopStateMachine::State::Empty;
        int inputSource = LoopTrack::kDefaultInputSource;
        bool closeQueued = false;
        float gain = 1.0f;
        bool muted = false;
        juce::String midiInDeviceId;
        int midiInChannel = 0;
        juce::String midiOutDeviceId;
        int midiOutChannel = 0;
    };

    /** (Re)allocates every track's buffers for the current rate, keeping the loops when asked.
        Keeping them, a track that holds a loop keeps its buffers and undo layer as they are (its
        channels too, until it is emptied), a take still recording closes at what it holds, an
        overdub ends and an armed track stays armed. Every new buffer and effects line is made
        and made resident before engineLock is taken, and only swapped in under it: the lock is
        held for a few steps a track. An allocation failure is logged and leaves every track as it
        was; it returns false then. Message thread.
    */
    bool prepareLoopBuffer (bool preserveLoops);
    std::vector<PreparedTrackSnapshot> snapshotPreparedTracks() const;
    void restorePreparedTrack (LoopTrack& track, const PreparedTrackSnapshot& snapshot, int numChannels);

    /** Serves the tracks' grow requests, and gives a track that holds no loop buffers of the
        initial capacity and the device's channels again; the UI tick calls it first among the
        engine services. The new buffers are allocated and made resident before engineLock is
        taken, the bulk of a recording is copied under bufferReadLock alone, and the old buffers
        are freed after both. Message thread (the growth thread serves the requests alone).
    */
    void growTrackBuffersIfRequested();

    /** Starts the thread that serves the grow requests every kGrowthPollMs, so that no busy
        message thread holds a recording up: it swaps the buffers of a recording track only.
        Message thread; stopped by the destructor.
    */
    void startGrowthThread();

    /** Stops the growth thread, if it runs. Message thread. */
    void stopGrowthThread();

    static constexpr int kGrowthPollMs = 5;

    /** A track's capacity, read while no buffer is swapped: for a recording track, whose buffers
        the growth thread may swap. Any thread but the audio thread.
    */
    int readCapacity (const LoopTrack& track) const noexcept;

    /** The initial capacity of a track's buffers of that many channels at that rate. */
    static int initialCapacityFor (double sampleRate, int numChannels) noexcept;

    /** Called between the unlocked copy of a growing recording and the swap; a test ends the
        take there. The thread that grows.
    */
    std::function<void()> growthCopyMade;

    /** Called after each slice that a snapshot's audio copy read, with bufferReadLock released
        again; a test counts the slices there. The copying thread.
    */
    std::function<void (int start, int numSamples)> snapshotChunkCopied;

    /** Counts the slices a snapshot read under engineLock because blocks left it no gap, so that
        a test or benchmark sees how often a snapshot made a block wait. Any thread.
    */
    std::atomic<long long> snapshotSlicesUnderLock { 0 };

    /** Does the commits and zeroing a track's buffers still owe, so that they hold exactly its
        loop and layer: before reading them whole. Message thread, under engineLock.
    */
    void settleTrackAudio (LoopTrack& track);

    int getMaxLoopSamples() const noexcept { return maxLoopSamples.load(); }
    int getInitialLoopSamples() const noexcept { return initialLoopSamples.load(); }

    /** Loop buffers have 2 channels unless the device has exactly one output. */
    int getLoopChannelCount() const noexcept { return numOutputChannels.load() == 1 ? 1 : 2; }

    //==============================================================================
    // Sources, monitoring and meters.
    static int stereoPairSourceValue (int firstChannel) noexcept { return -2 - firstChannel; }
    static bool isSpecialSource (int source) noexcept;
    static bool isStereoPairSource (int source) noexcept { return source < -1 && ! isSpecialSource (source); }
    static int stereoPairFirstChannel (int source) noexcept { return -2 - source; }
    static bool isValidSource (int source, int numInputs) noexcept;
    static int mapSourceToInputChannel (int source, int trackChannel, int numInputs) noexcept;
    static float readInputAtSample (const float* const* inputs, int numInputs, int channel, int sample) noexcept;

    /** The meter rule: the larger of the new block peak and the old one decayed by kMeterDecay. */
    static void updatePeakWithDecay (std::atomic<float>& peak, float value) noexcept;

    float readTrackSourceAtSample (int source, int trackChannel, const float* const* inputs, int numInputs, int sample) const noexcept;
    /** readTrackSourceAtSample for samples startSample .. endSample - 1 into dest, with the
        delayed pad mix added when asked. Audio thread.
    */
    void readTrackSourceBlock (int source, int trackChannel, const float* const* inputs, int numInputs,
                               int startSample, int endSample, bool addDelayedPads, float* dest) const noexcept;

    float computeInputPeakForTrack (const LoopTrack& t, const float* const* inputs, int numInputs, int numSamples) const noexcept;
    void mixInputMonitoring (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples) const noexcept;

    float getInputPeak (int input) const noexcept;
    int getNumInputPeaks() const noexcept { return numInputPeaks.load(); }

    //==============================================================================
    // MIDI input: every incoming message runs one pipeline on its MIDI input thread.
    static constexpr int kNumMidiDeviceSlots = 32;
    static constexpr juce::uint32 kMidiActivityWindowMs = 139;

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    /** The pipeline: dispatcher, activity stamps, recording, sync record, harmonizer. MIDI threads. */
    void consumeMidiInputMessage (const juce::MidiMessage& message, const juce::String& deviceIdentifier, const juce::String& deviceName);

    /** Stored under engineLock; the owner clears it only after the MIDI inputs stopped. */
    void setActionDispatcher (MidiActionDispatcher* dispatcher);

    /** A note-on above velocity 0 from a track's MIDI input starts that armed track. MIDI threads. */
    void offerSyncRecordTrigger (const juce::MidiMessage& message, const juce::String& deviceIdentifier);

    static int midiDeviceKey (const juce::String& deviceIdentifier) noexcept;

    /** The stamp of a device and channel (0 = any channel), 0 when the device has no slot. */
    juce::uint32 getMidiDeviceActivityMs (const juce::String& deviceIdentifier, int channel) const noexcept;

    /** True while a stamp is non-zero and at most kMidiActivityWindowMs old at nowMs. */
    static bool isRecentActivity (juce::uint32 stampMs, juce::uint32 nowMs) noexcept;

    /** The clock of the activity stamps; replaceable so that a test can step it. */
    std::function<juce::uint32()> millisecondCounter = [] { return juce::Time::getMillisecondCounter(); };

    //==============================================================================
    // Track MIDI: recorded in loop time, played back to the track's output.

    /** One note made on the audio thread for recording, on its way to the UI tick. The track is
        named by its serial and the clear count it had, so a note never lands in another track
        or in a later take of the same one.
    */
    struct GrooveMidiNote
    {
        int trackIndex = 0;
        int channel = 1;
        int note = 0;
        int velocity = 0;
        int samplePosition = 0;
        int loopLength = 0;
        int durationSamples = 0;
        juce::uint32 trackSerial = 0;
        juce::uint32 trackClearCount = 0;
    };

    static constexpr int kCapturedMidiCapacity = 1024;
    static constexpr int kTrackMidiBufferBytes = 65536;

    /** Appends a copy of message to every Recording or Overdub track (of the device and channel
        when checkRouting). MIDI input threads and the message thread.
    */
    void recordMidiIntoCapturingTracks (const juce::MidiMessage& message, bool checkRouting, const juce::String& deviceIdentifier, int sampleOffset);

    /** Sends the track's events of the numSamples that start at its play position, at block
        offsets from blockOffset on (where a queued start begins inside the block). Audio thread.
    */
    void processMidiForBlock (LoopTrack& track, int numSamples, int loopLength, int blockOffset = 0);

    /** Frees the MIDI that clears set aside. Message thread (UI tick). */
    void collectRetiredTrackMidi();

    /** Gives the track the events of a loop just installed (they are swapped out of sequence).
        A clear of the track's earlier take that is still waiting to set its MIDI aside does so
        first, so that it never takes these. Any thread but the audio thread.
    */
    static void installTrackMidi (LoopTrack& t, juce::MidiMessageSequence& sequence);

    /** Queues one note for the UI tick; a full FIFO drops it. Audio thread. */
    void pushCapturedMidi (const GrooveMidiNote& note) noexcept;

    /** Writes the queued notes into their tracks, then ends the notes that a closed first take
        left held: at the loop's end, or wrapped round its start where their recorded end lies
        past it. Message thread (UI tick).
    */
    void serviceDrumMachineMidi();

    //==============================================================================
    // Drum pads.

    /** Plays pad (0..15) from the next block and records its note into every capturing track.
        Nothing before a device started, or for a pad out of range. Message thread.
    */
    void triggerPad (int pad, float velocity);

    DrumSampler& getDrumSampler() noexcept { return drumSampler; }
    const DrumSampler& getDrumSampler() const noexcept { return drumSampler; }

    float readPadMixAtSample (int channel, int sample) const noexcept;
    float readPadRecordMixAtSample (int channel, int sample) const noexcept { return delayedPadSample (channel, sample); }
    void renderDelayedPadForRecording (int numSamples) noexcept;

    //==============================================================================
    // MIDI outputs: one channel per device identifier, drained by the sender thread.

    /** One open output and the timed blocks waiting for it. Shared, so that the sender thread
        keeps a channel alive while the message thread takes it out of the table.
    */
    struct MidiOutputChannel
    {
        std::unique_ptr<MidiOutputSink> output;
        MidiOutputFifo fifo;

        /** LoopTrack::outputKeyOf the identifier: what the audio thread finds the channel by. */
        juce::int64 key = 0;
    };

    /** "Bramble MIDI Out": drains every output's FIFO on a push signal or every 100 ms. */
    class MidiSenderThread : public juce::Thread
    {
    public:
        explicit MidiSenderThread (LoopEngine& owner) : juce::Thread ("Bramble MIDI Out"), engine (owner) {}

        void run() override;

    private:
        LoopEngine& engine;
    };

    static constexpr int kMidiSenderWaitMs = 100;
    static constexpr int kMidiSenderStopMs = 2000;

    /** Opens the output once and keeps an entry for it; a failure is logged once and leaves an
        empty entry until dropStaleMidiOutputs. Message thread.
    */
    void ensureMidiOutput (const juce::String& identifier);

    /** Removes the entries whose device is gone (or never opened). Message thread. */
    void dropStaleMidiOutputs();

    /** Removes and closes every output. Message thread, after the sender thread stopped. */
    void closeMidiOutputs();

    /** One drain of every output's FIFO to its device. Sender thread only. */
    void drainMidiOutputs();

    /** How outputs are listed and opened: the system's devices unless replaced, as tests do.
        Called only by ensureMidiOutput and dropStaleMidiOutputs, so message thread only; replace
        them before the first of those calls.
    */
    std::function<juce::Array<juce::MidiDeviceInfo>()> listMidiOutputDevices = &JuceMidiOutputSink::listDevices;
    std::function<std::unique_ptr<MidiOutputSink> (const juce::String&)> openMidiOutputDevice = &JuceMidiOutputSink::open;

    //==============================================================================
    // The harmonizer.
    void setHarmonizerEnabled (bool on);
    bool isHarmonizerEnabled() const noexcept { return harmonizerEnabled.load(); }
    void setHarmonizerMidiDevice (const juce::String& identifier);
    juce::String getHarmonizerMidiDevice() const;

    /** A message from a MIDI input while the harmonizer is on. MIDI input threads. */
    void offerMidiToHarmonizer (const juce::MidiMessage& message, const juce::String& deviceIdentifier);
    void recordHarmonizerMidi (const juce::MidiMessage& message);

    /** The on-screen harmony keys. Message thread. */
    void harmonizerNoteOn (int note);
    void harmonizerNoteOff (int note);

    /** Writes the keys already held into harmonies tracks that have just started recording. UI tick. */
    void serviceHarmoniesNotes();

    void renderHarmonizer (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples) noexcept;
    void trackVoiceNoteForRecording (int numSamples) noexcept;

    Harmonizer harmonizer;
    std::atomic<bool> harmonizerEnabled { false };
    std::atomic<bool> harmonizerResetRequested { false };
    static constexpr float kMaxHarmonizerLevel = 2.0f;
    std::atomic<float> harmonizerLevel { 1.0f };
    std::atomic<float> harmonizerAttackMs { 200.0f };
    std::atomic<float> harmonizerReleaseMs { 200.0f };
    std::atomic<float> harmonizerNatural { 0.4f };

    //==============================================================================
    // Tempo clock, click and beat tags.
    struct TrackBars
    {
        int beatsPerBar = 0;
        double bars = 0.0;
    };

    void setTempoBpm (double bpm);
    bool followingTempoClock() const noexcept { return getTempoBarLength() > 0 && tempoBpm.load() > 0.0; }
    int getTempoBarLength() const noexcept;

    void setTrackTimeSignature (int index, double bars, int beatsPerBar);
    void clearTrackTimeSignature (int index);
    int getTrackBeats (int index) const noexcept;
    TrackBars getTrackBars (int index) const noexcept;
    int getProjectBeatsPerBar() const noexcept { return projectBeatsPerBar.load(); }
    void setProjectBeatsPerBar (int n) noexcept { projectBeatsPerBar.exchange (std::max (0, n)); }
    double getProjectSamplesPerBeat() const noexcept;
    double getProjectBpm() const noexcept;
    void autoTagTrackFromTempo (int index);

    //==============================================================================
    // The drum machine. Message thread unless noted.

    /** Starts the drum machine at its next bar line; on an idle tempo clock the clock restarts. */
    void startGroove (bramble::GrooveSection section);

    /** Stops the drum machine and forgets a pending resume. */
    void stopGroove();

    /** Turns the block's drum-machine hits into 70 ms notes for the tracks that record the drum
        machine, delayed like its audio. Audio thread, after the drum machine rendered the block.
    */
    void queueGrooveHitsForRecording (int numSamples) noexcept;

    static constexpr int kMaxGrooveHitsToRecord = 256;
    static constexpr double kGrooveNoteSeconds = 0.07;

    //==============================================================================
    // Audio-thread steps of a block, public so that the block's parts can be driven alone.
    void pressTrack (LoopTrack& t);
    void stopTrack (LoopTrack& t);
    void closeTrackForPlayback (LoopTrack& t, int length, LoopStateMachine::Event event);
    void recordArmedTrackFromMasterBoundary (LoopTrack& t, const float* const* inputs, int numInputs, int numSamples, int masterPhase, int masterLength, int from);
    int recordSyncArmedTrack (LoopTrack& t, const float* const* inputs, int numInputs, int numSamples, int triggerOffset);
    int firstSampleAboveNoiseFloor (const LoopTrack& t, const float* const* inputs, int numInputs, int numSamples) const noexcept;
    void recordTrack (LoopTrack& t, const float* const* inputs, int numInputs, int startSample, int endSample);
    void overdubTrackAtSample (LoopTrack& t, const float* const* inputs, int numInputs, int sampleIndex);
    int tryStartQueuedTrack (LoopTrack& t, int masterPhase, int masterLength, int numSamples);
    void renderClick (float* const* outputs, int numOutputs, int numSamples, long long position, int barLength, int beats, bool clickOn) noexcept;
    void syncHarmoniesFollowers() noexcept;

    int getMinimumRecordingSamples() const noexcept { return (int) (getSampleRate() * 0.15); }
    int getLateWindowSamples() const noexcept { return (int) (getSampleRate() * 0.25); }

    /** A gain as the audio thread uses it: within 0..maximum, 0 for a value that is not a number. */
    static float boundedGain (float value, float maximum) noexcept { return value > 0.0f ? std::min (value, maximum) : 0.0f; }

    static constexpr float kMaxTrackGain = 2.0f;

    //==============================================================================
    juce::CriticalSection engineLock;
    juce::CriticalSection trackListLock;

    /** Keeps the track list and every track's buffers in place for a reader off the message
        thread (a snapshot's copy), which holds it for a bounded slice at a time. The message
        thread takes it before engineLock for every change of the list or of a track's buffers
        (see ScopedTrackChange); the audio thread never takes it.
    */
    juce::CriticalSection bufferReadLock;

    /** Odd while a block runs; see BufferWriteSequence. Written by processAudioBlock only. */
    bramble::BufferWriteSequence bufferWrites;

    /** bufferReadLock, then engineLock: what the message thread holds while it changes the track
        list or a track's buffers.
    */
    class ScopedTrackChange
    {
    public:
        explicit ScopedTrackChange (LoopEngine& engine) : readers (engine.bufferReadLock), block (engine.engineLock) {}

    private:
        const juce::ScopedLock readers;
        const juce::ScopedLock block;

        JUCE_DECLARE_NON_COPYABLE (ScopedTrackChange)
    };

    /** The track of that serial, or null. Under engineLock or bufferReadLock. */
    LoopTrack* findTrackBySerial (juce::uint32 serial) const noexcept;

    // Switches and settings the message thread writes; the audio thread reads them per block.
    std::atomic<bool> syncRecord { true };
    std::atomic<bool> inputMonitoring { false };
    std::atomic<bool> liveInputEffects { false };
    std::atomic<double> tempoBpm { 0.0 };
    std::atomic<int> loopBars { 0 };
    std::atomic<long long> tempoClockPosition { 0 };
    std::atomic<bool> clickEnabled { false };
    std::atomic<bool> clickCountIn { false };
    std::atomic<float> clickVolume { 0.5f };
    std::atomic<int> clickOutputPair { 0 };
    std::atomic<int> projectBeatsPerBar { 0 };
    std::atomic<int> globalLoopEvent { 0 };

    /** The drum machine: style, level, own tempo and the sequencer's requests. */
    GrooveMachine grooveMachine;

    /** The effects of the drum-machine bus. */
    TrackEffects drumMachineEffects;

    /** The drum machine starts with the next play-all. */
    std::atomic<bool> grooveStartPending { false };

    /** Counts the projects put into the engine (loads, fresh projects, restored states), so that
        a fingerprint of the engine changes with them. Message thread writes, any thread reads.
    */
    std::atomic<juce::uint64> contentCounter { 0 };

    /** The voice input of the harmonizer, a track source value. */
    std::atomic<int> harmonizerInput { 0 };
    std::atomic<int> harmonizerBusLength { 0 };

private:
    //==============================================================================
    MidiDeviceActivity* findOrClaimMidiDeviceSlot (int key) noexcept;
    void closeRecording (LoopTrack& t, int recorded, bool stopAfterClose);
    void retireTrackMidi (LoopTrack& t) noexcept;
    static void applyPendingRetire (LoopTrack& t) noexcept;
    static void addTrackMidiEvent (LoopTrack& t, const juce::MidiMessage& message, double position);
    void collectTrackMidiWindow (const LoopTrack& t, int start, int numSamples, int loopLength, int offsetBase, bool late) noexcept;
    void releaseHangingNotes (LoopTrack& t) noexcept;
    bool sendTrackMidiToKey (juce::int64 outputKey, const juce::MidiBuffer& buffer) noexcept;

    void processLoop (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples);
    void meterInputs (const float* const* inputs, int numInputs, int numSamples) noexcept;
    void serveRequests();
    void stopAllTracks();
    void playAllTracks();
    void processTracks (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples, int masterPhase, int masterLength, int countInLeft);
    void playTrack (LoopTrack& t, const float* const* inputs, int numInputs, float* const* target, int targetChannels, int startSample, int numSamples, float& blockPeak);
    bool wantsLiveEffects (const LoopTrack& t) const noexcept;
    void runTrackEffects (LoopTrack& t, const float* const* inputs, int numInputs, int numSamples, double samplesPerBeat, bool withLiveSignal);
    void addEffectsPairTo (float* const* outputs, int numOutputs, int numSamples) noexcept;
    void clearEffectsPair (int numSamples) noexcept;
    void commitOverdub (LoopTrack& t);
    const LoopTrack* firstSoundingTrack() const noexcept;
    void keepMaster() noexcept;
    bool anyTrackSounds() const noexcept;
    bool anyTrackTagged() const noexcept;
    float delayedPadSample (int channel, int sample) const noexcept;
    void renderGroove (float* const* outputs, int numOutputs, int numSamples, bool clockRuns, long long clockStart,
                       int masterPhase, int masterLength, int masterBeats) noexcept;
    void stopGrooveForStopAll() noexcept;
    void resumeGrooveForPlayAll (bool clockRuns) noexcept;

    struct TrackBuffers
    {
        juce::AudioBuffer<float> loop, layer;
    };

    static TrackBuffers allocateTrackBuffers (int channels, int samples);
    static bool keepsAudioAcrossPreparation (const LoopTrack& track) noexcept;
    void keepAcrossPreparation (LoopTrack& track, int newMax);
    void serveGrowth (bool resizeEmptied);
    void growTrack (juce::uint32 serial);
    void shrinkEmptiedTrack (juce::uint32 serial);
    int indexOfTrack (const LoopTrack& track) const noexcept;

    /** "Bramble Loop Growth": serves the grow requests, polling. */
    class GrowthThread : public juce::Thread
    {
    public:
        explicit GrowthThread (LoopEngine& owner) : juce::Thread ("Bramble Loop Growth"), engine (owner) {}

        void run() override;

    private:
        LoopEngine& engine;
    };

    // One growth service at a time; the serials it walks, so that it never holds the list.
    juce::CriticalSection growthServiceLock;
    std::vector<juce::uint32> growthSerials;

    //==============================================================================
    std::array<MidiDeviceActivity, kNumMidiDeviceSlots> midiDeviceActivity;
    std::atomic<MidiActionDispatcher*> actionDispatcher { nullptr };

    std::vector<std::unique_ptr<LoopTrack>> tracks;

    DrumSampler drumSampler;
    juce::AudioBuffer<float> padMix;
    juce::AudioBuffer<float> delayedPadMix;
    juce::AudioBuffer<float> padRecordDelayLine;
    juce::AudioBuffer<float> drumMachineBus;
    juce::AudioBuffer<float> delayedDrumMachineBus;
    juce::AudioBuffer<float> drumMachineRecordDelayLine;
    int recordDelayWritePosition = 0;

    // Drum-machine hits whose delayed time lies in a later block (audio thread only).
    struct GrooveHitToRecord
    {
        int note = 0;
        int velocity = 0;
        int samplesUntilDue = 0;
    };

    std::array<GrooveHitToRecord, kMaxGrooveHitsToRecord> grooveHitsToRecord {};
    int numGrooveHitsToRecord = 0;

    juce::MidiBuffer trackMidiBuffer;
    juce::AbstractFifo capturedMidiFifo { kCapturedMidiCapacity };
    std::array<GrooveMidiNote, kCapturedMidiCapacity> capturedMidi {};
    juce::uint32 nextTrackSerial = 1;

    // The serial of the master track (0 for none): set by the audio thread at the start of a
    // block while some track sounds and it does not, and by setMasterTrack.
    std::atomic<juce::uint32> masterSerial { 0 };

    juce::String harmonizerMidiDevice;
    juce::CriticalSection harmonizerMidiDeviceLock;
    double voiceNoteSampleRate = 44100.0;
    int voiceNote = -1;
    int voiceNoteCandidate = -1;
    int voiceNoteCandidateSamples = 0;

    std::vector<float> harmonizerBus;
    std::vector<float> effectsLeft, effectsRight, liveLeft, liveRight;
    std::vector<float> harmonizerScratch;

    std::atomic<double> sampleRate { 0.0 };
    std::atomic<double> loopSampleRate { 0.0 };
    std::atomic<int> blockSize { 0 };
    std::atomic<int> numOutputChannels { 0 };
    std::array<std::atomic<float>, kMaxMeteredInputs> inputPeaks {};
    std::atomic<int> numInputPeaks { 0 };
    std::atomic<int> recordLatencySamples { 0 };
    std::atomic<int> padRecordDelaySamples { 0 };

    // The click voice: audio thread only.
    int clickSamplesLeft = 0;
    double clickPhase = 0.0;
    double clickPhaseIncrement = 0.0;
    float clickAmplitude = 0.0f;

    std::atomic<bool> stopAllRequested { false };
    std::atomic<bool> playAllRequested { false };

    std::atomic<int> maxLoopSamples { 0 };
    std::atomic<int> initialLoopSamples { 0 };

    // During the track pass: the master's phase at the end of the block, or -1. A loop closed in
    // the pass starts the next block in phase with it, whichever of the two comes first.
    int masterPhaseAtBlockEnd = -1;

    // The MIDI output table (the lock guards the map, not the FIFOs) and its sender thread,
    // last so that the thread starts after and stops before everything it touches.
    std::map<juce::String, std::shared_ptr<MidiOutputChannel>> midiOutputs;
    juce::CriticalSection midiOutputsLock;
    MidiSenderThread midiSenderThread { *this };
    juce::WaitableEvent midiSendSignal { false };
    std::vector<std::shared_ptr<MidiOutputChannel>> drainList;
    std::atomic<int> lastDroppedTotal { 0 };

    GrowthThread growthThread { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopEngine)
};
