/*
 * Times the Live set export on a synthetic snapshot, once with the files written to a temporary
 * folder and once building just the XML. The snapshot is built before the timed loop, so its cost
 * stays out of both results, and it is the same on each run because notes and velocities come from
 * arithmetic.
 */
#include "projects/AbletonExport.h"

#include <benchmark/benchmark.h>

namespace
{
using bramble::ProjectPersistence::ProjectSnapshot;

constexpr int kTracks = 16;
constexpr int kNotesPerTrack = 2000;
constexpr double kSampleRate = 48000.0;
constexpr int kLoopSamples = 60 * 48000;

/** 16 one-minute loops with 2,000 notes each, spread over the loop and the keyboard. */
ProjectSnapshot makeSnapshot()
{
    ProjectSnapshot snapshot;
    snapshot.sampleRate = kSampleRate;
    snapshot.projectBpm = 120.0;

    for (int t = 0; t < kTracks; ++t)
    {
        auto& track = snapshot.tracks.emplace_back();
        track.index = t;
        track.inputSource = t;
        track.lengthSamples = kLoopSamples;
        // One minute at 120 bpm makes 120 beats.
        track.beats = 120;

        // 2,880,000 / 2,000 = 1,440 samples between note starts; each note lasts half of that,
        // 720.
        const auto step = (double) kLoopSamples / kNotesPerTrack;

        for (int n = 0; n < kNotesPerTrack; ++n)
        {
            // Notes run from 36 to 83; as 7 and 48 share no factor, all 48 come up before one
            // repeats.
            const auto note = 36 + (n * 7) % 48;
            track.midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (40 + n % 80)), n * step);
            track.midi.addEvent (juce::MidiMessage::noteOff (1, note), n * step + step * 0.5);
        }
    }

    return snapshot;
}

// The whole set of a save: the document built, compressed, synced and renamed into place.
void AbletonExportWriteLiveSet (benchmark::State& state)
{
    const auto snapshot = makeSnapshot();
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();

    for (auto _ : state)
        benchmark::DoNotOptimize (bramble::AbletonExport::writeLiveSet (snapshot, folder.getFile()));

    // The folder has content by now, so it needs a recursive delete.
    folder.getFile().deleteRecursively();
}

BENCHMARK (AbletonExportWriteLiveSet)->Unit (benchmark::kMillisecond);

// The document alone.
void AbletonExportBuildLiveSetXml (benchmark::State& state)
{
    const auto snapshot = makeSnapshot();
    const juce::TemporaryFile folder;

    for (auto _ : state)
        benchmark::DoNotOptimize (bramble::AbletonExport::buildLiveSetXml (snapshot, folder.getFile()));
}

BENCHMARK (AbletonExportBuildLiveSetXml)->Unit (benchmark::kMillisecond);

} // namespace
