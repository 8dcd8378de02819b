/*
 * Copies the engine's tracks into project snapshots and runs the caller's write with them on a
 * background writer, one job at a time. snapshotJob wraps a frame and a write into a job, begin
 * hands it to the writer, and the completion calls done and then starts the next queued job. Two
 * maps keyed by folder path and guarded by writtenLock carry knowledge from one write to the next:
 * written lets a later write reuse track files, and held lets holds() tell whether a save would
 * change anything. Both rely on file stamps, so a file changed in between no longer counts.
 */
#include "projects/ProjectSnapshotter.h"

#include "engine/LoopEngine.h"
#include "projects/EngineSession.h"
#include "projects/TrackFiles.h"

#include <cstring>

namespace bramble
{

ProjectSnapshotter::ProjectSnapshotter (LoopEngine& e) : engine (e)
{
}

namespace
{
// Lays the message thread's values over a copy of the engine. A track whose index has no entry in
// sourceNames keeps the name the capture gave it: with two names, track 2 and up are left alone.
ProjectPersistence::ProjectSnapshot withFrame (ProjectPersistence::ProjectSnapshot snapshot, const ProjectSnapshotter::Frame& frame)
{
    snapshot.tempoBpm = frame.tempoBpm;
    snapshot.loopBars = frame.loopBars;
    snapshot.rhythmStyle = frame.rhythmStyle;
    snapshot.rhythmOn = frame.rhythmOn;
    snapshot.masterTrack = frame.masterTrack;

    for (auto& track : snapshot.tracks)
        if (juce::isPositiveAndBelow (track.index, (int) frame.sourceNames.size()))
            track.inputSourceName = frame.sourceNames[(size_t) track.index];

    return snapshot;
}

constexpr auto kProjectFileName = "project.xml";

// Gains are compared by bit pattern, not with ==, so 0.0f and -0.0f differ and a NaN equals
// itself.
juce::uint32 bitsOf (float value) noexcept
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

/** True when the snapshot holds exactly the tracks of mark: each loop of one still take, with
    the settings the mark read.
*/
bool snapshotHolds (const ProjectPersistence::ProjectSnapshot& snapshot, const EngineContentMark& mark)
{
    // trackCount is compared with every slot of the mark, empty ones included, while
    // snapshot.tracks is expected to hold just the filled ones.
    if (! mark.isStill() || snapshot.trackCount != (int) mark.tracks.size() || snapshot.projectBpm != mark.projectBpm
        || snapshot.beatsPerBar != mark.beatsPerBar)
        return false;

    // next walks the snapshot's tracks while i walks the mark's slots. With lengths 100, 0 and 50,
    // slot 0 must match tracks[0], slot 1 is skipped, and slot 2 must match tracks[1], whose index
    // must be 2.
    size_t next = 0;

    for (int i = 0; i < (int) mark.tracks.size(); ++i)
    {
        const auto& m = mark.tracks[(size_t) i];

        if (m.length < 1)
            continue;

        if (next >= snapshot.tracks.size())
            return false;

        const auto& t = snapshot.tracks[next++];
        const auto& id = t.audioIdentity;
        const TrackEffects::Settings fx { t.fxDriveOn, t.fxFilterOn, t.fxDelayOn, t.fxReverbOn, t.fxDrive, t.fxFilter,
                                          t.fxDelayMix, t.fxDelayFeedback, t.fxDelayTime, t.fxReverbMix, t.fxReverbSize };

        // A track without an audioIdentity cannot be tied to a take, so it counts as a mismatch.
        if (t.index != i || ! id.has_value() || id->serial != m.serial || id->take != m.take || id->generation != m.layerGeneration
            || id->undone != m.undone || id->length != m.length || id->channels != m.channels || t.lengthSamples != m.length)
            return false;

        if (t.inputSource != m.inputSource || bitsOf (t.gain) != m.gainBits || t.muted != m.muted || ! (fx == m.effects)
            || t.midiInChannel != m.midiInChannel || t.midiOutChannel != m.midiOutChannel || t.beats != m.beats
            || t.midiInDeviceId != m.midiInDeviceId || t.midiOutDeviceId != m.midiOutDeviceId)
            return false;
    }

    // A track left over has no filled slot in the mark, so the two differ.
    return next == snapshot.tracks.size();
}
} // namespace

ProjectPersistence::ProjectSnapshot ProjectSnapshotter::take (LoopEngine& engine, const Frame& frame)
{
    return withFrame (EngineSession::capture (engine), frame);
}

bool ProjectSnapshotter::startWrite (Frame frame, Write write, BackgroundWriter::Done done, const juce::File& folder)
{
    // Queued jobs count as busy too, so a write started here cannot overtake them.
    if (isBusy())
        return false;

    return begin (snapshotJob (std::move (frame), std::move (write), folder), std::move (done));
}

void ProjectSnapshotter::queueWrite (Frame frame, Write write, BackgroundWriter::Done done, const juce::File& folder)
{
    queueJob (snapshotJob (std::move (frame), std::move (write), folder), std::move (done));
}

void ProjectSnapshotter::queueJob (BackgroundWriter::Job job, BackgroundWriter::Done done)
{
    // While a completion runs, the writer is idle but the queue may not be. Testing both keeps a
    // job asked for from a done callback behind those already waiting.
    if (isBusy())
        queued.push_back ({ std::move (job), std::move (done) });
    else
        begin (std::move (job), std::move (done));
}

void ProjectSnapshotter::finish()
{
    // Each completion starts the next queued job; called from a completion, the writer is idle
    // and the queue may still hold jobs.
    while (isBusy())
    {
        if (writer.isBusy())
            writer.finish();
        else
            startNextQueued();
    }
}

BackgroundWriter::Job ProjectSnapshotter::snapshotJob (Frame frame, Write write, juce::File folder)
{
    // Without a folder there are no earlier files to reuse and nothing to remember, so the job is
    // a plain full copy and write.
    if (folder == juce::File())
        return [&e = engine, frame = std::move (frame), write = std::move (write)] { return write (take (e, frame)); };

    return [this, frame = std::move (frame), write = std::move (write), folder] {
        const auto reusable = [this, &folder] (int, const TrackAudioIdentity& identity, double sampleRate) {
            return reusableFile (folder, identity, sampleRate);
        };

        // What the engine held before and after the copy: when nothing moved in between and the
        // copy is of that, the folder holds it once the write succeeds. Otherwise nothing is
        // known of it, and the next check finds a change.
        auto content = engine.readContentMark();
        auto snapshot = withFrame (EngineSession::capture (engine, reusable), frame);
        auto known = snapshotHolds (snapshot, content) && engine.readContentMark() == content;
        // Forgotten before the write touches the folder, so that holds() finds no entry during the
        // write or after a failed one, instead of the old state.
        rememberHeld (folder, std::nullopt);
        auto result = write (snapshot);

        // A file that could not be put in place: the whole write again, from a full copy.
        if (! result.ok && result.reuseFailed)
        {
            // Drops the file records that led to the failure. take asks for no reuse, and the mark
            // is read anew because the engine may have moved on since the first copy.
            remember (folder, {}, false);
            content = engine.readContentMark();
            snapshot = take (engine, frame);
            known = snapshotHolds (snapshot, content) && engine.readContentMark() == content;
            result = write (snapshot);
        }

        // Runs after the write, so the stamps it reads are those of the files as the write left
        // them.
        remember (folder, snapshot, result.ok);

        if (result.ok && known)
            rememberHeld (folder, Held { std::move (content), frame, FileStamp::of (folder.getChildFile (kProjectFileName)) });

        return result;
    };
}

bool ProjectSnapshotter::holds (const juce::File& folder, const Frame& frame) const
{
    // Copied out under the lock, so that the file stamp and the engine's mark are read without
    // making the writer thread wait.
    std::optional<Held> last;

    {
        const std::scoped_lock sl (writtenLock);

        if (const auto found = held.find (folder.getFullPathName()); found != held.end())
            last = found->second;
    }

    if (! last.has_value() || last->frame != frame || FileStamp::of (folder.getChildFile (kProjectFileName)) != last->projectFile)
        return false;

    // A mark taken while a track was not still never counts, even when the engine reads the same
    // again.
    return last->content.isStill() && engine.readContentMark() == last->content;
}

void ProjectSnapshotter::noteHeld (const juce::File& folder, const Frame& frame)
{
    // The mark is read at this moment, so the call belongs right after the load: an engine change
    // in between would be noted as held by the folder.
    rememberHeld (folder, Held { engine.readContentMark(), frame, FileStamp::of (folder.getChildFile (kProjectFileName)) });
}

void ProjectSnapshotter::folderMoved (const juce::File& from, const juce::File& to)
{
    // Generic because the two maps hold different values. The entry is moved out before erase
    // makes found invalid, and it replaces one already noted under the new path.
    const auto move = [&] (auto& map) {
        if (const auto found = map.find (from.getFullPathName()); found != map.end())
        {
            auto entry = std::move (found->second);
            map.erase (found);
            map.insert_or_assign (to.getFullPathName(), std::move (entry));
        }
    };

    // A rename keeps each file's stamp.
    const std::scoped_lock sl (writtenLock);
    move (written);
    move (held);
}

void ProjectSnapshotter::rememberHeld (const juce::File& folder, std::optional<Held> h)
{
    const std::scoped_lock sl (writtenLock);

    if (h.has_value())
        held.insert_or_assign (folder.getFullPathName(), std::move (*h));
    else
        held.erase (folder.getFullPathName());
}

std::optional<EngineSession::Reusable> ProjectSnapshotter::reusableFile (const juce::File& folder, const TrackAudioIdentity& identity,
                                                                         double sampleRate)
{
    const std::scoped_lock sl (writtenLock);
    const auto found = written.find (folder.getFullPathName());

    if (found == written.end())
        return std::nullopt;

    for (const auto& track : found->second)
    {
        if (track.identity != identity || track.sampleRate != sampleRate)
            continue;

        const auto file = folder.getChildFile (track.fileName);

        // A file changed or missing since its write is not offered, and the search ends there.
        if (FileStamp::of (file) != track.stamp)
            return std::nullopt;

        return EngineSession::Reusable { file, track.stamp };
    }

    return std::nullopt;
}

void ProjectSnapshotter::remember (const juce::File& folder, const ProjectPersistence::ProjectSnapshot& snapshot, bool wasWritten)
{
    // After a failed write nothing is known of what the folder holds.
    std::vector<WrittenTrack> tracks;

    for (const auto& track : snapshot.tracks)
    {
        if (! wasWritten || ! track.audioIdentity.has_value())
            continue;

        WrittenTrack t;
        t.identity = *track.audioIdentity;
        t.sampleRate = snapshot.sampleRate;
        t.fileName = ProjectPersistence::trackAudioFileName (track.index);

        // A file that is not there gives no stamp and is left out, so it is not offered for reuse
        // later.
        if (const auto stamp = FileStamp::of (folder.getChildFile (t.fileName)))
        {
            t.stamp = *stamp;
            tracks.push_back (std::move (t));
        }
    }

    // The lock is taken once the stamps have been read from disk. The folder's whole list is
    // replaced, so tracks gone from this snapshot are forgotten.
    const std::scoped_lock sl (writtenLock);
    written[folder.getFullPathName()] = std::move (tracks);
}

bool ProjectSnapshotter::begin (BackgroundWriter::Job job, BackgroundWriter::Done done)
{
    // done runs before the next job starts. If it starts a write itself, startNextQueued finds the
    // writer busy and leaves the queue to that write's completion.
    return writer.start (std::move (job), [this, done = std::move (done)] (const ProjectPersistence::SaveResult& result) {
        if (done != nullptr)
            done (result);

        startNextQueued();
    });
}

void ProjectSnapshotter::startNextQueued()
{
    if (queued.empty() || writer.isBusy())
        return;

    auto next = std::move (queued.front());
    queued.pop_front();
    begin (std::move (next.job), std::move (next.done));
}

} // namespace bramble
