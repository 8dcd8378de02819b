#include "projects/ProjectSnapshotter.h"

#include "projects/EngineSession.h"

namespace bramble
{

ProjectSnapshotter::ProjectSnapshotter (LoopEngine& e) : engine (e)
{
}

ProjectPersistence::ProjectSnapshot ProjectSnapshotter::take (LoopEngine& engine, const Frame& frame)
{
    auto snapshot = EngineSession::capture (engine);
    snapshot.tempoBpm = frame.tempoBpm;
    snapshot.loopBars = frame.loopBars;
    snapshot.rhythmStyle = frame.rhythmStyle;
    snapshot.rhythmOn = frame.rhythmOn;

    for (auto& track : snapshot.tracks)
        if (juce::isPositiveAndBelow (track.index, (int) frame.sourceNames.size()))
            track.inputSourceName = frame.sourceNames[(size_t) track.index];

    return snapshot;
}

bool ProjectSnapshotter::startWrite (Frame frame, Write write, BackgroundWriter::Done done)
{
    if (isBusy())
        return false;

    return begin (snapshotJob (std::move (frame), std::move (write)), std::move (done));
}

void ProjectSnapshotter::queueWrite (Frame frame, Write write, BackgroundWriter::Done done)
{
    queueJob (snapshotJob (std::move (frame), std::move (write)), std::move (done));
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

BackgroundWriter::Job ProjectSnapshotter::snapshotJob (Frame frame, Write write)
{
    return [&e = engine, frame = std::move (frame), write = std::move (write)] { return write (take (e, frame)); };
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
