#include "projects/ProjectSnapshotter.h"

#include "projects/EngineSession.h"
#include "projects/TrackFiles.h"

namespace bramble
{

ProjectSnapshotter::ProjectSnapshotter (LoopEngine& e) : engine (e)
{
}

namespace
{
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
} // namespace

ProjectPersistence::ProjectSnapshot ProjectSnapshotter::take (LoopEngine& engine, const Frame& frame)
{
    return withFrame (EngineSession::capture (engine), frame);
}

bool ProjectSnapshotter::startWrite (Frame frame, Write write, BackgroundWriter::Done done, const juce::File& folder)
{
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
    if (folder == juce::File())
        return [&e = engine, frame = std::move (frame), write = std::move (write)] { return write (take (e, frame)); };

    return [this, frame = std::move (frame), write = std::move (write), folder] {
        const auto reusable = [this, &folder] (int, const TrackAudioIdentity& identity, double sampleRate) {
            return reusableFile (folder, identity, sampleRate);
        };

        auto snapshot = withFrame (EngineSession::capture (engine, reusable), frame);
        auto result = write (snapshot);

        // A file that could not be put in place: the whole write again, from a full copy.
        if (! result.ok && result.reuseFailed)
        {
            remember (folder, {}, false);
            snapshot = take (engine, frame);
            result = write (snapshot);
        }

        remember (folder, snapshot, result.ok);
        return result;
    };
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

        if (const auto stamp = FileStamp::of (folder.getChildFile (t.fileName)))
        {
            t.stamp = *stamp;
            tracks.push_back (std::move (t));
        }
    }

    const std::scoped_lock sl (writtenLock);
    written[folder.getFullPathName()] = std::move (tracks);
}

bool ProjectSnapshotter::begin (BackgroundWriter::Job job, BackgroundWriter::Done done)
{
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
