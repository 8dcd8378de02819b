#include "app/MainComponent.h"

#include "core/AppDataFolder.h"
#include "core/AppSettings.h"
#include "core/DesktopOpener.h"
#include "projects/AbletonExport.h"
#include "projects/DurableFile.h"
#include "projects/EngineSession.h"
#include "projects/ProjectSave.h"
#include "projects/ScratchFolderSwap.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr auto kProjectFileName = "project.xml";
constexpr auto kTimestampFormat = "%Y%m%d-%H%M%S";
constexpr auto kNoLegalNameLine = "Save: name is empty or has no legal characters";
constexpr int kMaxNameBytes = 200;
constexpr auto kNameHintId = "nameHint";
constexpr int kNameHintWidth = 380;
constexpr int kNameHintHeight = 54;
// What juce::File::createLegalFileName removes.
constexpr auto kIllegalNameCharacters = "\"#@,;:<>*^|?\\/";
constexpr int kAutosaveIntervalMs = 15000;
constexpr int kCopyBufferBytes = 16384;

// How often a running import's progress is shown, and after how long it is first shown.
constexpr int kImportProgressMs = 100;
constexpr int kImportProgressAfterMs = 500;

// How long an import waits to reach a chosen file that is not local: a quit waits no longer.
constexpr int kImportConnectTimeoutMs = 10000;

enum GateAnswer
{
    kGateKeep = 1,
    kGateDiscard = 2,
    kGateCancel = 3
};

enum RecoveryAnswer
{
    kRecoveryRestore = 1,
    kRecoveryDiscard = 2
};

constexpr int kOkAnswer = 1;

bramble::ScratchFolderSwap folderSwap()
{
    return bramble::ScratchFolderSwap (bramble::AppDataFolder::get());
}

/** Writes a snapshot as the project in folder. A program-owned folder is written whole beside
    itself, then swapped in. Any thread, one write of a folder at a time.
*/
bramble::ProjectPersistence::SaveResult writeProjectFolder (const bramble::ProjectPersistence::ProjectSnapshot& snapshot,
                                                            const juce::File& folder, bool wholeFolder,
                                                            const bramble::ProjectPersistence::SaveStepHook& onStep = {})
{
    bramble::ProjectPersistence::SaveResult result;
    const auto save = [&] (const juce::File& into) {
        result = bramble::ProjectPersistence::saveProject (snapshot, into, folder, onStep);
        return result.ok ? juce::Result::ok() : juce::Result::fail (result.error);
    };

    if (! wholeFolder)
    {
        if (const auto written = folderSwap().writeInPlace (folder, save); written.failed())
        {
            result.ok = false;
            result.error = written.getErrorMessage();

            // Only a folder claimed for this save and left empty goes.
            ::rmdir (folder.getFullPathName().toRawUTF8());
        }

        return result;
    }

    if (const auto swapped = folderSwap().writeAndSwap (folder, save); swapped.failed())
    {
        result.ok = false;
        result.error = swapped.getErrorMessage();
    }
    else
    {
        result.projectFile = folder.getChildFile (kProjectFileName);
    }

    return result;
}

/** A new project's tracks play through no effects of the last one; clearing keeps them. */
void resetTrackEffects (LoopEngine& engine)
{
    for (int i = 0; i < engine.getNumTracks(); ++i)
        engine.getTrack (i)->effects.setSettings ({});
}

juce::File recoveryCopyIn (const juce::File& recoveryFolder)
{
    return recoveryFolder.getChildFile ("snapshot");
}

juce::String timestampName()
{
    return juce::Time::getCurrentTime().formatted (kTimestampFormat);
}

/** A fresh folder only this user can enter, in the system's temporary folder. */
juce::File makePrivateTempFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + "XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (pattern.data()) == nullptr)
        return {};

    return juce::File (juce::String::fromUTF8 (pattern.c_str()));
}

/** Copies a file to target through a temporary file beside it, so that target is replaced
    only by a whole copy.
*/
juce::Result copyReplacing (const juce::File& source, const juce::File& target)
{
    juce::FileInputStream in (source);

    if (! in.openedOk())
        return juce::Result::fail ("could not read " + source.getFullPathName());

    bramble::DurableFile durable (target);
    auto out = durable.openStream();

    if (out == nullptr)
        return juce::Result::fail ("could not create a file in " + target.getParentDirectory().getFullPathName());

    if (out->writeFromInputStream (in, -1) != source.getSize() || ! out->getStatus().wasOk())
        return juce::Result::fail ("could not write " + target.getFullPathName());

    out->flush();

    if (! out->getStatus().wasOk())
        return juce::Result::fail ("could not write " + target.getFullPathName());

    out.reset();

    if (const auto synced = durable.sync(); synced.failed())
        return synced;

    return durable.commit();
}
} // namespace

//==============================================================================
juce::String MainComponent::legalProjectName (const juce::String& typed)
{
    auto name = juce::File::createLegalFileName (typed).trim();
    juce::String printable;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (const auto c = *p; c >= 0x20 && c != 0x7f && ! (c >= 0x80 && c < 0xa0))
            printable += c;

    name = printable.trim();

    if (name == "." || name == "..")
        return {};

    if (name.getNumBytesAsUTF8() > (size_t) kMaxNameBytes)
    {
        juce::String cut;

        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        {
            if (cut.getNumBytesAsUTF8() + juce::CharPointer_UTF8::getBytesRequiredFor (*p) > (size_t) kMaxNameBytes)
                break;

            cut += *p;
        }

        name = cut.trim();
    }

    return name;
}

