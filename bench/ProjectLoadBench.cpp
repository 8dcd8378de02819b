#include "BenchProjects.h"
#include "RealtimeAudioThread.h"
#include "app/MainComponent.h"
#include "projects/ProjectSave.h"
#include "tests/app/FakeAudioBackend.h"
#include "tests/app/MainComponentTestAccess.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

// The main component's project load and snapshot of 16 tracks of 60 seconds of stereo at 48 kHz
// while an audio thread at real-time priority runs a block of 256 samples every 5.3 ms, as a
// device would, with (argument 1) or without a CPU hog on every core. The load (warm: files
// cached) must take at most 0.6 s and the snapshot at most 0.2 s; meanwhile the audio thread's
// longest wait must stay within 0.5 ms and its longest block within its budget. The longest step
// of a load on the message thread (between two of its ticks, while the project is planned and its
// audio read on threads of their own) must stay within the 100 ms within which the window
// answers, also for a project of 64 tracks whose files hold the most chunks a load walks.

namespace
{
constexpr int kBlock = 256;

using Access = MainComponentTestAccess;
using Clock = std::chrono::steady_clock;

double milliseconds (Clock::duration d)
{
    return std::chrono::duration<double, std::milli> (d).count();
}

/** A main component over an engine prepared at 48 kHz, and the saved workload. */
struct LoadFixture
{
    LoadFixture()
    {
        engine.prepareForOfflineRender (48000.0, kBlock);
        main = std::make_unique<MainComponent> (engine, backend, calibrator, true);

        const auto folder = bramble::bench::scratchFolder ("bramble-bench-load");
        const auto result = bramble::ProjectPersistence::saveProject (bramble::bench::makeNoiseProject(), folder, folder);
        projectXml = result.projectFile;

        // Warm: the files are in the page cache and every track's buffers fit the loops.
        Access::loadProjectFromFile (*main, projectXml, false);
    }

