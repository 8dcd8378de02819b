/*
 * Carries a session between the running LoopEngine and the project snapshot, metadata and files of
 * ProjectPersistence. Capturing reads settings and identities in one visit of the track list, then
 * copies audio by track serial and starts over if a copy fails. Restoring goes the other way: the
 * whole load is planned first, and only then are the engine's tracks stopped, cleared and filled
 * from the project folder. The state chunk functions wrap these two paths in a zip blob held in
 * memory. The fingerprint condenses settings and a content counter into one number for noticing
 * changes.
 */
#include "projects/EngineSession.h"

#include "core/DevLog.h"
#include "engine/LoopEngine.h"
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
    // The old value is shifted and added into each step, so the same values in another order give
    // another result. A zero still counts, because the constant is added to it. Unsigned overflow
    // simply wraps.
    void mix (juce::uint64 v) noexcept { h ^= v + kFingerprintGolden + (h << 6) + (h >> 2); }
    // Going through 32 bits stops the sign from spreading: -1 mixes as 0xffffffff, not as 64 set
    // bits.
    void mixInt (int v) noexcept { mix ((juce::uint64) (juce::uint32) v); }

    void mixFloat (float v) noexcept
    {
        juce::uint32 bits = 0;
        // Takes the bit pattern instead of a rounded number, so the smallest change of a setting
        // counts; 0.0f and -0.0f differ as well.
        std::memcpy (&bits, &v, sizeof (bits));
        mix (bits);
    }

    void mixDouble (double v) noexcept
    {
        juce::uint64 bits = 0;
        std::memcpy (&bits, &v, sizeof (bits));
        mix (bits);
    }

    // On mixes the same value as mixFloat (1.0f), off the same as mixFloat (0.0f).
    void mixSwitch (bool on) noexcept { mix (on ? kOneFloatBits : 0U); }

    juce::uint64 value() const noexcept { return h; }

private:
    juce::uint64 h = kFingerprintBasis;
};

} // namespace

//==============================================================================
bool EngineSession::copyTrackAudioForSnapshot (LoopEngine& engine, LoopTrack& track, int numSamples, juce::AudioBuffer<float>& dest)
{
    return copySerialAudio (engine, track.serial, numSamples, dest);
}

bool EngineSession::copySerialAudio (LoopEngine& engine, juce::uint32 serial, int numSamples, juce::AudioBuffer<float>& dest)
{
    // False means the copy did not succeed, which makes capture read the whole track list again.
    return engine.copyPlayedAudio (serial, numSamples, dest);
}

std::optional<TrackAudioIdentity> EngineSession::identify (LoopEngine& engine, LoopTrack& track)
{
    return identify (engine, track.serial);
}

std::optional<TrackAudioIdentity> EngineSession::identify (LoopEngine& engine, juce::uint32 serial)
{
    // Filled inside the callback and judged after it. Each field is assigned, not added to, so a
    // repeated run of the callback would just overwrite the earlier reading.
    TrackAudioIdentity identity;
    bool still = false;

    const auto whole = engine.readTrackBetweenBlocks (serial, kIdentityReadAttempts, [&] (const LoopTrack& track) {
        const auto state = track.state.load();
        identity.serial = track.serial;
        identity.take = track.recordingTake.load();
        identity.generation = track.ledger.getGeneration();
        identity.undone = track.undone.load();
        // Without a buffer the length counts as 0, which leaves the track without an identity
        // below.
        identity.length = track.getCapacity() > 0 ? track.length.load() : 0;
        identity.channels = track.loopBuffer.getNumChannels();
        // A track in a state other than these two gets no identity, as its audio may still be
        // changing.
        still = state == LoopStateMachine::State::Playing || state == LoopStateMachine::State::Stopped;
    });

    // An identity needs all three: a read that succeeded, a track standing still and a loop of at
    // least one sample.
    return whole && still && identity.length > 0 ? std::optional<TrackAudioIdentity> (identity) : std::nullopt;
}

ProjectPersistence::ProjectSnapshot EngineSession::capture (LoopEngine& engine)
{
    // Without a lookup no track can point at an existing file, so the audio of each one is copied.
    return capture (engine, {});
}

