/*
 * Checks the persistent settings store against the file on disk: when it is written, what becomes
 * of a file that cannot be read, and what the writer drops so that its own output stays readable.
 * Tests change a store, then read the file back as plain XML or through a second store from
 * createPropertiesFile(), so a value held just in memory cannot pass as saved. Failures and
 * omissions are judged by the log's text and line counts. get() hands out one store per process,
 * so tests that need it untouched, or that alter process-wide state, run in a death test's child
 * and answer by exit code.
 */
#include "TestEnvironment.h"

#include "core/AppSettings.h"
#include "core/DevLog.h"
#include "core/SettingsFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

// Built from the test home and not from AppSettings, so that comparing the two paths is a real
// check and the other tests look at the disk on their own.
juce::File settingsFile()
{
    return bramble::test::getTestHome().getChildFile ("Brambletune").getChildFile ("Brambletune.settings");
}

// Parses the file afresh on each call and never asks a store, which is what makes it proof of a
// write. A missing file, a file with another root element and an absent key all give an empty
// string, so it cannot tell an absent value from an empty one.
juce::String storedValue (const juce::File& file, const juce::String& key)
{
    if (auto xml = juce::parseXMLIfTagMatches (file, "PROPERTIES"))
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            if (e->getStringAttribute ("name") == key)
                return e->getStringAttribute ("val");

    return {};
}

juce::Array<juce::File> damagedCopies()
{
    return settingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "Brambletune.settings.damaged-*");
}

TEST (AppSettings, TheFileLivesInTheHomeFolder)
{
    EXPECT_EQ (AppSettings::get().getFile(), settingsFile());
    // Zero makes JUCE save inside setValue(). A positive delay would save from a timer later on,
    // and the tests that read the file straight after a change would fail.
    EXPECT_EQ (AppSettings::getOptions().millisecondsBeforeSaving, 0);
    EXPECT_EQ (AppSettings::getOptions().storageFormat, juce::PropertiesFile::storeAsXML);
}

TEST (AppSettings, NoFileGivesAnEmptyStoreAndWritesNothingUntilAChange)
{
    // Runs in a child process because get() keeps its store for the life of the process, and
    // another test may already have filled it. The exit code names the step that failed: 1 for a
    // store or file that was there too early, 2 for a default not handed back, 3 for a change that
    // did not reach the disk.
    const auto run = [] {
        auto& store = AppSettings::get();

        if (store.getAllProperties().size() != 0 || settingsFile().exists())
            std::exit (1);

        if (store.getIntValue ("bufferSize", 512) != 512)
            std::exit (2);

        store.setValue ("bufferSize", 256);
        std::exit (storedValue (settingsFile(), "bufferSize") == "256" ? 0 : 3);
    };

    EXPECT_EXIT (run(), ::testing::ExitedWithCode (0), "");
}

TEST (AppSettings, EveryChangeIsOnDiskWhenSetValueReturns)
{
    auto& store = AppSettings::get();

    const std::pair<const char*, juce::var> values[] = {
        { "audioDriver", "ALSA" },
        { "bufferSize", 128 },
        { "clickVolume", 0.25 },
        { "syncRecord", false },
    };

    for (const auto& [key, value] : values)
    {
        store.setValue (key, value);
        // The file holds the text form of each value, so false is compared as "0" here and 128 as
        // "128".
        EXPECT_EQ (storedValue (settingsFile(), key), value.toString()) << key;
    }

    const auto reloaded = AppSettings::createPropertiesFile();
    EXPECT_EQ (reloaded->getValue ("audioDriver"), "ALSA");
    EXPECT_EQ (reloaded->getIntValue ("bufferSize"), 128);
    EXPECT_DOUBLE_EQ (reloaded->getDoubleValue ("clickVolume"), 0.25);
    // The default passed is the opposite of the stored value, so a lost key would come back as
    // true and fail.
    EXPECT_FALSE (reloaded->getBoolValue ("syncRecord", true));
    EXPECT_TRUE (damagedCopies().isEmpty());
}

