/*
 * Runs up to three copies of the program inside one process, all on the same data folder, and
 * checks that no copy's loops are lost or overwritten by another's. The first copy to load holds
 * the shared scratch folder and writes what the next start opens; a second one saves into a folder
 * of its own, and a later start keeps what an ended copy left there in the library. Track counts
 * and loop lengths are chosen to differ, so that they tell whose loops a folder holds. Saves run
 * in the background, so finishBackgroundSave comes before a saved folder is read.
 */
#include "MainComponentFixture.h"

#include "core/AppSettings.h"
#include "projects/ProjectPersistence.h"
#include "projects/ScratchFolderSwap.h"
#include "projects/ScratchOwnership.h"

#include <gtest/gtest.h>

namespace
{
using Access = MainComponentTestAccess;
using bramble::test::HostedMain;
using bramble::test::LogMark;
namespace Persistence = bramble::ProjectPersistence;

constexpr int kLoopSamples = 4800;

/** One copy of the program on the test's data folder, its engine at 48 kHz. */
struct Copy : HostedMain
{
    Copy() { engine.prepare (48000.0, 256, 2); }

    /** Gives the first count tracks (of two) a recorded loop and marks the project changed. */
    void recordLoops (int count, int samples = kLoopSamples)
    {
        {
            // The buffers are replaced only while the engine keeps audio away, so no block can be
            // reading a buffer that is being resized.
            engine.runWithAudioHeldOff ([&] {
                for (int t = 0; t < count; ++t)
                {
                    auto* track = engine.getTrack (t);
                    track->loopBuffer.setSize (2, samples);
                    track->loopBuffer.clear();
                    track->loopBuffer.setSample (0, 0, 0.5f);
                    track->length.store (samples);
                }
            });
        }

        Access::markProjectDirty (**this);
    }

    /** The quit as the window's close runs it; true once it may go on. */
    bool quit()
    {
        // The callback may come later through the message loop, so after the save is done the loop
        // runs in steps of 5 ms, at most 200 * 5 = 1000 ms, until it arrives. False means that it
        // did not come within that time.
        auto quitting = false;
        main->promptSaveBeforeQuit ([&quitting] { quitting = true; });
        Access::finishBackgroundSave (**this);

        for (int i = 0; i < 200 && ! quitting; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        return quitting;
    }
};

// Returns -1 when the project file cannot be read, so a missing project is told apart from one
// with 0 tracks.
int tracksIn (const juce::File& folder)
{
    const auto metadata = Persistence::loadProjectMetadata (folder.getChildFile ("project.xml"), 0);
    return metadata.ok ? (int) metadata.tracks.size() : -1;
}

/** The recorded length of the folder's first track, or -1. */
int lengthIn (const juce::File& folder)
{
    const auto metadata = Persistence::loadProjectMetadata (folder.getChildFile ("project.xml"), 0);
    return metadata.ok && ! metadata.tracks.empty() ? metadata.tracks.front().lengthSamples : -1;
}

juce::Array<juce::File> libraryFoldersStartingWith (const juce::String& prefix)
{
    juce::Array<juce::File> found;

    for (const auto& folder : Persistence::getProjectsRootDirectory().findChildFiles (juce::File::findDirectories, false))
        if (folder.getFileName().startsWith (prefix))
            found.add (folder);

    return found;
}

} // namespace

//==============================================================================
TEST (MainComponentCopies, TwoCopiesQuittingTogetherKeepTheirOwnLoopsAndTheNextStartOffersTheSecondsOnes)
{
    auto first = std::make_unique<Copy>();
    Access::attemptAutoLoadLastProject (**first);
    const auto sharedScratch = Access::scratchDirectory (**first);
    const auto lastProject = AppSettings::get().getValue ("lastProjectFile");

    // Built only after the first has loaded: the order decides which copy gets the shared scratch
    // folder. Both are held by pointer so that the test can end them before the next start.
    auto second = std::make_unique<Copy>();
    const LogMark secondStart;
    Access::attemptAutoLoadLastProject (**second);
    const auto ownScratch = Access::scratchDirectory (**second);

    ASSERT_NE (ownScratch, sharedScratch);
    EXPECT_TRUE (Access::inScratchContext (**second));
    EXPECT_EQ (Access::projectLabel (**second).getText(), "scratch, second copy (autosaves)");
    EXPECT_EQ (Access::projectLabel (**first).getText(), "scratch (autosaves)");
    EXPECT_TRUE (secondStart.lines().joinIntoString ("\n").contains ("Another copy of Brambletune holds the scratch loop"));
    EXPECT_EQ (AppSettings::get().getValue ("lastProjectFile"), lastProject) << "only the first copy says what the next start opens";

    // The second copy's tick autosaves into its own folder, then both quit at once.
    second->recordLoops (2);
    Access::periodicAutosaveTick (**second);
    Access::finishBackgroundSave (**second);
    EXPECT_EQ (tracksIn (ownScratch), 2);
    // The first copy has not saved yet, so a shared folder here would mean that the second wrote
    // outside its own.
    EXPECT_FALSE (sharedScratch.exists());

    // One loop against the second's two: after both quits the counts 1 and 2 show that neither
    // folder was written by the other copy.
    first->recordLoops (1);
    EXPECT_TRUE (first->quit());
    EXPECT_TRUE (second->quit());
    EXPECT_EQ (tracksIn (sharedScratch), 1);
    EXPECT_EQ (tracksIn (ownScratch), 2);
    EXPECT_EQ (AppSettings::get().getValue ("lastProjectFile"), sharedScratch.getChildFile ("project.xml").getFullPathName());
    // Both end here, so the next copy meets a free scratch folder and the left-over folder of a
    // copy that no longer runs.
    second.reset();
    first.reset();

    // The next start restores the first copy's loop and keeps the second's in the library.
    Copy next;
    const LogMark nextStart;
    Access::attemptAutoLoadLastProject (*next);
    const auto lines = nextStart.lines().joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("Restoring last loop: " + sharedScratch.getChildFile ("project.xml").getFullPathName())) << lines;

