/*
 * Drives a ProjectSession over a real LoopEngine that renders offline, with FakeHost standing in
 * for the window, and checks what ends up on disk, in the engine and in the messages to the user.
 * The engine moves on when a test runs blocks by hand, so takes, clears and armed tracks come
 * about at known points. Saves and loads finish in the background, so the tests call
 * finishBackgroundSave or completeProjectLoad before they look at the outcome. Files go into the
 * projects library and the scratch folder, and the last project's path into AppSettings, which
 * outlive a fixture; some tests therefore delete their folders at the end.
 */
#include "ProjectSessionTestAccess.h"
#include "ProjectTestTools.h"
#include "ProjectZipTestTools.h"
#include "core/AppSettings.h"
#include "engine/LoopEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
using bramble::ProjectSession;
using Access = ProjectSessionTestAccess;
using State = LoopStateMachine::State;
namespace PP = bramble::ProjectPersistence;

constexpr double kRate = 8000.0;
// A block is 64 samples, 8 ms at 8000 samples a second; the durations in the fixture follow from
// these two numbers.
constexpr int kBlock = 64;

//==============================================================================
/** A window that answers every question as the test says and records what it was told. */
struct FakeHost : ProjectSession::Host
{
    // The engine is held by reference and has to outlive the host.
    explicit FakeHost (LoopEngine& e) : engine (e) {}

    void logLine (const juce::String& line) override { log.add (line); }

    void showWarning (const juce::String& title, const juce::String& message, bool) override
    {
        warnings.add (title);
        warningMessages.add (message);
    }

    void askQuestion (const juce::String& title, const juce::String&, std::vector<Choice>, int safeResult, std::function<void (int)> onAnswer) override
    {
        questions.add (title);
        // The answer is given before askQuestion returns, so the session's follow-up runs inside
        // the call. As 0 means "not set", a test can't pick a choice whose result is 0 unless that
        // is the safe one.
        onAnswer (answer != 0 ? answer : safeResult);
    }

    void askForName (const juce::String&, const juce::String&, const juce::String& defaultName, std::function<void (const juce::String&)> onName) override
    {
        // Cancelling means onName is not called at all, rather than called with an empty name.
        if (names.isEmpty())
            return;

        // A copy, since the entry it comes from is removed on the next line. It is removed before
        // onName runs, so a further name question asked from there gets the next name.
        const auto typed = names[0];
        names.remove (0);
        // The typed text passes through the session's own rule for names, so a test can type
        // "Live: Jam" and find a project called "Live Jam".
        onName (ProjectSession::usableProjectName (typed, defaultName));
    }

    void chooseFileToWrite (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)> onChosen) override
    {
        onChosen (fileToWrite);
    }

    void chooseFileToRead (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::URL&)>) override {}

    void projectLabelChanged() override { ++labelChanges; }
    void showProjectProgress (const juce::String&) override {}
    void autosaveFailureChanged() override {}
    // Unlike the empty notifications around it this one must act: the session asks its host for
    // the track count, and the engine would otherwise keep the old one.
    void setTrackCount (int count) override { engine.setTrackCount (count); }
    void tracksReplaced (bool) override {}
    void tempoChanged() override {}
    void relayout() override {}
    // Source values count from 0 and names from 1: source 0 is "Input 1".
    juce::String trackSourceName (int sourceValue) const override { return "Input " + juce::String (sourceValue + 1); }
    bool hostOwnsPersistence() const override { return false; }
    bool hasDeviceControls() const override { return true; }
    bool isScreenshotRun() const override { return true; }

    // Matches a whole log line. To look for a part of a line, the tests join the log into one
    // string first.
    bool logged (const juce::String& line) const { return log.contains (line); }

    LoopEngine& engine;
    juce::StringArray log, warnings, warningMessages, questions;

    /** The names typed into the name questions, in turn; none left: the question is cancelled. */
    juce::StringArray names;

    /** The answer to every question; 0: its safe answer. */
    int answer = 0;

    juce::File fileToWrite;
    int labelChanges = 0;
};

/** A session over an engine rendering offline, without a window. */
struct SessionFixture
{
    // The engine is prepared first, so that the session enters its scratch project with an engine
    // that already has its rate and block size.
    SessionFixture()
    {
        engine.prepareForOfflineRender (kRate, kBlock);
        // With sync off a press is not held back as an armed track; the "an armed track" case
        // below turns sync on again to get one.
        engine.syncRecord.store (false);
        session.enterFreshScratch();
        engine.prepareLoopBuffer (false);
    }

