/*
 * Gives the test process a temporary home folder, restores that folder and the environment between
 * tests, and stretches deadlines for slow machines. redirectHomeToTemporaryFolder must run first:
 * it sets the folder and the environment snapshot that resetTestHome later compares with. The
 * waiting helpers share one time scale, read from the environment once.
 */
#include "TestEnvironment.h"
#include "TestIsolation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <string>

extern char** environ;

namespace bramble::test
{

namespace
{
juce::File& homeSlot()
{
    static juce::File home;
    return home;
}

using Environment = std::map<std::string, std::string>;

Environment& environmentAtStart()
{
    static Environment variables;
    return variables;
}

Environment currentEnvironment()
{
    Environment variables;

    // Splits at the first '=', so "A=b=c" becomes A with the value "b=c"; an entry without '=' is
    // skipped.
    for (auto** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    {
        const std::string text (*entry);

        if (const auto equals = text.find ('='); equals != std::string::npos)
            variables.emplace (text.substr (0, equals), text.substr (equals + 1));
    }

    return variables;
}

void createHomeFolders()
{
    homeSlot().getChildFile (".config").createDirectory();
    homeSlot().getChildFile ("tmp").createDirectory();
}
} // namespace

juce::File getTestHome()
{
    return homeSlot();
}

void redirectHomeToTemporaryFolder()
{
    // mkdtemp writes the final name over the X's, so this must be a writable array; afterwards it
    // holds the folder's path.
    char pattern[] = "/tmp/bramble-tests-XXXXXX";

    if (mkdtemp (pattern) == nullptr)
        std::abort();

    // homeSlot()'s static exists from here at the latest, before std::atexit is called below, so
    // the exit handler runs before that File is destroyed.
    homeSlot() = juce::File (pattern);
    createHomeFolders();

    setenv ("HOME", pattern, 1);
    setenv ("XDG_CONFIG_HOME", homeSlot().getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("TMPDIR", homeSlot().getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);
    // Taken after the variables above are set, so that a reset keeps them pointing into the
    // temporary home.
    environmentAtStart() = currentEnvironment();

    // Death-test children end through exit(): they clean up after themselves too.
    std::atexit (removeTemporaryHome);
}

void resetTestHome()
{
    // Only what a test changed is set again: other threads may read the environment meanwhile.
    const auto& start = environmentAtStart();
    // A copy, because unsetenv and setenv change environ while the loops run.
    const auto now = currentEnvironment();

    for (const auto& [name, value] : now)
        if (start.count (name) == 0)
            unsetenv (name.c_str());

    for (const auto& [name, value] : start)
        if (const auto found = now.find (name); found == now.end() || found->second != value)
            setenv (name.c_str(), value.c_str(), 1);

    // Deletes the children but not the home itself, since HOME still names it.
    for (const auto& child : homeSlot().findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        child.deleteRecursively();

    createHomeFolders();
}

void removeTemporaryHome()
{
    // Both main and the exit handler may call this; the second call finds no folder and does
    // nothing.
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

        // The whole text must be a finite number from 1: "2x", "inf" and "0.5" are all turned
        // down.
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
    // Rounds up, so 5 ms at a scale of 1.5 becomes 8. The cap keeps the conversion to int in
    // range.
    return (int) std::min (std::ceil (ms * getTimeScale()), (double) std::numeric_limits<int>::max());
}

bool waitUntil (const std::function<bool()>& predicate, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) scaledMs (timeoutMs);

    while (! predicate())
    {
        // Asks once more at the deadline, as the condition may have come true since the last
        // check. The sleep blocks the calling thread, so no messages are dispatched there
        // meanwhile.
        if (juce::Time::getMillisecondCounter() >= end)
            return predicate();

        juce::Thread::sleep (2);
    }

    return true;
}

} // namespace bramble::test
