#pragma once

#include "TestEnvironment.h"
#include "projects/ProjectPersistence.h"
#include "projects/TrackFiles.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/resource.h>

namespace bramble::test
{

/** The exit code and standard output of an outside tool. */
struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

inline ToolRun runTool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    ToolRun run;

    if (! process.start (arguments, juce::ChildProcess::wantStdOut))
        return run;

    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

/** True when the program is on the PATH (or is an absolute path that exists). */
inline bool hasTool (const juce::String& program)
{
    return runTool ({ "/bin/sh", "-c", "command -v " + program.quoted ('\'') }).exitCode == 0;
}

#define BRAMBLE_REQUIRE_TOOL(program)       \
    if (! bramble::test::hasTool (program)) \
    GTEST_SKIP() << program << " is not installed (scripts/install-deps installs it)"

/** A fresh folder inside the test's home. */
inline juce::File makeScratchFolder (const juce::String& name)
{
    auto folder = getTestHome().getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

/** Channels of a ramp unique to seed and channel, so that a mix-up of samples shows. */
inline juce::AudioBuffer<float> makeAudio (int channels, int samples, int seed = 1)
{
    juce::AudioBuffer<float> audio (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            audio.setSample (c, i, (float) (((i * 7 + seed * 131 + c * 37) % 2001) - 1000) / 1024.0f);

    return audio;
}

inline ProjectPersistence::TrackSnapshot makeTrack (int index, int channels, int samples, int seed = 1)
{
    ProjectPersistence::TrackSnapshot track;
    track.index = index;
    track.lengthSamples = samples;
    track.audio = makeAudio (channels, samples, seed);
    return track;
}

/** The sample paths a Live set names: each FileRef's Data, UTF-16LE hex ending in a zero unit. */
inline juce::StringArray liveSetSamplePaths (const juce::File& set)
{
    juce::FileInputStream in (set);
    juce::GZIPDecompressorInputStream gunzip (&in, false, juce::GZIPDecompressorInputStream::gzipFormat);
    const auto xml = juce::parseXML (gunzip.readEntireStreamAsString());
    juce::StringArray paths;

    std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& e) {
        if (e.hasTagName ("FileRef"))
        {
            juce::MemoryBlock bytes;
            bytes.loadFromHexString (e.getChildByName ("Data")->getAllSubText().removeCharacters (" \t\r\n"));
            paths.add (juce::String (juce::CharPointer_UTF16 (static_cast<const juce::CharPointer_UTF16::CharType*> (bytes.getData()))));
        }

        for (const auto* child : e.getChildIterator())
            walk (*child);
    };

    if (xml != nullptr)
        walk (*xml);

    return paths;
}

/** What the process maps now under a limit of getrlimit: its address space (RLIMIT_AS) or its
    data (RLIMIT_DATA), from /proc/self/status; 0 when it cannot be read.
*/
inline juce::int64 mappedBytesUnder (int resource)
{
    const auto key = resource == RLIMIT_AS ? "VmSize:" : "VmData:";
    juce::int64 mapped = 0;

    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString()))
        if (line.startsWith (key))
            mapped = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024;

    return mapped;
}

/** How runUnderSoftLimit went. */
enum class LimitedRun
{
    ran,
    hardLimitTooLow,
    failed
};

/** Runs what with the soft limit of resource (RLIMIT_AS or RLIMIT_DATA) set headroom bytes above
    what the process maps now, then sets the limit back. Runs nothing when the hard limit is
    lower than that, or when the mapping cannot be read or the limit set.
*/
inline LimitedRun runUnderSoftLimit (int resource, juce::int64 headroom, const std::function<void()>& what)
{
    const auto mapped = mappedBytesUnder (resource);
    rlimit old {};

    if (mapped <= 0 || ::getrlimit (resource, &old) != 0)
        return LimitedRun::failed;

    if (old.rlim_max != RLIM_INFINITY && (juce::int64) old.rlim_max < mapped + headroom)
        return LimitedRun::hardLimitTooLow;

    rlimit limited = old;
    limited.rlim_cur = (rlim_t) (mapped + headroom);

    if (::setrlimit (resource, &limited) != 0)
        return LimitedRun::failed;

    what();
    ::setrlimit (resource, &old);
    return LimitedRun::ran;
}

} // namespace bramble::test