    /** Runs blocks of a steady input. */
    void runBlocks (int count)
    {
        // The input is a constant 0.25 on both channels, so that a take has a signal. The output
        // is there for the engine to write into and is dropped at the end.
        juce::AudioBuffer<float> in (2, kBlock), out (2, kBlock);

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (in.getWritePointer (c), 0.25f, kBlock);

        for (int i = 0; i < count; ++i)
            engine.processAudioBlock (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, kBlock);
    }

    /** Records a take of a quarter second or more on track index and closes it, as two taps of
        its pad do.
    */
    void recordTake (int index)
    {
        // The track must exist: the pointer is used without a check.
        auto& track = *engine.getTrack (index);
        // Looks at the state before each block, so a state already reached costs no audio. It
        // gives up after 1000 blocks, 64000 samples or 8 seconds of audio, so that a state that
        // never comes fails the assertion after it instead of hanging the test.
        const auto runUntil = [&] (State state) {
            for (int i = 0; i < 1000 && track.state.load() != state; ++i)
                runBlocks (1);
        };

        // With a loop playing, the take starts at the loop's next start.
        track.pressRequest.store (true);
        runUntil (State::Recording);
        // 32 blocks of 64 samples are 2048 samples, 0.256 seconds. The take can get longer,
        // because blocks go on running after the second press until the track plays.
        runBlocks (32);
        // A fatal assertion in a helper leaves the helper alone: the calling test carries on and
        // meets its own checks.
        ASSERT_EQ (track.state.load(), State::Recording);
        track.pressRequest.store (true);
        runUntil (State::Playing);
        ASSERT_EQ (track.state.load(), State::Playing);
    }

    /** Saves as a new project of the library under name, waiting for the write. */
    juce::File saveAs (const juce::String& name)
    {
        // The name has to be waiting before the save is asked for, because the host answers the
        // name question on the spot; without one the question counts as cancelled and nothing is
        // saved.
        host.names.add (name);
        session.saveProjectAsNew ({});
        session.finishBackgroundSave();
        // Built from the name as given, so it is the project's folder only for names that
        // usableProjectName leaves unchanged.
        return PP::getProjectsRootDirectory().getChildFile (name);
    }

    /** Loads projectXml as the current project, waiting for the whole load; how it began. */
    ProjectSession::LoadStart load (const juce::File& projectXml, bool makeCurrent = true)
    {
        // Empty until the callback runs, which tells a load that never reported from one that
        // reported a failure. The callback writes to this local, so the load has to be completed
        // before the function returns.
        std::optional<ProjectSession::LoadStart> started;
        session.loadProjectFromFile (projectXml, makeCurrent, true, [&started] (const auto& start) { started = start; });
        session.completeProjectLoad();
        EXPECT_TRUE (started.has_value());
        // The substitute result lets a test go on to its own checks instead of reading an empty
        // optional.
        return started.value_or (ProjectSession::LoadStart { juce::Result::fail ("never began"), false });
    }

    int loops() const
    {
        int n = 0;

        // Goes by the engine's present number of tracks, which a load may have changed.
        for (int i = 0; i < engine.getNumTracks(); ++i)
            n += engine.getTrack (i)->hasLoop() ? 1 : 0;

        return n;
    }

    // The order of these three matters: host and session hold references to what is declared above
    // them, and destruction runs the other way, so the session goes first while its engine and
    // host still exist.
    LoopEngine engine;
    FakeHost host { engine };
    ProjectSession session { engine, host };
};
} // namespace

//==============================================================================
TEST (ProjectSession, AnAutosaveTickAfterATakeClosesWritesTheScratchFolderAndOnlyThen)
{
    SessionFixture f;
    ASSERT_TRUE (f.session.inScratchContext());
    const auto scratchXml = f.session.scratchDirectory().getChildFile ("project.xml");

    f.session.periodicAutosaveTick();
    // Waits even though no write is expected. Without it the file could be missing merely because
    // a write was still on its way.
    f.session.finishBackgroundSave();
    EXPECT_FALSE (scratchXml.exists()) << "nothing to keep without a loop";
    EXPECT_FALSE (f.session.projectHasUnsavedChanges());

    f.recordTake (0);
    EXPECT_TRUE (f.session.projectHasUnsavedChanges()) << "the closed take is not on disk yet";

    f.session.periodicAutosaveTick();
    f.session.finishBackgroundSave();
    ASSERT_TRUE (scratchXml.existsAsFile()) << f.host.log.joinIntoString ("\n");
    EXPECT_TRUE (f.session.scratchDirectory().getChildFile (PP::trackAudioFileName (0)).existsAsFile());
    EXPECT_EQ (f.session.getCurrentProjectFile(), scratchXml);
    EXPECT_FALSE (f.session.projectHasUnsavedChanges());
    EXPECT_TRUE (f.session.getAutosaveFailure().isEmpty());

    // A tick that finds the folder holding the session starts no write.
    f.session.periodicAutosaveTick();
    // Asked straight after the tick, without finishBackgroundSave, since waiting would hide a
    // write that had been started.
    EXPECT_FALSE (Access::backgroundSaveBusy (f.session));
}

