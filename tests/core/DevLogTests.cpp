/*
 * Checks the developer log from both ends: the lines kept in memory, which are there as soon as
 * write() returns, and the log file, which a writer fills afterwards from a queue. File checks
 * therefore poll with waitUntil() for the last expected line before looking at the rest. The tests
 * cover line format, limits on message, memory and file size, order across threads, and the flush
 * at exit. The queue is also tested alone, without the writer.
 */
#include "TestEnvironment.h"

#include "core/DevLog.h"
#include "core/DevLogQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

juce::StringArray fileLines()
{
    juce::StringArray lines;
    lines.addLines (DevLog::getLogFile().loadFileAsString());
    lines.removeEmptyStrings (false);
    return lines;
}

bool fileContains (const juce::String& text)
{
    return DevLog::getLogFile().loadFileAsString().contains (text);
}

// Cuts at the first pair of blanks, so a message with its own double blank comes back whole:
// "12:00:00  hello  world" gives "hello  world".
juce::String messageOf (const juce::String& line)
{
    return line.fromFirstOccurrenceOf ("  ", false, false);
}

TEST (DevLog, LineIsTheTimeTwoBlanksAndTheMessage)
{
    DevLog::write ("hello  world");

    const auto last = juce::StringArray::fromLines (DevLog::snapshot()).strings.getLast();
    ASSERT_EQ (last.length(), 8 + 2 + 12);
    EXPECT_TRUE (last.substring (0, 8).containsOnly ("0123456789:"));
    EXPECT_EQ (last[2], ':');
    EXPECT_EQ (last[5], ':');
    EXPECT_EQ (last.substring (8), "  hello  world");
}

TEST (DevLog, MemoryKeepsTheNewest300Lines)
{
    for (int i = 1; i <= 301; ++i)
        DevLog::write ("line " + juce::String (i));

    // getEntries() returns a reference to the live list, so the lock must be held while it is
    // read. A JUCE CriticalSection is re-entrant, so calling snapshot() on the same thread does
    // not deadlock even if it takes the lock too.
    const juce::ScopedLock sl (DevLog::getLock());
    const auto& entries = DevLog::getEntries();
    ASSERT_EQ (entries.size(), 300);
    EXPECT_EQ (messageOf (entries[0]), "line 2");
    EXPECT_EQ (messageOf (entries[299]), "line 301");
    EXPECT_EQ (DevLog::snapshot(), entries.joinIntoString ("\n"));
    EXPECT_FALSE (DevLog::snapshot().endsWith ("\n"));
}

TEST (DevLog, SnapshotIsEmptyBeforeAnyWrite)
{
    // Earlier tests in this process may have logged already, so the empty state is looked for in a
    // child process.
    EXPECT_EXIT (std::exit (DevLog::snapshot().isEmpty() ? 0 : 1), ::testing::ExitedWithCode (0), "");
}

TEST (DevLog, WriterCreatesTheFolderAndAppendsEachLineWithANewline)
{
    DevLog::getLogFile().getParentDirectory().deleteRecursively();

    DevLog::write ("first");
    DevLog::write ("second");
    // Lines are appended in order, so once the second is in the file the first must be there as
    // well.
    ASSERT_TRUE (bramble::test::waitUntil ([] { return fileContains ("second"); }));

    const auto text = DevLog::getLogFile().loadFileAsString();
    EXPECT_TRUE (text.endsWith ("  second\n"));
    EXPECT_LT (text.indexOf ("  first\n"), text.indexOf ("  second\n"));
    EXPECT_FALSE (text.contains ("\r"));
}

TEST (DevLog, WriterAppendsToTheFileOfAnEarlierRun)
{
    const auto file = DevLog::getLogFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("00:00:00  from the last run\n", false, false, "\n"));

    DevLog::write ("this run");
    ASSERT_TRUE (bramble::test::waitUntil ([] { return fileContains ("this run"); }));
    EXPECT_TRUE (file.loadFileAsString().startsWith ("00:00:00  from the last run\n"));
}

TEST (DevLog, ALongMessageIsCutAndSaysHowMuchWent)
{
    const auto cap = DevLog::kMaxMessageCharacters;

    struct Case
    {
        juce::String message, logged;
    };

    // The limit counts characters and not bytes. The accented letter takes two bytes in UTF-8, yet
    // cap + 5 of them must lose exactly 5.
    const auto a = [] (int n) { return juce::String::repeatedString ("a", n); };
    const auto accents = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), cap + 5);

    const Case cases[] = {
        { a (cap), a (cap) },
        { a (cap + 1), a (cap) + "... (1 more characters)" },
        { a (4 << 20), a (cap) + "... (" + juce::String ((4 << 20) - cap) + " more characters)" },
        { accents, accents.substring (0, cap) + "... (5 more characters)" },
    };

    for (const auto& c : cases)
    {
        DevLog::write (c.message);
        const auto line = juce::StringArray::fromLines (DevLog::snapshot()).strings.getLast();
        EXPECT_EQ (messageOf (line), c.logged) << c.logged.length();
        // Waits within each round, because the line is the end of the file just until the next
        // case is written.
        ASSERT_TRUE (bramble::test::waitUntil ([&] { return DevLog::getLogFile().loadFileAsString().endsWith (line + "\n"); }));
    }
}

