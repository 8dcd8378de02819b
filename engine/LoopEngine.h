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

    The audio thread never waits. Structural changes (adding, removing and moving tracks, linking
    harmonies, swapping a track's buffers, installing a loop) are requests that the audio thread
    serves at the start of a block, each a constant-time step (a pointer swap), while the thread
    that asked waits; it takes the request under a try-lock and leaves it for the next block when
    the lock is busy. While no block comes (no device runs, or the asking thread is the one that
    runs the blocks) the asking thread runs the change itself, holding blocks off: a block that
    comes meanwhile plays nothing. A change whose work grows with a loop's length (carrying a
    harmonies follower's audio into larger buffers, looking it through for sound) is never a
    request: the asking thread does it with blocks held off. The message thread changes a track otherwise only through its
    atomics. Everything the audio thread publishes (states, positions, meters, events) is an
    atomic. A reader of the loop buffers off the audio thread (a snapshot) reads between blocks
    and keeps the list and the buffers in place meanwhile.

    Threads: "audio" is the device's callback thread; "message" the message thread (or a test or
    tool that stands for it); "any" every thread.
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

    /** Estimates the record latency from the device and prepares for it; null = no device. The
        device-start notification, before the first block.
    */
    void deviceAboutToStart (juce::AudioIODevice* device);

    /** The device stopped: sample rate and block size become 0, everything else stays, the rate
        of the loops (getLoopSampleRate) too. The device-stop notification, any thread.
    */
    void deviceStopped();

    /** Prepares without a device: two outputs and fresh loop buffers. Message thread. */
    void prepareForOfflineRender (double sampleRate, int blockSize);

    /** A measured record latency; may be called while audio runs. Message thread; the getters
        on any thread, as every getter below that reads an atomic.
    */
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

    /** Stops every track (and the drum machine) at once, between two blocks. Message thread. */
    void stopAllTracksImmediate();

    /** Clears every track between two blocks and raises the engine-wide event 11 ("all loops
        cleared"); the tracks raise no events of their own. Message thread.
    */
    void clearAllTracksUnderLock();

    /** The engine-wide event raised since the last call (11 after clearAllTracksUnderLock), or
        0; taken by exchange, so each is seen once. Message thread.
    */
    int pollGlobalLoopEvent() noexcept { return globalLoopEvent.exchange (0); }

    static constexpr int kAllLoopsClearedEvent = 11;

    /** Whether anything plays, records or waits to; whether any track holds or takes a loop.
        Message or audio thread.
    */
    bool anyTrackActive() const noexcept;
    bool hasRecordedLoops() const noexcept;

    /** True when a track holds a loop in its buffers. Message thread. */
    bool anyTrackHoldsLoop() const noexcept;

    //==============================================================================
    // The master loop: the tempo bar when the tempo clock runs, else the master track: the first
    // sounding track in list order when the last master stopped sounding, kept while it sounds
    // (a move, a stop of the others, a stop-all and play-all keep it). Message or audio thread.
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
        Does nothing for an invalid transition. Audio thread, or inside a structural change.
    */
    void applyTransition (LoopTrack& track, const LoopStateMachine::Transition& t);

    /** Empties a track (and first its harmonies follower): loop, layer, positions, tag, gain
        and mute; keeps its source, routing, effects, link, unconsumed requests and event.
        Audio thread, or inside a structural change.
    */
    void clearTrack (LoopTrack& track);

    //==============================================================================
    // Track list. Message thread unless noted; each change is served between two blocks.
    int getNumTracks() const noexcept { return (int) tracks.size(); }

    /** The track at index, or null out of range. Message or audio thread. */
    LoopTrack* getTrack (int index) noexcept;
    const LoopTrack* getTrack (int index) const noexcept;

    /** Adds an empty track at the end; removes an empty track (never the last one), true when
        it did; removes the last track whatever it holds. Message thread.
    */
    void addTrack();
    bool removeTrack (int index);
    void removeLastTrack();

    /** Adds count empty tracks at the end in one structural change: each change waits for a
        block, so many added one at a time would hold the message thread a block each. Tracks
        offered (offerEmptyTracks) whose buffers still fit are used first. Message thread.
    */
    void addTracks (int count);

    /** Empty tracks made ahead of addTracks, with the buffers and effects new tracks got then. */
    struct EmptyTracks
    {
        std::vector<std::unique_ptr<LoopTrack>> tracks;
        double sampleRate = 0.0;
        int capacity = 0, channels = 0;
    };

    /** Makes count empty tracks, not in the list, so that a thread other than the message
        thread pays for their buffers; stops early once cancelled is set. Any thread, no lock.
    */
    EmptyTracks makeEmptyTracks (int count, const std::atomic<bool>* cancelled = nullptr) const;

    /** Keeps tracks for the next addTracks; dropOfferedTracks frees those it did not use.
        Message thread.
    */
    void offerEmptyTracks (EmptyTracks made);
    void dropOfferedTracks();

    /** Adds tracks at the end (in one change) or removes the last ones, whatever they hold (one
        change each), until there are n (at least 1, at most kMaxTracks). Message thread.
    */
    void setTrackCount (int n);

    /** Moves the track at from to to, the others shifting up or down. Message thread. */
    void moveTrack (int from, int to);

    /** What a save of the tracks writes of them, read from their atomics and routing while the
        list and the buffers stay in place. Constant time a track, whatever the loops' lengths.
        Any thread but the audio thread.
    */
    bramble::EngineContentMark readContentMark() const;

    /** Harmonies followers: add one after its leader, link or unlink one, unlink all. Message
        thread; the index queries also on the audio thread.
    */
    int addHarmoniesTrack (int leaderIndex);
    bool linkHarmoniesTrack (int leaderIndex, int followerIndex);
    bool unlinkHarmoniesTrack (int leaderIndex);
    void unlinkAllHarmoniesTracks();

    /** The first track that follows leader, or null. Audio or message thread. */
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
        and made resident first, and only swapped in between two blocks, a few steps a track. An
        allocation failure is logged and leaves every track as it was; it returns false then.
        Message thread.
    */
    bool prepareLoopBuffer (bool preserveLoops);

    /** A copy of every track's loop and settings, and its restore. With audio held off. */
    std::vector<PreparedTrackSnapshot> snapshotPreparedTracks() const;
    void restorePreparedTrack (LoopTrack& track, const PreparedTrackSnapshot& snapshot, int numChannels);

    /** Serves the tracks' grow requests and the requests of waiting overdubs for buffers of
        their loop's length, and gives a track that holds no loop buffers of the
        initial capacity and the device's channels again; the UI tick calls it first among the
        engine services. The new buffers are allocated and made resident first, the bulk of a
        recording is copied while the buffers are kept in place, and only the rest is copied and
        the buffers swapped between two blocks; the old buffers are freed after. Message thread
        (the growth thread serves the requests alone).
    */
    void growTrackBuffersIfRequested();

    /** Starts the thread that serves the grow requests every kGrowthPollMs, so that no busy
        message thread holds a recording up: it swaps the buffers of a recording track and of a
        waiting overdub only.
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

    /** The initial capacity of a track's buffers of that many channels at that rate. Any thread. */
    static int initialCapacityFor (double sampleRate, int numChannels) noexcept;

    /** Called between the unlocked copy of a growing recording and the swap; a test ends the
        take there. The thread that grows.
    */
    std::function<void()> growthCopyMade;

    /** Called after each slice that a snapshot's audio copy read, outside any of the engine's
        locks; a test counts the slices there. The copying thread.
    */
    std::function<void (int start, int numSamples)> snapshotChunkCopied;

    /** Counts the slices a snapshot's copy had a block copy for it because blocks left it no gap
        between them, so that a test or benchmark sees how often that happened. Any thread.
    */
    std::atomic<long long> snapshotSlicesPublished { 0 };

    /** Samples a snapshot's copy reads between two blocks at most. */
    static constexpr int kReadSliceSamples = 16384;

    /** The smallest slice that copy halves down to while windows between blocks fail. */
    static constexpr int kMinReadSliceSamples = 1024;

    /** Samples a block copies for a snapshot whose windows keep failing: a bounded step at the
        end of the block.
    */
    static constexpr int kPublishedSliceSamples = 8192;

    /** Failed windows in a row that a copy yields through before it sleeps between tries. */
    static constexpr int kFailedWindowsBeforeSleep = 8;

    /** How long windows may fail before the copy has the blocks copy its slices. */
    static constexpr int kNoGapMs = 10;

    /** Whether a copy keeps only one take whole, or takes what the track plays slice by slice. */
    enum class TakeCheck
    {
        oneTake,
        asItPlays
    };

    /** Fills dest with what the track of that serial plays over its first numSamples: the loop
        plus its layer where it counts. It reads a slice at a time between two blocks (see
        BufferWriteSequence), with the list and the buffers kept in place; when blocks leave it no
        gap for kNoGapMs, each later block copies a slice for it. With TakeCheck::oneTake, false
        (dest empty) when the track went, was cleared, recorded anew, committed or undone during
        the copy, or is shorter than numSamples; with asItPlays, false only when it went or got
        shorter. Any thread but the audio thread.
    */
    bool copyPlayedAudio (juce::uint32 serial, int numSamples, juce::AudioBuffer<float>& dest, TakeCheck check = TakeCheck::oneTake);

    /** Calls visit for every track in list order, with the list and every track's buffers kept in
        place meanwhile (no structural change runs). Their samples and atomics may still change
        under a running block. Any thread but the audio thread.
    */
    void visitTracksInPlace (const std::function<void (LoopTrack& track, int index)>& visit);

    /** Calls read with the track of that serial inside a window between two blocks, until one
        window was whole (true), or attempts windows failed or the track went (false). read must
        take no lock and keep what it reads only for the last call. Any thread but the audio
        thread.
    */
    bool readTrackBetweenBlocks (juce::uint32 serial, int attempts, const std::function<void (const LoopTrack& track)>& read);

    /** Puts a stopped loop of numSamples into an emptied track: audio's samples (a mono buffer
        fills every channel), or silence when audio is null. The buffers are made and filled
        first, so resident, and swapped in between two blocks; the replaced ones are freed after.
        Silence takes no buffers of its length: the track gets fresh ones of the initial capacity,
        what an empty track holds, and plays the rest of the loop as silence; an overdub on it
        first waits for buffers of its length from the growth service. False, with the track
        unchanged, when the memory runs out. Message thread.
    */
    bool installStoppedLoop (LoopTrack& track, const juce::AudioBuffer<float>* audio, int numSamples, int inputSource);

    /** A stopped loop's buffers, made and filled before they are installed. */
    struct PreparedLoop
    {
        juce::AudioBuffer<float> loop, layer;
        int length = 0;
    };

    /** Makes the buffers of a stopped loop of numSamples in numChannels channels: audio's samples
        (a mono buffer fills every channel), or, when audio is null, silence in an empty track's
        buffers, the rest of the loop playing as silence. Every page is written,
        so resident. Takes no lock, so a thread that reads a load's files can do this long work
        and leave the message thread only the swap. False when the memory runs out. Any thread.
    */
    bool prepareStoppedLoop (const juce::AudioBuffer<float>* audio, int numSamples, int numChannels, PreparedLoop& prepared) const;

    /** Swaps prepared buffers into an emptied track between two blocks, in constant time. The
        replaced buffers come back in prepared, for the caller to free. Message thread.
    */
    void installPreparedLoop (LoopTrack& track, PreparedLoop& prepared, int inputSource);

    /** Swaps a track's loop and layer buffers with these between two blocks; the track then owes
        no commit or zeroing. The replaced buffers come back in loop and layer, for the caller to
        free. For a track that neither records nor plays. Message thread.
    */
    void swapTrackBuffers (LoopTrack& track, juce::AudioBuffer<float>& loop, juce::AudioBuffer<float>& layer);

    /** Runs change with every track in the calling thread's hands: no block runs meanwhile and a
        block that comes plays nothing (its outputs stay as the host cleared them). For work
        without a request of its own that may take long: a tool that stages a scene, a test that
        writes into a track. Any thread but the audio thread; nested calls run at once.
    */
    void runWithAudioHeldOff (const std::function<void()>& change);

    /** Does the commits and zeroing a track's buffers still owe, so that they hold exactly its
        loop and layer: before reading them whole. Inside a structural change, or with audio
        held off.
    */
    void settleTrackAudio (LoopTrack& track);

    int getMaxLoopSamples() const noexcept { return maxLoopSamples.load(); }
    int getInitialLoopSamples() const noexcept { return initialLoopSamples.load(); }

    /** Loop buffers have 2 channels unless the device has exactly one output. */
    int getLoopChannelCount() const noexcept { return numOutputChannels.load() == 1 ? 1 : 2; }

    //==============================================================================
    // Sources, monitoring and meters: the static helpers on any thread, the readers of inputs on
    // the audio thread, the peaks on any.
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

    /** Stored atomically; the owner clears it only after the MIDI inputs stopped. Message thread. */
    void setActionDispatcher (MidiActionDispatcher* dispatcher);

    /** A note-on above velocity 0 from a track's MIDI input starts that armed track. MIDI threads. */
    void offerSyncRecordTrigger (const juce::MidiMessage& message, const juce::String& deviceIdentifier);

    /** The key of a device's slot. Any thread. */
    static int midiDeviceKey (const juce::String& deviceIdentifier) noexcept;

    /** The stamp of a device and channel (0 = any channel), 0 when the device has no slot. Any thread. */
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

    /** The pad engine; see DrumSampler for its threads. */
    DrumSampler& getDrumSampler() noexcept { return drumSampler; }
    const DrumSampler& getDrumSampler() const noexcept { return drumSampler; }

    /** The pads' mix of this block and its record-delayed copy. Audio thread. */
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
    // The harmonizer: switched and routed from the message thread.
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

    /** The harmonizer's part of a block, and the voice note it follows. Audio thread. */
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

    /** Tempo, time signatures and beat tags: set from the message thread, read on any. */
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
    // Audio-thread steps of a block, public so that the block's parts can be driven alone: the
    // audio thread, or a thread that holds audio off (runWithAudioHeldOff).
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
    // Structural changes.

    /** A change waiting for the audio thread, on the stack of the thread that asked. */
    struct TrackChange
    {
        void (*run) (void* context) = nullptr;
        void* context = nullptr;
        std::atomic<bool> done { false };
    };

    /** Runs change between two blocks: on the audio thread at the start of the next block while
        blocks come, else on the calling thread with blocks held off. change must take constant
        time and allocate or free nothing. Blocks the calling thread until it ran. Any thread but
        the audio thread.
    */
    template <typename Change>
    void changeTracks (Change&& change)
    {
        TrackChange request;
        request.context = &change;
        request.run = [] (void* context) { (*static_cast<std::remove_reference_t<Change>*> (context))(); };
        runTrackChange (request);
    }

    void runTrackChange (TrackChange& request);

    /** Takes and runs a waiting change; a busy engineLock leaves it for the next block. Audio thread. */
    void serveTrackChange() noexcept;

    /** True when blocks came lately from a thread other than the calling one. */
    bool blocksRunElsewhere() const noexcept;

    /** Keeps blocks off until release: returns once no block runs. Blocks that come meanwhile
        play nothing.
    */
    void holdAudioOff() noexcept;
    void releaseAudio() noexcept;
    bool holdsAudioOff() const noexcept;

    /** A slice that a block copies for a snapshot's reader, on the reader's stack. */
    struct SliceRequest
    {
        juce::uint32 serial = 0;
        int start = 0;
        int count = 0;
        juce::AudioBuffer<float>* dest = nullptr;

        // What the block found: false when the track went, was too short or changed its channels.
        bool copied = false;
        juce::uint32 take = 0;
        juce::uint32 generation = 0;
        bool undone = false;
        int length = 0;
        std::atomic<bool> done { false };
    };

    /** Copies a waiting slice request. Audio thread, at the end of a block. */
    void servePublishedSlice() noexcept;

    /** Asks the blocks for a slice and waits for it; false when none came in time. */
    bool readPublishedSlice (SliceRequest& request);

    /** The track of that serial, or null. Audio thread, inside a change, or with the list kept in
        place.
    */
    LoopTrack* findTrackBySerial (juce::uint32 serial) const noexcept;

    /** Guards the hand-over of a change: the thread that asks holds it to post or take back its
        request, the audio thread only tries it. Never held for more than a few steps.
    */
    juce::CriticalSection engineLock;

    /** Guards walking the track list from the MIDI threads and the message thread's MIDI services;
        a structural change holds it while it waits. The audio thread never takes it.
    */
    juce::CriticalSection trackListLock;

    /** Keeps the track list and every track's buffers in place for a reader off the audio thread
        (a snapshot's copy), which holds it for a bounded slice at a time; a structural change holds
        it while it waits. The audio thread never takes it.
    */
    juce::CriticalSection bufferReadLock;

    /** Odd while a block runs; see BufferWriteSequence. Written by processAudioBlock only. */
    bramble::BufferWriteSequence bufferWrites;

    std::atomic<TrackChange*> pendingTrackChange { nullptr };
    std::atomic<SliceRequest*> pendingSlice { nullptr };
    std::atomic<bool> audioInBlock { false };
    std::atomic<bool> audioHeldOff { false };
    std::atomic<juce::Thread::ThreadID> audioHolder { nullptr };
    std::atomic<juce::int64> lastBlockStartMs { 0 };
    std::atomic<juce::Thread::ThreadID> lastBlockThread { nullptr };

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

    // The buffers' deferred work (zeroing after a clear, the sweep after a commit) shares one
    // budget a block across the tracks, so that many tracks owing it at once (a Clear All, a
    // load) cost a block no more than one does. Each block starts at the next track, and a track
    // whose commits outrun its sweep comes first. Audio thread.
    static constexpr int kLedgerSamplesPerBlock = bramble::LoopBufferLedger::kSliceSamples;
    void workTrackLedgers() noexcept;
    size_t ledgerCursor = 0;
    void playTrack (LoopTrack& t, const float* const* inputs, int numInputs, float* const* target, int targetChannels, int startSample, int numSamples, float& blockPeak);
    bool wantsLiveEffects (const LoopTrack& t) const noexcept;
    void runTrackEffects (LoopTrack& t, const float* const* inputs, int numInputs, int numSamples, double samplesPerBeat, bool withLiveSignal);
    void addEffectsPairTo (float* const* outputs, int numOutputs, int numSamples) noexcept;
    void clearEffectsPair (int numSamples) noexcept;
    void startOverdub (LoopTrack& t);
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
    void giveWholeBuffers (juce::uint32 serial);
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

    // Empty tracks made on another thread for the next addTracks. Message thread.
    EmptyTracks offeredTracks;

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