juce::String MainComponent::usableProjectName (const juce::String& typed, const juce::String& fallback)
{
    const auto legal = legalProjectName (typed);
    return legal.isNotEmpty() ? legal : legalProjectName (fallback);
}

juce::String MainComponent::describeProjectName (const juce::String& typed, const juce::String& fallback)
{
    const auto trimmed = typed.trim();
    const auto legal = legalProjectName (trimmed);

    if (trimmed.isEmpty() || legal == trimmed)
        return {};

    juce::StringArray unusable;
    juce::String cleaned;
    bool control = false;

    for (auto p = trimmed.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            control = true;
        else if (juce::String (kIllegalNameCharacters).containsChar (c))
            unusable.addIfNotAlreadyThere (juce::String::charToString (c));
        else
            cleaned += c;
    }

    cleaned = cleaned.trim();

    juce::StringArray said;

    if (! unusable.isEmpty())
        said.add ("These characters cannot be used in a name: " + unusable.joinIntoString (" ") + ".");

    if (control)
        said.add ("Line breaks and other control characters cannot be used.");

    if (legal.isEmpty() && cleaned.isNotEmpty())
        said.add ("A name of dots alone cannot be used.");
    else if (legal.isNotEmpty() && legal.length() < cleaned.length())
        said.add ("The name is too long and is cut to its first " + juce::String (legal.length()) + " characters.");

    const auto usable = legal.isNotEmpty() ? legal : legalProjectName (fallback);

    if (usable.isEmpty())
        said.add ("Type another name.");
    else
        said.add ("The loop will be named \"" + usable + "\".");

    return said.joinIntoString (" ");
}

juce::String MainComponent::freeProjectName (const juce::File& library, const juce::String& name)
{
    auto candidate = name;

    for (int suffix = 2; library.getChildFile (candidate).exists(); ++suffix)
        candidate = name + "_" + juce::String (suffix);

    return candidate;
}

juce::File MainComponent::claimProjectFolder (const juce::File& library, const juce::String& name)
{
    // mkdir makes the folder or fails where anything has the name: no other copy of the program
    // claims the same one.
    constexpr int kMaxSuffix = 10000;

    if (library.createDirectory().failed())
        return {};

    auto candidate = name;

    for (int suffix = 2; suffix <= kMaxSuffix; ++suffix)
    {
        const auto folder = library.getChildFile (candidate);

        if (::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0)
            return folder;

        if (errno != EEXIST)
            return {};

        candidate = name + "_" + juce::String (suffix);
    }

    return {};
}

juce::File MainComponent::recoveryDirectory() const
{
    if (scratchOwnership != nullptr)
        return scratchOwnership->getRecoveryFolder();

    return bramble::ProjectPersistence::getProjectsRootDirectory().getSiblingFile ("recovery");
}

//==============================================================================
//==============================================================================
void MainComponent::saveCurrentThen (std::function<void()> then)
{
    const auto ask = inScratchContext() ? sessionHasLoops() : projectHasUnsavedChanges();

    if (! ask)
    {
        if (then != nullptr)
            then();

        return;
    }

    if (inScratchContext())
        promptKeepScratchThen (std::move (then));
    else
        promptSaveNamedThen (std::move (then));
}

void MainComponent::promptKeepScratchThen (std::function<void()> then)
{
    promptSaveGate ("Keep this loop?", "Keep your current loop by saving it to the library, or discard it?", "Name and keep", "Discard",
                    &MainComponent::saveProjectAsNew, std::move (then));
}

void MainComponent::promptSaveNamedThen (std::function<void()> then)
{
    promptSaveGate ("Unsaved changes", "Save changes to this loop first?", "Save", "Don't save", &MainComponent::overwriteCurrentProject,
                    std::move (then));
}

void MainComponent::promptSaveGate (const juce::String& title, const juce::String& message, const juce::String& keepLabel,
                                    const juce::String& discardLabel, void (MainComponent::*keep) (std::function<void()>),
                                    std::function<void()> then)
{
    auto prompt = std::make_unique<PromptWindow> (title, message, juce::MessageBoxIconType::QuestionIcon,
                                                  std::vector<PromptWindow::Choice> { { keepLabel, kGateKeep },
                                                                                      { discardLabel, kGateDiscard },
                                                                                      { "Cancel", kGateCancel } },
                                                  kGateCancel);

    messageBox = PromptWindow::show (
                     std::move (prompt),
                     [safe = juce::Component::SafePointer<MainComponent> (this), keep, then] (int answer) {
                         if (safe == nullptr)
                             return;

                         if (answer == kGateKeep)
                             (safe.getComponent()->*keep) (then);
                         else if (answer == kGateDiscard && then != nullptr)
                             then();
                     },
                     this)
                     .getComponent();
}

