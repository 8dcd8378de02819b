/*
 * Drives a hosted MainComponent through saving, autosaving, recovery, renaming, sharing and
 * importing, then checks the files, settings, log lines and warnings that result. A test builds a
 * SaveFlowsMain, writes a loop straight into its engine's track, sets the project path and dirty
 * flag through Access, and calls one flow. Autosave ticks and startSaveToDirectory hand their
 * writes to a background writer, so a test calls finishBackgroundSave or pumps messages before it
 * reads the outcome; HeldStep stops that writer midway where the state during a write matters. The
 * library folder and the settings outlast a component, so tests clear what a later pass would trip
 * over. A LogMark is taken after the setup and before the action, so that only the action's log
 * lines count.
 */
#include "MainComponentFixture.h"

#include "../projects/ProjectTestTools.h"
#include "../projects/ProjectZipTestTools.h"
#include "core/AppSettings.h"
#include "core/DesktopOpener.h"
#include "projects/AbletonExport.h"
#include "projects/DurableFile.h"
#include "projects/EngineSession.h"
#include "projects/FileStamp.h"
#include "projects/ProjectSave.h"
#include "projects/ScratchFolderSwap.h"
#include "ui/MessageWaits.h"
#include "ui/PromptWindow.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace
{
using Access = MainComponentTestAccess;
using bramble::test::HostedMain;
using bramble::test::LogMark;
namespace Persistence = bramble::ProjectPersistence;

// A tenth of a second at the 48 kHz the fixture prepares. The save tests compare this length with
// the one read back from project.xml.
constexpr int kLoopSamples = 4800;

/** Delivers what the last step posted: the clicks, closes and deletions it queued. */
void pump()
{
    // A failure here is reported without ending the test, so the checks after it still run and
    // show what was left undone.
    EXPECT_TRUE (bramble::test::runPendingMessages());
}

/** Imports chosen as the loop menu's choice does and waits until the import has ended. */
void importAndWait (MainComponent& c, const juce::URL& chosen, bool load)
{
    Access::importChosenZip (c, chosen, load);
    // The import's result comes through the message queue, so messages are pumped rather than the
    // thread blocked. The 20000 is a ceiling: the wait ends as soon as the import does.
    EXPECT_TRUE (bramble::test::pumpMessagesUntil ([&c] { return ! Access::importRunning (c); }, 20000));
}

// A juce::File is only a path, so the result can be used whether or not the folder exists; several
// tests delete the library and go on asking for it.
juce::File library()
{
    return Persistence::getProjectsRootDirectory();
}

// The same settings the component reads and writes. Keys outlast a SaveFlowsMain, so a test has to
// remove or overwrite those its next pass depends on.
juce::PropertiesFile& settings()
{
    return AppSettings::get();
}

/** A hosted main component whose engine runs at 48 kHz, in a given project context. */
struct SaveFlowsMain : HostedMain
{
    // The 256 and the 2 come back in runBlocksUntil, whose buffers have to match what was prepared
    // here.
    SaveFlowsMain() { engine.prepare (48000.0, 256, 2); }

    /** Gives track 0 a recorded loop holding a ramp. */
    void recordALoop()
    {
        // The audio side works on these fields too, so the take is laid down while audio is held
        // off and no block can meet a resized buffer with the old length.
        engine.runWithAudioHeldOff ([&] {
            auto* track = engine.getTrack (0);
            track->loopBuffer.setSize (2, kLoopSamples);

            // A sawtooth that repeats every 100 samples and climbs from 0 to 99 / 200 = 0.495, so
            // the loop is neither silent nor near full scale. Both channels get the same values.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kLoopSamples; ++i)
                    track->loopBuffer.setSample (c, i, (float) (i % 100) / 200.0f);

            track->length.store (kLoopSamples);
            track->state.store (LoopStateMachine::State::Stopped);
            // The new take number tells this content from an earlier take of the same length and
            // state.
            track->recordingTake.fetch_add (1);
        });
    }

    /** Runs blocks of silence until done holds, for at most a few seconds of audio. */
    void runBlocksUntil (const std::function<bool()>& done)
    {
        juce::AudioBuffer<float> out (2, 256);

        // 1000 blocks of 256 samples are 256000 samples, about 5.3 s of audio at 48 kHz, run as
        // fast as the machine allows. The condition is asked before each block, so one that
        // already holds runs none.
        for (int i = 0; i < 1000 && ! done(); ++i)
            engine.processAudioBlock (nullptr, 0, out.getArrayOfWritePointers(), 2, 256);

        // Asked once more so that running out of blocks shows as a failure instead of passing for
        // success.
        EXPECT_TRUE (done());
    }

    /** Track 0 holds no loop again. */
    void clearTheLoop()
    {
        // Only the length is zeroed; buffer, state and take number stay as they were. That is
        // enough for the component to find no loop, which the loopless rows of the autosave test
        // rely on.
        engine.runWithAudioHeldOff ([&] {
            engine.getTrack (0)->length.store (0);
        });
    }

    // Sets the current path and nothing else: no folder is made and nothing is written. A test
    // that needs scratch on disk has to save it first.
    void inScratch() { Access::currentProjectFile (**this) = Access::scratchDirectory (**this).getChildFile ("project.xml"); }

    /** Saves the running state as a named project of the library and makes it current. */
    juce::File inNamedProject (const juce::String& name)
    {
        const auto folder = library().getChildFile (name);
        // The save is silent, so it logs no success line and keeps an existing recovery copy. It
        // clears the dirty flag, which is why tests raise the flag after this call and not before.
        Access::saveProjectToDirectory (**this, folder, {}, true);
        return folder;
    }

    // The place of the autosaved copy of a named project. It is only a path; tests ask for its
    // existence to learn whether there is a copy.
    juce::File recoveryCopy() { return Access::recoveryDirectory (**this).getChildFile ("snapshot"); }
};

/** A zip of one folder holding project.xml, the folder named by raw bytes; with utf8 the
    entry keeps the builder's UTF-8 flag, without it the flag is cleared, as older tools write.
*/
juce::File zipWithRawFolderName (const juce::File& zip, const juce::MemoryBlock& rawName, bool utf8)
{
    // The builder takes names as text, so the entry is first written under a run of Q with the
    // same byte count and then overwritten in the finished bytes. Equal length keeps the recorded
    // name lengths and offsets right: five raw bytes are written as QQQQQ first.
    const auto placeholder = juce::String::repeatedString ("Q", (int) rawName.getSize());
    juce::MemoryBlock bytes;
    {
        juce::ZipFile::Builder builder;
        const auto xml = zip.getSiblingFile ("raw-project.xml");
        xml.replaceWithText ("<brambletune-project version=\"1\"><tracks/></brambletune-project>");
        // Level 0 stores the file uncompressed, and its text holds no Q, so the search below finds
        // the run in entry names only.
        builder.addFile (xml, 0, placeholder + "/project.xml");
        // The stream grows the block in larger steps and trims it to the written size when it is
        // destroyed, so bytes is read only after this scope has closed.
        juce::MemoryOutputStream out (bytes, false);
        builder.writeToStream (out, nullptr);
        xml.deleteFile();
    }

    auto* data = static_cast<juce::uint8*> (bytes.getData());

    // The search goes over the whole zip because the name stands twice, in the local header and in
    // the central directory, and both have to carry the raw bytes. The bound keeps the four-byte
    // signature comparison inside the data.
    for (size_t i = 0; i + 4 <= bytes.getSize(); ++i)
    {
        // Needs a bound of its own, since a name can be longer than the four bytes the loop
        // condition vouches for.
        if (i + rawName.getSize() <= bytes.getSize() && std::memcmp (data + i, placeholder.toRawUTF8(), rawName.getSize()) == 0)
            std::memcpy (data + i, rawName.getData(), rawName.getSize());

        // The flags of the local header (at 6) and of the central one (at 8).
        const auto local = std::memcmp (data + i, "PK\x03\x04", 4) == 0, central = std::memcmp (data + i, "PK\x01\x02", 4) == 0;

        // The flags are a little-endian 16-bit word and UTF-8 is its bit 11, which is bit 3 (0x08)
        // of the second byte. That byte lies at 6 + 1 = 7 in a local header and at 8 + 1 = 9 in a
        // central one.
        if ((local || central) && ! utf8)
            data[i + (local ? 7 : 9)] &= (juce::uint8) ~0x08;
    }

    zip.replaceWithData (bytes.getData(), bytes.getSize());
    return zip;
}

// Gives -1 when project.xml cannot be read, which keeps a broken project apart from one that was
// saved without loops and gives 0.
int loopsInProject (const juce::File& folder)
{
    const auto metadata = Persistence::loadProjectMetadata (folder.getChildFile ("project.xml"), 0);
    return metadata.ok ? (int) metadata.tracks.size() : -1;
}

// Looks at the first track only. Unreadable metadata and a project without tracks both give -1, so
// a comparison with kLoopSamples fails in either case.
int lengthInProject (const juce::File& folder)
{
    const auto metadata = Persistence::loadProjectMetadata (folder.getChildFile ("project.xml"), 0);
    return metadata.ok && ! metadata.tracks.empty() ? metadata.tracks.front().lengthSamples : -1;
}

} // namespace

//==============================================================================
TEST (MainComponentSaveFlows, TypedNamesAreMadeLegalCutAndNeverLeaveTheLibrary)
{
    struct Case
    {
        const char* name;
        // An empty expected name means that nothing usable is left of what was typed, and the
        // caller has to find another name.
        juce::String typed, expected;
    };

    const auto repeat = [] (const juce::String& s, int n) { return juce::String::repeatedString (s, n); };
    // Two bytes in UTF-8, so 300 of them are 600 bytes and the limit of 200 bytes leaves 200 / 2 =
    // 100 letters.
    const auto eAcute = juce::String::charToString ((juce::juce_wchar) 0xe9);
    // Four bytes in UTF-8, so 128 of them are 512 bytes and the limit leaves 200 / 4 = 50. A limit
    // counted in characters alone would let all 128 through.
    const auto emoji = juce::String::charToString ((juce::juce_wchar) 0x1f3b8);

    const Case cases[] = {
        { "dot", ".", "" },
        { "dot dot", "..", "" },
        { "blank", "   ", "" },
        { "300 two-byte letters cut to 200 bytes", repeat (eAcute, 300), repeat (eAcute, 100) },
        { "128 four-byte emoji cut on a character boundary", repeat (emoji, 128), repeat (emoji, 50) },
        { "line break removed", "a\nb", "ab" },
        { "shell text kept as plain characters", "$(x)", "$(x)" },
        { "double quote removed", "x\"y", "xy" },
        { "slash removed", "a/b", "ab" },
        { "trimmed", "  Jam  ", "Jam" },
    };

    for (const auto& c : cases)
    {
        const auto legal = Access::legalProjectName (c.typed);
        EXPECT_EQ (legal, c.expected) << c.name;
        // The byte count leaves out the terminating zero, so 200 bytes of text are still allowed.
        EXPECT_LE (legal.getNumBytesAsUTF8(), 200u) << c.name;

        // An empty name is left out because getChildFile would then give the library itself, whose
        // parent is a different folder.
        if (legal.isNotEmpty())
        {
            // The direct parent has to be the library: a name that kept its slash or its two dots
            // would resolve to some other folder.
            EXPECT_EQ (library().getChildFile (legal).getParentDirectory(), library()) << c.name;
        }
    }
}

