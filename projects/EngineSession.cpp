#include "projects/EngineSession.h"

#include "core/DevLog.h"
#include "engine/LoopEngine.h"
#include "engine/PageResidency.h"
#include "projects/TrackFiles.h"

#include <algorithm>
#include <cstring>
#include <optional>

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
        channels = 2;
        capacity = std::max (n, engine.getInitialLoopSamples());
        fresh.loop.emplace (channels, capacity);
    }

    if (track.overdubLayer.getNumChannels() < channels || track.getLayerCapacity() < capacity)
        fresh.layer.emplace (channels, capacity);

    return fresh;
}

// Reads a track's audio file. One whose size differs from what project.xml recorded was
// written by an interrupted save after it: it is taken as found, not cut to the stated length.
bool readAudio (LoopEngine& engine, const juce::File& wav, const ProjectPersistence::TrackMetadata& t, juce::AudioBuffer<float>& audio)
{
    auto lengthHint = t.lengthSamples;

    if (t.fileBytes >= 0 && wav.existsAsFile() && wav.getSize() != t.fileBytes)
    {
        DevLog::write ("Track " + juce::String (t.index + 1) + ": audio file does not match project.xml (interrupted save); loaded as found");
        lengthHint = 0;
    }

    juce::String error;
    return ProjectPersistence::readTrackAudio (wav, 2, engine.getMaxLoopSamples(), lengthHint, audio, error);
}
} // namespace

//==============================================================================
void EngineSession::copyTrackAudioForSnapshot (LoopEngine& engine, LoopTrack& track, int numSamples, juce::AudioBuffer<float>& dest)
{
    dest.setSize (track.loopBuffer.getNumChannels(), std::max (0, numSamples), false, false, true);

    // A fresh buffer's pages fault in at their first write: take those faults here, not inside
    // the engine lock that each chunk holds. Every sample is written below, so nothing is cleared.
    bramble::makeResident (dest);

    const auto undone = track.undone.load();

    for (int start = 0; start < numSamples; start += kCopyChunkSamples)
    {
        const int count = std::min (kCopyChunkSamples, numSamples - start);

        {
            const juce::ScopedLock sl (engine.engineLock);
            auto& loop = track.loopBuffer;
            auto& layer = track.overdubLayer;

            track.ledger.settleRange (loop, layer, track.length.load(), start, count);

            for (int ch = 0; ch < dest.getNumChannels(); ++ch)
            {
                if (loop.hasBeenCleared())
                    dest.clear (ch, start, count);
                else
                    dest.copyFrom (ch, start, loop, ch, start, count);
            }

            const int m = std::min (layer.getNumSamples(), start + count) - start;

            if (! undone && m > 0 && ! layer.hasBeenCleared())
                for (int ch = 0; ch < std::min (layer.getNumChannels(), dest.getNumChannels()); ++ch)
                    dest.addFrom (ch, start, layer, ch, start, m);
        }

        if (engine.snapshotChunkCopied)
            engine.snapshotChunkCopied (start, count);
    }
}

ProjectPersistence::ProjectSnapshot EngineSession::capture (LoopEngine& engine)
{
    ProjectPersistence::ProjectSnapshot snapshot;
    snapshot.trackCount = engine.getNumTracks();
    snapshot.sampleRate = engine.getSampleRate();
    snapshot.projectBpm = engine.getProjectBpm();
    snapshot.beatsPerBar = engine.getProjectBeatsPerBar();
    snapshot.tracks.reserve ((size_t) snapshot.trackCount);

    for (int i = 0; i < engine.getNumTracks(); ++i)
    {
        auto& track = *engine.getTrack (i);
        ProjectPersistence::TrackSnapshot t;

        {
            const juce::ScopedLock sl (engine.engineLock);
            const auto length = track.length.load();
            const auto capacity = track.getCapacity();

            if (length < 1 || capacity < 1)
                continue;

            const auto fx = track.effects.getSettings();
            t.lengthSamples = std::min (length, capacity);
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
        }

        t.midiInDeviceId = track.getMidiInDeviceId();
        t.midiOutDeviceId = track.getMidiOutDeviceId();

        {
            const juce::ScopedLock sl (track.midiSequenceLock);
            t.midi = track.midiSequence;
        }

        copyTrackAudioForSnapshot (engine, track, t.lengthSamples, t.audio);
        t.index = i;
        snapshot.tracks.push_back (std::move (t));
    }

    return snapshot;
}

//==============================================================================
void EngineSession::installLoop (LoopEngine& engine, LoopTrack& track, const juce::AudioBuffer<float>* audio, int n, int inputSource)
{
    auto fresh = allocateFor (engine, track, n);

    // The emptied track is neither played nor zeroed by the audio thread while it is filled.
    {
        const juce::ScopedLock sl (engine.engineLock);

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
        const juce::ScopedLock sl (engine.engineLock);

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

bool EngineSession::restore (LoopEngine& engine, const ProjectPersistence::ProjectMetadata& metadata, const juce::File& projectFolder)
{
    if (! metadata.ok)
        return false;

    engine.stopAllTracksImmediate();
    engine.setTrackCount (metadata.trackCount);
    engine.clearAllTracksUnderLock();

    if (engine.getMaxLoopSamples() < 1)
        engine.prepareLoopBuffer (false);

    for (const auto& t : metadata.tracks)
    {
        auto* track = engine.getTrack (t.index);

        if (track == nullptr)
            continue;

        juce::AudioBuffer<float> audio;

        if (readAudio (engine, projectFolder.getChildFile (t.file), t, audio))
        {
            installLoop (engine, *track, &audio, audio.getNumSamples(), t.inputSource);
        }
        else
        {
            const int n = std::min (engine.getMaxLoopSamples(), t.lengthSamples);

            if (n < 1)
                continue;

            installLoop (engine, *track, nullptr, n, t.inputSource);
        }

        applyTrackSettings (engine, *track, t);

        if (t.midiFile.isNotEmpty())
        {
            juce::MidiMessageSequence sequence;
            juce::String error;

            if (ProjectPersistence::readTrackMidi (projectFolder.getChildFile (t.midiFile), engine.getSampleRate(), sequence, error))
            {
                const juce::ScopedLock sl (track->midiSequenceLock);
                track->midiSequence.swapWith (sequence);
            }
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
    f.mixDouble (engine.getSampleRate());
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