void MainComponent::promptForName (const juce::String& title, const juce::String& message, const juce::String& defaultName,
                                   std::function<void (const juce::String&)> onName)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::QuestionIcon, this);
    window->addTextEditor ("name", defaultName);

    // Says, as the name is typed, what cannot be used of it and the name the loop gets.
    auto hint = std::make_shared<juce::Label>();
    hint->setComponentID (kNameHintId);
    hint->setSize (kNameHintWidth, kNameHintHeight);
    hint->setFont (juce::Font (14.0f));
    hint->setJustificationType (juce::Justification::topLeft);
    hint->setMinimumHorizontalScale (1.0f);
    window->addCustomComponent (hint.get());

    window->addButton ("OK", kOkAnswer, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    const juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    messageBox = safeWindow;

    if (auto* editor = window->getTextEditor ("name"))
    {
        editor->onTextChange = [editor, label = juce::Component::SafePointer<juce::Label> (hint.get()), defaultName] {
            if (label != nullptr)
                label->setText (describeProjectName (editor->getText(), defaultName), juce::dontSendNotification);
        };
        editor->onTextChange();
    }

    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<MainComponent> (this), safeWindow, onName, defaultName, hint] (int result) {
                                 if (result != kOkAnswer || safe == nullptr || safeWindow == nullptr || onName == nullptr)
                                     return;

                                 const auto text = safeWindow->getTextEditorContents ("name").trim();

                                 if (text.isEmpty())
                                     return;

                                 const auto usable = usableProjectName (text, defaultName);

                                 if (usable != text)
                                     safe->appendLog ("Name: '" + text + "' cannot be used as it stands; using '" + usable + "'");

                                 onName (usable);
                             }),
                             true);

    if (auto* editor = window->getTextEditor ("name"))
        editor->grabKeyboardFocus();
}

void MainComponent::showWarning (const juce::String& title, const juce::String& message, bool attached)
{
    if (warningPresenter != nullptr)
    {
        warningPresenter (title, message);
        return;
    }

    auto prompt = std::make_unique<PromptWindow> (title, message, juce::MessageBoxIconType::WarningIcon,
                                                  std::vector<PromptWindow::Choice> { { "OK", kOkAnswer } }, kOkAnswer);
    messageBox = PromptWindow::show (
                     std::move (prompt), [] (int) {}, attached ? this : nullptr)
                     .getComponent();
}

//==============================================================================
void MainComponent::saveProjectAsNew (std::function<void()> then)
{
    promptForName ("Save loop as...", "Choose a name for this loop:", timestampName(),
                   [safe = juce::Component::SafePointer<MainComponent> (this), then] (const juce::String& typed) {
                       if (safe == nullptr)
                           return;

                       const auto name = legalProjectName (typed);

                       if (name.isEmpty())
                       {
                           safe->appendLog (kNoLegalNameLine);
                           safe->showWarning ("Couldn't save", "That name has no letters or digits a folder name may hold. Try another name.", true);
                           return;
                       }

                       const auto library = bramble::ProjectPersistence::getProjectsRootDirectory();
                       const auto folder = claimProjectFolder (library, name);

                       if (folder == juce::File())
                       {
                           safe->appendLog ("Save failed: could not make a folder for '" + name + "' in " + library.getFullPathName());
                           safe->showWarning ("Couldn't save", "Your loop wasn't saved: no folder could be made for it in " + library.getFullPathName() + ".", true);
                           return;
                       }

                       if (folder.getFileName() != name)
                           safe->appendLog ("Save: '" + name + "' already exists, saving as '" + folder.getFileName() + "'");

                       safe->saveProjectToDirectory (folder, then, false);
                   });
}

void MainComponent::overwriteCurrentProject (std::function<void()> then)
{
    if (currentProjectFile == juce::File())
    {
        appendLog ("No current project; saving as new project");
        saveProjectAsNew (std::move (then));
        return;
    }

    saveProjectToDirectory (currentProjectFile.getParentDirectory(), std::move (then), false);
}

void MainComponent::saveProjectToDirectory (const juce::File& folder, std::function<void()> then, bool silent,
                                            std::function<void (const juce::String&)> onFailure)
{
    // A load still installing its tracks ends first, so that the copy holds the whole project.
    completeProjectLoad();

    // The copy and the write run on the writer thread, after any write still running. A change
    // made meanwhile marks the project dirty again; a failed save leaves it dirty.
    projectDirty = false;
    ++savesInFlight;
    updateProjectLabel();

    // The scratch folder belongs to the program: it is written whole beside itself, then swapped.
    backgroundSave.queueWrite (
        snapshotFrame(),
        [folder, wholeFolder = folder == scratchDirectory()] (const bramble::ProjectPersistence::ProjectSnapshot& snapshot) {
            return writeProjectFolder (snapshot, folder, wholeFolder);
        },
        [safe = juce::Component::SafePointer<MainComponent> (this), folder, then, silent,
         onFailure] (const bramble::ProjectPersistence::SaveResult& result) {
            if (safe == nullptr)
                return;

            auto& c = *safe.getComponent();
            --c.savesInFlight;
            c.updateProjectLabel();

            if (! result.ok)
            {
                c.appendLog ("Save failed: " + result.error);
                c.markProjectDirty();

                if (onFailure != nullptr)
                    onFailure (result.error);
                else if (! silent)
                    c.showWarning ("Couldn't save", "Your loop wasn't saved: " + result.error + "." + (folder.getChildFile (kProjectFileName).existsAsFile() ? " The loop on disk is as it was; your takes are still here, and the next save writes them." : juce::String()),
                                   true);

                return;
            }

            c.adoptSavedProject (folder, result);

            if (! silent)
            {
                c.clearRecovery();
                c.appendLog ("Saved " + juce::String (result.tracksWritten) + " loop(s) to " + folder.getFullPathName());
            }

            if (then != nullptr)
                then();
        },
        folder);
}

void MainComponent::adoptSavedProject (const juce::File& folder, const bramble::ProjectPersistence::SaveResult& result)
{
    setAutosaveFailure ({});

    if (! result.liveSetWritten)
        appendLog ("Live set not written for " + folder.getFullPathName());

    currentProjectFile = result.projectFile;
    rememberLastProject (currentProjectFile);
    updateProjectLabel();
    dropKeptFilesOfDeletedTracks (folder);
}