    const auto kept = libraryFoldersStartingWith (bramble::ScratchOwnership::kScratchPrefix);
    ASSERT_EQ (kept.size(), 1) << lines;
    EXPECT_EQ (tracksIn (kept[0]), 2);
    EXPECT_TRUE (bramble::ScratchFolderSwap::isComplete (kept[0]));
    EXPECT_EQ (next.warnings, juce::StringArray ({ "Loops kept from another copy" }));
    EXPECT_TRUE (lines.contains (kept[0].getFileName())) << lines;
    EXPECT_FALSE (ownScratch.getParentDirectory().exists()) << "the ended copy's folder goes once its loops are kept";
}

TEST (MainComponentCopies, ANamedProjectOpenInTwoCopiesGetsARecoveryCopyFromEachAndNeitherReplacesTheOther)
{
    const auto jam = Persistence::getProjectsRootDirectory().getChildFile ("Jam");
    auto first = std::make_unique<Copy>();
    Access::attemptAutoLoadLastProject (**first);
    first->recordLoops (1);
    Access::saveProjectToDirectory (**first, jam, {}, true);
    Access::finishBackgroundSave (**first);
    const auto jamXml = jam.getChildFile ("project.xml");
    ASSERT_EQ (tracksIn (jam), 1);

    auto second = std::make_unique<Copy>();
    Access::attemptAutoLoadLastProject (**second);
    // Jam is set as the open project directly, without loading it; the loops come from recordLoops
    // below.
    Access::currentProjectFile (**second) = jamXml;

    // Each changes Jam its own way; each tick writes the copy of its own changes.
    first->recordLoops (2);
    // Now Jam on disk has 1 track of 4800 samples, the first copy 2 of that length and the second
    // 1 of 2 * 4800 = 9600, so the three can be told apart.
    second->recordLoops (1, 2 * kLoopSamples);

    for (auto* copy : { first.get(), second.get() })
    {
        Access::periodicAutosaveTick (**copy);
        Access::finishBackgroundSave (**copy);
    }

    const auto firstCopy = Access::recoveryDirectory (**first).getChildFile ("snapshot");
    const auto secondCopy = Access::recoveryDirectory (**second).getChildFile ("snapshot");
    ASSERT_NE (firstCopy, secondCopy);
    EXPECT_EQ (tracksIn (firstCopy), 2);
    EXPECT_EQ (tracksIn (secondCopy), 1);
    EXPECT_EQ (lengthIn (secondCopy), 2 * kLoopSamples);
    EXPECT_EQ (AppSettings::get().getValue ("recoveryTargetLoop"), jamXml.getFullPathName()) << "the settings name the first copy's";
    EXPECT_EQ (Access::recoveryDirectory (**second).getChildFile (bramble::ScratchOwnership::kRecoveryTargetName).loadFileAsString(),
               jamXml.getFullPathName());

    // The second copy's "Don't save" drops its own copy only.
    Access::clearRecovery (**second);
    EXPECT_FALSE (secondCopy.exists());
    EXPECT_EQ (tracksIn (firstCopy), 2);
    EXPECT_EQ (AppSettings::get().getValue ("recoveryTargetLoop"), jamXml.getFullPathName());

    // A second copy that ends with its copy written: a later start keeps the copy in the library.
    second->recordLoops (2, 3 * kLoopSamples);
    // Written anew because clearRecovery dropped the earlier copy. The loops are now 3 * 4800 =
    // 14400 samples long, so the old 9600 cannot pass for them further down.
    Access::periodicAutosaveTick (**second);
    Access::finishBackgroundSave (**second);
    const auto secondFolder = Access::recoveryDirectory (**second).getParentDirectory();
    second.reset();
    ASSERT_TRUE (secondFolder.isDirectory());

    // Starts while the first copy still runs, so it has to tell the ended copy's folder from the
    // live one's.
    Copy third;
    Access::attemptAutoLoadLastProject (*third);
    const auto kept = libraryFoldersStartingWith (juce::String ("Jam") + bramble::ScratchOwnership::kAutosaveInfix);
    ASSERT_EQ (kept.size(), 1);
    EXPECT_EQ (tracksIn (kept[0]), 2);
    EXPECT_EQ (lengthIn (kept[0]), 3 * kLoopSamples);
    EXPECT_EQ (tracksIn (firstCopy), 2) << "the running first copy's copy stays where it is";
    EXPECT_EQ (tracksIn (jam), 1) << "the saved project is not touched";
    EXPECT_EQ (lengthIn (jam), kLoopSamples);
}
