#include "app/MainComponent.h"
#include "projects/ProjectSave.h"
#include "tests/app/FakeAudioBackend.h"
#include "tests/app/MainComponentTestAccess.h"

#include "BenchProjects.h"
#include "BenchTrackBuffers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <sys/statvfs.h>

// One autosave tick of a changed scratch project (snapshot, whole-folder write beside the scratch
// folder, swap) over 16 tracks of stereo: at most 2 ms on the message thread at 60 s and at 600 s
// a track (about 2.8 GB a tick, run when the disk has room for both folders). The time is the
// message thread's (starting the tick); write_ms is the snapshot, write and swap on the writer
// thread, waited for outside the timing. Each tick finds a new take on every track; with
// unchanged tracks (AutosaveTickUnchangedTracks60s, the project dirty from a settings change) the
// files of the last write are linked into the new folder, nothing copied. A tick with nothing to
// save: at most 10 us. Share of 16 x 60 s, each step on its own: staging the project folder,
// zipping it, copying the zip to the chosen place.

namespace
{
using Access = MainComponentTestAccess;

constexpr double kSampleRate = 48000.0;

struct LoopedMain
{
    explicit LoopedMain (int secondsPerTrack)
    {
        engine.prepareForOfflineRender (kSampleRate, 256);
        main = std::make_unique<MainComponent> (engine, backend, calibrator, true);
        Access::setLoopTrackCount (*main, bramble::bench::kProjectTracks);

        const auto samples = (int) kSampleRate * secondsPerTrack;
        juce::Random random (7);

        for (int i = 0; i < bramble::bench::kProjectTracks; ++i)
        {
            auto& track = *engine.getTrack (i);
            grown = bramble::bench::growTrackAsRecording (engine, i, samples) && grown;

            for (int c = 0; c < 2; ++c)
            {
                auto* data = track.loopBuffer.getWritePointer (c);

                for (int n = 0; n < std::min (samples, track.getCapacity()); ++n)
                    data[n] = random.nextFloat() * 2.0f - 1.0f;
            }

            track.length.store (samples);
            track.state.store (LoopStateMachine::State::Playing);
        }

        Access::currentProjectFile (*main) = Access::scratchDirectory (*main).getChildFile ("project.xml");
    }

    LoopEngine engine;
    bool grown = true;
    LatencyCalibrator calibrator;
    bramble::test::FakeAudioBackend backend;
    std::unique_ptr<MainComponent> main;
};

/** Free bytes on the disk that holds the program's data folder. */
juce::int64 freeBytesBeside (const juce::File& folder)
{
    folder.createDirectory();
    struct statvfs info
    {};
    return ::statvfs (folder.getFullPathName().toRawUTF8(), &info) == 0 ? (juce::int64) info.f_bavail * (juce::int64) info.f_frsize : 0;
}

void autosaveTick (benchmark::State& state, int secondsPerTrack, bool newTakes = true)
{
    // Two copies of the folder lie on the disk during a swap: 24-bit stereo at 48 kHz.
    const auto folderBytes = (juce::int64) bramble::bench::kProjectTracks * secondsPerTrack * (juce::int64) kSampleRate * 2 * 3;

    if (freeBytesBeside (bramble::ProjectPersistence::getProjectsRootDirectory().getParentDirectory()) < 3 * folderBytes)
    {
        state.SkipWithError ("not enough free disk for two scratch folders");
        return;
    }

    LoopedMain h (secondsPerTrack);
    double writeMs = 0;

    if (! h.grown)
    {
        state.SkipWithError ("a track's buffers did not grow");
        return;
    }

    // The unchanged ticks follow one that wrote the tracks.
    if (! newTakes)
    {
        Access::projectDirty (*h.main) = true;
        Access::periodicAutosaveTick (*h.main);
        Access::finishBackgroundSave (*h.main);
    }

    for (auto _ : state)
    {
        if (newTakes)
            for (int i = 0; i < h.engine.getNumTracks(); ++i)
                h.engine.getTrack (i)->recordingTake.fetch_add (1);

        Access::projectDirty (*h.main) = true;
        Access::periodicAutosaveTick (*h.main);

        state.PauseTiming();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        Access::finishBackgroundSave (*h.main);
        writeMs += juce::Time::getMillisecondCounterHiRes() - start;
        state.ResumeTiming();

        if (Access::projectDirty (*h.main))
            state.SkipWithError ("the autosave failed");
    }

    state.counters["bytes"] = (double) folderBytes;
    state.counters["write_ms"] = writeMs / (double) state.iterations();
    Access::scratchDirectory (*h.main).deleteRecursively();
}

void AutosaveTick60s (benchmark::State& state)
{
    autosaveTick (state, 60);
}

void AutosaveTickUnchangedTracks60s (benchmark::State& state)
{
    autosaveTick (state, 60, false);
}

void AutosaveTick600s (benchmark::State& state)
{
    autosaveTick (state, 600);
}

void AutosaveIdleTick (benchmark::State& state)
{
    LoopedMain h (1);
    Access::projectDirty (*h.main) = false;

    for (auto _ : state)
        Access::periodicAutosaveTick (*h.main);
}

void ShareSteps (benchmark::State& state)
{
    LoopedMain h (60);
    Access::currentProjectFile (*h.main) = bramble::ProjectPersistence::getProjectsRootDirectory().getChildFile ("Jam/project.xml");
    const auto work = bramble::bench::scratchFolder ("share-bench");
    const auto folder = work.getChildFile ("Jam");
    const auto zip = work.getChildFile ("Jam.zip");
    const auto chosen = bramble::bench::scratchFolder ("share-bench-dest").getChildFile ("Jam.zip");
    double stageMs = 0, zipMs = 0, copyMs = 0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        bramble::ProjectPersistence::saveProject (Access::createProjectSnapshot (*h.main), folder, folder);
        auto end = juce::Time::getMillisecondCounterHiRes();
        stageMs += end - start;

        start = end;
        bramble::ProjectPersistence::exportProjectToZip (folder, zip);
        end = juce::Time::getMillisecondCounterHiRes();
        zipMs += end - start;

        // The copy runs through the share's own last step, which also removes what it was given.
        const auto held = work.getChildFile ("held").getChildFile ("Jam.zip");
        held.getParentDirectory().createDirectory();
        zip.moveFileTo (held);
        start = juce::Time::getMillisecondCounterHiRes();
        Access::finishShare (*h.main, held, chosen);
        end = juce::Time::getMillisecondCounterHiRes();
        copyMs += end - start;

        folder.deleteRecursively();
    }

    const auto n = (double) state.iterations();
    state.counters["stage_ms"] = stageMs / n;
    state.counters["zip_ms"] = zipMs / n;
    state.counters["copy_ms"] = copyMs / n;
    work.deleteRecursively();
    chosen.getParentDirectory().deleteRecursively();
}
} // namespace

BENCHMARK (AutosaveTick60s)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
BENCHMARK (AutosaveTickUnchangedTracks60s)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
BENCHMARK (AutosaveTick600s)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
BENCHMARK (AutosaveIdleTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (ShareSteps)->Unit (benchmark::kMillisecond)->Iterations (2)->UseRealTime();
