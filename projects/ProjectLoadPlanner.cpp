/*
 * Loads a project's metadata, plans its load and prepares the extra empty tracks on a background
 * thread the constructor starts, then hands the result over once through take, guarded by a mutex.
 */
#include "projects/ProjectLoadPlanner.h"

namespace bramble
{

//==============================================================================
ProjectLoadPlanner::ProjectLoadPlanner (juce::File xml, int trackCount, ProjectPersistence::LoadLimits loadLimits,
                                        const LoopEngine* loopEngine, int tracks)
    : projectXml (std::move (xml)),
      defaultTrackCount (trackCount),
      limits (loadLimits),
      engine (loopEngine),
      tracksNow (tracks),
      thread ([this] { run(); })
{
}

ProjectLoadPlanner::~ProjectLoadPlanner()
{
    // Set before the join, so that planning gives up at its next header or folder entry.
    cancelled = true;
    thread.join();
}

std::optional<ProjectLoadPlanner::Planned> ProjectLoadPlanner::take (bool wait)
{
    std::unique_lock<std::mutex> lock (mutex);

    if (wait && ! taken)
        done.wait (lock, [this] { return planned.has_value(); });

    if (! planned.has_value() || taken)
        return std::nullopt;

    // Moving from an optional leaves it engaged, so this flag, not planned, tells later calls the
    // result is gone.
    taken = true;
    return std::move (planned);
}

void ProjectLoadPlanner::run()
{
    Planned result;
    result.metadata = ProjectPersistence::loadProjectMetadata (projectXml, defaultTrackCount);

    if (result.metadata.ok)
        result.plan = ProjectPersistence::planProjectLoad (result.metadata, projectXml.getParentDirectory(), limits, &cancelled);

    // The buffers of the tracks a load adds are made here too, not on the message thread.
    if (engine != nullptr && result.plan.ok)
        result.emptyTracks = engine->makeEmptyTracks (result.metadata.trackCount - tracksNow, &cancelled);

    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Failed or cancelled results are published too, so a waiting take wakes for them as well.
        planned = std::move (result);
    }

    done.notify_all();
}

} // namespace bramble