// Uses two projects: "Jam" is saved first and stays as a bystander, "Other" is saved second and is
// the one renamed. The rename to "Jam" must fail because that folder exists, the one to "Live:
// Jam" must move the folder of "Other".
TEST (ProjectSession, SaveAsThenRenameMovesTheProjectAndWhatNamesIt)
{
    SessionFixture f;
    f.recordTake (0);

    const auto jam = f.saveAs ("Jam");
    ASSERT_TRUE (jam.getChildFile ("project.xml").existsAsFile());
    EXPECT_EQ (f.session.getCurrentProjectFile(), jam.getChildFile ("project.xml"));
    EXPECT_FALSE (f.session.inScratchContext());
    EXPECT_FALSE (f.session.projectHasUnsavedChanges());
    EXPECT_TRUE (f.host.logged ("Saved 1 loop(s) to " + jam.getFullPathName()));

    // A name taken already is refused, the project staying where it is.
    f.saveAs ("Other");
    const auto other = f.session.getCurrentProjectFile().getParentDirectory();
    f.host.names.add ("Jam");
    f.session.renameCurrentProject();
    // Compares the whole list, so it also shows that neither of the two saves before gave a
    // warning.
    EXPECT_EQ (f.host.warnings, juce::StringArray { "Couldn't rename" });
    EXPECT_TRUE (other.isDirectory());

    f.host.names.add ("Live: Jam");
    f.session.renameCurrentProject();
    const auto renamed = PP::getProjectsRootDirectory().getChildFile ("Live Jam");
    // The old folder being gone, together with the audio file in the new one, shows a move and not
    // a second copy.
    EXPECT_FALSE (other.exists());
    ASSERT_TRUE (renamed.getChildFile ("project.xml").existsAsFile());
    EXPECT_TRUE (renamed.getChildFile (PP::trackAudioFileName (0)).existsAsFile());
    EXPECT_EQ (f.session.getCurrentProjectFile(), renamed.getChildFile ("project.xml"));
    // The stored path must follow the move, or the next start would look for the last project in a
    // folder that is gone.
    EXPECT_EQ (AppSettings::get().getValue ("lastProjectFile"), renamed.getChildFile ("project.xml").getFullPathName());
    EXPECT_TRUE (f.host.logged ("Renamed project to 'Live Jam'"));
    EXPECT_FALSE (f.session.projectHasUnsavedChanges()) << "the moved folder still holds the session";
    EXPECT_TRUE (jam.getChildFile ("project.xml").existsAsFile()) << "the first save is left alone";
}

TEST (ProjectSession, ALoadKeepsAnUnreadableTrackFileAndNamesItThroughTheHost)
{
    SessionFixture f;
    f.recordTake (0);
    f.recordTake (1);
    const auto folder = f.saveAs ("Broken");
    // File names are asked for by index from 0, while names and messages count from 1: index 1 is
    // "track-02" on disk and "Track 2" in the warning.
    const auto broken = folder.getChildFile (PP::trackAudioFileName (1));
    ASSERT_TRUE (broken.replaceWithText ("JUNKJUNK"));

    // Leaves the saved project first, so that the loop found on track 0 afterwards was read from
    // the folder.
    f.session.enterFreshScratch();
    ASSERT_TRUE (f.load (folder.getChildFile ("project.xml")).result.wasOk());

    // The unreadable file gives up its usual name, which a later save of track 2 would write to,
    // and stays beside it under this one.
    const auto kept = folder.getChildFile ("track-02.unreadable.wav");
    EXPECT_FALSE (broken.exists());
    ASSERT_TRUE (kept.existsAsFile());
    EXPECT_EQ (kept.loadFileAsString(), "JUNKJUNK") << "kept as it was";
    EXPECT_TRUE (f.engine.getTrack (0)->hasLoop());
    EXPECT_FALSE (f.engine.getTrack (1)->hasLoop());
    EXPECT_FALSE (f.session.isLoading());

    ASSERT_EQ (f.host.warnings, juce::StringArray { "Some tracks couldn't be read" });
    EXPECT_TRUE (f.host.warningMessages[0].contains ("Track 2 could not be read")) << f.host.warningMessages[0];
    EXPECT_TRUE (f.host.warningMessages[0].contains ("its file is kept as " + kept.getFileName() + ".")) << f.host.warningMessages[0];
    // One unreadable track does not fail the load: the project opens with both tracks and the one
    // loop that could be read.
    EXPECT_TRUE (f.host.log.joinIntoString ("\n").contains ("with 2 track(s), 1 loop(s); could not read track(s) 2"));

    // A save keeps it beside the project.
    f.session.overwriteCurrentProject ({});
    f.session.finishBackgroundSave();
    EXPECT_TRUE (kept.existsAsFile());
}

