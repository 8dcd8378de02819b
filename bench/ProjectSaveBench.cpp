/*
 * Times saving a full project, copying its audio files with a sync after each, and reading them
 * back with the page cache left alone or evicted. One generated project and one saved copy of it
 * are built on first use and shared for the life of the process. The save case writes to a folder
 * of its own, so the copy and the reads keep working on unchanged files.
 */
#include "projects/ProjectSave.h"
#include "projects/TrackFiles.h"

#include "BenchProjects.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

// A full project: 16 tracks of 60 seconds of stereo at 48 kHz (276 MB of 24-bit WAV). The save
// must stay within twice a plain copy of the same files with a sync per file; reading the 16
// files back must take at most 0.5 s from the page cache and 1 s from the disk.

namespace
{
constexpr int kTracks = bramble::bench::kProjectTracks;
constexpr int kSamples = bramble::bench::kProjectSamples;

using namespace bramble::ProjectPersistence;

const ProjectSnapshot& fullProject()
{
    static const auto snapshot = bramble::bench::makeNoiseProject();

    return snapshot;
}

const juce::File& savedFolder()
{
    static const auto folder = [] {
        const auto f = bramble::bench::scratchFolder ("saved");
        saveProject (fullProject(), f, f);
        return f;
    }();

    return folder;
}

// Length 0 means up to the end of the file. The kernel drops only clean pages on this advice, so
// the data must have reached the disk before it can be read cold.
void dropFromPageCache (const juce::File& file)
{
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    ::posix_fadvise (fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close (fd);
}

void SaveProjectSixteenMinuteTracks (benchmark::State& state)
{
    const auto folder = bramble::bench::scratchFolder ("save");

    // Later passes save over the project that the first one left in the folder.
    for (auto _ : state)
        if (! saveProject (fullProject(), folder, folder).ok)
            state.SkipWithError ("the save failed");
}

void CopyAndSyncSixteenWavs (benchmark::State& state)
{
    const auto source = savedFolder();
    const auto folder = bramble::bench::scratchFolder ("copy");

    for (auto _ : state)
    {
        for (int i = 0; i < kTracks; ++i)
        {
            const auto name = trackAudioFileName (i);
            const auto target = folder.getChildFile (name);
            source.getChildFile (name).copyFileTo (target);
            // fsync flushes the file's data whichever descriptor wrote it, so a new read-only one
            // serves for what copyFileTo wrote.
            const auto fd = ::open (target.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
            ::fsync (fd);
            ::close (fd);
        }
    }
}

void readAll (benchmark::State& state, bool cold)
{
    // On first use this saves the project, ahead of the timed loop.
    const auto folder = savedFolder();
    juce::AudioBuffer<float> audio;
    juce::String error;

    for (auto _ : state)
    {
        if (cold)
        {
            // Eviction is kept out of the measured time and covers the whole set before the first
            // read.
            state.PauseTiming();

            for (int i = 0; i < kTracks; ++i)
                dropFromPageCache (folder.getChildFile (trackAudioFileName (i)));

            state.ResumeTiming();
        }

        for (int i = 0; i < kTracks; ++i)
            if (! readTrackAudio (folder.getChildFile (trackAudioFileName (i)), 2, kSamples, kSamples, audio, error))
                state.SkipWithError (error.toRawUTF8());
    }
}

void ReadSixteenWavsWarm (benchmark::State& state)
{
    readAll (state, false);
}

void ReadSixteenWavsCold (benchmark::State& state)
{
    readAll (state, true);
}
} // namespace

BENCHMARK (SaveProjectSixteenMinuteTracks)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (CopyAndSyncSixteenWavs)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (ReadSixteenWavsWarm)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (ReadSixteenWavsCold)->Unit (benchmark::kMillisecond)->Iterations (3);
