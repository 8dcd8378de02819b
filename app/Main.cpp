#include "app/BrambletuneApplication.h"
#include "app/DisplayCheck.h"
#include "core/DevLog.h"

#include <iostream>

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new BrambletuneApplication();
}

int main (int argc, char* argv[])
{
    // The framework crashes without a display: say why instead, before anything is touched.
    if (const auto problem = bramble::DisplayCheck::findProblem(); problem.isNotEmpty())
    {
        std::cerr << problem << std::endl;
        DevLog::write (problem);
        DevLog::shutdown();
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