TEST (ProjectSession, AFailedSaveSaysSoThroughTheHostAndLeavesTheSavedProjectWhole)
{
    SessionFixture f;
    f.recordTake (0);
    const auto folder = f.saveAs ("Jam");
    // Taken before the second take and compared after the failed save, so that anything added,
    // replaced or removed in between would show.
    const auto before = bramble::test::folderContents (folder);

    f.recordTake (1);
    // Sets the mark by hand, so that the check after the save shows that a failure does not clear
    // it.
    f.session.markProjectDirty();
    // Drops earlier warnings, so that the list compared below holds what the failing save said and
    // nothing else.
    f.host.warnings.clear();

    // The write permission is checked before anything is written, so this holds for root too.
    ASSERT_TRUE (folder.setReadOnly (true, true));
    f.session.overwriteCurrentProject ({});
    f.session.finishBackgroundSave();
    // Made writable again before the checks: an assertion that ended the test earlier would leave
    // a read-only folder behind.
    ASSERT_TRUE (folder.setReadOnly (false, true));

    ASSERT_EQ (f.host.warnings, juce::StringArray { "Couldn't save" });
    EXPECT_TRUE (f.host.warningMessages[0].contains ("The loop on disk is as it was")) << f.host.warningMessages[0];
    EXPECT_EQ (bramble::test::folderContents (folder), before);
    EXPECT_TRUE (f.session.isMarkedDirty());
    EXPECT_TRUE (f.session.projectHasUnsavedChanges());
    EXPECT_FALSE (f.session.isSaving());
    EXPECT_EQ (f.session.getCurrentProjectFile(), folder.getChildFile ("project.xml"));

    // The next save writes the takes.
    f.session.overwriteCurrentProject ({});
    f.session.finishBackgroundSave();
    EXPECT_FALSE (f.session.projectHasUnsavedChanges());
    EXPECT_TRUE (folder.getChildFile (PP::trackAudioFileName (1)).existsAsFile());
}

