#include "TestEnvironment.h"

#include <cstdlib>

namespace bramble::test
{

namespace
{
juce::File& homeSlot()
{
    static juce::File home;
    return home;
}
} // namespace

juce::File getTestHome()
{
    return homeSlot();
}

void redirectHomeToTemporaryFolder()
{
    char pattern[] = "/tmp/bramble-tests-XXXXXX";

    if (mkdtemp (pattern) == nullptr)
        std::abort();

    homeSlot() = juce::File (pattern);
    const auto config = homeSlot().getChildFile (".config");
    config.createDirectory();

    setenv ("HOME", pattern, 1);
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

    // Death-test children end through exit(): they clean up after themselves too.
    std::atexit (removeTemporaryHome);
}

void removeTemporaryHome()
{
    if (homeSlot().isDirectory())
        homeSlot().deleteRecursively();
}

bool waitUntil (const std::function<bool()>& predicate, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return predicate();

        juce::Thread::sleep (2);
    }

    return true;
}

} // namespace bramble::test
