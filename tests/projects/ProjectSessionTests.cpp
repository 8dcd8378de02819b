#include "ProjectSessionTestAccess.h"
#include "ProjectTestTools.h"
#include "ProjectZipTestTools.h"
#include "core/AppSettings.h"
#include "engine/LoopEngine.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using bramble::ProjectSession;
using Access = ProjectSessionTestAccess;
using State = LoopStateMachine::State;
namespace PP = bramble::ProjectPersistence;

constexpr double kRate = 8000.0;
constexpr int kBlock = 64;

//==============================================================================
/** A window that answers every question as the test says and records what it was told. */
struct FakeHost : ProjectSession::Host
{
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
        onAnswer (answer != 0 ? answer : safeResult);
    }

    void askForName (const juce::String&, const juce::String&, const juce::String& defaultName, std::function<void (const juce::String&)> onName) override
    {
        if (names.isEmpty())
            return;

        const auto typed = names[0];
        names.remove (0);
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
    void setTrackCount (int count) override { engine.setTrackCount (count); }
    void tracksReplaced (bool) override {}
    void tempoChanged() override {}
    void relayout() override {}
    juce::String trackSourceName (int sourceValue) const override { return "Input " + juce::String (sourceValue + 1); }
    bool hostOwnsPersistence() const override { return false; }
    bool hasDeviceControls() const override { return true; }
    bool isScreenshotRun() const override { return true; }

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
    SessionFixture()
    {
        engine.prepareForOfflineRender (kRate, kBlock);
        engine.syncRecord.store (false);
        session.enterFreshScratch();
        engine.prepareLoopBuffer (false);
    }

    /** Runs blocks of a steady input. */
    void runBlocks (int count)
    {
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
        auto& track = *engine.getTrack (index);
        const auto runUntil = [&] (State state) {
            for (int i = 0; i < 1000 && track.state.load() != state; ++i)
                runBlocks (1);
        };

        // With a loop playing, the take starts at the loop's next start.
        track.pressRequest.store (true);
        runUntil (State::Recording);
        runBlocks (32);
        ASSERT_EQ (track.state.load(), State::Recording);
        track.pressRequest.store (true);
        runUntil (State::Playing);
        ASSERT_EQ (track.state.load(), State::Playing);
    }

    /** Saves as a new project of the library under name, waiting for the write. */
    juce::File saveAs (const juce::String& name)
    {
        host.names.add (name);
        session.saveProjectAsNew ({});
        session.finishBackgroundSave();
        return PP::getProjectsRootDirectory().getChildFile (name);
    }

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
    f.session.finishBackgroundSave();
    EXPECT_FALSE (scratchXml.exists()) << "nothing to keep without a loop";
    EXPECT_FALSE (f.session.projectHasUnsavedChanges());

    f.recordTake (0);
    EXPECT_TRUE (f.session.projectHasUnsavedChanges()) << "the closed take is not on disk yet";

    f.session.periodicAutosaveTick();
    f.session.finishBackgroundSave();
    ASSERT_TRUE (scratchXml.existsAsFile());
    EXPECT_TRUE (f.session.scratchDirectory().getChildFile (PP::trackAudioFileName (0)).existsAsFile());
    EXPECT_EQ (f.session.getCurrentProjectFile(), scratchXml);
    EXPECT_FALSE (f.session.projectHasUnsavedChanges());
    EXPECT_TRUE (f.session.getAutosaveFailure().isEmpty());

    // A tick that finds the folder holding the session starts no write.
    f.session.periodicAutosaveTick();
    EXPECT_FALSE (Access::backgroundSaveBusy (f.session));
}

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
    EXPECT_EQ (f.host.warnings, juce::StringArray { "Couldn't rename" });
    EXPECT_TRUE (other.isDirectory());

    f.host.names.add ("Live: Jam");
    f.session.renameCurrentProject();
    const auto renamed = PP::getProjectsRootDirectory().getChildFile ("Live Jam");
    EXPECT_FALSE (other.exists());
    ASSERT_TRUE (renamed.getChildFile ("project.xml").existsAsFile());
    EXPECT_TRUE (renamed.getChildFile (PP::trackAudioFileName (0)).existsAsFile());
    EXPECT_EQ (f.session.getCurrentProjectFile(), renamed.getChildFile ("project.xml"));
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
    const auto broken = folder.getChildFile (PP::trackAudioFileName (1));
    ASSERT_TRUE (broken.replaceWithText ("JUNKJUNK"));

    f.session.enterFreshScratch();
    ASSERT_TRUE (f.session.loadProjectFromFile (folder.getChildFile ("project.xml"), true).wasOk());
    f.session.completeProjectLoad();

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
    const auto before = bramble::test::folderContents (folder);

    f.recordTake (1);
    f.session.markProjectDirty();
    f.host.warnings.clear();

    // The write permission is checked before anything is written, so this holds for root too.
    ASSERT_TRUE (folder.setReadOnly (true, true));
    f.session.overwriteCurrentProject ({});
    f.session.finishBackgroundSave();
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

TEST (ProjectSession, AChangeLeavesUnsavedChangesUntilTheNextSave)
{
    struct Case
    {
        const char* name;
        std::function<void (SessionFixture&)> change;
        bool unsaved;
    };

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