TEST (MainComponentSaveFlows, TheNamePromptSaysWhatCannotBeUsedAndTheNameTheLoopGets)
{
    struct Case
    {
        const char* name;
        // The whole sentence shown under the name field. An empty one means that the typed name is
        // used without remark.
        juce::String typed, said;
    };

    // Passed in rather than read from the clock, so that the expected sentences can name it. It
    // has the shape exportName gives: eight characters, a hyphen and six more.
    const auto fallback = juce::String ("20261217-120000");
    const auto a300 = juce::String::repeatedString ("a", 300);

    // In a:b?c:d the colon occurs twice but is reported once, and the letters left over make the
    // name abcd. Where nothing is left over, the fallback takes the name's place in the sentence.
    const Case cases[] = {
        { "a legal name says nothing", "Intro Verse 1", "" },
        { "spaces around are only trimmed", "  Jam  ", "" },
        { "nothing typed says nothing", "   ", "" },
        { "a slash", "Intro/Verse 1", "These characters cannot be used in a name: /. The loop will be named \"IntroVerse 1\"." },
        { "each unusable character once, in typed order", "a:b?c:d", "These characters cannot be used in a name: : ?. The loop will be named \"abcd\"." },
        { "only unusable characters get the default name", "\"/:",
          "These characters cannot be used in a name: \" / :. The loop will be named \"" + fallback + "\"." },
        { "dots alone get the default name", "..", "A name of dots alone cannot be used. The loop will be named \"" + fallback + "\"." },
        { "a line break", "a\nb", "Line breaks and other control characters cannot be used. The loop will be named \"ab\"." },
        { "300 characters are cut", a300,
          "The name is too long and is cut to its first 128 characters. The loop will be named \"" + a300.substring (0, 128) + "\"." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Access::describeProjectName (c.typed, fallback), c.said) << c.name;

    // The fallback of two slashes is itself reduced to nothing, so there is no name to promise and
    // the sentence asks for another one instead.
    EXPECT_EQ (Access::describeProjectName ("///", "//"), "These characters cannot be used in a name: /. Type another name.")
        << "no usable default either";
}

TEST (MainComponentSaveFlows, AFreeNameSkipsEveryTakenFormAndCountsFilesToo)
{
    library().getChildFile ("Jam").createDirectory();
    // A plain file, not a folder. It takes the name all the same, since no folder can be made
    // where a file stands.
    library().getChildFile ("Jam_2").create();

    // freeProjectName only proposes a name and makes nothing, which is why Jam_3 is still free for
    // the first claim below.
    EXPECT_EQ (Access::freeProjectName (library(), "Jam"), "Jam_3");
    EXPECT_EQ (Access::freeProjectName (library(), "Other"), "Other");

    // A claim makes the folder, so the next claim of the name, by any copy, gets another.
    for (const auto* expected : { "Jam_3", "Jam_4" })
    {
        const auto claimed = Access::claimProjectFolder (library(), "Jam");
        EXPECT_EQ (claimed, library().getChildFile (expected));
        EXPECT_TRUE (claimed.isDirectory());
    }

    // Jam_2 is the plain file made above, so no folder can be made beneath it. The empty
    // juce::File is the failure value a caller has to test for.
    const auto notAFolder = library().getChildFile ("Jam_2");
    EXPECT_EQ (Access::claimProjectFolder (notAFolder, "Jam"), juce::File()) << "a library that cannot be made";
}

//==============================================================================
TEST (MainComponentSaveFlows, TheSaveStepMakesTheFolderCurrentCleanAndDropsTheCopyUnlessSilent)
{
    for (const bool silent : { false, true })
    {
        SaveFlowsMain h;
        h.recordALoop();
        Access::projectDirty (*h) = true;
        // An empty folder is enough here, since only its existence is checked afterwards.
        h.recoveryCopy().createDirectory();
        settings().setValue ("recoveryTargetLoop", "x");

        // Taken after the setup, so that lines logged while arranging the test do not count as
        // lines of the save.
        const LogMark mark;
        int continued = 0;
        const auto folder = library().getChildFile (silent ? "Quiet" : "Loud");
        Access::saveProjectToDirectory (
            *h, folder, [&continued] { ++continued; }, silent);

        // saveProjectToDirectory returns with the write and its continuation done, so the outcome
        // can be checked at once. startSaveToDirectory, used further down, returns before that.
        EXPECT_EQ (continued, 1) << silent;
        EXPECT_EQ (Access::currentProjectFile (*h), folder.getChildFile ("project.xml"));
        // This setting is what the next start reads to find the last project, so it has to move
        // together with the current path.
        EXPECT_EQ (settings().getValue ("lastProjectFile"), folder.getChildFile ("project.xml").getFullPathName());
        EXPECT_FALSE (Access::projectDirty (*h));
        EXPECT_EQ (lengthInProject (folder), kLoopSamples);
        EXPECT_TRUE (bramble::AbletonExport::liveSetFileFor (folder).existsAsFile());
        EXPECT_EQ (mark.contains ("Saved 1 loop(s) to " + folder.getFullPathName()), ! silent);
        EXPECT_EQ (h.recoveryCopy().exists(), silent) << "only a save the user asked for drops the copy";
        EXPECT_EQ (settings().containsKey ("recoveryTargetLoop"), silent);
        // The silent pass keeps the key and the settings outlast the component, so it is removed
        // by hand for whatever runs next.
        settings().removeValue ("recoveryTargetLoop");
    }
}

TEST (MainComponentSaveFlows, ASilentSaveThatFailsKeepsTheProjectAndDropsTheContinuation)
{
    SaveFlowsMain h;
    h.recordALoop();
    h.inScratch();
    Access::projectDirty (*h) = true;

    // A file where the folder would go makes the save fail.
    const auto blocker = library().getChildFile ("blocked");
    blocker.create();

    const LogMark mark;
    int continued = 0;
    Access::saveProjectToDirectory (
        *h, blocker.getChildFile ("inner"), [&continued] { ++continued; }, true);

    // A continuation can be a quit or a change to another project. Run after a failed save it
    // would lose the loop that could not be written.
    EXPECT_EQ (continued, 0);
    EXPECT_TRUE (Access::projectDirty (*h));
    // The target must not become current on failure, or later saves would go to a folder that
    // could not even be made.
    EXPECT_TRUE (Access::inScratchContext (*h));
    EXPECT_TRUE (mark.lines().joinIntoString ("\n").contains ("Save failed: "));
    EXPECT_EQ (Access::messageBox (*h), nullptr);
    EXPECT_TRUE (h.warnings.isEmpty()) << "a silent save says nothing on screen";
}

TEST (MainComponentSaveFlows, ASaveWhoseLiveSetCannotBeWrittenSaysSoAndStillSavesTheProject)
{
    SaveFlowsMain h;
    h.recordALoop();
    Access::projectDirty (*h) = true;

    // A folder holding a file where the Live set goes: its temporary file cannot be renamed there.
    const auto folder = library().getChildFile ("Jam");
    const auto liveSet = bramble::AbletonExport::liveSetFileFor (folder);
    // create also makes the missing parents, so the path of the .als file becomes a folder with
    // something in it, which a file cannot replace by a rename.
    liveSet.getChildFile ("keep").create();

    const LogMark mark;
    int continued = 0;
    Access::saveProjectToDirectory (
        *h, folder, [&continued] { ++continued; }, false);

    // Both lines have to appear: the Live set is reported as missing, while the project and its
    // loops count as saved and the continuation runs.
    EXPECT_TRUE (mark.contains ("Live set not written for " + folder.getFullPathName()));
    EXPECT_TRUE (mark.contains ("Saved 1 loop(s) to " + folder.getFullPathName()));
    EXPECT_EQ (continued, 1);
    EXPECT_EQ (Access::messageBox (*h), nullptr);
    EXPECT_FALSE (Access::projectDirty (*h));
    EXPECT_EQ (Access::currentProjectFile (*h), folder.getChildFile ("project.xml"));
    EXPECT_EQ (lengthInProject (folder), kLoopSamples);
    // The folder in the way is left with its content; the save does not clear it to make room.
    EXPECT_TRUE (liveSet.getChildFile ("keep").existsAsFile());

    // The Live set is written under a temporary name first. When the rename fails that file has to
    // go, or repeated saves would pile them up in the project folder.
    juce::StringArray leftovers;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (bramble::DurableFile::isTemporaryFileName (entry.getFile().getFileName()))
            leftovers.add (entry.getFile().getFileName());

    EXPECT_TRUE (leftovers.isEmpty()) << leftovers.joinIntoString (", ");
}

TEST (MainComponentSaveFlows, ScratchWritesGoThroughASiblingFolderAndLeaveNone)
{
    SaveFlowsMain h;
    h.recordALoop();
    h.inScratch();
    Access::projectDirty (*h) = true;
    const auto scratch = Access::scratchDirectory (*h);

    // A stray file of an earlier write would survive a per-file save; the whole-folder swap drops it.
    scratch.getChildFile ("track-09.wav").create();
    // A new folder with only part of a project in it, as an interrupted write leaves behind. The
    // next write has to get past it.
    bramble::ScratchFolderSwap::newFolderFor (scratch).getChildFile ("half").create();

    const LogMark mark;
    Access::overwriteCurrentProject (*h, {});

    EXPECT_TRUE (mark.contains ("Saved 1 loop(s) to " + scratch.getFullPathName()));
    EXPECT_TRUE (bramble::ScratchFolderSwap::isComplete (scratch));
    EXPECT_FALSE (scratch.getChildFile ("track-09.wav").exists());
    // Neither sibling may stay after the swap. At the next start a leftover new folder could be
    // taken for a write that was cut short.
    EXPECT_FALSE (bramble::ScratchFolderSwap::newFolderFor (scratch).exists());
    EXPECT_FALSE (bramble::ScratchFolderSwap::oldFolderFor (scratch).exists());
    EXPECT_EQ (Access::projectLabel (*h).getText(), "scratch (autosaves)");
}

TEST (MainComponentSaveFlows, TheGateContinuesAtOnceWhenNothingCanBeLost)
{
    struct Case
    {
        const char* name;
        bool scratch, loop, dirty;
    };

    // Three ways to have nothing to lose: scratch is dirty but holds no loop, the named folder
    // already matches the engine, or there is neither a project nor a change.
    const Case cases[] = {
        { "scratch without a loop", true, false, true },
        { "clean named project", false, true, false },
        { "no project, clean", false, false, false },
    };

    for (const auto& c : cases)
    {
        SaveFlowsMain h;

        if (c.loop)
            h.recordALoop();

        if (c.scratch)
            h.inScratch();
        else if (c.loop)
            h.inNamedProject ("Named");

        // Set after the context, because inNamedProject saves and thereby clears the flag.
        Access::projectDirty (*h) = c.dirty;
        int continued = 0;
        Access::saveCurrentThen (*h, [&continued] { ++continued; });

        // The continuation has run inside the call, with no message pumped: nothing was asked and
        // nothing had to be waited for.
        EXPECT_EQ (continued, 1) << c.name;
        EXPECT_EQ (Access::messageBox (*h), nullptr) << c.name;
    }
}

//==============================================================================
TEST (MainComponentSaveFlows, TheAutosaveTickWritesOnlyWhatHasUnsavedLoops)
{
    enum class Context
    {
        scratch,
        named,
        none
    };

    struct Case
    {
        const char* name;
        Context context;
        // dirty is the flag at the time of the tick, and hostOwns makes the backend claim
        // persistence for itself. held first saves the loop into the current folder, so that disk
        // and engine agree.
        bool dirty, loop, hostOwns, held;
        // Scratch is rewritten in place, while the folder of a named project is left alone and
        // only its recovery copy is written. No row expects both.
        bool scratchWritten, copyWritten;
    };

    // A clear dirty flag is not enough to skip the write. The rows whose folder lacks the loop
    // have dirty false and still write, while the same flags with held true write nothing. Without
    // a loop even a raised flag leads to no write.
    const Case cases[] = {
        { "scratch with changes", Context::scratch, true, true, false, false, true, false },
        { "scratch the folder lacks", Context::scratch, false, true, false, false, true, false },
        { "scratch the folder holds", Context::scratch, false, true, false, true, false, false },
        { "scratch without a loop", Context::scratch, true, false, false, false, false, false },
        { "named with changes", Context::named, true, true, false, false, false, true },
        { "named the folder lacks", Context::named, false, true, false, false, false, true },
        { "named the folder holds", Context::named, false, true, false, true, false, false },
        { "named without a loop", Context::named, true, false, false, false, false, false },
        { "no current project", Context::none, true, true, false, false, false, false },
        { "host owns persistence", Context::scratch, true, true, true, false, false, false },
    };

    // One engine for every case (preparing it builds its drum kits, the slow part), under a
    // main component of each case's own.
    SaveFlowsMain h;

    for (const auto& c : cases)
    {
        // The old component goes before its successor is made, so that the two are never on the
        // shared engine together.
        h.main.reset();
        h.make();
        h.backend.hostPersistence = c.hostOwns;
        // The recovery copy, its keys and the scratch folder lie outside the component and would
        // carry the files of the previous row into this one.
        Access::clearRecovery (*h);
        Access::scratchDirectory (*h).deleteRecursively();

        // The engine is shared by the rows, so the loop of an earlier row has to be cleared by
        // hand where a row wants none.
        if (c.loop)
            h.recordALoop();
        else
            h.clearTheLoop();

        // Only the path is set for a named project; nothing is written there unless the row is a
        // held one. The third context leaves the component as make left it.
        if (c.context == Context::named)
            Access::currentProjectFile (*h) = library().getChildFile ("Named").getChildFile ("project.xml");
        else if (c.context == Context::scratch)
            h.inScratch();

        // The folder holds the loop when the last write there left it.
        if (c.held)
        {
            Access::saveProjectToDirectory (*h, Access::currentProjectFile (*h).getParentDirectory(), {}, true);
            // Makes sure that no write of the setup is still under way when the stamp is taken.
            Access::finishBackgroundSave (*h);
        }

        const auto scratchXml = Access::scratchDirectory (*h).getChildFile ("project.xml");
        // Stamped after the setup write, so that a difference later on comes from the tick.
        const auto scratchBefore = bramble::FileStamp::of (scratchXml);

        // Set last, because the setup save of a held row clears the flag.
        Access::projectDirty (*h) = c.dirty;
        Access::periodicAutosaveTick (*h);
        Access::finishBackgroundSave (*h);

        // The file has to exist and to differ from the stamp. In the held scratch row it exists
        // before the tick, so existence alone would not show who wrote it.
        EXPECT_EQ (scratchXml.existsAsFile() && bramble::FileStamp::of (scratchXml) != scratchBefore, c.scratchWritten) << c.name;
        EXPECT_EQ (h.recoveryCopy().getChildFile ("project.xml").existsAsFile(), c.copyWritten) << c.name;
        EXPECT_EQ (settings().getValue ("recoveryTargetLoop").isNotEmpty(), c.copyWritten) << c.name;

        // A scratch write is the project's real save and lowers the flag. A recovery copy leaves
        // it up, because the named folder is still behind the engine.
        if (c.scratchWritten)
        {
            EXPECT_FALSE (Access::projectDirty (*h)) << c.name;
        }

        if (c.copyWritten)
        {
            EXPECT_TRUE (Access::projectDirty (*h)) << "the copy leaves the project unsaved";
            EXPECT_EQ (settings().getValue ("recoveryTargetLoop"), Access::currentProjectFile (*h).getFullPathName());
            // A time in milliseconds, which maybeOfferRecovery later compares with the time of the
            // project's own file.
            EXPECT_GT (settings().getValue ("recoveryWrittenAtMs").getLargeIntValue(), 0);
        }
    }
}

/** Holds the writer thread at a save step until released, counting the writes that reach it. */
struct HeldStep
{
    explicit HeldStep (const juce::String& stepToHold) : held (stepToHold) {}

    // Runs on the writer thread for each step it reports, and steps other than the held one pass
    // straight through. The count is raised before entered is signalled, so a test that wakes from
    // entered already sees the write counted.
    void operator() (const juce::String& step)
    {
        if (step != held)
            return;

        ++reached;
        entered.signal();
        release.wait();
    }

    juce::String held;
    // Atomic because the writer thread raises it while the test reads it from its own thread.
    std::atomic<int> reached { 0 };
    // entered resets itself when a wait on it returns, so it serves again for the next write.
    // release is a manual-reset event: once signalled it lets later writes through as well, until
    // a test calls reset.
    juce::WaitableEvent entered, release { true };
};

TEST (MainComponentSaveFlows, TheTickWritesInTheBackgroundOneAtATimeAndNamesTheCopyOnlyOnceItIsInPlace)
{
    SaveFlowsMain h;
    h.recordALoop();
    const auto folder = h.inNamedProject ("Jam");
    Access::projectDirty (*h) = true;

    // The last step of the copy's write, before the swap puts it in place.
    auto hold = std::make_shared<HeldStep> ("removed stale files");
    // Locals are destroyed in reverse order, so hold goes before h. The callback's own share keeps
    // the step alive for a writer that is still running then.
    Access::backgroundSaveStep (*h) = [hold] (const juce::String& step) { (*hold) (step); };

    Access::periodicAutosaveTick (*h);
    // A plain wait is enough, because entered is signalled from the writer thread and needs no
    // message. From here on the write stands still until release is signalled.
    hold->entered.wait();

    EXPECT_TRUE (Access::backgroundSaveBusy (*h));
    // While held, the new folder is there but not yet swapped in, and the settings do not name it.
    // A crash at this point leaves no key that points at a copy which is not in place.
    EXPECT_TRUE (bramble::ScratchFolderSwap::newFolderFor (h.recoveryCopy()).isDirectory());
    EXPECT_FALSE (h.recoveryCopy().exists());
    EXPECT_FALSE (settings().containsKey ("recoveryTargetLoop")) << "the keys wait for the swap";

    Access::periodicAutosaveTick (*h);
    hold->release.signal();

    // The completion is delivered on the message thread, so the busy flag falls only while
    // messages are pumped.
    bramble::test::pumpMessagesUntil ([&h] { return ! Access::backgroundSaveBusy (*h); }, 5000);

    EXPECT_FALSE (Access::backgroundSaveBusy (*h));
    EXPECT_EQ (hold->reached.load(), 1) << "the tick during the write started none";
    EXPECT_TRUE (bramble::ScratchFolderSwap::isComplete (h.recoveryCopy()));
    EXPECT_FALSE (bramble::ScratchFolderSwap::newFolderFor (h.recoveryCopy()).exists());
    EXPECT_EQ (settings().getValue ("recoveryTargetLoop"), folder.getChildFile ("project.xml").getFullPathName());
    EXPECT_TRUE (Access::projectDirty (*h));

    // After a change the next tick writes again; the component going away first waits for that
    // write and names it.
    hold->release.reset();
    // Removed so that its return at the end can only come from the second write.
    settings().removeValue ("recoveryTargetLoop");
    // The dirty flag is still up from before, and an unchanged project is not copied a second
    // time. markProjectDirty records a new change, which is what makes the next tick write.
    Access::markProjectDirty (*h);
    Access::periodicAutosaveTick (*h);
    hold->entered.wait();

    // Fetched now because recoveryCopy asks the component for its directory, and the component is
    // gone by the time the copy is checked.
    const auto copy = h.recoveryCopy();
    // The reset below blocks this thread until the write has ended, so another thread has to
    // release it. The 50 ms make it likely that the component is already waiting by then.
    std::thread releaser ([hold] {
        juce::Thread::sleep (50);
        hold->release.signal();
    });
    h.main.reset();
    // Joined before the checks can end the test: a std::thread destroyed while still joinable
    // terminates the program.
    releaser.join();

    EXPECT_EQ (hold->reached.load(), 2);
    EXPECT_TRUE (bramble::ScratchFolderSwap::isComplete (copy));
    EXPECT_EQ (settings().getValue ("recoveryTargetLoop"), folder.getChildFile ("project.xml").getFullPathName());
}

TEST (MainComponentSaveFlows, AChangeDuringTheScratchWriteKeepsTheProjectDirtyForTheNextTick)
{
    for (const bool changed : { false, true })
    {
        SaveFlowsMain h;
        h.recordALoop();
        h.inScratch();
        // Removed so that a complete folder afterwards can only be the work of this write.
        Access::scratchDirectory (*h).deleteRecursively();
        Access::projectDirty (*h) = true;

        auto hold = std::make_shared<HeldStep> ("removed stale files");
        Access::backgroundSaveStep (*h) = [hold] (const juce::String& step) { (*hold) (step); };

        Access::periodicAutosaveTick (*h);
        hold->entered.wait();

        // At the held step the loops have already been taken for writing, so a change now is not
        // part of this write and must not pass for saved. For the two passes to end differently,
        // the flag has to be down already while the write is held, and the completion must not
        // lower it again.
        if (changed)
            Access::projectDirty (*h) = true;

        hold->release.signal();
        Access::finishBackgroundSave (*h);

        EXPECT_TRUE (bramble::ScratchFolderSwap::isComplete (Access::scratchDirectory (*h))) << changed;
        EXPECT_EQ (lengthInProject (Access::scratchDirectory (*h)), kLoopSamples) << changed;
        EXPECT_EQ (Access::projectDirty (*h), changed);
        EXPECT_TRUE (Access::inScratchContext (*h));
        EXPECT_EQ (settings().getValue ("lastProjectFile"), Access::scratchDirectory (*h).getChildFile ("project.xml").getFullPathName());
    }
}

TEST (MainComponentSaveFlows, AFailedScratchWriteIsLoggedAndLeavesTheProjectDirtyForTheNextTick)
{
    SaveFlowsMain h;
    h.recordALoop();
    h.inScratch();
    const auto scratch = Access::scratchDirectory (*h);
    // With no scratch folder to begin with, one found after the failure could only be the remains
    // of the failed write.
    scratch.deleteRecursively();
    Access::projectDirty (*h) = true;

    // A folder where the new project.xml goes: the write fails once every track is written.
    const auto blocked = bramble::ScratchFolderSwap::newFolderFor (scratch).getChildFile ("project.xml");
    Access::backgroundSaveStep (*h) = [blocked] (const juce::String& step) {
        // The step is reported while the final name is still free, so a folder can take it. The
        // file can then not be put in place.
        if (step == "wrote project.xml")
            blocked.createDirectory();
    };

    const LogMark mark;
    Access::periodicAutosaveTick (*h);
    Access::finishBackgroundSave (*h);

    EXPECT_TRUE (mark.contains ("Save failed: could not write " + blocked.getFullPathName())) << mark.lines().joinIntoString ("\n");
    EXPECT_TRUE (Access::projectDirty (*h));
    EXPECT_FALSE (scratch.exists());
    // The new folder goes with its tracks, although those had been written: a part of a project
    // must not lie where a complete one is looked for.
    EXPECT_FALSE (blocked.getParentDirectory().exists());
    EXPECT_TRUE (Access::warningShown (*h)) << "a failed autosave shows until a save succeeds";
    EXPECT_TRUE (Access::warningBand (*h).getButtonText().startsWith ("Autosave failed: could not write ")) << Access::warningBand (*h).getButtonText();

    // Takes the obstacle away. The flag is still up from the failed write, so the next tick tries
    // again by itself, and its success lowers the flag and hides the warning.
    Access::backgroundSaveStep (*h) = {};
    Access::periodicAutosaveTick (*h);
    Access::finishBackgroundSave (*h);

    EXPECT_TRUE (bramble::ScratchFolderSwap::isComplete (scratch));
    EXPECT_FALSE (Access::projectDirty (*h));
    EXPECT_FALSE (Access::warningShown (*h));
}

TEST (MainComponentSaveFlows, AFailedSaveOfANamedProjectLeavesItWholeAndTheNextSaveWritesTheLoops)
{
    SaveFlowsMain h;
    // Three tracks, so that the failure on the third comes when two others are ready to be
    // replaced.
    Access::setLoopTrackCount (*h, 3);

    // The ramp is shifted by one sample per track, so sample 0 is 0 on the first, 0.005 on the
    // second and 0.01 on the third. The files thus differ, and a mix-up between them would show in
    // the byte comparison.
    const auto giveLoops = [&] (int length) {
        h.engine.runWithAudioHeldOff ([&] {
            for (int i = 0; i < 3; ++i)
            {
                auto* track = h.engine.getTrack (i);
                track->loopBuffer.setSize (2, length);

                for (int c = 0; c < 2; ++c)
                    for (int n = 0; n < length; ++n)
                        track->loopBuffer.setSample (c, n, (float) ((n + i) % 100) / 200.0f);

                // Unlike recordALoop this does not raise the take number, so the second call is
                // followed by markProjectDirty.
                track->length.store (length);
            }
        });
    };

    giveLoops (kLoopSamples);
    const auto folder = h.inNamedProject ("Jam");
    // The bytes of each file of the good save, by name, to be compared with what the failed save
    // leaves.
    std::map<juce::String, juce::MemoryBlock> saved;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        entry.getFile().loadFileAsData (saved[entry.getFile().getFileName()]);

    // New takes; the third track's file cannot be replaced.
    giveLoops (2 * kLoopSamples);
    Access::markProjectDirty (*h);
    const auto locked = folder.getChildFile ("track-03.wav");
    // ASSERT, because with a file that is still writable the save would go through and the checks
    // below would mean nothing.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0444), 0);

    const LogMark mark;
    // The mode is put back right after this call, before an ASSERT can end the test and leave a
    // file that cannot be replaced.
    Access::overwriteCurrentProject (*h, {});
    ::chmod (locked.getFullPathName().toRawUTF8(), 0644);

    EXPECT_TRUE (mark.contains ("Save failed: could not write " + locked.getFullPathName())) << mark.lines().joinIntoString ("\n");
    // ASSERT, since the next line reads the first message and needs it to be there.
    ASSERT_EQ (h.warnings, juce::StringArray { "Couldn't save" });
    EXPECT_TRUE (h.warningMessages[0].contains ("The loop on disk is as it was")) << h.warningMessages[0];
    EXPECT_TRUE (Access::projectDirty (*h));

    // The files of the first two tracks could have been replaced before the third failed. Old
    // bytes in each of them show that the save replaced nothing.
    for (const auto& [name, bytes] : saved)
    {
        juce::MemoryBlock now;
        folder.getChildFile (name).loadFileAsData (now);
        EXPECT_EQ (now, bytes) << name;
    }

    Access::overwriteCurrentProject (*h, {});
    EXPECT_FALSE (Access::projectDirty (*h));
    const auto m = bramble::ProjectPersistence::loadProjectMetadata (folder.getChildFile ("project.xml"), 2);
    ASSERT_EQ (m.tracks.size(), 3u);

    // 2 * 4800 = 9600 samples on each track: the second save wrote the new takes and did not
    // merely confirm the old files.
    for (const auto& t : m.tracks)
        EXPECT_EQ (t.lengthSamples, 2 * kLoopSamples);
}

TEST (MainComponentSaveFlows, AFailedAutosaveCopyShowsInTheBandUntilTheSaveTheBandOffersSucceeds)
{
    SaveFlowsMain h;
    h.recordALoop();
    const auto folder = h.inNamedProject ("Jam");
    Access::markProjectDirty (*h);

    // The obstacle goes into the copy's new folder, so only the autosave copy fails and the folder
    // of the named project is not involved.
    const auto blocked = bramble::ScratchFolderSwap::newFolderFor (h.recoveryCopy()).getChildFile ("project.xml");
    Access::backgroundSaveStep (*h) = [blocked] (const juce::String& step) {
        if (step == "wrote project.xml")
            blocked.createDirectory();
    };

    const LogMark mark;
    Access::periodicAutosaveTick (*h);
    Access::finishBackgroundSave (*h);

    EXPECT_TRUE (mark.contains ("Autosave copy failed: could not write " + blocked.getFullPathName())) << mark.lines().joinIntoString ("\n");
    // No copy is in place, so no key may name one; otherwise the next start would look for a copy
    // that does not exist.
    EXPECT_FALSE (settings().containsKey ("recoveryTargetLoop"));
    ASSERT_TRUE (Access::warningShown (*h));

    // The band's click saves the project in place.
    Access::backgroundSaveStep (*h) = {};
    // triggerClick only posts the click. pump has to deliver it before there is a save that
    // finishBackgroundSave could wait for.
    Access::warningBand (*h).triggerClick();
    pump();
    Access::finishBackgroundSave (*h);

    EXPECT_TRUE (mark.contains ("Saved 1 loop(s) to " + folder.getFullPathName()));
    EXPECT_FALSE (Access::projectDirty (*h));
    EXPECT_FALSE (Access::warningShown (*h));
}

TEST (MainComponentSaveFlows, AnUnchangedProjectIsNotWrittenAgainByTheNextTick)
{
    for (const bool named : { false, true })
    {
        SaveFlowsMain h;
        h.recordALoop();

        if (named)
            h.inNamedProject ("Jam");
        else
            h.inScratch();

        // Shared with the callback, which h keeps beyond this pointer's life, and atomic because
        // the writer thread counts while the test reads.
        auto writes = std::make_shared<std::atomic<int>> (0);
        Access::backgroundSaveStep (*h) = [writes] (const juce::String& step) {
            // Scratch writes and recovery copies both report this step, so one counter serves both
            // passes.
            if (step == "wrote the Live set")
                ++*writes;
        };

        Access::markProjectDirty (*h);
        Access::periodicAutosaveTick (*h);
        Access::finishBackgroundSave (*h);
        EXPECT_EQ (writes->load(), 1) << named;

        Access::periodicAutosaveTick (*h);
        // Checked before the writer is waited for, since a write started by mistake would no
        // longer be busy afterwards.
        EXPECT_FALSE (Access::backgroundSaveBusy (*h)) << named << ": nothing changed since the last write";
        Access::finishBackgroundSave (*h);
        EXPECT_EQ (writes->load(), 1) << named;

        Access::markProjectDirty (*h);
        Access::periodicAutosaveTick (*h);
        Access::finishBackgroundSave (*h);
        EXPECT_EQ (writes->load(), 2) << named << ": a change is written at the next tick";

        // An overdub under way changes the loop between ticks, with no action marking it.
        h.engine.getTrack (0)->state.store (LoopStateMachine::State::Overdub);
        // No audio block runs here, so the samples are the same as at the last write; the overdub
        // state alone makes the tick write.
        Access::periodicAutosaveTick (*h);
        Access::finishBackgroundSave (*h);
        EXPECT_EQ (writes->load(), 3) << named << ": a running take is written at every tick";
        h.engine.getTrack (0)->state.store (LoopStateMachine::State::Empty);
    }
}

TEST (MainComponentSaveFlows, ATakeThatClosesByItselfAfterAMidTakeWriteIsWrittenAtTheNextTickAndKeepsTheProjectUnsaved)
{
    using State = LoopStateMachine::State;

    for (const bool named : { false, true })
    {
        SCOPED_TRACE (named ? "named project" : "scratch project");
        SaveFlowsMain h;
        h.engine.syncRecord = false;
        ASSERT_TRUE (h.engine.prepareLoopBuffer (false));

        // A 2 s loop plays on track 0: its quarters are the grid a close waits for.
        h.engine.runWithAudioHeldOff ([&] {
            auto& master = *h.engine.getTrack (0);

            // 96000 samples are 2 s at 48 kHz, so the quarters of the loop fall every 24000
            // samples and the one at 1 s is sample 48000.
            for (auto* buffer : { &master.loopBuffer, &master.overdubLayer })
            {
                buffer->setSize (2, 96000);
                buffer->clear();
            }

            // The ledger gets the same 96000 samples as the buffers and the length, since the
            // blocks run below really play this track.
            master.ledger.reset (96000);
            master.length.store (96000);
            master.state.store (State::Playing);
            master.recordingTake.fetch_add (1);
        });

        if (! named)
            h.inScratch();

        // In the scratch pass this is just a path, as inScratch writes nothing. In the named pass
        // the folder already holds the loop of track 0.
        const auto folder = named ? h.inNamedProject ("Jam") : Access::scratchDirectory (*h);
        Access::finishBackgroundSave (*h);
        // Where the later ticks write: into the recovery copy for a named project, into the folder
        // itself for scratch. This difference is why only the named project counts as unsaved at
        // the end.
        const auto autosaved = named ? h.recoveryCopy() : folder;

        // A take on track 1 whose close, asked for 0.8 s into it, waits for the quarter at 1 s.
        auto& take = *h.engine.getTrack (1);
        // The request is taken up by the audio blocks, so blocks have to run before the state can
        // change.
        take.pressRequest = true;
        h.runBlocksUntil ([&] { return take.state.load() == State::Recording; });
        // 38400 samples are 0.8 s and the next quarter lies at 48000, so 9600 samples remain, 37
        // full blocks and a bit, in which the close is queued but not carried out.
        h.runBlocksUntil ([&] { return take.writePosition.load() >= 38400; });
        take.pressRequest = true;
        h.runBlocksUntil ([&] { return take.closeQueued.load(); });

        // Written while it records: by the tick, or by a save the user asked for.
        if (named)
            Access::saveProjectToDirectory (*h, folder, {}, false);
        else
            Access::periodicAutosaveTick (*h);

        Access::finishBackgroundSave (*h);
        // ASSERT: had the take closed already, the write would not have fallen in the middle of it
        // and the rest would prove nothing.
        ASSERT_EQ (take.state.load(), State::Recording);
        // The unfinished take is left out of the folder, which holds just the loop of track 0.
        EXPECT_EQ (loopsInProject (folder), 1);
        // The write lowers the flag although the take goes on. No action of the user follows when
        // the take closes, so the tick itself has to notice the new loop.
        EXPECT_FALSE (Access::projectDirty (*h));

        h.runBlocksUntil ([&] { return take.state.load() == State::Playing; });

        // Repeated ticks have to agree: once the closed take is written, a later tick may neither
        // drop it again nor let the named project pass for saved.
        for (int tick = 0; tick < 3; ++tick)
        {
            Access::periodicAutosaveTick (*h);
            Access::finishBackgroundSave (*h);
        }

        EXPECT_EQ (loopsInProject (autosaved), 2);
        EXPECT_EQ (Access::projectHasUnsavedChanges (*h), named) << "only a named project asks before it quits";
    }
}

TEST (MainComponentSaveFlows, ASaveTheUserAsksForRunsOnTheWriterAndTheWindowSaysSoUntilItCompletes)
{
    SaveFlowsMain h;
    h.recordALoop();
    Access::projectDirty (*h) = true;
    const auto folder = library().getChildFile ("Jam");

    int continued = 0;
    Access::startSaveToDirectory (
        *h, folder, [&continued] { ++continued; }, false);

    // The completion runs on the message thread, which has not run since.
    EXPECT_EQ (continued, 0);
    // In flight means until the completion has been delivered, not just until the files are
    // written, so this is 1 even if the writer is already done.
    EXPECT_EQ (Access::savesInFlight (*h), 1);
    EXPECT_TRUE (Access::projectLabel (*h).getText().endsWith ("(saving...)")) << Access::projectLabel (*h).getText();

    // Waits for the writer and delivers its completion too, which is why the continuation has run
    // by the next line.
    Access::finishBackgroundSave (*h);

    EXPECT_EQ (continued, 1);
    EXPECT_EQ (Access::savesInFlight (*h), 0);
    EXPECT_EQ (Access::projectLabel (*h).getText(), "Jam");
    EXPECT_EQ (lengthInProject (folder), kLoopSamples);
}

TEST (MainComponentSaveFlows, AQuitWhileAWriteRunsWaitsForItAndTheWindowSaysSo)
{
    SaveFlowsMain h;
    h.recordALoop();
    h.inNamedProject ("Jam");
    Access::markProjectDirty (*h);

    auto hold = std::make_shared<HeldStep> ("removed stale files");
    Access::backgroundSaveStep (*h) = [hold] (const juce::String& step) { (*hold) (step); };
    Access::periodicAutosaveTick (*h);
    hold->entered.wait();

    // Nothing left to ask: the quit goes on once the copy is written.
    Access::projectDirty (*h) = false;
    int quits = 0;
    h.main->promptSaveBeforeQuit ([&quits] { ++quits; });
    // A second request during the wait, as when the window is closed twice. It must not add a
    // second quit, so the count ends at 1 and not at 2.
    h.main->promptSaveBeforeQuit ([&quits] { ++quits; });

    EXPECT_EQ (quits, 0);
    EXPECT_TRUE (h.main->isQuitPromptShowing());
    EXPECT_TRUE (Access::projectLabel (*h).getText().endsWith ("(saving...)")) << Access::projectLabel (*h).getText();

    hold->release.signal();

    // Waits for a count other than 0 rather than for 1, so that two quits end the wait as well and
    // fail the next check at once.
    bramble::test::pumpMessagesUntil ([&quits] { return quits != 0; }, 5000);

    EXPECT_EQ (quits, 1);
    EXPECT_TRUE (bramble::ScratchFolderSwap::isComplete (h.recoveryCopy()));
    EXPECT_FALSE (Access::projectLabel (*h).getText().contains ("saving"));
}

TEST (MainComponentSaveFlows, TheStartUpChoiceRepairsThenRestoresOrStartsAfreshAndStartsTheTimer)
{
    struct Case
    {
        const char* name;
        // Leaves settings and folders as an earlier run would have, after the component is made
        // and before it makes its start-up choice.
        std::function<void (SaveFlowsMain&)> arrange;
        // The percent sign is replaced by the path of the scratch project.xml, which is known only
        // once there is a component to ask.
        juce::String expectedLine;
    };

    const auto scratchXml = [] (SaveFlowsMain& h) { return Access::scratchDirectory (*h).getChildFile ("project.xml").getFullPathName(); };

    const Case cases[] = {
        { "no last project", [] (SaveFlowsMain&) { settings().removeValue ("lastProjectFile"); }, "New scratch loop" },
        { "a last project that is gone",
          [scratchXml] (SaveFlowsMain& h) { settings().setValue ("lastProjectFile", scratchXml (h)); },
          "Last loop no longer at %; starting a fresh scratch loop" },
        { "a scratch write killed before its swap",
          [scratchXml] (SaveFlowsMain& h) {
              // The complete .new is taken for the missing folder before the choice reads it.
              const auto fresh = bramble::ScratchFolderSwap::newFolderFor (Access::scratchDirectory (*h));
              h.recordALoop();
              // Makes a whole project by an ordinary save, which is then moved to the .new place
              // as it is; a folder with parts missing would not do for the repair.
              Access::saveProjectToDirectory (*h, library().getChildFile ("tmp"), {}, true);
              library().getChildFile ("tmp").moveFileTo (fresh);
              // Set last, because the save above made the project in tmp the last one.
              settings().setValue ("lastProjectFile", scratchXml (h));
          },
          "Restoring last loop: %" },
    };

    for (const auto& c : cases)
    {
        SaveFlowsMain h;
        c.arrange (h);
        const LogMark mark;
        Access::attemptAutoLoadLastProject (*h);

        EXPECT_TRUE (mark.contains (c.expectedLine.replace ("%", scratchXml (h)))) << c.name << "\n"
                                                                                   << mark.lines().joinIntoString ("\n");
        EXPECT_TRUE (Access::autosaveTimer (*h).isTimerRunning()) << c.name;
        // In milliseconds, so the autosave tick comes every 15 seconds.
        EXPECT_EQ (Access::autosaveTimer (*h).getTimerInterval(), 15000);
        EXPECT_FALSE (bramble::ScratchFolderSwap::newFolderFor (Access::scratchDirectory (*h)).exists()) << c.name;
        // Scratch outlasts the component, and a row that needs the folder to be missing would
        // otherwise find the one from before.
        Access::scratchDirectory (*h).deleteRecursively();
    }
}

TEST (MainComponentSaveFlowsOnDisplay, ALastProjectThatFailsToLoadIsKeptWholeAndNewTakesAutosaveIntoAFreshScratch)
{
    // The failure is shown in a real window. Without a display the test is skipped rather than
    // failed.
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "needs a display";

    struct Case
    {
        const char* name;
        std::function<juce::File (SaveFlowsMain&)> arrange;

        /** The folders of the library that must hold the failed project's files afterwards: a
            name, or the start of one when it ends in a space.
        */
        juce::StringArray keptAs;
    };

    // The text is no XML, so project.xml cannot be loaded. The fixed contents of the two files are
    // also what identifies the kept project afterwards.
    const auto brokenProjectIn = [] (const juce::File& folder) {
        folder.createDirectory();
        folder.getChildFile ("project.xml").replaceWithText ("not a project");
        folder.getChildFile ("track-01.wav").replaceWithText ("take");
        return folder.getChildFile ("project.xml");
    };

    const Case cases[] = {
        { "a malformed scratch project",
          [&] (SaveFlowsMain& h) { return brokenProjectIn (Access::scratchDirectory (*h)); },
          { "unopened scratch " } },
        { "a malformed named project with an autosaved copy",
          [&] (SaveFlowsMain& h) {
              // The copy is as broken as the project, and the settings name it as belonging to
              // that project. The start therefore has two things to keep: the folder under its own
              // name and the copy under a new one.
              const auto xml = brokenProjectIn (library().getChildFile ("Broken"));
              brokenProjectIn (h.recoveryCopy());
              settings().setValue ("recoveryTargetLoop", xml.getFullPathName());
              return xml;
          },
          { "Broken", "Broken autosave " } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The search below goes over the whole library, so it has to start without folders of an
        // earlier row.
        library().deleteRecursively();
        SaveFlowsMain h;
        // Otherwise the fixture collects warnings in h.warnings and no window appears; this test
        // looks at the window.
        h.showRealWarnings();
        const auto xml = c.arrange (h);
        settings().setValue ("lastProjectFile", xml.getFullPathName());
        const LogMark mark;
        Access::attemptAutoLoadLastProject (*h);

        for (const auto& prefix : c.keptAs)
        {
            SCOPED_TRACE (prefix);
            int found = 0;

            // A name ending in a space matches by its start, because more text follows it in the
            // folder's name. Other names have to match whole, so that Broken does not also count
            // the folder beginning with Broken autosave.
            for (const auto& folder : library().findChildFiles (juce::File::findDirectories, false))
                if (const auto name = folder.getFileName(); name == prefix || (prefix.endsWithChar (' ') && name.startsWith (prefix)))
                    found += folder.getChildFile ("project.xml").loadFileAsString() == "not a project"
                                     && folder.getChildFile ("track-01.wav").loadFileAsString() == "take"
                                 ? 1
                                 : 0;

            // Exactly one: 0 would mean that the files were lost or altered, 2 that they were kept
            // twice.
            EXPECT_EQ (found, 1);
        }

        EXPECT_TRUE (Access::inScratchContext (*h));
        EXPECT_EQ (Access::projectLabel (*h).getText(), "scratch (autosaves)");
        const auto lines = mark.lines().joinIntoString ("\n");
        EXPECT_TRUE (lines.contains ("Could not open the last loop (")) << lines;
        ASSERT_NE (Access::messageBox (*h), nullptr);
        EXPECT_EQ (Access::messageBox (*h)->getName(), "Couldn't open the last loop");
        EXPECT_TRUE (lines.contains ("New takes autosave into a fresh scratch loop")) << lines;

        // A take made after the failure has to reach the disk in the new scratch folder, which
        // must work like one that was never broken.
        h.recordALoop();
        Access::projectDirty (*h) = true;
        Access::periodicAutosaveTick (*h);
        Access::finishBackgroundSave (*h);
        EXPECT_EQ (lengthInProject (Access::scratchDirectory (*h)), kLoopSamples);
        Access::scratchDirectory (*h).deleteRecursively();
    }
}

TEST (MainComponentSaveFlows, AFreshScratchProjectDeletesTheOldOneAndIsCurrentButUnwritten)
{
    SaveFlowsMain h;
    h.recordALoop();
    h.inScratch();
    // Saved for real, because inScratch only sets the path and there has to be a folder for
    // enterFreshScratch to delete.
    Access::saveProjectToDirectory (*h, Access::scratchDirectory (*h), {}, true);
    ASSERT_TRUE (Access::scratchDirectory (*h).isDirectory());

    const LogMark mark;
    Access::enterFreshScratch (*h);

    // The new scratch project exists by path only: the settings name it, but nothing is on disk
    // until a save. A start before then finds it missing and begins afresh.
    EXPECT_FALSE (Access::scratchDirectory (*h).exists());
    EXPECT_TRUE (Access::inScratchContext (*h));
    EXPECT_EQ (settings().getValue ("lastProjectFile"), Access::currentProjectFile (*h).getFullPathName());
    EXPECT_FALSE (h.engine.getTrack (0)->hasLoop());
    EXPECT_EQ (h.engine.getNumTracks(), 2);
    EXPECT_EQ (Access::projectLabel (*h).getText(), "scratch (autosaves)");
    EXPECT_TRUE (mark.contains ("New scratch loop"));
}

TEST (MainComponentSaveFlows, NewAndFreshScratchProjectsStartTheirTracksWithDefaultEffects)
{
    // Both ways of starting over have the same signature, so plain function pointers let them
    // share one set of checks.
    const std::pair<const char*, void (*) (MainComponent&)> cases[] = {
        { "new project", &Access::startNewProject },
        { "fresh scratch", &Access::enterFreshScratch },
    };

    for (const auto& [name, start] : cases)
    {
        SaveFlowsMain h;
        h.recordALoop();

        // Two switches, the drive amount and the delay time are moved here, and gain and mute
        // below, so that a value left over from the old project would show on each track.
        TrackEffects::Settings fx;
        fx.driveOn = true;
        fx.reverbOn = true;
        fx.drive = 0.9f;
        fx.delayTime = 4;

        for (int i = 0; i < h.engine.getNumTracks(); ++i)
        {
            h.engine.getTrack (i)->effects.setSettings (fx);
            h.engine.getTrack (i)->gain = 1.5f;
            h.engine.getTrack (i)->muted = true;
        }

        start (*h);

        // The values are compared with a default-made Settings rather than with fixed numbers, so
        // the test holds when a default is changed.
        const TrackEffects::Settings defaults;

        // The number of tracks is asked again, since starting over may change it.
        for (int i = 0; i < h.engine.getNumTracks(); ++i)
        {
            const auto& t = *h.engine.getTrack (i);
            const auto now = t.effects.getSettings();
            EXPECT_FALSE (now.driveOn || now.filterOn || now.delayOn || now.reverbOn) << name << " track " << i;
            EXPECT_EQ (now.drive, defaults.drive) << name;
            EXPECT_EQ (now.delayTime, defaults.delayTime) << name;
            EXPECT_FALSE (t.effects.hasEffectOn()) << name;
            EXPECT_EQ (t.gain.load(), 1.0f) << name;
            EXPECT_FALSE (t.muted.load()) << name;
        }

        Access::scratchDirectory (*h).deleteRecursively();
    }
}

//==============================================================================
TEST (MainComponentSaveFlows, ACopyThatDoesNotApplyIsDroppedWithoutAQuestion)
{
    struct Case
    {
        const char* name;
        bool writeCopy;
        juce::String target; // "current" for the current project's file
        bool scratch;
        bool savedSinceTheCopy;
    };

    const Case cases[] = {
        { "no target", true, "", false, false },
        { "copy missing", false, "current", false, false },
        { "another project's copy", true, "other", false, false },
        { "scratch context", true, "current", true, false },
        { "saved since the copy", true, "current", false, true },
    };

    for (const auto& c : cases)
    {
        SaveFlowsMain h;
        h.recordALoop();
        const auto folder = h.inNamedProject ("Named");

        if (c.writeCopy)
        {
            Access::projectDirty (*h) = true;
            // For a named project the tick writes only the copy, so the project's own file keeps
            // the time of its save. The times set below depend on that.
            Access::periodicAutosaveTick (*h);
            Access::finishBackgroundSave (*h);
            ASSERT_TRUE (h.recoveryCopy().isDirectory()) << c.name;
        }

        if (c.scratch)
            h.inScratch();

        const auto target = c.target == "current" ? folder.getChildFile ("project.xml").getFullPathName()
                            : c.target == "other" ? library().getChildFile ("Other/project.xml").getFullPathName()
                                                  : juce::String();
        // The tick has already stored a target and a time. Both are overwritten here, so that the
        // row alone decides whether the copy applies.
        settings().setValue ("recoveryTargetLoop", target);
        // Each row breaks one condition only: the copy is otherwise newer than the project's save.
        const auto savedAt = folder.getChildFile ("project.xml").getLastModificationTime().toMilliseconds();
        // A copy stamped 60000 ms after the project's file counts as newer. With the two times
        // equal it does not, so equality is already enough to drop the copy.
        settings().setValue ("recoveryWrittenAtMs", juce::String (c.savedSinceTheCopy ? savedAt : savedAt + 60000));

        Access::maybeOfferRecovery (*h);
        // Gives a question that was merely posted the chance to appear before its absence is
        // checked.
        pump();

        EXPECT_EQ (Access::messageBox (*h), nullptr) << c.name;
        // The whole recovery directory has to be gone, not just the snapshot folder inside it.
        EXPECT_FALSE (Access::recoveryDirectory (*h).exists()) << c.name;
        EXPECT_FALSE (settings().containsKey ("recoveryTargetLoop")) << c.name;
        EXPECT_FALSE (settings().containsKey ("recoveryWrittenAtMs")) << c.name;
    }
}

//==============================================================================
TEST (MainComponentSaveFlows, RenameMovesTheFolderItsLiveSetAndTheCopysTarget)
{
    struct Case
    {
        const char* name;
        juce::String newName;
        bool copyOfThisProject;
        juce::String expectedFolder, expectedLine;
    };

    const Case cases[] = {
        { "same name", "Jam", true, "Jam", "" },
        { "empty", "", true, "Jam", "" },
        { "taken", "Taken", true, "Jam", "Rename: a project named 'Taken' already exists" },
        { "free", "Riff", true, "Riff", "Renamed project to 'Riff'" },
        { "free, copy of another project", "Riff", false, "Riff", "Renamed project to 'Riff'" },
    };

    for (const auto& c : cases)
    {
        // Two rows rename to Riff, so the folder made by the first has to be gone before the
        // second, or the name would be taken.
        library().deleteRecursively();
        SaveFlowsMain h;
        h.recordALoop();
        library().getChildFile ("Taken").createDirectory();
        const auto folder = h.inNamedProject ("Jam");
        const auto other = library().getChildFile ("Other/project.xml").getFullPathName();
        // The rename follows this path only when it points into the renamed folder; the target of
        // another project has to stay as it is.
        settings().setValue ("recoveryTargetLoop", c.copyOfThisProject ? folder.getChildFile ("project.xml").getFullPathName() : other);

        const LogMark mark;
        Access::renameProjectFolder (*h, folder, "Jam", c.newName);

        const auto expected = library().getChildFile (c.expectedFolder);
        EXPECT_TRUE (expected.getChildFile ("project.xml").existsAsFile()) << c.name;
        EXPECT_EQ (Access::currentProjectFile (*h), expected.getChildFile ("project.xml")) << c.name;
        EXPECT_TRUE (bramble::AbletonExport::liveSetFileFor (expected).existsAsFile()) << c.name;
        // The set is named after its folder, so after Jam becomes Riff the old Jam.als must not
        // stay beside Riff.als.
        EXPECT_EQ (expected.getNumberOfChildFiles (juce::File::findFiles, "*.als"), 1) << c.name;

        // Read back, the set names the files in the folder as it is now called.
        const auto samples = bramble::test::liveSetSamplePaths (bramble::AbletonExport::liveSetFileFor (expected));
        EXPECT_FALSE (samples.isEmpty()) << c.name;

        for (const auto& path : samples)
            EXPECT_EQ (juce::File (path).getParentDirectory(), expected) << c.name << ": " << path;

        EXPECT_EQ (settings().getValue ("recoveryTargetLoop"),
                   c.copyOfThisProject ? expected.getChildFile ("project.xml").getFullPathName() : other)
            << c.name;
        EXPECT_EQ (h.warnings, c.newName == "Taken" ? juce::StringArray ({ "Couldn't rename" }) : juce::StringArray()) << c.name;

        // For an unchanged or an empty name the rename ends without a word, so in those rows a
        // single log line already counts as a failure.
        if (c.expectedLine.isNotEmpty())
        {
            EXPECT_TRUE (mark.contains (c.expectedLine)) << c.name;
        }
        else
        {
            EXPECT_TRUE (mark.lines().isEmpty()) << c.name << ": " << mark.lines().joinIntoString ("|");
        }
    }
}

//==============================================================================
TEST (MainComponentSaveFlows, ShareStagesPrivatelyZipsAWholeProjectAndCleansUp)
{
    // The zip is checked with a separate program, so a fault shared by the code that writes and
    // the code that reads zips here could not hide.
    BRAMBLE_REQUIRE_TOOL ("unzip");
    SaveFlowsMain h;
    h.recordALoop();
    h.inNamedProject ("Jam");

    const auto zip = Access::stageShareZip (*h);
    ASSERT_TRUE (zip.existsAsFile());
    EXPECT_EQ (zip.getFileName(), "Jam.zip");

    const auto stage = zip.getParentDirectory();
    EXPECT_EQ (stage.getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));
    // With one fixed name two running copies of the program would meet in the same folder of the
    // shared temporary directory.
    EXPECT_NE (stage.getFileName(), "bramble_export_stage");
    // The word struct is needed, because the function stat hides the type of the same name.
    struct stat info
    {};
    ASSERT_EQ (::stat (stage.getFullPathName().toRawUTF8(), &info), 0);
    // The mask takes away the file type bits. 0700 leaves the folder to its owner alone, which
    // matters because other users can reach the temporary directory.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_EQ (stage.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "the staged folder goes once zipped";

    // With -t unzip checks the entries against their stored checksums and exits with 0 when they
    // are intact; -q keeps it quiet.
    EXPECT_EQ (bramble::test::runTool ({ "unzip", "-tq", zip.getFullPathName() }).exitCode, 0);
    // -Z1 lists bare entry names, one to a line, so they can be searched for as plain text.
    const auto listing = bramble::test::runTool ({ "unzip", "-Z1", zip.getFullPathName() }).output;

    for (const auto* entry : { "Jam/project.xml", "Jam/track-01.wav", "Jam/Jam.als" })
        EXPECT_TRUE (listing.contains (entry)) << entry << "\n"
                                               << listing;

    // The zip's set names the project's own files in the library, not the stage that goes.
    const auto unpacked = bramble::test::makeScratchFolder ("share-unpacked");
    ASSERT_EQ (bramble::test::runTool ({ "unzip", "-q", zip.getFullPathName(), "-d", unpacked.getFullPathName() }).exitCode, 0);
    const auto samples = bramble::test::liveSetSamplePaths (unpacked.getChildFile ("Jam/Jam.als"));
    EXPECT_FALSE (samples.isEmpty());

    for (const auto& path : samples)
        EXPECT_TRUE (juce::File (path).existsAsFile() && juce::File (path).isAChildOf (library().getChildFile ("Jam"))) << path;

    unpacked.deleteRecursively();

    const auto chosen = bramble::test::makeScratchFolder ("share-dest").getChildFile ("mine.zip");
    const LogMark mark;
    // Puts the zip at the chosen place and removes the whole stage, so the path in zip is of no
    // use afterwards.
    Access::finishShare (*h, zip, chosen);

    EXPECT_TRUE (mark.contains ("Exported project to " + chosen.getFullPathName()));
    EXPECT_EQ (bramble::test::runTool ({ "unzip", "-tq", chosen.getFullPathName() }).exitCode, 0);
    EXPECT_FALSE (stage.exists());
}

TEST (MainComponentSaveFlows, AShareThatCannotBeWrittenSaysSoAndKeepsTheOldFileAndTheProject)
{
    struct Case
    {
        const char* name;
        // Arranges the folder and returns the file the user would have chosen. An empty juce::File
        // is a dialog that was cancelled.
        std::function<juce::File (const juce::File& folder)> destination;
        bool fullDisk = false;
    };

    const Case cases[] = {
        { "read-only folder",
          [] (const juce::File& folder) {
              // The write permission is checked before the rename, so this holds for root too.
              const auto old = folder.getChildFile ("old.zip");
              old.replaceWithText ("old");
              old.setReadOnly (true);
              folder.setReadOnly (true);
              return old;
          } },
        { "an existing folder",
          [] (const juce::File& folder) {
              const auto target = folder.getChildFile ("a-folder.zip");
              target.createDirectory();
              target.getChildFile ("keep").replaceWithText ("old");
              return target;
          } },
        { "a name with a slash", [] (const juce::File& folder) { return folder.getChildFile ("not/there.zip"); } },
        { "a full disk",
          [] (const juce::File& folder) {
              const auto old = folder.getChildFile ("old.zip");
              old.replaceWithText ("old");
              return old;
          },
          true },
        { "cancelled", [] (const juce::File&) { return juce::File(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SaveFlowsMain h;
        h.recordALoop();
        const auto project = h.inNamedProject ("Jam");
        const auto zip = Access::stageShareZip (*h);
        ASSERT_TRUE (zip.existsAsFile());
        // More than 2, so that half of it, the limit in the row with the full disk, is at least
        // one byte.
        ASSERT_GT (zip.getSize(), 2);

        const auto projectBefore = bramble::test::folderContents (project);
        const auto currentBefore = Access::currentProjectFile (*h);
        const auto dirtyBefore = Access::projectDirty (*h);
        const auto folder = bramble::test::makeScratchFolder ("share-fail");
        const auto chosen = c.destination (folder);
        // Read after the destination has been arranged, so that a difference later comes from
        // finishShare alone.
        const auto before = bramble::test::folderContents (folder);
        const LogMark mark;
        {
            // Optional, because only one row needs the limit. It ends with this scope, before the
            // checks and the cleanup.
            std::optional<bramble::test::ScopedFileSizeLimit> full;

            // Half the size of the zip: of 10000 bytes 5000 would fit, so the copy starts and then
            // fails partway, with a partial file to clean up.
            if (c.fullDisk)
                full.emplace ((rlim_t) zip.getSize() / 2);

            Access::finishShare (*h, zip, chosen);
        }
        // Undone in each row, since files in a read-only folder could not be removed at the end.
        folder.setReadOnly (false);

        if (chosen != juce::File())
        {
            EXPECT_TRUE (mark.contains ("Export: could not write " + chosen.getFullPathName()));
            EXPECT_EQ (h.warnings, juce::StringArray ({ "Couldn't share" })) << "the failure shows on screen";
            EXPECT_EQ (bramble::test::folderContents (folder), before) << "the old file is kept and nothing is left beside it";
        }
        else
        {
            // Cancelling is no failure, so nothing is logged and nothing is shown. The stage is
            // removed all the same, as the check after this branch demands.
            EXPECT_TRUE (mark.lines().isEmpty());
            EXPECT_TRUE (h.warnings.isEmpty());
        }

        EXPECT_FALSE (zip.getParentDirectory().exists());
        EXPECT_EQ (bramble::test::folderContents (project), projectBefore) << "the project is untouched";
        EXPECT_EQ (Access::currentProjectFile (*h), currentBefore);
        EXPECT_EQ (Access::projectDirty (*h), dirtyBefore);
        folder.deleteRecursively();
    }

    // A full disk while the zip is staged says so too, and leaves no stage behind.
    SaveFlowsMain h;
    h.recordALoop();
    const auto project = h.inNamedProject ("Jam");
    const auto projectBefore = bramble::test::folderContents (project);
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // Counted before and compared after instead of expecting none, because the temporary directory
    // is shared and may hold such folders already.
    const auto stagesBefore = temporary.findChildFiles (juce::File::findDirectories, false, "bramble_export_*").size();
    const LogMark mark;
    juce::File staged;
    {
        // The wav of 4800 samples in two channels is far larger than 1024 bytes, so the staging
        // cannot finish under this limit.
        const bramble::test::ScopedFileSizeLimit full (1024);
        staged = Access::stageShareZip (*h);
    }

    EXPECT_EQ (staged, juce::File());
    EXPECT_EQ (h.warnings, juce::StringArray ({ "Couldn't share" }));
    EXPECT_TRUE (mark.lines().joinIntoString ("\n").contains ("Share: could not stage export - ")) << mark.lines().joinIntoString ("|");
    EXPECT_EQ (temporary.findChildFiles (juce::File::findDirectories, false, "bramble_export_*").size(), stagesBefore);
    EXPECT_EQ (bramble::test::folderContents (project), projectBefore);
}

TEST (MainComponentSaveFlows, ShareNamesTheScratchExportByTheClockAndRefusesAnEmptySession)
{
    SaveFlowsMain h;
    h.inScratch();
    const LogMark mark;

    EXPECT_EQ (Access::stageShareZip (*h), juce::File());
    EXPECT_TRUE (mark.contains ("Share: nothing to export yet (record a loop first)"));
    EXPECT_EQ (h.warnings, juce::StringArray ({ "Nothing to share yet" }));

    // A fresh home has no Documents folder: the chooser starts in one made for it.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    documents.deleteRecursively();
    EXPECT_EQ (Access::shareChooserStart ("x.zip"), documents.getChildFile ("x.zip"));
    EXPECT_TRUE (documents.isDirectory());
    const auto name = Access::exportName (*h);
    // Only the first 8 characters, the date, are compared with the clock. The rest is taken from
    // the name itself, since a second may pass between the two readings.
    EXPECT_EQ (name, juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S").substring (0, 8) + name.substring (8)) << name;
    // Eight digits of date, the hyphen and six digits of time make 15.
    EXPECT_EQ (name.length(), 15);
    EXPECT_EQ (name[8], '-');
}

TEST (MainComponentSaveFlows, ALibraryExportCopiesUnderAFreeNameAndLeavesTheCurrentProject)
{
    SaveFlowsMain h;
    h.recordALoop();
    const auto folder = h.inNamedProject ("Jam");
    Access::projectDirty (*h) = true;

    const LogMark mark;
    // Jam is the current project's own folder, so the copy becomes Jam_2. The two dots of the next
    // call leave no name at all, and here, unlike in the save dialog, no default steps in.
    Access::exportSnapshotNamed (*h, "Jam");
    Access::exportSnapshotNamed (*h, "..");

    EXPECT_TRUE (mark.containsInOrder ({ "Exported 1 loop(s) to library: Jam_2", "Export to library: name is empty or has no legal characters" }));
    EXPECT_EQ (h.warnings, juce::StringArray ({ "Couldn't export" })) << "only the refused name shows";
    EXPECT_EQ (lengthInProject (library().getChildFile ("Jam_2")), kLoopSamples);
    // An export is only a copy: later saves still go to Jam, and the change is still unsaved
    // there.
    EXPECT_EQ (Access::currentProjectFile (*h), folder.getChildFile ("project.xml"));
    EXPECT_TRUE (Access::projectDirty (*h));
}

//==============================================================================
TEST (MainComponentSaveFlows, AnImportedZipLandsInTheLibraryUnderItsOwnName)
{
    // A zip with project.xml at its top: the copy keeps the chosen name.
    SaveFlowsMain h;
    h.recordALoop();
    const auto source = bramble::test::makeScratchFolder ("import-src");
    const auto project = source.getChildFile ("flat");
    // Saved past the component, so the project is neither in the library nor the current one when
    // the import begins.
    ASSERT_TRUE (Persistence::saveProject (bramble::EngineSession::capture (h.engine), project, project).ok);

    juce::ZipFile::Builder builder;

    // The bare file names put project.xml at the top of the zip. With no folder inside to name the
    // project, the library name has to come from My Jam.zip.
    for (const auto& file : project.findChildFiles (juce::File::findFiles, false))
        builder.addFile (file, 0, file.getFileName());

    const auto zip = source.getChildFile ("My Jam.zip");
    {
        // The stream is closed at the end of this scope, so the zip is whole on disk before the
        // import opens it.
        juce::FileOutputStream out (zip);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    const LogMark mark;
    // The last argument is false, so the project is only added to the library and not opened.
    importAndWait (*h, juce::URL (zip), false);

    EXPECT_TRUE (mark.contains ("Imported loop to library: My Jam")) << mark.lines().joinIntoString ("\n");
    EXPECT_TRUE (library().getChildFile ("My Jam").getChildFile ("project.xml").existsAsFile());
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::tempDirectory).findChildFiles (juce::File::findDirectories, false, "bramble_import_*").size(), 0);
}

TEST (MainComponentSaveFlows, AnImportRunsBesideTheWindowAndNeverReplacesALoopPlayedMeanwhile)
{
    const auto source = bramble::test::makeScratchFolder ("import-beside");
    const auto zip = source.getChildFile ("Beside.zip");
    {
        // A component of its own makes the zip and is gone again before the importing one is
        // built.
        SaveFlowsMain maker;
        maker.recordALoop();
        const auto project = source.getChildFile ("Beside");
        ASSERT_TRUE (Persistence::saveProject (bramble::EngineSession::capture (maker.engine), project, project).ok);
        ASSERT_TRUE (Persistence::exportProjectToZip (project, zip).ok);
    }

    // Counts the import's working folders in the temporary directory, and the next lambda counts
    // those in the library. Both have to come to 0 once the imports are over.
    const auto tempImports = [] {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).findChildFiles (juce::File::findDirectories, false, "bramble_import_*").size();
    };
    const auto staging = [] {
        return library().findChildFiles (juce::File::findDirectories, false, juce::String (Persistence::kImportStagingPrefix) + "*").size();
    };

    {
        SaveFlowsMain h;
        const auto folder = h.inNamedProject ("Current");
        const LogMark mark;

        // The call returns with the import still running: its result comes through the messages.
        Access::importChosenZip (*h, juce::URL (zip), true);
        EXPECT_TRUE (Access::importRunning (*h));
        EXPECT_TRUE (mark.contains ("Importing Beside.zip"));
        EXPECT_FALSE (mark.contains ("Imported loop to library"));

        // This take falls between the start of the import and its result. The call asked for the
        // imported loop to be opened, but doing that now would throw the take away.
        h.recordALoop();
        EXPECT_TRUE (bramble::test::pumpMessagesUntil ([&h] { return ! Access::importRunning (*h); }, 20000));

        EXPECT_TRUE (mark.contains ("Imported loop to library: Beside")) << mark.lines().joinIntoString ("\n");
        EXPECT_TRUE (mark.contains ("Kept the current loop open: it changed during the import"));
        // The warning is a notice and no failure: the import reached the library, and only the
        // opening was left out.
        EXPECT_EQ (h.warnings, juce::StringArray ({ "Imported" }));
        EXPECT_EQ (Access::currentProjectFile (*h), folder.getChildFile ("project.xml"));
        EXPECT_TRUE (library().getChildFile ("Beside").getChildFile ("project.xml").existsAsFile());
        library().getChildFile ("Beside").deleteRecursively();
    }

    // Closed while an import runs: the import gives up or ends, and leaves nothing half made.
    for (int i = 0; i < 3; ++i)
    {
        // Goes out of scope right after the import has started, so its destruction meets a running
        // import. Three rounds give it more than one chance to be caught at a different point.
        SaveFlowsMain h;
        Access::importChosenZip (*h, juce::URL (zip), true);
    }

    EXPECT_EQ (staging(), 0);
    EXPECT_EQ (tempImports(), 0);
}

TEST (MainComponentSaveFlows, AZipNamedInLatin1ImportsUnderItsCodePageName)
{
    SaveFlowsMain h;
    const auto source = bramble::test::makeScratchFolder ("import-latin1");
    // 0xE9 is an e with acute accent in Latin-1, but followed by an s it is no valid UTF-8. With
    // the flag cleared the zip does not claim that it is.
    const auto zip = zipWithRawFolderName (source.getChildFile ("old tool.zip"), juce::MemoryBlock ("Caf\xe9s", 5), false);

    const LogMark mark;
    importAndWait (*h, juce::URL (zip), false);

    // Names without the UTF-8 flag are read in code page 437, where 0xE9 is the capital Theta, and
    // CE 98 is that letter in UTF-8. The folder is therefore not spelled as it was in Latin-1.
    const auto imported = library().getChildFile (juce::String::fromUTF8 ("Caf\xce\x98s"));
    EXPECT_TRUE (mark.contains ("Imported loop to library: " + imported.getFileName())) << mark.lines().joinIntoString ("\n");
    EXPECT_TRUE (imported.getChildFile ("project.xml").existsAsFile());
    imported.deleteRecursively();
}

TEST (MainComponentSaveFlows, ShowInFolderHandsTheFolderToTheOpenerAsOneArgument)
{
    juce::StringArray launched;
    // The launcher refers to the local list, so it is taken out again at the end of the test,
    // before that list goes.
    bramble::DesktopOpener::setLauncherForTesting ([&launched] (const juce::StringArray& arguments) {
        launched = arguments;
        return true;
    });

    {
        SaveFlowsMain h;
        h.recordALoop();
        h.inScratch();
        library().deleteRecursively();
        Access::openCurrentLoopFolder (*h);
        // With scratch current it is the library that is shown, not the scratch folder.
        EXPECT_EQ (launched, juce::StringArray (juce::String ("xdg-open"), library().getFullPathName()));
        EXPECT_TRUE (library().isDirectory()) << "the library is made when missing";

        // The dollar sign, the quotes, the semicolon and the spaces would each mean something to a
        // shell. The path has to arrive as one element, neither quoted nor changed.
        const auto folder = h.inNamedProject ("Jam $(touch pwned) \"q\";x");
        Access::openCurrentLoopFolder (*h);
        EXPECT_EQ (launched, juce::StringArray (juce::String ("xdg-open"), folder.getFullPathName()));
    }

    bramble::DesktopOpener::setLauncherForTesting ({});
}

TEST (MainComponentSaveFlows, AFolderNameWithShellTextReachesTheRealOpenerAsOneArgument)
{
    // A recording xdg-open first on the PATH: a shell between would run the command in the name.
    const auto bin = bramble::test::makeScratchFolder ("fake-bin");
    const auto record = bin.getChildFile ("args");
    const auto fake = bin.getChildFile ("xdg-open");
    // The script writes its argument count and first argument to a .part file and then renames it.
    // The rename makes the record appear all at once, so a test that waits for the file to exist
    // never reads half of it.
    fake.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record.getFullPathName() + ".part'\nmv '"
                              + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                          false, false, "\n");
    fake.setExecutePermission (true);
    // Held as a copy, because the pointer from getenv need not stay valid once setenv changes the
    // variable.
    const juce::String oldPath (std::getenv ("PATH"));
    ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    {
        SaveFlowsMain h;
        h.recordALoop();
        const auto folder = h.inNamedProject ("Jam $(touch pwned) \"q\";x");
        Access::openCurrentLoopFolder (*h);

        // The opener runs as a process of its own, so its record turns up some time after the call
        // has returned.
        bramble::test::waitUntil ([&] { return record.existsAsFile(); });

        // The 1 is the number of arguments. A path split at its spaces would give a higher count
        // and only its first piece on the second line.
        EXPECT_EQ (record.loadFileAsString(), "1\n" + folder.getFullPathName() + "\n");

        // touch would make the file in the working directory of whatever process ran it, so the
        // directories that come into question are each searched.
        for (const auto& place : { juce::File::getCurrentWorkingDirectory(), folder, library(), bramble::test::getTestHome(), bin })
            EXPECT_FALSE (place.getChildFile ("pwned").exists()) << place.getFullPathName();
    }

    ::setenv ("PATH", oldPath.toRawUTF8(), 1);
}

//==============================================================================
namespace
{
// The first two are keys. The other three are the prompt's buttons, which answer turns into the
// numbers 1 to 3 for getButtonFor.
enum class Answer
{
    escape,
    returnKey,
    first,
    second,
    third
};

// Looks at direct children only and gives null when no button carries the text, so a caller has to
// check the result before the click.
juce::Button* buttonNamed (juce::Component& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

/** Answers the prompt the component shows: stray keys first, which must not answer it. */
void answer (PromptWindow& prompt, Answer how)
{
    // The letters begin button texts such as Discard, Save, Name and keep and Restore, and Space
    // would press a button that has the focus.
    for (const auto key : { 'd', 's', 'n', 'r', ' ' })
        prompt.keyPressed (juce::KeyPress (key));

    pump();
    // An ASSERT in a helper ends only the helper. The calling test goes on after it, with the
    // failure recorded.
    ASSERT_TRUE (prompt.isCurrentlyModal()) << "a letter or Space answered " << prompt.getName();

    if (how == Answer::escape)
        prompt.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    else if (how == Answer::returnKey)
        prompt.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    else
        prompt.getButtonFor (how == Answer::first ? 1 : how == Answer::second ? 2
                                                                              : 3)
            ->triggerClick();

    // The answer travels by message, so pump delivers it together with whatever the component does
    // in return.
    pump();
}
} // namespace

TEST (MainComponentSaveFlowsOnDisplay, EveryQuestionIgnoresLettersAndGivesTheSafeAnswerToEscapeAndReturn)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "prompts need an X server";

    enum class Question
    {
        keepScratch,
        unsavedNamed,
        restore
    };

    struct Case
    {
        const char* name;
        Question question;
        Answer how;
        bool continued;
        juce::String expectedNextWindow; // the window shown after the answer, if any
        // Whether the recovery copy is still there after the answer. Saving the named project
        // drops it, and so does Discard in the restore question; the other answers leave it.
        bool copyKept;
    };

    // Escape and Return do the same in each question, and it is the answer that loses nothing:
    // cancel before leaving a project, restore when a copy is offered.
    const Case cases[] = {
        { "keep: Escape cancels", Question::keepScratch, Answer::escape, false, "", true },
        { "keep: Return cancels", Question::keepScratch, Answer::returnKey, false, "", true },
        { "keep: Name and keep asks a name", Question::keepScratch, Answer::first, false, "Save loop as...", true },
        { "keep: Discard continues", Question::keepScratch, Answer::second, true, "", true },
        { "keep: Cancel", Question::keepScratch, Answer::third, false, "", true },
        { "unsaved: Escape cancels", Question::unsavedNamed, Answer::escape, false, "", true },
        { "unsaved: Return cancels", Question::unsavedNamed, Answer::returnKey, false, "", true },
        { "unsaved: Save saves then continues", Question::unsavedNamed, Answer::first, true, "", false },
        { "unsaved: Don't save continues", Question::unsavedNamed, Answer::second, true, "", true },
        { "unsaved: Cancel", Question::unsavedNamed, Answer::third, false, "", true },
        { "restore: Escape restores", Question::restore, Answer::escape, false, "", true },
        { "restore: Return restores", Question::restore, Answer::returnKey, false, "", true },
        { "restore: Restore", Question::restore, Answer::first, false, "", true },
        { "restore: Discard drops the copy", Question::restore, Answer::second, false, "", false },
    };

    for (const auto& c : cases)
    {
        SaveFlowsMain h;
        h.recordALoop();
        int continued = 0;
        const auto folder = h.inNamedProject ("Named");

        // Every case starts with a recovery copy that belongs to the named project.
        Access::projectDirty (*h) = true;
        Access::periodicAutosaveTick (*h);
        Access::finishBackgroundSave (*h);
        // Stamped a minute ahead, so that the copy counts as newer than the project's file however
        // quickly the two were written one after the other.
        settings().setValue ("recoveryWrittenAtMs", juce::String (juce::Time::currentTimeMillis() + 60000));

        if (c.question == Question::keepScratch)
            h.inScratch();

        if (c.question == Question::restore)
            Access::maybeOfferRecovery (*h);
        else
            Access::saveCurrentThen (*h, [&continued] { ++continued; });

        pump();
        auto* prompt = dynamic_cast<PromptWindow*> (Access::messageBox (*h));
        // ASSERT, since the prompt is used below. The cast also fails when the window shown is of
        // another kind.
        ASSERT_NE (prompt, nullptr) << c.name;

        const LogMark mark;
        answer (*prompt, c.how);
        // The answer may have started a save or a load, so both are waited for before the outcome
        // is read.
        Access::finishBackgroundSave (*h);
        Access::untilProjectLoadBegan (*h);

        EXPECT_EQ (continued, c.continued ? 1 : 0) << c.name;
        // Name and keep does not continue yet: it opens the name dialog, and leaving the project
        // has to wait for that one.
        auto* next = Access::messageBox (*h);
        EXPECT_EQ (next == nullptr ? juce::String() : next->getName(), c.expectedNextWindow) << c.name;
        EXPECT_EQ (h.recoveryCopy().isDirectory(), c.copyKept) << c.name;

        // The restored loops are newer than those in the project's folder. The project is
        // therefore current again but unsaved, and it takes a save to bring the two together.
        if (c.question == Question::restore && c.copyKept)
        {
            EXPECT_TRUE (mark.contains ("Restored autosave; Save to write it back to the loop")) << c.name;
            EXPECT_TRUE (Access::projectDirty (*h)) << c.name;
            EXPECT_EQ (Access::currentProjectFile (*h), folder.getChildFile ("project.xml")) << c.name;
        }

        // Closes the name dialog as cancelled, so that it is not left open when the component
        // goes.
        if (next != nullptr)
            next->exitModalState (0);

        pump();
    }
}

TEST (MainComponentSaveFlowsOnDisplay, TheNameDialogSavesUnderAFreeNameOrDoesNothing)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "dialogs need an X server";

    struct Case
    {
        const char* name;
        juce::String typed;
        bool ok;
        juce::String expectedFolder, expectedLine;
    };

    // An empty expected folder: nothing is saved; "default": saved under the name first offered.
    const Case cases[] = {
        { "taken twice", "Jam", true, "Jam_3", "Save: 'Jam' already exists, saving as 'Jam_3'" },
        { "a slash", "Intro/Verse 1", true, "IntroVerse 1", "Name: 'Intro/Verse 1' cannot be used as it stands; using 'IntroVerse 1'" },
        { "no legal character", "\"/:", true, "default", "cannot be used as it stands; using '" },
        { "dot dot", "..", true, "default", "Name: '..' cannot be used as it stands; using '" },
        { "blank", "   ", true, "", "" },
        { "cancelled", "Riff", false, "", "" },
    };

    for (const auto& c : cases)
    {
        // The row ends by counting the library's folders: the two made below, and a third where a
        // save is expected. Folders of the row before would spoil that count.
        library().deleteRecursively();
        library().getChildFile ("Jam").createDirectory();
        library().getChildFile ("Jam_2").createDirectory();

        SaveFlowsMain h;
        h.recordALoop();
        h.inScratch();
        Access::projectDirty (*h) = true;
        int continued = 0;
        Access::saveProjectAsNew (*h, [&continued] { ++continued; });
        pump();

        auto* dialog = Access::messageBox (*h);
        ASSERT_NE (dialog, nullptr) << c.name;
        EXPECT_EQ (dialog->getName(), "Save loop as...");
        // Read before the text is replaced, because the default rows are saved under this name and
        // the table cannot know it beforehand.
        const auto offered = dialog->getTextEditor ("name")->getText();
        const auto expectedFolder = c.expectedFolder == "default" ? offered : c.expectedFolder;
        // The editor reports its change by message, so the hint follows only after the pump on the
        // next line.
        dialog->getTextEditor ("name")->setText (c.typed);
        pump();

        // Said under the name as it is typed, before anything is saved.
        auto* hint = dynamic_cast<juce::Label*> (dialog->findChildWithID ("nameHint"));
        ASSERT_NE (hint, nullptr) << c.name;
        EXPECT_TRUE (hint->isShowing()) << c.name;
        EXPECT_EQ (hint->getText(), Access::describeProjectName (c.typed, offered)) << c.name;

        if (c.typed == "Intro/Verse 1")
        {
            EXPECT_EQ (hint->getText(), "These characters cannot be used in a name: /. The loop will be named \"IntroVerse 1\".");
        }

        const LogMark mark;
        auto* button = buttonNamed (*dialog, c.ok ? "OK" : "Cancel");
        ASSERT_NE (button, nullptr);
        button->triggerClick();
        pump();
        Access::finishBackgroundSave (*h);

        // A blank name with OK and a cancelled dialog both leave the expected folder empty:
        // neither saves, and so neither may continue.
        EXPECT_EQ (continued, expectedFolder.isNotEmpty() ? 1 : 0) << c.name;

        if (expectedFolder.isNotEmpty())
        {
            EXPECT_EQ (Access::currentProjectFile (*h), library().getChildFile (expectedFolder).getChildFile ("project.xml")) << c.name;
        }
        else
        {
            EXPECT_TRUE (Access::inScratchContext (*h)) << c.name;
        }

        if (c.expectedLine.isNotEmpty())
        {
            // Only a part of the line is compared, because in the default rows it ends with a name
            // that is not known beforehand.
            EXPECT_TRUE (mark.containsPart (c.expectedLine)) << c.name << "\n"
                                                             << mark.lines().joinIntoString ("\n");
        }

        EXPECT_EQ (library().getNumberOfChildFiles (juce::File::findDirectories), expectedFolder.isNotEmpty() ? 3 : 2) << c.name;
    }
}

TEST (MainComponentSaveFlowsOnDisplay, AFailedSaveTheUserAskedForSaysSoAndDropsTheContinuation)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "prompts need an X server";

    SaveFlowsMain h;
    h.showRealWarnings();
    h.recordALoop();
    Access::projectDirty (*h) = true;
    const auto blocker = library().getChildFile ("blocked");
    blocker.create();

    int continued = 0;
    // The obstacle is that of the silent save further up, but here silent is false: the failure
    // has to show in a window, and the continuation is dropped just the same.
    Access::saveProjectToDirectory (
        *h, blocker.getChildFile ("inner"), [&continued] { ++continued; }, false);
    pump();

    auto* prompt = dynamic_cast<PromptWindow*> (Access::messageBox (*h));
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getName(), "Couldn't save");
    EXPECT_EQ (continued, 0);
    EXPECT_TRUE (Access::projectDirty (*h));
    prompt->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump();
}