// Each case starts from a freshly saved one-loop project, makes one change, and expects the
// unsaved state and the mark to agree. A save afterwards must clear both, also where there was
// nothing to keep.
TEST (ProjectSession, AChangeLeavesUnsavedChangesUntilTheNextSave)
{
    struct Case
    {
        const char* name;
        std::function<void (SessionFixture&)> change;
        bool unsaved;
    };

    // Clearing everything is the one case that expects false: with no loop left there is no
    // recording that closing could lose, although the engine no longer matches the folder.
    const Case cases[] = {
        { "a marked change", [] (SessionFixture& f) { f.session.markProjectDirty(); }, true },
        { "a take that closed", [] (SessionFixture& f) { f.recordTake (1); }, true },
        { "a tempo", [] (SessionFixture& f) { f.engine.setTempoBpm (96.0); }, true },
        { "every loop cleared: nothing is lost", [] (SessionFixture& f) { f.engine.clearAllTracksUnderLock(); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SessionFixture f;
        f.recordTake (0);
        f.saveAs ("Jam");
        // Both must be false beforehand, or a true after the change would prove nothing.
        ASSERT_FALSE (f.session.projectHasUnsavedChanges());
        ASSERT_FALSE (f.session.isMarkedDirty());

        c.change (f);
        EXPECT_EQ (f.session.projectHasUnsavedChanges(), c.unsaved);
        EXPECT_EQ (f.session.isMarkedDirty(), c.unsaved) << "the label shows it";

        f.session.overwriteCurrentProject ({});
        f.session.finishBackgroundSave();
        EXPECT_FALSE (f.session.projectHasUnsavedChanges());
        EXPECT_FALSE (f.session.isMarkedDirty());
    }
}

//==============================================================================
// The project is read and planned on a thread of its own: until the plan is made the engine
// keeps the session, and a take played meanwhile is never replaced by the load.
TEST (ProjectSession, ALoadChangesNothingUntilItsPlanIsMadeAndGivesUpForATakePlayedMeanwhile)
{
    // Outlives the fixture that saves it, so that the cases below open a project from disk that no
    // living session has open.
    juce::File xml;

    {
        SessionFixture f;
        f.recordTake (0);
        xml = f.saveAs ("Planned").getChildFile ("project.xml");
    }

    struct Case
    {
        const char* name;
        std::function<void (SessionFixture&)> meanwhile;
        // Whether the load goes through in spite of what happened meanwhile.
        bool opens;
    };

    // A gain moved during the read does not hold up the load. A take, a clear or an armed track
    // does, since each changes what is recorded or is about to.
    const Case cases[] = {
        { "nothing", [] (SessionFixture&) {}, true },
        { "a gain", [] (SessionFixture& s) { s.engine.getTrack (1)->gain.store (0.5f); }, true },
        { "a take", [] (SessionFixture& s) { s.recordTake (0); }, false },
        { "a clear", [] (SessionFixture& s) { s.engine.getTrack (1)->clearRequest.store (true); s.runBlocks (4); }, false },
        { "an armed track",
          [] (SessionFixture& s) {
              // Sync holds the press back, so after one block the track is waiting and has
              // recorded nothing yet. That alone is enough for the load to give way.
              s.engine.syncRecord.store (true);
              s.engine.getTrack (0)->pressRequest.store (true);
              s.runBlocks (1);
          },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SessionFixture s;
        // The running session has its loop on track 1 and the saved project has its own on track
        // 0, so which track has a loop tells afterwards whose session is in the engine.
        s.recordTake (1);
        const auto current = s.session.getCurrentProjectFile();
        const auto markBefore = s.engine.readContentMark();

        std::optional<ProjectSession::LoadStart> started;
        s.session.loadProjectFromFile (xml, true, true, [&started] (const auto& start) { started = start; });

        // The call itself reads nothing: the session stays until the plan is made.
        EXPECT_TRUE (s.session.isLoading());
        EXPECT_FALSE (started.has_value());
        EXPECT_EQ (s.engine.readContentMark(), markBefore);
        EXPECT_EQ (s.session.getCurrentProjectFile(), current);

        c.meanwhile (s);
        // Counted after the change and before the load completes: 2 loops after a take, 0 after
        // the clear, 1 with an armed track. A load that gives way must leave exactly that number.
        const auto loopsMeanwhile = s.loops();
        s.session.completeProjectLoad();

        ASSERT_TRUE (started.has_value());
        EXPECT_FALSE (s.session.isLoading());
        EXPECT_EQ (started->result.wasOk(), c.opens) << started->result.getErrorMessage();
        // Tells giving way to a changed session from a fault in the project, for which
        // ALoadThatFailsItsPlanLeavesTheSessionAndSaysWhy expects false.
        EXPECT_EQ (started->sessionChanged, ! c.opens);

        if (c.opens)
        {
            EXPECT_EQ (s.session.getCurrentProjectFile(), xml);
            EXPECT_TRUE (s.engine.getTrack (0)->hasLoop());
            EXPECT_FALSE (s.engine.getTrack (1)->hasLoop());
            continue;
        }

        // Given up: what was played stays as it was, and the window says why.
        EXPECT_EQ (s.session.getCurrentProjectFile(), current);
        EXPECT_EQ (s.loops(), loopsMeanwhile);
        EXPECT_TRUE (s.host.warnings.contains ("Kept your loop open")) << s.host.warnings.joinIntoString (", ");
        EXPECT_TRUE (s.host.log.joinIntoString ("\n").contains ("Kept the current loop open: a take was recorded or changed while it was read"));
    }

    // The project was saved into the library by a fixture that is gone, so it is removed here by
    // hand.
    xml.getParentDirectory().deleteRecursively();
}

// A project that cannot be opened fails once its plan is made, the session left as it was.
TEST (ProjectSession, ALoadThatFailsItsPlanLeavesTheSessionAndSaysWhy)
{
    const auto folder = PP::getProjectsRootDirectory().getChildFile ("Unopenable");
    ASSERT_TRUE (folder.createDirectory());
    const auto xml = folder.getChildFile ("project.xml");

    // The first two texts fail as not being a project at all. The third is well-formed and fails
    // on its contents, a track index the engine can't provide, and the message must name that
    // index.
    const struct
    {
        const char* name;
        const char* text;
        const char* says;
    } cases[] = {
        { "not a project", "<other/>", "not a Brambletune project XML" },
        { "not XML", "\x01\x02 junk", "not a Brambletune project XML" },
        { "a track beyond the engine's",
          "<brambletune-project version=\"1\"><tracks><track index=\"5000\" file=\"track-01.wav\"/></tracks></brambletune-project>",
          "project lists track 5000" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SessionFixture f;
        // Gives the session something to lose, so that "left as it was" can be checked.
        f.recordTake (0);
        const auto current = f.session.getCurrentProjectFile();
        // The same file is rewritten for each case, so each load reads this case's text.
        ASSERT_TRUE (xml.replaceWithText (c.text));

        const auto start = f.load (xml);
        EXPECT_TRUE (start.result.failed());
        EXPECT_FALSE (start.sessionChanged);
        EXPECT_TRUE (start.result.getErrorMessage().contains (c.says)) << start.result.getErrorMessage();
        EXPECT_EQ (f.session.getCurrentProjectFile(), current);
        EXPECT_TRUE (f.engine.getTrack (0)->hasLoop());
        // Exactly one warning: the failure is reported once and nothing else is.
        EXPECT_EQ (f.host.warnings, juce::StringArray { "Couldn't open loop" });
    }

    folder.deleteRecursively();
}

// At start-up a take played while the last project is read stays, autosaves into the scratch
// folder, and leaves the last project whole where it can be opened.
TEST (ProjectSession, ATakePlayedWhileTheLastProjectIsReadAtStartStaysAndAutosaves)
{
    for (const auto lastIsScratch : { false, true })
    {
        SCOPED_TRACE (lastIsScratch ? "the scratch project" : "a named project");
        SessionFixture f;
        const auto library = PP::getProjectsRootDirectory();
        const auto scratchXml = f.session.scratchDirectory().getChildFile ("project.xml");
        f.recordTake (0);

        // Makes the last project the scratch one by autosaving into it; otherwise the saveAs below
        // makes it a named one. Either way the path ends up in lastProjectFile, where the start-up
        // load finds it.
        if (lastIsScratch)
        {
            f.session.periodicAutosaveTick();
            f.session.finishBackgroundSave();
        }

        const auto lastXml = lastIsScratch ? scratchXml : f.saveAs ("Last").getChildFile ("project.xml");
        ASSERT_TRUE (lastXml.existsAsFile());
        ASSERT_EQ (AppSettings::get().getValue ("lastProjectFile"), lastXml.getFullPathName());
        // Kept to compare with later, which shows that the last project was not overwritten by the
        // takes.
        const auto savedText = lastXml.loadFileAsString();

        f.session.attemptAutoLoadLastProject();
        ASSERT_TRUE (f.session.isLoading());
        // Recorded between the start of the read and its completion. The take from before is still
        // in the engine, which makes the 2 loops expected below.
        f.recordTake (1);
        f.session.completeProjectLoad();

        EXPECT_EQ (f.loops(), 2);
        EXPECT_EQ (f.session.getCurrentProjectFile(), scratchXml);
        EXPECT_TRUE (f.host.warnings.contains ("Kept your takes")) << f.host.warnings.joinIntoString (", ");

        // The last project is kept as it was: where it was, or out of the scratch folder's way.
        auto kept = lastXml;

        if (lastIsScratch)
        {
            // The new takes need the scratch folder, so the unopened project has to be moved out
            // of it, into the library under a name with this prefix.
            const auto found = library.findChildFiles (juce::File::findDirectories, false, "unopened scratch *");
            ASSERT_EQ (found.size(), 1);
            kept = found[0].getChildFile ("project.xml");
        }

        EXPECT_EQ (kept.loadFileAsString(), savedText);

        // The takes autosave into the scratch folder.
        f.session.periodicAutosaveTick();
        f.session.finishBackgroundSave();
        ASSERT_TRUE (scratchXml.existsAsFile());
        EXPECT_EQ (PP::loadProjectMetadata (scratchXml, 2).tracks.size(), 2u);

        // Removes the last project or the folder it was moved to, so that a later search for
        // "unopened scratch" folders finds exactly one again.
        kept.getParentDirectory().deleteRecursively();
    }
}