ProjectPersistence::ProjectSnapshot EngineSession::capture (LoopEngine& engine, const ReuseLookup& reusable)
{
    ProjectPersistence::ProjectSnapshot snapshot;
    // These three are read once; later attempts renew only the tracks and their count.
    snapshot.sampleRate = engine.getLoopSampleRate();
    snapshot.projectBpm = engine.getProjectBpm();
    snapshot.beatsPerBar = engine.getProjectBeatsPerBar();

    // The settings of every track that holds a loop, read while the list stays as it is; the
    // audio after, a slice at a time. A track is known by its serial from here on: it may move or
    // go while its audio is copied.
    std::vector<juce::uint32> serials;
    // Runs parallel to serials and snapshot.tracks: entry k of all three belongs to the same
    // track, so they must be filled and cleared together.
    std::vector<int> held;

    for (int attempt = 0;; ++attempt)
    {
        snapshot.tracks.clear();
        serials.clear();
        held.clear();

        engine.visitTracksInPlace ([&] (LoopTrack& track, int i) {
            // Counted before the empty tracks are skipped. With three tracks and a loop only in
            // the last, trackCount is 3 and the single entry has index 2.
            snapshot.trackCount = i + 1;
            const auto length = track.length.load();
            const auto capacity = track.getCapacity();

            if (length < 1 || capacity < 1)
                return;

            // Only what the buffers hold is copied: the rest of a longer loop is silence.
            auto t = readTrackSettings (track, i, length);
            // With a length of 48000 and a capacity of 30000, 30000 samples are copied while
            // lengthSamples stays 48000.
            held.push_back (std::min (length, capacity));

            // A still track keeps its identity only if it also stands still through its copy.
            t.audioIdentity = identify (engine, track);

            // The length was read before the identity, so the two can disagree if the loop changed
            // in between; an existing file may stand in only when they match.
            if (t.audioIdentity.has_value() && t.audioIdentity->length == t.lengthSamples && reusable != nullptr)
            {
                if (const auto found = reusable (i, *t.audioIdentity, snapshot.sampleRate))
                {
                    t.reuseAudioFile = found->file;
                    t.reuseAudioStamp = found->stamp;
                }
            }

            // Moves t away, so everything that reads it has to come before this.
            snapshot.tracks.push_back (std::move (t));
            serials.push_back (track.serial);
        });

        bool whole = true;

        for (size_t k = 0; k < serials.size() && whole; ++k)
        {
            auto& t = snapshot.tracks[k];

            // The file found by the lookup stands in for the audio, whose buffer stays empty.
            if (t.reuseAudioFile != juce::File())
                continue;

            whole = copySerialAudio (engine, serials[k], held[k], t.audio);

            // The identity is read again after the copy. If it differs, only the identity is
            // dropped: the copy itself succeeded and its audio is kept, but it can no longer be
            // tied to one known take.
            if (whole && t.audioIdentity.has_value() && identify (engine, t.audioIdentity->serial) != t.audioIdentity)
                t.audioIdentity.reset();
        }

        if (whole)
            return snapshot;

        // A track cleared, recorded anew or changed by an undo under the copy is read again with
        // the rest, so that the snapshot holds one take of each; the last attempt takes what each
        // track plays as it is copied.
        if (attempt + 2 >= kMaxCaptureAttempts)
        {
            // The fallback counts as the last attempt. With a limit of 4, attempts 0, 1 and 2 run
            // in this loop, and a failure in attempt 2 leads here.
            DevLog::write ("Snapshot: the loops changed while they were copied; copied as they play");
            return captureAsTheyPlay (engine, std::move (snapshot));
        }
    }
}

// Takes the length from the caller instead of reading it again, so that it agrees with the number
// of samples the caller plans to copy. Audio and identity are left for the caller.
// applyTrackSettings is the way back, except for the input source, which returns through
// installLoop; a setting added here needs its counterpart there.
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
    t.midi = track.copyMidiSequence();
    return t;
}