// Many values set together are on disk with one write, and values already held write nothing.
TEST (AppSettings, ManyValuesSetTogetherAreWrittenOnceAndUnchangedOnesNotAtAll)
{
    auto& store = AppSettings::get();
    juce::StringPairArray values;

    for (int i = 0; i < 300; ++i)
        values.set ("trackMidiIn_" + juce::String (i), "device " + juce::String (i));

    AppSettings::setValues (values);
    EXPECT_EQ (storedValue (settingsFile(), "trackMidiIn_0"), "device 0");
    EXPECT_EQ (storedValue (settingsFile(), "trackMidiIn_299"), "device 299");
    EXPECT_EQ (store.getValue ("trackMidiIn_150"), "device 150");

    // Nothing differs: the file is not written again.
    ASSERT_TRUE (settingsFile().deleteFile());
    AppSettings::setValues (values);
    EXPECT_FALSE (settingsFile().exists());

    // One differs: everything is written, once.
    values.set ("trackMidiIn_7", "other");
    AppSettings::setValues (values);
    EXPECT_EQ (storedValue (settingsFile(), "trackMidiIn_7"), "other");
    // Key 8 did not change, yet it must be in the recreated file: a write puts down the whole
    // store and not just the value that differs.
    EXPECT_EQ (storedValue (settingsFile(), "trackMidiIn_8"), "device 8");
}

TEST (AppSettings, KeysAreCaseSensitive)
{
    auto store = AppSettings::createPropertiesFile();
    store->setValue ("syncRecord", true);
    EXPECT_FALSE (store->containsKey ("syncrecord"));
}

// Reads raw bytes and not text, because the damaged contents include invalid UTF-8 and zero bytes,
// which a conversion to a juce::String would not carry through unchanged.
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
}

/** The settings file in the framework's binary format, which begins "PROP". */
std::string binarySettings()
{
    auto options = AppSettings::getOptions();
    options.storageFormat = juce::PropertiesFile::storeAsBinary;
    const juce::TemporaryFile temp (".settings");

    {
        juce::PropertiesFile binary (temp.getFile(), options);
        binary.setValue ("audioDriver", "ALSA");
    }

    return bytesOf (temp.getFile());
}

// Counts lines in the log's memory and not in its file, which is written later by another thread.
// The memory is limited to the newest lines, so callers compare a count taken just before an
// action with one taken just after.
int countLines (const juce::String& prefix)
{
    const auto lines = juce::StringArray::fromLines (DevLog::snapshot());
    return (int) std::count_if (lines.begin(), lines.end(), [&] (const auto& line) { return line.contains (prefix); });
}

