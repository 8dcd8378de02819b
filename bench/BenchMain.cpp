#include "core/DevLog.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
/** Keeps log lines off the terminal so that the figures stay readable. */
struct SilentLogger : juce::Logger
{
    void logMessage (const juce::String&) override {}
};
} // namespace

int main (int argc, char** argv)
{
    // Benchmarks write log lines: keep them out of the user's own log file.
    char pattern[] = "/tmp/bramble-bench-XXXXXX";

    if (mkdtemp (pattern) == nullptr)
        return 1;

    const juce::File home (pattern);
    setenv ("HOME", pattern, 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    SilentLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    // The UI benchmarks make components and look-and-feels, and the OpenGL ones windows. With an
    // application creator (that makes nothing) JUCE installs its X error handler, so a stray X
    // error does not end the run.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI gui;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    DevLog::shutdown();
    juce::Logger::setCurrentLogger (nullptr);
    home.deleteRecursively();
    return 0;
}