// Takes over the snapshot for its sample rate, tempo and beats per bar, and rebuilds the rest. The
// entries get no audio identity and no file to reuse, since the audio is not tied to one take
// here.
ProjectPersistence::ProjectSnapshot EngineSession::captureAsTheyPlay (LoopEngine& engine, ProjectPersistence::ProjectSnapshot snapshot)
{
    // The list as it is now: each track's settings and MIDI are read anew from the track itself and
    // its audio is found by its serial, so that a track moved or removed since mixes nothing.
    std::vector<juce::uint32> serials;
    // Parallel to serials and snapshot.tracks, as in capture.
    std::vector<int> held;
    snapshot.trackCount = 0;
    snapshot.tracks.clear();

    engine.visitTracksInPlace ([&] (LoopTrack& track, int i) {
        snapshot.trackCount = i + 1;
        const auto length = track.length.load();
        const auto capacity = track.getCapacity();

        if (length < 1 || capacity < 1)
            return;

        snapshot.tracks.push_back (readTrackSettings (track, i, length));
        serials.push_back (track.serial);
        held.push_back (std::min (length, capacity));
    });

    std::vector<ProjectPersistence::TrackSnapshot> kept;

    for (size_t k = 0; k < serials.size(); ++k)
    {
        auto& t = snapshot.tracks[k];

        // A track whose copy fails is left out instead of causing another attempt. trackCount and
        // the other entries' indices stay, so its place comes back as an empty track.
        if (engine.copyPlayedAudio (serials[k], held[k], t.audio, LoopEngine::TakeCheck::asItPlays))
            kept.push_back (std::move (t));
    }

    snapshot.tracks = std::move (kept);
    return snapshot;
}

//==============================================================================
void EngineSession::installLoop (LoopEngine& engine, LoopTrack& track, const juce::AudioBuffer<float>* audio, int n, int inputSource)
{
    // Null audio asks for a silent loop of n samples. A failure is only logged, so restore carries
    // on with the track's settings and the remaining tracks.
    if (! engine.installStoppedLoop (track, audio, n, inputSource))
        DevLog::write ("Could not install a loop of " + juce::String (n) + " samples: out of memory");
}

void EngineSession::applyTrackSettings (LoopEngine& engine, LoopTrack& track, const ProjectPersistence::TrackMetadata& t)
{
    track.gain.exchange (t.gain);
    track.muted.exchange (t.muted);

    // The effect settings are gathered first and handed over in one call, not one by one.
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
    // Asks the engine for the output device that the track was just assigned.
    engine.ensureMidiOutput (t.midiOutDeviceId);
    track.beats.exchange (t.beats);
}

ProjectPersistence::LoadLimits EngineSession::loadLimits (LoopEngine& engine)
{
    // The limits below come from the engine's loop sizes, so a maximum under one sample means the
    // buffer has to be prepared before they are read.
    if (engine.getMaxLoopSamples() < 1)
        engine.prepareLoopBuffer (false);

    ProjectPersistence::LoadLimits limits;
    limits.maxLoopSamples = engine.getMaxLoopSamples();
    limits.initialLoopSamples = engine.getInitialLoopSamples();
    limits.channels = kLoadChannels;
    // Computed from the fields set above, so it has to come last.
    limits.budgetBytes = ProjectPersistence::loadBudgetBytes (limits, ProjectPersistence::availableMemoryBytes());
    return limits;
}