TEST (MainComponentSaveFlowsOnDisplay, AZipThatCannotBeImportedSaysWhyAndKeepsTheCurrentProject)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "prompts need an X server";

    const auto source = bramble::test::makeScratchFolder ("import-bad");
    const auto notAProject = source.getChildFile ("notes.zip");
    {
        // A sound zip with nothing wrong but its content: it holds a text file and no project.xml.
        juce::ZipFile::Builder builder;
        const auto text = source.getChildFile ("readme.txt");
        text.replaceWithText ("hello");
        builder.addFile (text, 9, "readme.txt");
        juce::FileOutputStream out (notAProject);
        builder.writeToStream (out, nullptr);
    }
    const auto garbage = source.getChildFile ("garbage.zip");
    garbage.replaceWithText ("not a zip");
    // The byte 0xFF occurs nowhere in UTF-8, while the last argument keeps the flag that declares
    // the name to be UTF-8. The name therefore cannot be read as text.
    const auto notText = zipWithRawFolderName (source.getChildFile ("not text.zip"), juce::MemoryBlock ("\xff"
                                                                                                        "Jam",
                                                                                                        4),
                                               true);

    struct Case
    {
        const char* name;
        juce::File chosen;
        juce::String reason;
    };

    // Each row fails at a different point, from opening the file to finding project.xml in it. In
    // the name that is no text the bad byte is written out as an escape, so the reason itself can
    // be shown and logged.
    const Case cases[] = {
        { "not a project", notAProject, "Zip does not contain a project.xml" },
        { "not a zip", garbage, "Zip contains no entries" },
        { "a name that is no text", notText, "Zip entry name is not valid text: \\xFFJam/project.xml" },
        { "a folder", source, "could not open the file" },
        { "gone after the choice", source.getChildFile ("gone.zip"), "could not open the file" },
    };

    for (const auto& c : cases)
    {
        SaveFlowsMain h;
        h.showRealWarnings();
        h.recordALoop();
        const auto folder = h.inNamedProject ("Current");
        // Counts files as well as folders, so that a staging folder or a stray file left behind by
        // the failed import would show.
        const auto librarySize = library().getNumberOfChildFiles (juce::File::findFilesAndDirectories);

        const LogMark mark;
        // The last argument asks for the imported project to be opened, so the row also shows that
        // a failed import leaves the current one in place.
        importAndWait (*h, juce::URL (c.chosen), true);
        pump();

        auto* prompt = dynamic_cast<PromptWindow*> (Access::messageBox (*h));
        ASSERT_NE (prompt, nullptr) << c.name;
        EXPECT_EQ (prompt->getName(), "Import failed") << c.name;
        const auto lines = mark.lines().joinIntoString ("\n");
        EXPECT_TRUE (lines.contains ("Import: " + c.reason)) << c.name << "\n"
                                                             << lines;
        EXPECT_EQ (Access::currentProjectFile (*h), folder.getChildFile ("project.xml")) << c.name;
        EXPECT_EQ (library().getNumberOfChildFiles (juce::File::findFilesAndDirectories), librarySize) << c.name;
        prompt->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pump();
    }
}
