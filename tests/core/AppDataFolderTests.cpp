/*
 * Checks that the data folder and log file follow XDG_CONFIG_HOME when it holds an absolute path,
 * and otherwise fall under .config in the test home. A scope guard changes the variable for each
 * case.
 */
#include "TestEnvironment.h"

#include "core/AppDataFolder.h"
#include "core/DevLog.h"

#include <gtest/gtest.h>

namespace
{

/** Sets an environment variable for one scope and restores it after. */
class ScopedEnv
{
public:
    ScopedEnv (const char* nameToUse, const char* value)
        : name (nameToUse)
    {
        // Copied into a string, because a later setenv() may invalidate the pointer from getenv().
        if (const auto* old = std::getenv (name))
            previous = old;

        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    ~ScopedEnv()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    // Empty means the variable was unset, which differs from being set to "".
    std::optional<std::string> previous;
};

TEST (AppDataFolder, FollowsXdgConfigHomeElseTheConfigFolderOfHome)
{
    const auto home = bramble::test::getTestHome();

    {
        const ScopedEnv env ("XDG_CONFIG_HOME", "/tmp/elsewhere");
        EXPECT_EQ (bramble::AppDataFolder::get(), juce::File ("/tmp/elsewhere/Brambletune"));
        EXPECT_EQ (DevLog::getLogFile(), juce::File ("/tmp/elsewhere/Brambletune/brambletune.log"));
    }

    // The cast gives the list one element type, as nullptr alone would not deduce to const char*.
    for (const char* unusable : { (const char*) nullptr, "", "relative/path" })
    {
        const ScopedEnv env ("XDG_CONFIG_HOME", unusable);
        EXPECT_EQ (bramble::AppDataFolder::get(), home.getChildFile (".config/Brambletune")) << (unusable ? unusable : "unset");
    }
}

} // namespace
