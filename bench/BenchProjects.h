#pragma once

#include "projects/ProjectPersistence.h"

namespace bramble::bench
{
/** The project benchmarks' workload: 16 tracks of 60 s stereo noise at 48 kHz. */
constexpr int kProjectTracks = 16;
constexpr int kProjectSamples = 60 * 48000;

/** A folder of that name in the benchmarks' own home folder, made if missing. */
inline juce::File scratchFolder (const char* name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    folder.createDirectory();
    return folder;
}

/** The workload as a snapshot, the same noise on every call. */
inline ProjectPersistence::ProjectSnapshot makeNoiseProject()
{
    ProjectPersistence::ProjectSnapshot s;
    s.sampleRate = 48000.0;
    s.trackCount = kProjectTracks;
    juce::Random random (7);

    for (int i = 0; i < kProjectTracks; ++i)
    {
        ProjectPersistence::TrackSnapshot t;
        t.index = i;
        t.lengthSamples = kProjectSamples;
        t.audio.setSize (2, kProjectSamples);

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < kProjectSamples; ++n)
                t.audio.setSample (c, n, random.nextFloat() * 2.0f - 1.0f);

        s.tracks.push_back (std::move (t));
    }

    return s;
}

} // namespace bramble::bench
