#include "projects/EngineSession.h"

#include "core/DevLog.h"
#include "engine/LoopEngine.h"
#include "engine/PageResidency.h"
#include "projects/TrackFiles.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace bramble
{

namespace
{
constexpr juce::uint64 kFingerprintBasis = 0xcbf29ce484222325ULL;
constexpr juce::uint64 kFingerprintGolden = 0x9e3779b97f4a7c15ULL;
constexpr juce::uint32 kOneFloatBits = 0x3f800000U;

//==============================================================================
class Fingerprint
{
public:
    void mix (juce::uint64 v) noexcept { h ^= v + kFingerprintGolden + (h << 6) + (h >> 2); }
    void mixInt (int v) noexcept { mix ((juce::uint64) (juce::uint32) v); }

    void mixFloat (float v) noexcept
    {
        juce::uint32 bits = 0;
        std::memcpy (&bits, &v, sizeof (bits));
        mix (bits);
    }

    void mixDouble (double v) noexcept
    {
        juce::uint64 bits = 0;
        std::memcpy (&bits, &v, sizeof (bits));
        mix (bits);
    }

    void mixSwitch (bool on) noexcept { mix (on ? kOneFloatBits : 0U); }

    juce::uint64 value() const noexcept { return h; }

private:
    juce::uint64 h = kFingerprintBasis;
};

//==============================================================================
// Buffers a track needs for a loop of n samples, allocated before the engine lock.
struct FreshBuffers
{
    std::optional<juce::AudioBuffer<float>> loop, layer;
};

FreshBuffers allocateFor (const LoopEngine& engine, const LoopTrack& track, int n)
{
    FreshBuffers fresh;
    auto channels = track.loopBuffer.getNumChannels();
    auto capacity = track.getCapacity();

    if (capacity < n)
    {
        channels = EngineSession::kLoadChannels;
        capacity = std::max (n, engine.getInitialLoopSamples());
        fresh.loop.emplace (channels, capacity);
    }

    if (track.overdubLayer.getNumChannels() < channels || track.getLayerCapacity() < capacity)
        fresh.layer.emplace (channels, capacity);

    return fresh;
}

} // namespace

//==============================================================================
bool EngineSession::copyTrackAudioForSnapshot (LoopEngine& engine, LoopTrack& track, int numSamples, juce::AudioBuffer<float>& dest)
{
    return copySerialAudio (engine, track.serial, numSamples, dest);
}

bool EngineSession::copySerialAudio (LoopEngine& engine, juce::uint32 serial, int numSamples, juce::AudioBuffer<float>& dest)
{
    if (copyPlayedWithoutEngineLock (engine, serial, numSamples, dest))
        return true;

    dest.setSize (0, 0);
    return false;
}

bool EngineSession::copyPlayedWithoutEngineLock (LoopEngine& engine, juce::uint32 serial, int numSamples, juce::AudioBuffer<float>& dest)
{
    int channels = 0;

    {
        const juce::ScopedLock readers (engine.bufferReadLock);
        const auto* track = engine.findTrackBySerial (serial);

        if (track == nullptr)
            return false;

        channels = track->loopBuffer.getNumChannels();
    }

    dest.setSize (channels, std::max (0, numSamples), false, false, true);

    // A fresh buffer's pages fault in at their first write: take those faults here, before the
    // copy. Every sample is written below, so nothing is cleared.
    bramble::makeResident (dest);

    // What the copy stands on: a clear, a new take, a commit or an undo meanwhile changes what
    // the track plays as a whole, and the copy is then no longer one take.
    std::optional<juce::uint32> take;
    uint32_t generation = 0;
    bool undone = false;

    int slice = kReadSliceSamples;
    int failedWindows = 0;
    auto lastSlice = std::chrono::steady_clock::now();

    // Blocks that leave no gap between them (an overloaded engine, a test that runs them back to
    // back) would starve the reader: once windows have failed for kNoGapMs, the rest of the track
    // is read in small slices under the engine lock, each a short wait for the block after it.
    bool underLock = false;

    for (int start = 0; start < numSamples;)
    {
        const int count = std::min (underLock ? kMinReadSliceSamples : slice, numSamples - start);
        bool copied = false;

        {
            const juce::ScopedLock readers (engine.bufferReadLock);
            auto* t = engine.findTrackBySerial (serial);

            if (t == nullptr || t->loopBuffer.getNumChannels() != channels)
                return false;

            std::optional<juce::ScopedLock> block;

            if (underLock)
                block.emplace (engine.engineLock);

            const auto window = underLock ? std::optional<uint32_t> (0) : engine.bufferWrites.beginRead();

            if (window.has_value())
            {
                const auto nowTake = t->recordingTake.load();
                const auto nowGeneration = t->ledger.getGeneration();
                const auto nowUndone = t->undone.load();
                const auto length = t->length.load();

                // The first whole window fixes what the rest of the copy must still find.
                const bool first = ! take.has_value();
                const bool sameTake = (first || (*take == nowTake && generation == nowGeneration && undone == nowUndone))
                                      && numSamples <= std::min (length, t->getCapacity());

                if (sameTake)
                    t->ledger.readPlayed (t->loopBuffer, t->overdubLayer, length, nowUndone, start, count, dest, start);

                const bool whole = underLock || engine.bufferWrites.endRead (*window);

                if (whole)
                {
                    if (! sameTake)
                        return false;

                    if (first)
                    {
                        take = nowTake;
                        generation = nowGeneration;
                        undone = nowUndone;
                    }
                }

                copied = whole;
            }
        }

        if (! copied)
        {
            slice = std::max (kMinReadSliceSamples, slice / 2);

            if (++failedWindows <= kFailedWindowsBeforeSleep)
                std::this_thread::yield();
            else
                std::this_thread::sleep_for (std::chrono::microseconds (100));

            underLock = std::chrono::steady_clock::now() - lastSlice >= std::chrono::milliseconds (kNoGapMs);
            continue;
        }

        lastSlice = std::chrono::steady_clock::now();

        if (underLock)
            engine.snapshotSlicesUnderLock.fetch_add (1);

        if (engine.snapshotChunkCopied)
            engine.snapshotChunkCopied (start, count);

        start += count;
        failedWindows = 0;
        slice = std::min (kReadSliceSamples, slice * 2);
    }

    return true;
}

std::optional<TrackAudioIdentity> EngineSession::identify (LoopEngine& engine, LoopTrack& track)
{
    return identify (engine, track.serial);
}

std::optional<TrackAudioIdentity> EngineSession::identify (LoopEngine& engine, juce::uint32 serial)
{
    const juce::ScopedLock readers (engine.bufferReadLock);
    auto* found = engine.findTrackBySerial (serial);

    if (found == nullptr)
        return std::nullopt;

    auto& track = *found;

    for (int attempt = 0; attempt < kIdentityReadAttempts; ++attempt)
    {
        if (const auto window = engine.bufferWrites.beginRead(); window.has_value())
        {
            const auto state = track.state.load();
            TrackAudioIdentity identity;
            identity.serial = track.serial;
            identity.take = track.recordingTake.load();
            identity.generation = track.ledger.getGeneration();
            identity.undone = track.undone.load();
            identity.length = std::min (track.length.load(), track.getCapacity());
            identity.channels = track.loopBuffer.getNumChannels();

            if (engine.bufferWrites.endRead (*window))
            {
                const bool still = state == LoopStateMachine::State::Playing || state == LoopStateMachine::State::Stopped;
                return still && identity.length > 0 ? std::optional<TrackAudioIdentity> (identity) : std::nullopt;
            }
        }

        std::this_thread::yield();
    }

    return std::nullopt;
}

ProjectPersistence::ProjectSnapshot EngineSession::capture (LoopEngine& engine)
{
    return capture (engine, {});
}

ProjectPersistence::ProjectSnapshot EngineSession::capture (LoopEngine& engine, const ReuseLookup& reusable)
{
    ProjectPersistence::ProjectSnapshot snapshot;
    snapshot.sampleRate = engine.getLoopSampleRate();
    snapshot.projectBpm = engine.getProjectBpm();
    snapshot.beatsPerBar = engine.getProjectBeatsPerBar();

    // The settings of every track that holds a loop, read while the list stays as it is; the
    // audio after, a slice at a time. A track is known by its serial from here on: it may move or
    // go while its audio is copied.
    std::vector<juce::uint32> serials;

    for (int attempt = 0;; ++attempt)
    {
        {
            const juce::ScopedLock readers (engine.bufferReadLock);
            snapshot.trackCount = engine.getNumTracks();
            snapshot.tracks.clear();
            serials.clear();

            for (int i = 0; i < engine.getNumTracks(); ++i)
            {
                auto& track = *engine.getTrack (i);
                const auto length = track.length.load();
                const auto capacity = track.getCapacity();

                if (length < 1 || capacity < 1)
                    continue;

                auto t = readTrackSettings (track, i, std::min (length, capacity));

                // A still track keeps its identity only if it also stands still through its copy.
                t.audioIdentity = identify (engine, track);

                if (t.audioIdentity.has_value() && t.audioIdentity->length == t.lengthSamples && reusable != nullptr)
                {
                    if (const auto found = reusable (i, *t.audioIdentity, snapshot.sampleRate))
                    {
                        t.reuseAudioFile = found->file;
                        t.reuseAudioStamp = found->stamp;
                    }
                }

                snapshot.tracks.push_back (std::move (t));
                serials.push_back (track.serial);
            }
        }

        bool whole = true;

        for (size_t k = 0; k < serials.size() && whole; ++k)
        {
            auto& t = snapshot.tracks[k];

            if (t.reuseAudioFile != juce::File())
                continue;

            whole = copySerialAudio (engine, serials[k], t.lengthSamples, t.audio);

            if (whole && t.audioIdentity.has_value() && identify (engine, t.audioIdentity->serial) != t.audioIdentity)
                t.audioIdentity.reset();
        }

        if (whole)
            return snapshot;

        // A track cleared, recorded anew or changed by an undo under the copy is read again with
        // the rest, so that the snapshot holds one take of each; the last attempt reads under the
        // engine lock, which nothing can change under.
        if (attempt + 2 >= kMaxCaptureAttempts)
        {
            DevLog::write ("Snapshot: the loops changed while they were copied; copied under the engine lock");
            return captureUnderEngineLock (engine, std::move (snapshot));
        }
    }
}

ProjectPersistence::TrackSnapshot EngineSession::readTrackSettings (LoopTrack& track, int index, int lengthSamples)
{
    ProjectPersistence::TrackSnapshot t;
    const auto fx = track.effects.getSettings();
    t.index = index;
    t.lengthSamples = lengthSamples;
    t.inputSource = track.inputSource.load();
    t.gain = track.gain.load();
    t.muted = track.muted.load();
    t.fxDriveOn = fx.driveOn;
    t.fxFilterOn = fx.filterOn;
    t.fxDelayOn = fx.delayOn;
    t.fxReverbOn = fx.reverbOn;
    t.fxDrive = fx.drive;
    t.fxFilter = fx.filter;
    t.fxDelayMix = fx.delayMix;
    t.fxDelayFeedback = fx.delayFeedback;
    t.fxDelayTime = fx.delayTime;
    t.fxReverbMix = fx.reverbMix;
    t.fxReverbSize = fx.reverbSize;
    t.midiInChannel = track.midiInChannel.load();
    t.midiOutChannel = track.midiOutChannel.load();
    t.beats = track.beats.load();
    t.midiInDeviceId = track.getMidiInDeviceId();
    t.midiOutDeviceId = track.getMidiOutDeviceId();

    const juce::ScopedLock sl (track.midiSequenceLock);
    t.midi = track.midiSequence;
    return t;
}

ProjectPersistence::ProjectSnapshot EngineSession::captureUnderEngineLock (LoopEngine& engine, ProjectPersistence::ProjectSnapshot snapshot)
{
    const juce::ScopedLock readers (engine.bufferReadLock);

    // The list as it is now: each track's settings, MIDI and audio are read anew from the track
    // itself, so that a track moved or removed since the first listing mixes nothing.
    snapshot.trackCount = engine.getNumTracks();
    snapshot.tracks.clear();

    for (int i = 0; i < engine.getNumTracks(); ++i)
    {
        auto* track = engine.getTrack (i);
        const auto length = std::min (track->length.load(), track->getCapacity());

        if (length < 1)
            continue;

        // Everything is copied here, as the loops kept changing.
        auto t = readTrackSettings (*track, i, length);
        t.audio.setSize (track->loopBuffer.getNumChannels(), length);
        t.audio.clear();

        for (int start = 0; start < length; start += kCopyChunkSamples)
        {
            const juce::ScopedLock sl (engine.engineLock);
            track->ledger.readPlayed (track->loopBuffer, track->overdubLayer, track->length.load(), track->undone.load(), start,
                                      std::min (kCopyChunkSamples, length - start), t.audio, start);
        }

        snapshot.tracks.push_back (std::move (t));
    }

    return snapshot;
}

//==============================================================================
void EngineSession::installLoop (LoopEngine& engine, LoopTrack& track, const juce::AudioBuffer<float>* audio, int n, int inputSource)
{
    auto fresh = allocateFor (engine, track, n);

    // The emptied track is neither played nor zeroed by the audio thread while it is filled, and
    // a snapshot's copy of it ends at its next slice.
    {
        const LoopEngine::ScopedTrackChange change (engine);

        if (fresh.loop.has_value())
            std::swap (track.loopBuffer, *fresh.loop);

        if (fresh.layer.has_value())
            std::swap (track.overdubLayer, *fresh.layer);

        track.ledger.reset (track.getCapacity());
        track.layerDirty.exchange (false);
        track.length.exchange (0);
    }

    // Filled a chunk at a time, so that the audio thread never waits for more than one chunk.
    auto& loop = track.loopBuffer;
    auto& layer = track.overdubLayer;
    const int total = std::max (loop.getNumSamples(), layer.getNumSamples());

    for (int start = 0; start < total; start += kCopyChunkSamples)
    {
        const int count = std::min (kCopyChunkSamples, total - start);
        const int inLoop = std::clamp (loop.getNumSamples() - start, 0, count);
        const int inLayer = std::clamp (layer.getNumSamples() - start, 0, count);
        const int copied = audio != nullptr ? std::clamp (n - start, 0, inLoop) : 0;
        const juce::ScopedLock sl (engine.engineLock);

        for (int ch = 0; ch < loop.getNumChannels(); ++ch)
        {
            if (copied > 0)
                loop.copyFrom (ch, start, *audio, std::min (ch, audio->getNumChannels() - 1), start, copied);

            if (inLoop > copied)
                loop.clear (ch, start + copied, inLoop - copied);
        }

        if (inLayer > 0)
            layer.clear (start, inLayer);
    }

    {
        const LoopEngine::ScopedTrackChange change (engine);

        // The buffers now hold exactly the loop: nothing left to commit or zero.
        track.ledger.reset (track.getCapacity());
        track.undone.exchange (false);
        track.undoRequest.exchange (false);
        track.inputSource.exchange (inputSource);
        track.length.exchange (n);
        track.writePosition.exchange (n);
        track.playPosition.exchange (0);
        track.queuedCloseLength.exchange (0);
        track.closeQueued.exchange (false);
        track.recordingTake.fetch_add (1);
        track.state.exchange (LoopStateMachine::State::Stopped);
        track.pendingEvent.exchange (0);
    }

    // The replaced buffers are freed here, outside the lock.
}

void EngineSession::applyTrackSettings (LoopEngine& engine, LoopTrack& track, const ProjectPersistence::TrackMetadata& t)
{
    track.gain.exchange (t.gain);
    track.muted.exchange (t.muted);

    TrackEffects::Settings fx;
    fx.driveOn = t.fxDriveOn;
    fx.filterOn = t.fxFilterOn;
    fx.delayOn = t.fxDelayOn;
    fx.reverbOn = t.fxReverbOn;
    fx.drive = t.fxDrive;
    fx.filter = t.fxFilter;
    fx.delayMix = t.fxDelayMix;
    fx.delayFeedback = t.fxDelayFeedback;
    fx.delayTime = t.fxDelayTime;
    fx.reverbMix = t.fxReverbMix;
    fx.reverbSize = t.fxReverbSize;
    track.effects.setSettings (fx);

    track.setMidiInDeviceId (t.midiInDeviceId);
    track.setMidiOutDeviceId (t.midiOutDeviceId);
    track.midiInChannel.exchange (t.midiInChannel);
    track.midiOutChannel.exchange (t.midiOutChannel);
    engine.ensureMidiOutput (t.midiOutDeviceId);
    track.beats.exchange (t.beats);
}

ProjectPersistence::LoadLimits EngineSession::loadLimits (LoopEngine& engine)
{
    if (engine.getMaxLoopSamples() < 1)
        engine.prepareLoopBuffer (false);

    ProjectPersistence::LoadLimits limits;
    limits.maxLoopSamples = engine.getMaxLoopSamples();
    limits.initialLoopSamples = engine.getInitialLoopSamples();
    limits.channels = kLoadChannels;
    limits.budgetBytes = ProjectPersistence::loadBudgetBytes (limits, ProjectPersistence::availableMemoryBytes());
    return limits;
}

bool EngineSession::restore (LoopEngine& engine, const ProjectPersistence::ProjectMetadata& metadata, const juce::File& projectFolder)
{
    if (! metadata.ok)
        return false;

    const auto plan = ProjectPersistence::planProjectLoad (metadata, projectFolder, loadLimits (engine));

    if (! plan.ok)
    {
        DevLog::write ("Project not restored: " + plan.error);
        return false;
    }

    engine.adoptProjectSampleRate (metadata.sampleRate);
    engine.stopAllTracksImmediate();
    engine.setTrackCount (metadata.trackCount);
    engine.clearAllTracksUnderLock();

    for (size_t k = 0; k < metadata.tracks.size(); ++k)
    {
        const auto& t = metadata.tracks[k];
        const auto& load = plan.entries[k];
        auto* track = engine.getTrack (t.index);

        if (track == nullptr || load.source == ProjectPersistence::EntryLoad::Source::none)
            continue;

        if (load.note.isNotEmpty())
            DevLog::write (load.note);

        if (load.installed)
        {
            juce::AudioBuffer<float> audio;
            juce::String readError;

            if (load.source == ProjectPersistence::EntryLoad::Source::audio
                && ProjectPersistence::readTrackAudio (projectFolder.getChildFile (t.file), kLoadChannels, load.lengthSamples, 0, audio, readError))
                installLoop (engine, *track, &audio, audio.getNumSamples(), t.inputSource);
            else if (load.source == ProjectPersistence::EntryLoad::Source::silence)
                installLoop (engine, *track, nullptr, load.lengthSamples, t.inputSource);
            else
                continue;
        }

        applyTrackSettings (engine, *track, t);

        if (load.readsMidi)
        {
            juce::MidiMessageSequence sequence;
            juce::String midiError;

            if (ProjectPersistence::readTrackMidi (projectFolder.getChildFile (t.midiFile), engine.getLoopSampleRate(), sequence, midiError))
                LoopEngine::installTrackMidi (*track, sequence);
        }
    }

    engine.setProjectBeatsPerBar (metadata.beatsPerBar);
    engine.contentCounter.fetch_add (1);
    return true;
}

//==============================================================================
bool EngineSession::writeStateChunk (LoopEngine& engine, juce::MemoryBlock& out)
{
    out.reset();
    juce::String error;

    if (ProjectPersistence::writeSnapshotToZipBlob (capture (engine), out, error))
        return true;

    out.reset();
    return false;
}

bool EngineSession::readStateChunk (LoopEngine& engine, const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return false;

    const auto workFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("Brambletune")
                                .getChildFile ("load-" + juce::Uuid().toDashedString());

    ProjectPersistence::ProjectMetadata metadata;
    juce::File projectFolder;
    juce::String error;
    const auto restored = ProjectPersistence::openZipBlobToFolder (data, size, workFolder, metadata, projectFolder, error)
                          && restore (engine, metadata, projectFolder);

    workFolder.deleteRecursively();
    return restored;
}

//==============================================================================
juce::uint64 EngineSession::stateFingerprint (LoopEngine& engine)
{
    Fingerprint f;
    f.mix (engine.contentCounter.load());
    f.mixInt (engine.getNumTracks());
    f.mixDouble (engine.getLoopSampleRate());
    f.mixInt (engine.getProjectBeatsPerBar());
    f.mixDouble (engine.getProjectBpm());

    const juce::ScopedLock sl (engine.engineLock);

    for (int i = 0; i < engine.getNumTracks(); ++i)
    {
        const auto& track = *engine.getTrack (i);
        const auto fx = track.effects.getSettings();

        f.mixInt (i);
        f.mixInt (track.length.load());
        f.mixInt (track.inputSource.load());
        f.mixFloat (track.gain.load());
        f.mix (track.muted.load() ? 0x11 : 0x22);
        f.mixFloat (fx.drive);
        f.mixFloat (fx.filter);
        f.mixFloat (fx.delayMix);
        f.mixFloat (fx.delayFeedback);
        f.mixFloat ((float) fx.delayTime);
        f.mixFloat (fx.reverbMix);
        f.mixFloat (fx.reverbSize);
        f.mixSwitch (fx.driveOn);
        f.mixSwitch (fx.filterOn);
        f.mixSwitch (fx.delayOn);
        f.mixSwitch (fx.reverbOn);
        f.mix (track.undone.load() ? 0x33 : 0x44);
        f.mixInt (track.midiInChannel.load());
        f.mixInt (track.midiOutChannel.load());
        f.mixInt (track.beats.load());

        const juce::ScopedLock routing (track.midiIdLock);
        f.mix ((juce::uint64) track.midiInDeviceId.hashCode64());
        f.mix ((juce::uint64) track.midiOutDeviceId.hashCode64());
    }

    return f.value();
}

} // namespace bramble