void MainComponent::finishBackgroundSave()
{
    backgroundSave.finish();
}

void MainComponent::setAutosaveFailure (const juce::String& error)
{
    if (error == autosaveFailure)
        return;

    autosaveFailure = error;
    updateWarningBand();
}

void MainComponent::saveFromWarningBand()
{
    if (inScratchContext() || currentProjectFile == juce::File())
        saveProjectAsNew (nullptr);
    else
        overwriteCurrentProject (nullptr);
}

void MainComponent::renameCurrentProject()
{
    if (currentProjectFile == juce::File())
    {
        appendLog ("Rename: no current project");
        return;
    }

    const auto folder = currentProjectFile.getParentDirectory();
    const auto oldName = folder.getFileName();

    promptForName ("Rename loop", "New name for this loop:", oldName,
                   [safe = juce::Component::SafePointer<MainComponent> (this), folder, oldName] (const juce::String& typed) {
                       if (safe != nullptr)
                           safe->renameProjectFolder (folder, oldName, legalProjectName (typed));
                   });
}

void MainComponent::renameProjectFolder (const juce::File& folder, const juce::String& oldName, const juce::String& name)
{
    if (name.isEmpty() || name == oldName)
        return;

    finishBackgroundSave();

    const auto target = folder.getSiblingFile (name);

    if (target.exists())
    {
        appendLog ("Rename: a project named '" + name + "' already exists");
        showWarning ("Couldn't rename", "A loop named \"" + name + "\" is already in your library. Choose another name.", true);
        return;
    }

    if (! folder.moveFileTo (target))
    {
        appendLog ("Rename: could not move folder to " + target.getFullPathName());
        showWarning ("Couldn't rename", "The loop's folder could not be renamed to " + target.getFullPathName() + ".", true);
        return;
    }

    // The Live set is named after its folder and names the files in it.
    bramble::AbletonExport::relocateLiveSet (target);
    backgroundSave.folderMoved (folder, target);

    auto& settings = AppSettings::get();
    const auto oldProjectFile = currentProjectFile;
    currentProjectFile = target.getChildFile (oldProjectFile.getFileName());
    rememberLastProject (currentProjectFile);

    if (! ownsSharedFolders())
    {
        if (recoveryGeneration != kNoRecovery)
            scratchOwnership->noteRecoveryTarget (currentProjectFile);
    }
    else if (settings.getValue ("recoveryTargetLoop") == oldProjectFile.getFullPathName())
    {
        settings.setValue ("recoveryTargetLoop", currentProjectFile.getFullPathName());
    }

    updateProjectLabel();
    appendLog ("Renamed project to '" + name + "'");
}

//==============================================================================
void MainComponent::startScratchAutosave()
{
    if (backend.hostOwnsPersistence())
        return;

    autosaveTimer.callback = [this] { periodicAutosaveTick(); };
    autosaveTimer.startTimer (kAutosaveIntervalMs);
}

void MainComponent::periodicAutosaveTick()
{
    // A tick that finds the last tick's write still running, or a load still installing its
    // tracks, leaves the changes to the next one.
    if (backend.hostOwnsPersistence() || backgroundSave.isBusy() || pendingLoad != nullptr)
        return;

    if (inScratchContext())
        autosaveScratchIfNeeded();
    else
        writeRecoverySnapshot();
}

bool MainComponent::projectHasUnsavedChanges()
{
    // A write still running counts once it has finished.
    finishBackgroundSave();

    // What the audio thread changed (a take that closed, a stop, a clear, an undo) shows in the
    // engine's content, whenever it happened; the label follows. Without a loop nothing is lost.
    const auto changed = projectDirty
                         || (sessionHasLoops()
                             && (currentProjectFile == juce::File()
                                 || ! backgroundSave.holds (currentProjectFile.getParentDirectory(), snapshotFrame())));

    if (changed && ! projectDirty && ! inScratchContext())
        markProjectDirty();

    return changed;
}

void MainComponent::autosaveScratchIfNeeded()
{
    if (! inScratchContext() || backgroundSave.isBusy() || ! sessionHasLoops() || ! projectHasUnsavedChanges())
        return;

    // The snapshot is taken and written on the writer thread. A change made from here on marks
    // the project dirty again, and a failed write leaves it dirty for the next tick.
    const auto folder = scratchDirectory();
    projectDirty = false;

    backgroundSave.startWrite (
        snapshotFrame(),
        [folder, step = backgroundSaveStep] (const bramble::ProjectPersistence::ProjectSnapshot& snapshot) {
            return writeProjectFolder (snapshot, folder, true, step);
        },
        [this, folder] (const bramble::ProjectPersistence::SaveResult& result) {
            if (result.ok)
            {
                adoptSavedProject (folder, result);
                return;
            }

            appendLog ("Save failed: " + result.error);
            setAutosaveFailure (result.error);
            markProjectDirty();
        },
        folder);
}

