#include "app/BrambletuneApplication.h"
#include "app/DisplayCheck.h"
#include "core/DevLog.h"
#include "host/BackendServices.h"

#include <algorithm>
#include <cstring>
#include <iostream>

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new BrambletuneApplication();
}

int main (int argc, char* argv[])
{
    bramble::catchBrokenPipeSignal();

    // The framework's windows crash without a display: say why instead, before anything is
    // touched. A screenshot run opens no window and draws a flat background without one.
    const auto screenshotRun = std::any_of (argv + 1, argv + argc, [] (const char* arg) { return std::strcmp (arg, "--screenshot") == 0; });

    if (const auto problem = screenshotRun ? juce::String() : bramble::DisplayCheck::findProblem(); problem.isNotEmpty())
    {
        std::cerr << problem << std::endl;
        DevLog::write (problem);
        DevLog::shutdown();
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    const auto exitCode = juce::JUCEApplicationBase::main (argc, (const char**) argv);

    // The log's writer thread ends here, while everything it touches as it ends still exists:
    // left to the exit handlers, it could end after the framework's statics had gone.
    DevLog::shutdown();
    return exitCode;
}