TEST (AppSettings, ADamagedFileIsMovedAsideAndLoggedBeforeANewOneIsWritten)
{
    // Pairs file contents with a piece of the reason that must be logged. The sizes are picked to
    // land just past a limit. In the 8 KiB case "<!--" and 8187 letters make 8191 bytes, so a cut
    // at 8192 keeps one byte of the three-byte character. The comment of kMaxFileBytes blanks
    // reaches the cap by itself, and the tags around it pass it. The last entry has one value more
    // than kMaxValues.
    const std::pair<std::string, const char*> damagedContents[] = {
        { "<PROPERTIES><VALUE name=\"midiMappings\" val=\"{...}\"", "not closed" }, // cut off mid-write
        { "not xml at all", "text comes before the element" },
        { "<?xml version=\"1.0\"?><OTHER/>", "Its element is not PROPERTIES without attributes." },
        { "<PROPERTIES a=\"1\"/>", "Its element is not PROPERTIES without attributes." },
        // The framework's first look at the file cuts it after 8 KiB, here inside a character.
        { "<!--" + std::string (8187, 'x') + "\xe2\x82\xac--><PROPERTIES/>", "does not start within the first 8 KiB" },
        { "", "empty" },
        // Each of these hung, crashed or misread inside the framework's reader.
        { "<PROPERTIES><?x?>x</PROPERTIES>", "processing instruction" },
        { "<PROPERTIES>" + juce::String::repeatedString ("<a>", 20000).toStdString(), "nested deeper than 32 levels" },
        { "<PROPERTIES>\xff", "not valid UTF-8" },
        { "<PROPERTIES><!--" + std::string ((size_t) AppSettings::kMaxFileBytes, ' ') + "--></PROPERTIES>", "larger than 256 KiB" },
        { binarySettings(), "zero byte" },
        { "<PROPERTIES>" + juce::String::repeatedString ("<VALUE name=\"k\" val=\"\"/>", AppSettings::kMaxValues + 1).toStdString() + "</PROPERTIES>",
          "It holds more than 1024 values." },
    };

    for (const auto& [contents, reason] : damagedContents)
    {
        SCOPED_TRACE (contents.substr (0, 60));

        // Copies of the previous round must go, or the count of exactly one below would fail and
        // copies[0] might be the wrong file.
        for (auto& f : damagedCopies())
            f.deleteFile();

        settingsFile().getParentDirectory().createDirectory();
        // A FileOutputStream opened on an existing file appends to it, so the old file is removed
        // first. The stream is a temporary: it is flushed and closed at the end of its statement,
        // before the store reads the file. For the empty contents it still creates the file.
        settingsFile().deleteFile();
        ASSERT_TRUE (juce::FileOutputStream (settingsFile()).write (contents.data(), contents.size()));

        auto store = AppSettings::createPropertiesFile();
        EXPECT_EQ (store->getAllProperties().size(), 0);
        // Opening the store moves the damaged file away but writes no replacement. The new file
        // appears with the first change further down, and the copy must still hold the original
        // bytes after that.
        EXPECT_FALSE (settingsFile().exists());

        const auto copies = damagedCopies();
        ASSERT_EQ (copies.size(), 1);
        EXPECT_EQ (bytesOf (copies[0]), contents);
        EXPECT_TRUE (DevLog::snapshot().contains ("Settings file could not be read, moved aside to " + copies[0].getFullPathName() + ": "));
        EXPECT_TRUE (DevLog::snapshot().contains (reason)) << reason;

        store->setValue ("bufferSize", 64);
        EXPECT_EQ (storedValue (settingsFile(), "bufferSize"), "64");
        EXPECT_EQ (bytesOf (copies[0]), contents);
    }
}

TEST (AppSettings, DamagedFilesInOneSecondEachKeepTheirOwnCopy)
{
    settingsFile().getParentDirectory().createDirectory();

    // Copies made this second and the next, as an earlier start would have made them.
    const auto now = juce::Time::getCurrentTime();
    juce::StringArray stamps;

    // Two stamps are taken because the clock may tick while the test runs. With both seconds
    // already occupied, a copy made in either one has to find another name.
    for (const auto& t : { now, now + juce::RelativeTime::seconds (1.0) })
    {
        stamps.add (t.formatted ("%Y%m%d-%H%M%S"));
        ASSERT_TRUE (settingsFile().getSiblingFile ("Brambletune.settings.damaged-" + stamps.getReference (stamps.size() - 1)).replaceWithText ("first"));
    }

    // Each pass puts a damaged file in place and opens a store, which moves it aside. If both fall
    // in the first second, the copies end in "-2" and "-3"; if the clock ticks between them, each
    // second gets its own "-2". The checks below accept both outcomes.
    for (const auto* contents : { "second", "third" })
    {
        ASSERT_TRUE (settingsFile().replaceWithText (contents));
        AppSettings::createPropertiesFile();
    }

    juce::StringArray names;
    juce::StringArray texts;

    for (const auto& copy : damagedCopies())
    {
        names.add (copy.getFileName());
        texts.add (copy.loadFileAsString());
    }

    names.sort (false);
    texts.sort (false);
    // All four texts must survive. A copy that overwrote an earlier one would lose a word from
    // this list.
    EXPECT_EQ (texts.joinIntoString (","), "first,first,second,third");

    // The second copy of a second ends in "-2", the third in "-3", beside the first.
    for (const auto& name : names)
        EXPECT_TRUE (name.matchesWildcard ("Brambletune.settings.damaged-" + stamps[0] + "*", false)
                     || name.matchesWildcard ("Brambletune.settings.damaged-" + stamps[1] + "*", false))
            << name;

    EXPECT_TRUE (names.contains ("Brambletune.settings.damaged-" + stamps[0] + "-2")
                 || names.contains ("Brambletune.settings.damaged-" + stamps[1] + "-2"))
        << names.joinIntoString (" ");
    // The number belongs after the time stamp. This pattern finds names with something between
    // "settings" and ".damaged-", which damagedCopies() would not match.
    EXPECT_TRUE (settingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "Brambletune.settings?*.damaged-*").isEmpty());
}

