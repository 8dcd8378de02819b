#pragma once

#include "engine/LoopEngine.h"
#include "projects/ProjectLoadPlan.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace bramble
{

//==============================================================================
/**
    Reads a project.xml, decides its load (ProjectPersistence::planProjectLoad) and makes the
    empty tracks it adds, on a thread of its own: the plan walks every track file's header, which
    a slow disk or a file of many chunks can make last, and the message thread keeps answering
    meanwhile.

    Every member but the thread's own work is called on the message thread.
*/
class ProjectLoadPlanner
{
public:
    struct Planned
    {
        ProjectPersistence::ProjectMetadata metadata;

        /** Left as it is made (ok false) when metadata is not ok. */
        ProjectPersistence::LoadPlan plan;

        /** For a plan that is ok and an engine given: the empty tracks the project needs beyond
            the engine's tracks when the plan began, for LoopEngine::offerEmptyTracks.
        */
        LoopEngine::EmptyTracks emptyTracks;
    };

    /** Starts reading projectXml; defaultTrackCount stands where it names no track count.
        With an engine (which outlives the planner) holding tracksNow tracks, it also makes the
        empty tracks a good plan needs beyond those.
    */
    ProjectLoadPlanner (juce::File projectXml, int defaultTrackCount, ProjectPersistence::LoadLimits limits,
                        const LoopEngine* engine = nullptr, int tracksNow = 0);

    /** Ends the plan after the header it reads (or the track it makes) and waits for the thread. */
    ~ProjectLoadPlanner();

    /** The plan once it is made, once; nothing before unless wait. */
    std::optional<Planned> take (bool wait);

private:
    void run();

    const juce::File projectXml;
    const int defaultTrackCount;
    const ProjectPersistence::LoadLimits limits;
    const LoopEngine* const engine;
    const int tracksNow;
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Planned> planned;
    bool taken = false;
    std::atomic<bool> cancelled { false };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (ProjectLoadPlanner)
};

} // namespace bramble