bool EngineSession::restore (LoopEngine& engine, const ProjectPersistence::ProjectMetadata& metadata, const juce::File& projectFolder)
{
    if (! metadata.ok)
        return false;

    // Planned before the tracks are touched: a project that cannot be loaded returns below without
    // stopping or clearing them.
    const auto plan = ProjectPersistence::planProjectLoad (metadata, projectFolder, loadLimits (engine));

    if (! plan.ok)
    {
        DevLog::write ("Project not restored: " + plan.error);
        return false;
    }

    // The rate comes first because the MIDI files below are read with the engine's loop rate. The
    // track count must be set before getTrack is asked for the project's indices.
    engine.adoptProjectSampleRate (metadata.sampleRate);
    engine.stopAllTracksImmediate();
    engine.setTrackCount (metadata.trackCount);
    engine.clearAllTracksUnderLock();

    for (size_t k = 0; k < metadata.tracks.size(); ++k)
    {
        const auto& t = metadata.tracks[k];
        // The plan is walked in step with the metadata: entry k describes track entry k. The place
        // in the engine is t.index, which differs from k when empty tracks were skipped in the
        // capture.
        const auto& load = plan.entries[k];
        auto* track = engine.getTrack (t.index);

        // Skipping one entry does not fail the restore; the track stays cleared and the others
        // still load.
        if (track == nullptr || load.source == ProjectPersistence::EntryLoad::Source::none)
            continue;

        if (load.note.isNotEmpty())
            DevLog::write (load.note);

        // An entry that is not installed skips the audio step but still receives its settings and
        // MIDI below.
        if (load.installed)
        {
            juce::AudioBuffer<float> audio;
            juce::String readError;

            // If the audio cannot be read, the chain falls through to the continue, so the track
            // stays empty and gets neither settings nor MIDI. On success the loop is as long as
            // the samples actually read.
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

            // A failed read leaves the loop and its settings in place, just without notes from
            // this file.
            if (ProjectPersistence::readTrackMidi (projectFolder.getChildFile (t.midiFile), engine.getLoopSampleRate(), sequence, midiError))
                LoopEngine::installTrackMidi (*track, sequence);
        }
    }

    engine.setProjectBeatsPerBar (metadata.beatsPerBar);
    // stateFingerprint mixes this counter, so a restore counts as a change even when all settings
    // come out the same.
    engine.contentCounter.fetch_add (1);
    return true;
}

//==============================================================================
bool EngineSession::writeStateChunk (LoopEngine& engine, juce::MemoryBlock& out)
{
    // Emptied here and again on failure, so the caller never sees old or half-written data. The
    // capture runs without a lookup, which puts the audio itself into the blob instead of a
    // reference to a project file.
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

    // The Uuid gives each call its own folder, so that two loads at the same time do not mix their
    // files.
    const auto workFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("Brambletune")
                                .getChildFile ("load-" + juce::Uuid().toDashedString());

    ProjectPersistence::ProjectMetadata metadata;
    juce::File projectFolder;
    juce::String error;
    // restore runs only if unpacking succeeded, as it needs the metadata and folder filled in by
    // that call.
    const auto restored = ProjectPersistence::openZipBlobToFolder (data, size, workFolder, metadata, projectFolder, error)
                          && restore (engine, metadata, projectFolder);

    // Has to wait until restore has read the audio and MIDI files; it runs after a failure too, so
    // no unpacked folder is left on purpose.
    workFolder.deleteRecursively();
    return restored;
}

//==============================================================================
juce::uint64 EngineSession::stateFingerprint (LoopEngine& engine)
{
    Fingerprint f;
    // Audio samples and MIDI notes are not read here. A change to them that leaves the other
    // values alone can show only through this counter.
    f.mix (engine.contentCounter.load());
    f.mixInt (engine.getNumTracks());
    f.mixDouble (engine.getLoopSampleRate());
    f.mixInt (engine.getProjectBeatsPerBar());
    f.mixDouble (engine.getProjectBpm());

    for (int i = 0; i < engine.getNumTracks(); ++i)
    {
        const auto& track = *engine.getTrack (i);
        const auto fx = track.effects.getSettings();

        // Ties the values that follow to their position in the list.
        f.mixInt (i);
        f.mixInt (track.length.load());
        f.mixInt (track.inputSource.load());
        f.mixFloat (track.gain.load());
        // Two different nonzero marks, distinct from the pair used for undone below.
        f.mix (track.muted.load() ? 0x11 : 0x22);
        f.mixFloat (fx.drive);
        f.mixFloat (fx.filter);
        f.mixFloat (fx.delayMix);
        f.mixFloat (fx.delayFeedback);
        // Narrowed to float, so a difference too fine for a float goes unnoticed.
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

        // Device ids enter as 64-bit hashes of their text. Different states could in theory share
        // a fingerprint, so equal values are a strong hint, not a proof.
        f.mix ((juce::uint64) track.getMidiInDeviceId().hashCode64());
        f.mix ((juce::uint64) track.getMidiOutDeviceId().hashCode64());
    }

    return f.value();
}

} // namespace bramble