void MainComponent::writeRecoverySnapshot()
{
    if (inScratchContext() || currentProjectFile == juce::File() || backgroundSave.isBusy() || ! sessionHasLoops()
        || ! projectHasUnsavedChanges())
        return;

    // A copy of what the last one already holds is not written again.
    const auto copy = recoveryCopyIn (recoveryDirectory());

    if (dirtyGeneration == recoveryGeneration && backgroundSave.holds (copy, snapshotFrame()))
        return;

    const auto target = currentProjectFile.getFullPathName();

    // The keys name the copy only once it is swapped into place.
    backgroundSave.startWrite (
        snapshotFrame(),
        [copy, step = backgroundSaveStep] (const bramble::ProjectPersistence::ProjectSnapshot& snapshot) {
            copy.getParentDirectory().createDirectory();
            return writeProjectFolder (snapshot, copy, true, step);
        },
        [this, target, generation = dirtyGeneration] (const bramble::ProjectPersistence::SaveResult& result) {
            if (! result.ok)
            {
                appendLog ("Autosave copy failed: " + result.error);
                setAutosaveFailure (result.error);
                return;
            }

            recoveryGeneration = generation;
            setAutosaveFailure ({});

            if (! ownsSharedFolders())
            {
                scratchOwnership->noteRecoveryTarget (juce::File (target));
                return;
            }

            auto& settings = AppSettings::get();
            settings.setValue ("recoveryTargetLoop", target);
            settings.setValue ("recoveryWrittenAtMs", juce::String (juce::Time::currentTimeMillis()));
        },
        copy);
}

void MainComponent::clearRecovery()
{
    finishBackgroundSave();
    recoveryGeneration = kNoRecovery;
    const auto folder = recoveryDirectory();
    folderSwap().remove (recoveryCopyIn (folder));
    folder.deleteRecursively();

    if (! ownsSharedFolders())
        return;

    auto& settings = AppSettings::get();
    settings.removeValue ("recoveryTargetLoop");
    settings.removeValue ("recoveryWrittenAtMs");
}

void MainComponent::maybeOfferRecovery()
{
    if (backend.hostOwnsPersistence())
        return;

    auto& settings = AppSettings::get();
    const auto target = settings.getValue ("recoveryTargetLoop");
    const auto writtenAt = settings.getValue ("recoveryWrittenAtMs").getLargeIntValue();
    const auto copyXml = recoveryCopyIn (recoveryDirectory()).getChildFile (kProjectFileName);

    if (target.isEmpty() || ! copyXml.existsAsFile() || currentProjectFile == juce::File() || target != currentProjectFile.getFullPathName()
        || inScratchContext() || currentProjectFile.getLastModificationTime().toMilliseconds() >= writtenAt)
    {
        clearRecovery();
        return;
    }

    // Restore is the safe answer: the saved project stays as it is on disk and the copy is kept
    // until the next successful save.
    auto prompt = std::make_unique<PromptWindow> (
        "Restore autosave?",
        "Brambletune has a more recent autosave of \"" + currentProjectFile.getParentDirectory().getFileName()
            + "\" than its last save (it may not have been saved before closing). Restore the autosaved version?",
        juce::MessageBoxIconType::QuestionIcon,
        std::vector<PromptWindow::Choice> { { "Restore", kRecoveryRestore }, { "Discard", kRecoveryDiscard } }, kRecoveryRestore);

    messageBox = PromptWindow::show (
                     std::move (prompt),
                     [safe = juce::Component::SafePointer<MainComponent> (this), copyXml] (int answer) {
                         if (safe == nullptr)
                             return;

                         if (answer != kRecoveryRestore)
                         {
                             safe->clearRecovery();
                             return;
                         }

                         safe->loadProjectFromFile (copyXml, false);
                         safe->projectDirty = true;
                         safe->updateProjectLabel();
                         safe->appendLog ("Restored autosave; Save to write it back to the loop");
                     },
                     this)
                     .getComponent();
}

void MainComponent::repairProjectFoldersAtStart()
{
    auto swap = folderSwap();

    const auto library = bramble::ProjectPersistence::getProjectsRootDirectory();

    for (const auto& line : { swap.repair (scratchDirectory()), swap.repair (recoveryCopyIn (recoveryDirectory())), swap.removeImportStaging (library),
                              swap.removePartialFiles ({ scratchDirectory(), recoveryCopyIn (recoveryDirectory()), library }) })
        if (line.isNotEmpty())
            appendLog (line);
}

void MainComponent::claimScratchFolders()
{
    if (scratchOwnership != nullptr || backend.hostOwnsPersistence())
        return;

    scratchOwnership = std::make_unique<bramble::ScratchOwnership> (bramble::AppDataFolder::get());

    if (ownsSharedFolders())
        return;

    // The settings file is written whole from memory: this copy's would undo the other's.
    if (! screenshotRun)
        AppSettings::makeReadOnly();

    appendLog ("Another copy of Brambletune holds the scratch loop: this copy autosaves into "
               + scratchOwnership->getOwnFolder().getFullPathName() + ", and keeps its settings until it quits only");
}

bool MainComponent::ownsSharedFolders() const
{
    return scratchOwnership == nullptr || scratchOwnership->ownsSharedFolders();
}

void MainComponent::rememberLastProject (const juce::File& projectXml)
{
    // The copy that owns the shared folders says what the next start opens.
    if (! ownsSharedFolders())
        return;

    if (projectXml == juce::File())
        AppSettings::get().removeValue ("lastProjectFile");
    else
        AppSettings::get().setValue ("lastProjectFile", projectXml.getFullPathName());
}

