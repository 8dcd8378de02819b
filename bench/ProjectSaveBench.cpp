#include "projects/ProjectSave.h"
#include "projects/TrackFiles.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

// A full project: 16 tracks of 60 seconds of stereo at 48 kHz (276 MB of 24-bit WAV). The save
// must stay within twice a plain copy of the same files with a sync per file; reading the 16
// files back must take at most 0.5 s from the page cache and 1 s from the disk.

namespace
{
constexpr int kTracks = 16;
constexpr int kSamples = 60 * 48000;

using namespace bramble::ProjectPersistence;

juce::File scratch (const char* name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    folder.createDirectory();
    return folder;
}

const ProjectSnapshot& fullProject()
{
    static const auto snapshot = [] {
        ProjectSnapshot s;
        s.sampleRate = 48000.0;
        s.trackCount = kTracks;
        juce::Random random (7);

        for (int i = 0; i < kTracks; ++i)
        {
            TrackSnapshot t;
            t.index = i;
            t.lengthSamples = kSamples;
            t.audio.setSize (2, kSamples);

            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < kSamples; ++n)
                    t.audio.setSample (c, n, random.nextFloat() * 2.0f - 1.0f);

            s.tracks.push_back (std::move (t));
        }

        return s;
    }();

    return snapshot;
}

const juce::File& savedFolder()
{
    static const auto folder = [] {
        const auto f = scratch ("saved");
        saveProject (fullProject(), f, f);
        return f;
    }();

    return folder;
}

void dropFromPageCache (const juce::File& file)
{
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    ::posix_fadvise (fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close (fd);
}

void SaveProjectSixteenMinuteTracks (benchmark::State& state)
{
    const auto folder = scratch ("save");

    for (auto _ : state)
        if (! saveProject (fullProject(), folder, folder).ok)
            state.SkipWithError ("the save failed");
}

void CopyAndSyncSixteenWavs (benchmark::State& state)
{
    const auto source = savedFolder();
    const auto folder = scratch ("copy");

    for (auto _ : state)
    {
        for (int i = 0; i < kTracks; ++i)
        {
            const auto name = trackAudioFileName (i);
            const auto target = folder.getChildFile (name);
            source.getChildFile (name).copyFileTo (target);
            const auto fd = ::open (target.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
            ::fsync (fd);
            ::close (fd);
        }
    }
}

void readAll (benchmark::State& state, bool cold)
{
    const auto folder = savedFolder();
    juce::AudioBuffer<float> audio;
    juce::String error;

    for (auto _ : state)
    {
        if (cold)
        {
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
