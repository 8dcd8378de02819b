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
    if (writer.isBusy())
        return false;

    return writer.start ([&e = engine, frame = std::move (frame), write = std::move (write)] { return write (take (e, frame)); },
                         std::move (done));
}

} // namespace bramble