void MainComponent::offerLeftoversOfOtherCopies()
{
    if (scratchOwnership == nullptr)
        return;

    juce::StringArray lines;
    const auto adopted = scratchOwnership->adoptLeftovers (bramble::ProjectPersistence::getProjectsRootDirectory(), lines);

    for (const auto& line : lines)
        appendLog (line);

    if (adopted.isEmpty())
        return;

    constexpr int kNamesShown = 4;
    juce::StringArray names;

    for (int i = 0; i < juce::jmin (kNamesShown, adopted.size()); ++i)
        names.add ("\"" + adopted[i].getFileName() + "\"");

    if (adopted.size() > kNamesShown)
        names.add ("and " + juce::String (adopted.size() - kNamesShown) + " more");

    showWarning ("Loops kept from another copy",
                 "Another copy of Brambletune ended without saving its loops. They are kept in your library as " + names.joinIntoString (", ")
                     + ": open them with Open loop.",
                 true);
}

void MainComponent::attemptAutoLoadLastProject()
{
    claimScratchFolders();

    if (! ownsSharedFolders())
    {
        // The last project is most likely open in the copy that owns the shared folders.
        offerLeftoversOfOtherCopies();
        enterFreshScratch();
        startScratchAutosave();
        return;
    }

    repairProjectFoldersAtStart();
    offerLeftoversOfOtherCopies();

    const auto last = AppSettings::get().getValue ("lastProjectFile");

    if (last.isEmpty())
    {
        enterFreshScratch();
    }
    else if (const juce::File file (last); file.existsAsFile())
    {
        restoreLastProject (file);
    }
    else
    {
        appendLog ("Last loop no longer at " + last + "; starting a fresh scratch loop");
        enterFreshScratch();
    }

    maybeOfferRecovery();
    startScratchAutosave();
}

void MainComponent::enterFreshScratch()
{
    finishBackgroundSave();
    cancelProjectLoad();
    engine.stopAllTracksImmediate();
    setLoopTrackCount (2, LoopsOnRemoval::discard);
    engine.clearAllTracksUnderLock();
    resetTrackEffects (engine);
    engine.contentCounter.fetch_add (1);

    folderSwap().remove (scratchDirectory());

    currentProjectFile = scratchDirectory().getChildFile (kProjectFileName);
    rememberLastProject (currentProjectFile);

    showCleanProject ("New scratch loop");
}

void MainComponent::showCleanProject (const juce::String& logLine)
{
    populateTrackSourceBoxes (true);
    populateTrackMidiBoxes (true);

    projectDirty = false;
    updateProjectLabel();
    resized();
    repaint();
    appendLog (logLine);
}

void MainComponent::startNewProject()
{
    finishBackgroundSave();
    cancelProjectLoad();
    engine.stopAllTracksImmediate();
    setLoopTrackCount (2, LoopsOnRemoval::discard);
    engine.clearAllTracksUnderLock();
    resetTrackEffects (engine);

    engine.setTempoBpm (0.0);
    engine.loopBars.store (0);
    engine.setProjectBeatsPerBar (0);
    updateTempoButton();

    currentProjectFile = juce::File();
    rememberLastProject ({});

    showCleanProject ("Started new unsaved project");
}

//==============================================================================
juce::String MainComponent::exportName() const
{
    if (inScratchContext() || currentProjectFile == juce::File() || backend.hostOwnsPersistence())
        return timestampName();

    return currentProjectFile.getParentDirectory().getFileName();
}

void MainComponent::stageShareZip (std::function<void (const juce::File&)> onStaged)
{
    if (! sessionHasLoops())
    {
        appendLog ("Share: nothing to export yet (record a loop first)");
        showWarning ("Nothing to share yet", "Record a loop first, then share it.", true);
        return;
    }

    completeProjectLoad();
    ++savesInFlight;
    updateProjectLabel();

    // The copy, the folder and its zip are made on the writer thread.
    backgroundSave.queueWrite (
        snapshotFrame(),
        [name = exportName(), libraryFolder = bramble::ProjectPersistence::getProjectsRootDirectory().getChildFile (exportName())] (
            const bramble::ProjectPersistence::ProjectSnapshot& snapshot) {
            bramble::ProjectPersistence::SaveResult staged;
            const auto stage = makePrivateTempFolder ("bramble_export_");

            if (stage == juce::File())
            {
                staged.error = "could not stage export - could not create a private temporary folder";
                return staged;
            }

            // The zip's Live set names the project's folder in the library, where an import puts it.
            const auto projectFolder = stage.getChildFile (name);
            const auto saved = bramble::ProjectPersistence::saveProject (snapshot, projectFolder, libraryFolder);

            if (! saved.ok)
            {
                staged.error = "could not stage export - " + saved.error;
                stage.deleteRecursively();
                return staged;
            }

            const auto zip = stage.getChildFile (name + ".zip");
            const auto exported = bramble::ProjectPersistence::exportProjectToZip (projectFolder, zip);
            projectFolder.deleteRecursively();

            if (! exported.ok)
            {
                staged.error = "export failed - " + exported.error;
                stage.deleteRecursively();
                return staged;
            }

            staged.ok = true;
            staged.projectFile = zip;
            staged.tracksWritten = saved.tracksWritten;
            return staged;
        },
        [safe = juce::Component::SafePointer<MainComponent> (this), onStaged] (const bramble::ProjectPersistence::SaveResult& staged) {
            if (safe == nullptr)
            {
                if (staged.ok)
                    staged.projectFile.getParentDirectory().deleteRecursively();

                return;
            }

            --safe->savesInFlight;
            safe->updateProjectLabel();

            if (! staged.ok)
            {
                safe->appendLog ("Share: " + staged.error);
                safe->showWarning ("Couldn't share", "Your loop couldn't be packed for sharing: " + staged.error, true);
                return;
            }

            if (onStaged != nullptr)
                onStaged (staged.projectFile);
            else
                staged.projectFile.getParentDirectory().deleteRecursively();
        });
}

