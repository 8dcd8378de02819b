#pragma once

#include "projects/ProjectSession.h"

#include <thread>

//=======================================================================
/** The project session's private parts, for its tests and the main component's. */
struct ProjectSessionTestAccess
{
    using Session = bramble::ProjectSession;

    static juce::File& currentProjectFile (Session& s) { return s.currentProjectFile; }
    static bool& projectDirty (Session& s) { return s.projectDirty; }
    static juce::Timer& autosaveTimer (Session& s) { return s.autosaveTimer; }
    static int savesInFlight (Session& s) { return s.savesInFlight; }
    static bool backgroundSaveBusy (Session& s) { return s.backgroundSave.isBusy(); }
    static bramble::ProjectPersistence::SaveStepHook& backgroundSaveStep (Session& s) { return s.backgroundSaveStep; }

    /** Runs the load's ticks until its plan is made and the load began or failed, as the
        program's timer would.
    */
    static void untilLoadBegan (Session& s)
    {
        while (s.pendingLoad != nullptr && s.pendingLoad->planner != nullptr)
        {
            s.continueProjectLoad (false);
            std::this_thread::yield();
        }
    }
};