TEST (AppSettings, EachFailedWriteIsLoggedAndTheNextChangeWritesEverything)
{
    const auto folder = settingsFile().getParentDirectory();
    const auto prefix = "Settings: could not write " + settingsFile().getFullPathName() + ": ";

    struct Case
    {
        const char* what;
        std::function<void()> block;
        std::function<void()> unblock;
        const char* reason;
    };

    // Each case makes writing impossible in block() and possible again in unblock(). The first
    // puts a plain file where the folder should be; its unblock() removes that file without making
    // the folder, so the next write has to create it. Its empty reason means that just the log
    // prefix is checked.
    std::vector<Case> cases = {
        { "the folder cannot be made", [&] { folder.deleteRecursively(); folder.replaceWithText ("x"); }, [&] { folder.deleteFile(); }, "" },
        { "a folder in the file's place", [&] { settingsFile().createDirectory(); }, [&] { settingsFile().deleteRecursively(); }, "It is a folder." },
    };

    // Permissions bind everyone but root.
    if (geteuid() != 0)
        cases.push_back ({ "a read-only folder", [&] { folder.createDirectory(); chmod (folder.getFullPathName().toRawUTF8(), 0555); },
                           [&] { chmod (folder.getFullPathName().toRawUTF8(), 0755); }, "Permission denied" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.deleteRecursively();
        auto store = AppSettings::createPropertiesFile();
        const int before = countLines (prefix);

        c.block();
        // Two changes while blocked must log two lines: a failure is reported per attempt and not
        // once per store. The store stays marked as needing a save, which lets the one change
        // after unblock() bring all three values to the disk.
        store->setValue ("bufferSize", 128);
        store->setValue ("audioDriver", "ALSA");
        EXPECT_EQ (countLines (prefix), before + 2);
        EXPECT_TRUE (DevLog::snapshot().contains (prefix + c.reason));
        EXPECT_TRUE (store->needsToBeSaved());

        c.unblock();
        store->setValue ("syncRecord", true);
        EXPECT_EQ (countLines (prefix), before + 2);
        EXPECT_FALSE (store->needsToBeSaved());
        EXPECT_EQ (storedValue (settingsFile(), "bufferSize"), "128");
        EXPECT_EQ (storedValue (settingsFile(), "audioDriver"), "ALSA");
        EXPECT_EQ (storedValue (settingsFile(), "syncRecord"), "1");
    }

    // A full disk: nothing more fits, and the file on the disk stays as it was.
    const auto run = [&] {
        folder.deleteRecursively();
        auto store = AppSettings::createPropertiesFile();
        store->setValue ("bufferSize", 64);

        // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write fail with "File too large" instead, the error the store should log.
        std::signal (SIGXFSZ, SIG_IGN);
        rlimit size {};
        getrlimit (RLIMIT_FSIZE, &size);
        const auto unlimited = size;
        // Lowers the soft limit alone. The hard limit stays, so a process without privileges may
        // raise the soft one again afterwards.
        size.rlim_cur = 0;
        setrlimit (RLIMIT_FSIZE, &size);
        store->setValue ("bufferSize", 128);
        // Both results are taken before the limit is lifted, because the next change replaces the
        // file. The log is read from memory, so it does not matter that the log file is held to
        // the same limit.
        const bool logged = DevLog::snapshot().contains (prefix + "File too large");
        const bool kept = storedValue (settingsFile(), "bufferSize") == "64";

        setrlimit (RLIMIT_FSIZE, &unlimited);
        store->setValue ("audioDriver", "ALSA");
        std::exit (logged && kept && storedValue (settingsFile(), "bufferSize") == "128" ? 0 : 1);
    };

    EXPECT_EXIT (run(), ::testing::ExitedWithCode (0), "");
}

TEST (AppSettings, TwoThreadsAtStartUpGetTheSameStore)
{
    // Needs a process in which the store does not exist yet; otherwise both threads would merely
    // find the finished one and the race at its creation would not be tried.
    const auto run = [] {
        juce::PropertiesFile* seen[2] {};
        std::thread a ([&] { seen[0] = &AppSettings::get(); });
        std::thread b ([&] { seen[1] = &AppSettings::get(); });
        a.join();
        b.join();
        std::exit (seen[0] != nullptr && seen[0] == seen[1] && seen[0] == &AppSettings::get() ? 0 : 1);
    };

    EXPECT_EXIT (run(), ::testing::ExitedWithCode (0), "");
}

TEST (AppSettings, AReadOnlyStoreKeepsChangesInMemoryAndNeverWrites)
{
    {
        const auto store = AppSettings::createPropertiesFile();
        store->setValue ("kept", "on disk");
        ASSERT_TRUE (settingsFile().existsAsFile());
        const auto before = settingsFile().loadFileAsString();

        // The cast relies on createPropertiesFile() making a bramble::SettingsFile behind the
        // juce::PropertiesFile pointer. static_cast does not check this, so another type there
        // would be undefined behaviour.
        static_cast<bramble::SettingsFile&> (*store).makeReadOnly();
        store->setValue ("kept", "in memory");
        store->setValue ("added", 1);
        store->removeValue ("kept");
        store->setValue ("kept", "again");
        EXPECT_EQ (store->getValue ("kept"), "again");
        // A read-only store reports nothing to save, and saveIfNeeded() counts as a success
        // although the values differ from the file. Callers that treat false as a failed write
        // thus see no error.
        EXPECT_FALSE (store->needsToBeSaved());
        EXPECT_TRUE (store->saveIfNeeded());
        EXPECT_EQ (settingsFile().loadFileAsString(), before);
        // Removed while the store is still alive: if its destructor saved at the end of this
        // scope, the file would reappear and the check after the scope would fail.
        ASSERT_TRUE (settingsFile().deleteFile());
    }

    // Not at destruction either; and the process-wide store the same way from a fresh home, in
    // a child process: read-only lasts for the rest of the process.
    EXPECT_FALSE (settingsFile().exists());

    const auto readOnlyProcessStore = [] {
        AppSettings::makeReadOnly();
        AppSettings::get().setValue ("immersiveMode", true);

        if (! AppSettings::get().getBoolValue ("immersiveMode"))
            std::exit (1);

        std::exit (settingsFile().exists() ? 2 : 0);
    };

    EXPECT_EXIT (readOnlyProcessStore(), ::testing::ExitedWithCode (0), "") << "1: the change was not kept in memory; 2: it was written";
}

TEST (AppSettings, TheWriterLeavesOutWhatWouldMakeTheFileUnreadable)
{
    const auto folder = settingsFile().getParentDirectory();

    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::String, juce::String>> values;
        juce::StringArray leftOut;
    };

    // The count case puts kMaxValues + 2 values beside bufferSize. With 1024 as the limit that
    // makes 1027, three too many, and the last three listed go: k1023 to k1025.
    std::vector<std::pair<juce::String, juce::String>> manyValues, manyLarge;

    for (int i = 0; i < AppSettings::kMaxValues + 2; ++i)
        manyValues.emplace_back ("k" + juce::String (i), "v");

    // Together past the cap, each small enough alone; the largest go first.
    for (int i = 0; i < 40; ++i)
        manyLarge.emplace_back ("large" + juce::String (i), juce::String::repeatedString ("x", i < 30 ? 8000 : 9000 + i));

    // The ampersands show that size counts after escaping: 200,000 characters would fit as they
    // stand, but as "&amp;" they take 1,000,000 bytes.
    const Case cases[] = {
        { "a device id of 300,000 characters", { { "trackMidiIn_0", juce::String::repeatedString ("d", 300000) } }, { "trackMidiIn_0" } },
        { "an id of 200,000 ampersands, five bytes each escaped",
          { { "seenAnnouncements", juce::String::repeatedString ("&", 200000) } },
          { "seenAnnouncements" } },
        { "a character XML refuses", { { "inputDevice", juce::String ("in") + juce::String::charToString (1) } }, { "inputDevice" } },
        { "more values than the reader takes", manyValues, { "k1023", "k1024", "k1025" } },
        { "values past the cap together", manyLarge, { "large32", "large33", "large34", "large35", "large36", "large37", "large38", "large39" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.deleteRecursively();
        auto store = AppSettings::createPropertiesFile();
        store->setValue ("bufferSize", 128);

        // Taken in without a write each, then written at one change.
        for (const auto& [key, value] : c.values)
            store->getAllProperties().set (key, value);

        const int before = countLines ("Settings: left out of ");
        store->setValue ("bufferSize", 256);

        EXPECT_TRUE (AppSettings::checkText (settingsFile().loadFileAsString()).wasOk());
        // One line names everything left out by a write, however many values that is.
        EXPECT_EQ (countLines ("Settings: left out of "), before + 1);
        // Takes the newest log line, so nothing else may be logged between the write and this
        // point. fromTokens() splits at commas and at blanks separately, which leaves empty
        // strings to be removed.
        const auto lines = juce::StringArray::fromLines (DevLog::snapshot());
        const auto logged = lines[lines.size() - 1].fromFirstOccurrenceOf ("so that it can be read back: ", false, false);
        auto names = juce::StringArray::fromTokens (logged, ", ", {});
        names.removeEmptyStrings();
        names.sort (false);
        auto expected = c.leftOut;
        expected.sort (false);
        EXPECT_EQ (names, expected) << logged;
        EXPECT_TRUE (lines[lines.size() - 1].contains ("Settings: left out of " + settingsFile().getFullPathName() + " so that"));

        const auto reloaded = AppSettings::createPropertiesFile();
        EXPECT_TRUE (damagedCopies().isEmpty());
        EXPECT_EQ (reloaded->getIntValue ("bufferSize"), 256);

        // Checks both directions: each value not listed must have survived, and each listed one
        // must be absent.
        for (const auto& [key, value] : c.values)
            EXPECT_EQ (reloaded->containsKey (key), ! c.leftOut.contains (key)) << key;

        // Still in the store for this run: the next change leaves them out again without a word.
        EXPECT_TRUE (store->containsKey (c.leftOut[0]));
        // The same names are left out again, so nothing new is logged; a line for each write would
        // repeat the message at every later change.
        store->setValue ("bufferSize", 512);
        EXPECT_EQ (countLines ("Settings: left out of "), before + 1);
        EXPECT_EQ (storedValue (settingsFile(), "bufferSize"), "512");
        EXPECT_TRUE (AppSettings::checkText (settingsFile().loadFileAsString()).wasOk());
    }
}

TEST (AppSettings, TheWriterLeavesOutWhatCameFromOutsideAndKeepsTheUsersOwn)
{
    const auto folder = settingsFile().getParentDirectory();
    const auto text = [] (int bytes, const char* c = "p") { return juce::String::repeatedString (c, bytes); };

    // What a user set up: bindings, devices and consent, each within the cap alone.
    const std::vector<std::pair<juce::String, juce::String>> own = {
        { "keyboardMappings", text (30000, "k") },
        { "midiMappings", text (9000, "m") },
        { "audioDriver", "JACK" },
        { "inputDevice", text (200, "i") },
        { "trackMidiIn_3", text (300, "d") },
        { "track2Source", "1" },
        { "analyticsConsentChosen", "1" },
        { "analyticsEnabled", "0" },
    };

    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::String, juce::String>> values;
        juce::StringArray leftOut;
    };

    std::vector<std::pair<juce::String, juce::String>> manySmall, beyondCount;

    // 900 values of 250 bytes from outside the program: each smaller than the bindings.
    for (int i = 0; i < 900; ++i)
        manySmall.emplace_back ("pad" + juce::String (i).paddedLeft ('0', 3), text (250));

    for (int i = 0; i < AppSettings::kMaxValues; ++i)
        beyondCount.emplace_back ("k" + juce::String (i), "v");

    juce::StringArray lastKs;

    // The 1024 padding values, the user's own and bufferSize together exceed the limit by
    // own.size() + 1. With eight own values that is nine, k1015 to k1023.
    for (int i = AppSettings::kMaxValues - (int) own.size() - 1; i < AppSettings::kMaxValues; ++i)
        lastKs.add ("k" + juce::String (i));

    // The fourth case tells origin from size: dropping either value would be enough, and rowHeight
    // is far larger, but seenAnnouncements must go. An empty list means that the exact names are
    // left open, and the loop further down accepts names starting with "pad".
    const Case cases[] = {
        { "one padding value larger than the bindings", { { "padding", text (230000) } }, { "padding" } },
        { "padding in a value from outside", { { "seenAnnouncements", text (226000, "s") } }, { "seenAnnouncements" } },
        // The largest of the padding goes first, the same size each: the first listed.
        { "padding spread over many small values", manySmall, {} },
        { "values from outside before the program's", { { "seenAnnouncements", text (40000, "s") }, { "rowHeight", text (190000, "r") } }, { "seenAnnouncements" } },
        { "the count full of the program's values", beyondCount, lastKs },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.deleteRecursively();
        auto store = AppSettings::createPropertiesFile();
        auto* file = static_cast<bramble::SettingsFile*> (store.get());
        const auto changes = file->getLeftOutChanges();

        for (const auto& [key, value] : own)
            store->getAllProperties().set (key, value);

        for (const auto& [key, value] : c.values)
            store->getAllProperties().set (key, value);

        store->setValue ("bufferSize", 256);
        EXPECT_TRUE (AppSettings::checkText (settingsFile().loadFileAsString()).wasOk());

        const auto leftOut = file->getLeftOut();
        EXPECT_FALSE (leftOut.isEmpty());
        // The counter goes up once for a changed set of names and not once per name, so a caller
        // can compare it with an earlier reading to notice a change.
        EXPECT_EQ (file->getLeftOutChanges(), changes + 1);

        if (! c.leftOut.isEmpty())
        {
            auto sorted = leftOut, expected = c.leftOut;
            sorted.sort (false);
            expected.sort (false);
            EXPECT_EQ (sorted, expected) << leftOut.joinIntoString (", ");
        }

        for (const auto& name : leftOut)
            EXPECT_TRUE (c.leftOut.contains (name) || name.startsWith ("pad")) << name;

        const auto reloaded = AppSettings::createPropertiesFile();

        for (const auto& [key, value] : own)
            EXPECT_EQ (reloaded->getValue (key), value) << key;

        EXPECT_EQ (reloaded->getIntValue ("bufferSize"), 256);
    }

    // A write that fits again leaves nothing out, and says so by a change.
    folder.deleteRecursively();
    auto store = AppSettings::createPropertiesFile();
    auto* file = static_cast<bramble::SettingsFile*> (store.get());
    store->getAllProperties().set ("padding", text (300000));
    store->setValue ("bufferSize", 128);
    ASSERT_EQ (file->getLeftOut(), juce::StringArray { "padding" });
    const auto changes = file->getLeftOutChanges();
    // Removing the value triggers a write in which everything fits. The list becomes empty, and
    // that too counts as a change, so a caller watching the counter learns that the problem is
    // over.
    store->removeValue ("padding");
    EXPECT_TRUE (file->getLeftOut().isEmpty());
    EXPECT_EQ (file->getLeftOutChanges(), changes + 1);
}

} // namespace