void MainComponent::finishShare (const juce::File& zip, const juce::File& chosen)
{
    if (chosen == juce::File())
    {
        zip.getParentDirectory().deleteRecursively();
        return;
    }

    ++savesInFlight;
    updateProjectLabel();

    backgroundSave.queueJob (
        [zip, chosen] {
            bramble::ProjectPersistence::SaveResult copied;
            const auto result = copyReplacing (zip, chosen);
            copied.ok = result.wasOk();
            copied.error = result.getErrorMessage();
            zip.getParentDirectory().deleteRecursively();
            return copied;
        },
        [safe = juce::Component::SafePointer<MainComponent> (this), chosen] (const bramble::ProjectPersistence::SaveResult& copied) {
            if (safe == nullptr)
                return;

            --safe->savesInFlight;
            safe->updateProjectLabel();

            if (copied.ok)
            {
                safe->appendLog ("Exported project to " + chosen.getFullPathName());
                return;
            }

            safe->appendLog ("Export: could not write " + chosen.getFullPathName());
            safe->showWarning ("Couldn't share", "The zip couldn't be written to " + chosen.getFullPathName() + ": " + copied.error + ".", true);
        });
}

juce::File MainComponent::shareChooserStart (const juce::String& fileName)
{
    // A fresh home may have no Documents folder yet: it is made, or the home is used.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (documents.isDirectory() || documents.createDirectory().wasOk())
        return documents.getChildFile (fileName);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fileName);
}

void MainComponent::exportCurrentProject()
{
    stageShareZip ([this] (const juce::File& zip) {
        fileChooser = std::make_unique<juce::FileChooser> ("Export loop to zip...", shareChooserStart (zip.getFileName()), "*.zip", true);

        fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting,
                                  [safe = juce::Component::SafePointer<MainComponent> (this), zip] (const juce::FileChooser& chooser) {
                                      if (safe != nullptr)
                                          safe->finishShare (zip, chooser.getResult());
                                      else
                                          zip.getParentDirectory().deleteRecursively();
                                  });
    });
}

void MainComponent::exportSnapshotToLibrary()
{
    if (! sessionHasLoops())
    {
        appendLog ("Export to library: nothing to export yet (record a loop first)");
        showWarning ("Nothing to export yet", "Record a loop first, then export it to your library.", true);
        return;
    }

    promptForName ("Export to library", "Name this loop in your library:", timestampName(),
                   [safe = juce::Component::SafePointer<MainComponent> (this)] (const juce::String& typed) {
                       if (safe != nullptr)
                           safe->exportSnapshotNamed (typed);
                   });
}

void MainComponent::exportSnapshotNamed (const juce::String& typed)
{
    const auto name = legalProjectName (typed);

    if (name.isEmpty())
    {
        appendLog ("Export to library: name is empty or has no legal characters");
        showWarning ("Couldn't export", "That name has no letters or digits a folder name may hold. Try another name.", true);
        return;
    }

    const auto library = bramble::ProjectPersistence::getProjectsRootDirectory();
    const auto folder = claimProjectFolder (library, name);
    const auto free = folder.getFileName();

    if (folder == juce::File())
    {
        appendLog ("Export to library failed: could not make a folder for '" + name + "' in " + library.getFullPathName());
        showWarning ("Couldn't export", "Your loop wasn't exported to the library: no folder could be made for it.", true);
        return;
    }

    completeProjectLoad();
    ++savesInFlight;
    updateProjectLabel();

    backgroundSave.queueWrite (
        snapshotFrame(),
        [folder] (const bramble::ProjectPersistence::ProjectSnapshot& snapshot) { return writeProjectFolder (snapshot, folder, false); },
        [safe = juce::Component::SafePointer<MainComponent> (this), free] (const bramble::ProjectPersistence::SaveResult& saved) {
            if (safe == nullptr)
                return;

            --safe->savesInFlight;
            safe->updateProjectLabel();

            if (saved.ok)
            {
                safe->appendLog ("Exported " + juce::String (saved.tracksWritten) + " loop(s) to library: " + free);
                return;
            }

            safe->appendLog ("Export to library failed: " + saved.error);
            safe->showWarning ("Couldn't export", "Your loop wasn't exported to the library: " + saved.error, true);
        });
}

//==============================================================================
void MainComponent::importProjectFromZip (bool loadAfterImport)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    fileChooser = std::make_unique<juce::FileChooser> (
        "Import loop from zip...", documents.isDirectory() ? documents : juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.zip", true);

    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<MainComponent> (this), loadAfterImport] (const juce::FileChooser& chooser) {
                                  if (safe != nullptr && ! chooser.getURLResult().isEmpty())
                                      safe->importChosenZip (chooser.getURLResult(), loadAfterImport);
                              });
}