TEST (DevLog, AFullFileIsRenamedAndANewOneStarted)
{
    const auto file = DevLog::getLogFile();
    const auto previous = DevLog::getPreviousLogFile();
    EXPECT_EQ (previous.getFileName(), "brambletune.log.1");
    file.getParentDirectory().createDirectory();
    // Gives the older file contents of its own, so that the comparison with earlier below proves
    // it was replaced and not appended to.
    ASSERT_TRUE (previous.replaceWithText ("the oldest run\n"));

    // An earlier run's file 1,000 bytes short of the cap: the first long line passes it.
    const auto earlier = juce::String::repeatedString ("y", (int) DevLog::kMaxFileBytes - 1001) + "\n";
    ASSERT_TRUE (file.replaceWithText (earlier, false, false, "\n"));
    // Ten characters below the message limit leave room for the number in front: "19 " takes
    // three, so no line is cut.
    const auto line = juce::String::repeatedString ("x", DevLog::kMaxMessageCharacters - 10);

    for (int i = 0; i < 20; ++i)
        DevLog::write (juce::String (i) + " " + line);

    const auto last = "19 " + line + "\n";
    ASSERT_TRUE (bramble::test::waitUntil ([&] { return file.loadFileAsString().endsWith (last); }));

    EXPECT_EQ (previous.loadFileAsString(), earlier);
    auto lines = juce::StringArray::fromLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    // Twenty lines show that the line which passed the cap went whole into the new file, and that
    // the file was not renamed a second time.
    ASSERT_EQ (lines.size(), 20);

    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ (messageOf (lines[i]), juce::String (i) + " " + line);
}

TEST (DevLog, LinesFromSeveralThreadsAllArriveWhole)
{
    // Two threads make 800 lines, well below the 4096 that the queue holds, so none may be dropped
    // even if the writer falls behind.
    constexpr int kPerThread = 400;

    auto writeMany = [] (const juce::String& who) {
        for (int i = 0; i < kPerThread; ++i)
            DevLog::write (who + " " + juce::String (i) + " end");
    };

    std::thread other ([&] { writeMany ("other"); });
    writeMany ("main");
    other.join();

    ASSERT_TRUE (bramble::test::waitUntil ([] { return fileContains ("main " + juce::String (kPerThread - 1) + " end")
                                                       && fileContains ("other " + juce::String (kPerThread - 1) + " end"); }));

    // Each counter is the next number expected from its thread. The threads may mix freely, but a
    // lost, doubled or reordered line breaks the match within its own sequence.
    int main = 0, fromOther = 0;

    for (const auto& line : fileLines())
    {
        const auto message = messageOf (line);

        if (message.startsWith ("main "))
        {
            EXPECT_EQ (message, "main " + juce::String (main++) + " end");
        }
        else if (message.startsWith ("other "))
        {
            EXPECT_EQ (message, "other " + juce::String (fromOther++) + " end");
        }
    }

    EXPECT_EQ (main, kPerThread);
    EXPECT_EQ (fromOther, kPerThread);
}

// Lines still queued when the program ends reach the file: explicitly and through the exit handler.
TEST (DevLog, ShutdownAppendsEveryQueuedLine)
{
    // Exit codes: 2 when shutdown() reports failure, 1 when the file is wrong. Without the
    // explicit call the child just exits with 0, and the parent checks the file. The folder is
    // switched before the first write so that the log goes there. 3000 lines stay below the
    // queue's limit, so each must arrive.
    const auto run = [] (bool callShutdown) {
        if (const auto* shared = std::getenv ("BRAMBLE_TEST_SHARED_CONFIG"))
            setenv ("XDG_CONFIG_HOME", shared, 1);

        for (int i = 0; i < 3000; ++i)
            DevLog::write ("queued " + juce::String (i));

        if (callShutdown && ! DevLog::shutdown())
            std::exit (2);

        if (! callShutdown)
            std::exit (0);

        // Written after shutdown, this line must not reach the file, which is why exactly 3000
        // lines are expected.
        DevLog::write ("after shutdown");
        const auto lines = fileLines();
        std::exit (lines.size() == 3000 && lines[2999].endsWith ("  queued 2999") ? 0 : 1);
    };

    EXPECT_EXIT (run (true), ::testing::ExitedWithCode (0), "");

    // A death test's child runs this body again with a home of its own: it keeps the parent's
    // folder (no overwrite) and logs where the parent can read it.
    const auto shared = bramble::test::getTestHome().getChildFile ("exit-handler");
    shared.createDirectory();
    setenv ("BRAMBLE_TEST_SHARED_CONFIG", shared.getFullPathName().toRawUTF8(), 0);
    EXPECT_EXIT (run (false), ::testing::ExitedWithCode (0), "");
    unsetenv ("BRAMBLE_TEST_SHARED_CONFIG");

    juce::StringArray lines;
    // Names the path directly, because the parent's getLogFile() points into its own home and not
    // into the shared folder.
    lines.addLines (shared.getChildFile ("Brambletune/brambletune.log").loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 3000);
    EXPECT_TRUE (lines[2999].endsWith ("  queued 2999"));
}

//==============================================================================
TEST (DevLogQueue, KeepsTheNewestLinesInOrderWhenFull)
{
    bramble::DevLogQueue queue ((size_t) DevLog::kMaxQueuedLines);

    for (int i = 0; i < 5000; ++i)
        queue.push (juce::String (i));

    EXPECT_EQ (queue.size(), 4096u);

    const auto taken = queue.takeAll();
    ASSERT_EQ (taken.size(), 4096u);
    // Of 0 to 4999 the newest 4096 remain, so the oldest 904 (0 to 903) are gone and 904 comes
    // first.
    EXPECT_EQ (taken.front(), "904");
    EXPECT_EQ (taken.back(), "4999");

    for (size_t i = 1; i < taken.size(); ++i)
        ASSERT_EQ (taken[i].getIntValue(), taken[i - 1].getIntValue() + 1);

    // takeAll() also empties the queue, so a line is not handed out twice.
    EXPECT_EQ (queue.size(), 0u);
    EXPECT_TRUE (queue.takeAll().empty());
}

} // namespace