    LoopEngine engine;
    LatencyCalibrator calibrator;
    bramble::test::FakeAudioBackend backend;
    std::unique_ptr<MainComponent> main;
    juce::File projectXml;
};

LoadFixture& fixture()
{
    static LoadFixture f;
    return f;
}

void ProjectLoadSixteenMinuteTracksWhileAudioRuns (benchmark::State& state)
{
    auto& f = fixture();
    const bramble::bench::CpuHog hog (state.range (0) != 0);
    bramble::bench::RealtimeAudioThread blocks (f.engine, 48000.0, kBlock);
    blocks.start();

    for (auto _ : state)
        Access::loadProjectFromFile (*f.main, f.projectXml, false);

    blocks.stop();
    blocks.report (state);
}

/** Loads projectXml as the program's ticks do; the longest time one of them held the thread. */
Clock::duration longestLoadStep (MainComponent& main, const juce::File& projectXml)
{
    auto start = Clock::now();
    Access::requestProjectLoad (main, projectXml, false);
    auto longest = Clock::now() - start;

    while (Access::projectLoadPending (main))
    {
        start = Clock::now();
        Access::continueProjectLoad (main);
        longest = std::max (longest, Clock::now() - start);
        std::this_thread::yield();
    }

    return longest;
}

void ProjectLoadLongestMessageThreadStep (benchmark::State& state)
{
    auto& f = fixture();
    bramble::bench::RealtimeAudioThread blocks (f.engine, 48000.0, kBlock);
    blocks.start();
    Clock::duration longestStep {};

    for (auto _ : state)
        longestStep = std::max (longestStep, longestLoadStep (*f.main, f.projectXml));

    blocks.stop();
    blocks.report (state);
    state.counters["longestStepMs"] = milliseconds (longestStep);
}

/** A project of 64 tracks, each its own WAV of one second with 1,000 chunks of 2 KiB before
    its audio: the most a load walks before it refuses a file, so its plan reads 64,000 headers.
*/
juce::File writeManyChunkProject()
{
    const auto folder = bramble::bench::scratchFolder ("bramble-bench-load-chunks");
    constexpr int kTracks = 64, kChunks = 1000, kChunkBytes = 2048, kFrames = 48000;
    juce::String xml ("<brambletune-project version=\"1\" sampleRate=\"48000\" trackCount=\"64\"><tracks>");

    const auto le32 = [] (juce::MemoryOutputStream& out, juce::uint32 v) { out.writeInt ((int) v); };
    const auto le16 = [] (juce::MemoryOutputStream& out, int v) { out.writeShort ((short) v); };

    for (int t = 0; t < kTracks; ++t)
    {
        juce::MemoryOutputStream body;
        body.write ("WAVE", 4);
        body.write ("fmt ", 4);
        le32 (body, 16);
        le16 (body, 1);
        le16 (body, 2);
        le32 (body, 48000);
        le32 (body, 48000 * 4);
        le16 (body, 4);
        le16 (body, 16);

        const juce::HeapBlock<char> junk (kChunkBytes, true);

        for (int c = 0; c < kChunks; ++c)
        {
            body.write ("junk", 4);
            le32 (body, kChunkBytes);
            body.write (junk, kChunkBytes);
        }

        const juce::HeapBlock<char> audio ((size_t) kFrames * 4, true);
        body.write ("data", 4);
        le32 (body, kFrames * 4);
        body.write (audio, (size_t) kFrames * 4);

        juce::MemoryOutputStream file;
        file.write ("RIFF", 4);
        le32 (file, (juce::uint32) body.getDataSize());
        file.write (body.getData(), body.getDataSize());

        const auto name = "track-" + juce::String (t + 1).paddedLeft ('0', 2) + ".wav";
        folder.getChildFile (name).replaceWithData (file.getData(), file.getDataSize());
        xml << "<track index=\"" << t << "\" file=\"" << name << "\" lengthSamples=\"" << kFrames << "\"/>";
    }

    xml << "</tracks></brambletune-project>";
    const auto projectXml = folder.getChildFile ("project.xml");
    projectXml.replaceWithText (xml);
    return projectXml;
}

// The longest message-thread step of a load whose plan is long: with the plan on its own thread,
// no step holds the message thread for the walk of the headers.
void ProjectLoadManyChunkFilesLongestMessageThreadStep (benchmark::State& state)
{
    auto& f = fixture();
    static const auto projectXml = writeManyChunkProject();
    bramble::bench::RealtimeAudioThread blocks (f.engine, 48000.0, kBlock);
    blocks.start();
    Clock::duration longestStep {}, wholeLoad {};

    for (auto _ : state)
    {
        const auto loadStart = Clock::now();
        longestStep = std::max (longestStep, longestLoadStep (*f.main, projectXml));
        wholeLoad = std::max (wholeLoad, Clock::now() - loadStart);
    }

    blocks.stop();
    blocks.report (state);
    state.counters["longestStepMs"] = milliseconds (longestStep);
    state.counters["longestLoadMs"] = milliseconds (wholeLoad);
}

void ProjectSnapshotSixteenMinuteTracksWhileAudioRuns (benchmark::State& state)
{
    auto& f = fixture();

    // A slice's time from the end of the one before bounds how long the copy keeps the buffers in
    // place, which only the message thread's changes of the tracks wait for. A track's first
    // slice also spans the preparing of its buffer, so it is left out.
    auto chunkStart = Clock::now();
    Clock::duration longestChunk {};
    f.engine.snapshotChunkCopied = [&] (int start, int) {
        if (start > 0)
            longestChunk = std::max (longestChunk, Clock::now() - chunkStart);

        chunkStart = Clock::now();
    };

    const auto publishedAtStart = f.engine.snapshotSlicesPublished.load();

    {
        const bramble::bench::CpuHog hog (state.range (0) != 0);
        bramble::bench::RealtimeAudioThread blocks (f.engine, 48000.0, kBlock);
        blocks.start();

        for (auto _ : state)
        {
            chunkStart = Clock::now();
            benchmark::DoNotOptimize (Access::createProjectSnapshot (*f.main));
        }

        blocks.stop();
        blocks.report (state);
    }

    f.engine.snapshotChunkCopied = nullptr;
    state.counters["longestSliceMs"] = milliseconds (longestChunk);
    state.counters["slicesPublished"] = (double) (f.engine.snapshotSlicesPublished.load() - publishedAtStart);
}
} // namespace

BENCHMARK (ProjectLoadSixteenMinuteTracksWhileAudioRuns)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (ProjectLoadLongestMessageThreadStep)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (ProjectLoadManyChunkFilesLongestMessageThreadStep)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (ProjectSnapshotSixteenMinuteTracksWhileAudioRuns)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (10);