void MainComponent::importChosenZip (const juce::URL& chosen, bool loadAfterImport)
{
    namespace PP = bramble::ProjectPersistence;

    if (zipImport.isBusy())
    {
        appendLog ("Import: another import is still running");
        showWarning ("Import failed", "Couldn't import that zip: another import is still running.", false);
        return;
    }

    auto fileName = juce::File::createLegalFileName (chosen.isLocalFile() ? chosen.getLocalFile().getFileName()
                                                                          : juce::URL::removeEscapeChars (chosen.getFileName()));

    if (fileName.isEmpty() || fileName == "." || fileName == "..")
        fileName = "import.zip";

    // The copy and the unpacking run on the import's thread, which touches nothing of this
    // component: the window keeps answering, and a quit cancels it between two buffers.
    // A project holds loops no longer than the engine's longest (the default before a device ran).
    PP::ImportLimits limits;

    if (engine.getMaxLoopSamples() > 0)
        limits.maxLoopSamples = engine.getMaxLoopSamples();

    const auto job = [chosen, fileName, limits, library = PP::getProjectsRootDirectory()] (PP::ImportControl& control) {
        PP::ImportResult result;

        // The copy keeps the chosen zip's name, so a project at the zip's top is named after it.
        const auto folder = makePrivateTempFolder ("bramble_import_");

        if (folder == juce::File())
        {
            result.error = "could not create a private temporary folder";
            return result;
        }

        const auto importFile = folder.getChildFile (fileName);

        if (const auto in = chosen.isLocalFile() && chosen.getLocalFile().isDirectory()
                                ? nullptr
                                : chosen.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                                .withConnectionTimeoutMs (kImportConnectTimeoutMs));
            in == nullptr)
        {
            result.error = "could not open the file";
        }
        else
        {
            juce::FileOutputStream out (importFile, kCopyBufferBytes);
            juce::HeapBlock<char> buffer ((size_t) kCopyBufferBytes);

            if (! out.openedOk())
                result.error = "could not write temp file " + importFile.getFullPathName();

            while (result.error.isEmpty())
            {
                if (control.cancelled.load())
                {
                    result.error = PP::kImportCancelled;
                    break;
                }

                const auto n = in->read (buffer.get(), kCopyBufferBytes);

                if (n <= 0)
                    break;

                // The import reads zips of 32-bit offsets only: a larger one is refused unread.
                if (out.getPosition() + n > PP::kMaxImportZipBytes)
                    result.error = "the zip is larger than " + juce::File::descriptionOfSizeInBytes (PP::kMaxImportZipBytes)
                                   + ", more than an import reads";
                else if (! out.write (buffer.get(), (size_t) n))
                    result.error = "could not write temp file " + importFile.getFullPathName();
            }

            out.flush();

            if (result.error.isEmpty() && ! out.getStatus().wasOk())
                result.error = "could not write temp file " + importFile.getFullPathName();
        }

        if (result.error.isEmpty())
            result = PP::importProjectFromZip (importFile, library, &control, limits);

        folder.deleteRecursively();
        return result;
    };

    runningImport = { fileName, sessionChangeMark(), juce::Time::getMillisecondCounter() };
    zipImport.start (job, [this, loadAfterImport] (const PP::ImportResult& imported) { finishZipImport (imported, loadAfterImport); });

    importTimer.callback = [this] { showImportProgress(); };
    importTimer.startTimer (kImportProgressMs);
    appendLog ("Importing " + fileName);
}

void MainComponent::showImportProgress()
{
    // A moment's import shows nothing; a longer one says how far it is.
    if (juce::Time::getMillisecondCounter() - runningImport.startedMs < (juce::uint32) kImportProgressAfterMs)
        return;

    const auto total = zipImport.getBytesTotal();
    const auto megabytes = [] (juce::int64 bytes) { return juce::String ((bytes + (1 << 20) - 1) >> 20); };

    projectLabel.setText ("Importing " + runningImport.zipName
                              + (total > 0 ? ": " + megabytes (zipImport.getBytesDone()) + " of " + megabytes (total) + " MB" : juce::String ("...")),
                          juce::dontSendNotification);
}

void MainComponent::finishZipImport (const bramble::ProjectPersistence::ImportResult& imported, bool loadAfterImport)
{
    importTimer.stopTimer();
    updateProjectLabel();

    if (! imported.ok)
    {
        appendLog ("Import: " + imported.error);
        showWarning ("Import failed", "Couldn't import that zip: " + imported.error + ".", false);
        return;
    }

    const auto name = imported.projectFolder.getFileName();
    appendLog ("Imported loop to library: " + name);

    if (! loadAfterImport)
        return;

    // What was played while the zip was unpacked stays: the import waits in the library.
    if (sessionChangeMark() != runningImport.sessionMark || anyTrackTakingAudio())
    {
        appendLog ("Kept the current loop open: it changed during the import");
        showWarning ("Imported", "\"" + name + "\" is in your library: open it with Open loop. Your current loop changed during the import, so it stays open.",
                     false);
        return;
    }

    loadProjectFromFile (imported.projectFolder.getChildFile (kProjectFileName), true);
}

juce::uint64 MainComponent::sessionChangeMark()
{
    // Changes with every loop event and every saved setting of the session.
    return bramble::EngineSession::stateFingerprint (engine) ^ (loopEventsPublished * 0x9e3779b97f4a7c15ULL);
}

bool MainComponent::anyTrackTakingAudio() const
{
    for (int i = 0; i < engine.getNumTracks(); ++i)
        if (const auto state = engine.getTrack (i)->state.load();
            state == LoopStateMachine::State::Armed || state == LoopStateMachine::State::Recording || state == LoopStateMachine::State::Overdub)
            return true;

    return false;
}

//==============================================================================
void MainComponent::openCurrentLoopFolder()
{
    if (backend.hostOwnsPersistence())
        return;

    const auto folder = inScratchContext() || currentProjectFile == juce::File() ? bramble::ProjectPersistence::getProjectsRootDirectory()
                                                                                 : currentProjectFile.getParentDirectory();
    folder.createDirectory();
    bramble::DesktopOpener::open (folder.getFullPathName());
}
