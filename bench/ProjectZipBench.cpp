#include "projects/ProjectPersistence.h"
#include "projects/ProjectSave.h"

#include "BenchProjects.h"

#include <benchmark/benchmark.h>

// A full project, 16 tracks of 60 seconds of stereo at 48 kHz (276 MB of 24-bit WAV): its export
// (WAV entries stored) must take at most 2 s, its import at most 2 s. The zip builder's cost with
// the WAV entries at levels 9, 1 and 0 stands beside it.

namespace
{
constexpr int kTracks = bramble::bench::kProjectTracks;
constexpr int kSamples = bramble::bench::kProjectSamples;

using namespace bramble::ProjectPersistence;

const juce::File& projectFolder()
{
    static const auto folder = [] {
        auto s = bramble::bench::makeNoiseProject();
        const auto f = bramble::bench::scratchFolder ("zip-bench").getChildFile ("Jam");
        saveProject (s, f, f);
        return f;
    }();

    return folder;
}

const juce::File& exportedZip()
{
    static const auto zip = [] {
        const auto z = bramble::bench::scratchFolder ("zip-bench").getChildFile ("Jam.zip");
        exportProjectToZip (projectFolder(), z);
        return z;
    }();

    return zip;
}

void ExportProjectZip (benchmark::State& state)
{
    const auto folder = projectFolder();
    const auto zip = bramble::bench::scratchFolder ("zip-bench").getChildFile ("export.zip");

    for (auto _ : state)
        if (const auto result = exportProjectToZip (folder, zip); ! result.ok)
            state.SkipWithError (result.error.toRawUTF8());

    state.counters["MB"] = (double) zip.getSize() / 1.0e6;
}

/** The zip builder over the same files, the WAV entries at the level given. */
void ZipBuilderWavLevel (benchmark::State& state)
{
    const auto folder = projectFolder();
    const auto zip = bramble::bench::scratchFolder ("zip-bench").getChildFile ("level.zip");
    const auto level = (int) state.range (0);

    for (auto _ : state)
    {
        juce::ZipFile::Builder builder;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
            builder.addFile (file, file.hasFileExtension ("wav") ? level : 9, "Jam/" + file.getRelativePathFrom (folder));

        zip.deleteFile();
        juce::FileOutputStream out (zip);

        if (! builder.writeToStream (out, nullptr))
            state.SkipWithError ("the builder failed");
    }

    state.counters["MB"] = (double) zip.getSize() / 1.0e6;
}

void ImportProjectZip (benchmark::State& state)
{
    const auto zip = exportedZip();
    const auto library = bramble::bench::scratchFolder ("zip-bench-library");

    for (auto _ : state)
    {
        const auto result = importProjectFromZip (zip, library);

        if (! result.ok)
            state.SkipWithError (result.error.toRawUTF8());

        state.PauseTiming();
        result.projectFolder.deleteRecursively();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK (ExportProjectZip)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (ZipBuilderWavLevel)->Arg (9)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (ImportProjectZip)->Unit (benchmark::kMillisecond)->Iterations (3);
