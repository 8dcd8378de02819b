#include "TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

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

double getTimeScale()
{
    static const double scale = [] {
        const auto* text = std::getenv ("BRAMBLE_TEST_TIME_SCALE");

        if (text == nullptr || *text == '\0')
            return 1.0;

        char* end = nullptr;
        const auto value = std::strtod (text, &end);

        if (end == text || *end != '\0' || ! std::isfinite (value) || value < 1.0)
        {
            std::cerr << "BRAMBLE_TEST_TIME_SCALE '" << text << "' is not a number from 1: taken as 1" << std::endl;
            return 1.0;
        }

        return value;
    }();

    return scale;
}

int scaledMs (int ms)
{
    return (int) std::min (std::ceil (ms * getTimeScale()), (double) std::numeric_limits<int>::max());
}

bool waitUntil (const std::function<bool()>& predicate, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) scaledMs (timeoutMs);

    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return predicate();

        juce::Thread::sleep (2);
    }

    return true;
}

} // namespace bramble::test
