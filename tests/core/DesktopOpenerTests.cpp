/*
 * Checks that opening a target runs xdg-open with the target as one unaltered argument, that
 * failure is reported, and that the launcher can be swapped. FakeXdgOpen puts a recording script
 * on PATH; the tests call open() and then wait for the script's record, since it runs as another
 * process.
 */
#include "TestEnvironment.h"
#include "core/DesktopOpener.h"
#include "core/DevLog.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// A folder with a recording "xdg-open" first on PATH, restored afterwards.
struct FakeXdgOpen
{
    juce::TemporaryFile folderFile;
    juce::File folder = folderFile.getFile();
    juce::File record = folder.getChildFile ("record.txt");
    juce::String oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});

    explicit FakeXdgOpen (bool installScript = true)
    {
        folder.createDirectory();

        if (installScript)
        {
            // Writes the argument count and the first argument to a temporary name and then
            // renames it, so a waiting reader never finds half a record. The explicit "\n"
            // matters: JUCE's default "\r\n" would spoil the "#!/bin/sh" line.
            const auto script = folder.getChildFile ("xdg-open");
            script.replaceWithText ("#!/bin/sh\ncd \"$(dirname \"$0\")\"\nprintf '%s\\n' \"$#\" \"$1\" > record.tmp\nmv record.tmp record.txt\n", false, false, "\n");
            script.setExecutePermission (true);
        }

        // The old PATH stays behind the folder because the script needs dirname and mv. Without a
        // script the empty folder stands alone, so no installed xdg-open is found.
        setenv ("PATH", (folder.getFullPathName() + (installScript ? ":" + oldPath : juce::String())).toRawUTF8(), 1);
    }

    ~FakeXdgOpen()
    {
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::StringArray waitForRecord() const
    {
        bramble::test::waitUntil ([this] { return record.existsAsFile(); });

        juce::StringArray lines;
        record.readLines (lines);
        lines.removeEmptyStrings (false);
        return lines;
    }
};
} // namespace

TEST (DesktopOpener, passesTheTargetAsOneArgumentWithNoShell)
{
    for (const juce::String& target : { juce::String ("https://api.brambletune.invalid/docs"),
                                        juce::String ("/tmp/Jam $(touch pwned) \"q\";x"),
                                        juce::String ("a b`touch pwned`") })
    {
        SCOPED_TRACE (target);
        FakeXdgOpen fake;
        ASSERT_TRUE (bramble::DesktopOpener::open (target));

        const auto lines = fake.waitForRecord();
        ASSERT_EQ (lines.size(), 2);
        EXPECT_EQ (lines[0], "1");
        EXPECT_EQ (lines[1], target);
        EXPECT_FALSE (fake.folder.getChildFile ("pwned").exists());
    }
}

TEST (DesktopOpener, missingProgramOrEmptyTargetStartsNothing)
{
    FakeXdgOpen noProgram (false);

    EXPECT_FALSE (bramble::DesktopOpener::open ("/tmp"));
    EXPECT_FALSE (bramble::DesktopOpener::open ({}));
    EXPECT_TRUE (DevLog::snapshot().contains ("Could not start xdg-open to open /tmp"));
}

TEST (DesktopOpener, launcherCanBeReplaced)
{
    juce::StringArray seen;
    bramble::DesktopOpener::setLauncherForTesting ([&seen] (const juce::StringArray& arguments) {
        seen = arguments;
        return true;
    });

    EXPECT_TRUE (bramble::DesktopOpener::open ("/music/Jam"));
    // Cleared before the test ends, because the launcher refers to the local variable seen.
    bramble::DesktopOpener::setLauncherForTesting (nullptr);
    EXPECT_EQ (seen, juce::StringArray ({ "xdg-open", "/music/Jam" }));
}
