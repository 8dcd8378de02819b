#pragma once

#include "core/CallbackTimer.h"
#include "projects/ProjectLoadPlan.h"
#include "projects/ProjectLoadPlanner.h"
#include "projects/ProjectSave.h"
#include "projects/ProjectSnapshotter.h"
#include "projects/ScratchOwnership.h"
#include "projects/TrackAudioReader.h"
#include "projects/ZipImportJob.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class LoopEngine;
struct ProjectSessionTestAccess;

namespace bramble
{

//==============================================================================
/**
    The project's lifecycle: the current project file, the scratch and recovery folders and
    this copy's claim on them, the autosave, saves, renames, new projects, loads, shares and
    imports, and whether the session holds changes its folder lacks.

    What needs the window (questions, warnings, the project label, the track tiles and their
    routing boxes) it asks of its Host. The engine and the host must outlive it.

    Message thread only, unless a method says otherwise.
*/
class ProjectSession
{
public:
    //==============================================================================
    /** What the session asks of the window it runs in. Called on the message thread. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** One of the two or three answers of a question. */
        struct Choice
        {
            juce::String text;
            int result = 0;
        };

        /** Writes a line to the program's log. Message thread. */
        virtual void logLine (const juce::String& line) = 0;

        /** Shows a warning with an OK button; attached: over the window rather than on its own.
            Message thread.
        */
        virtual void showWarning (const juce::String& title, const juce::String& message, bool attached) = 0;

        /** Asks a question without waiting for it; onAnswer runs once with the result of the
            choice taken, safeResult when the question is dismissed, unless the window is gone.
            Message thread.
        */
        virtual void askQuestion (const juce::String& title, const juce::String& message, std::vector<Choice> choices, int safeResult,
                                  std::function<void (int result)> onAnswer) = 0;

        /** Asks for a name, defaultName filled in; onName runs with the usable form of the name
            typed (usableProjectName), and not at all when the question is cancelled. Message thread.
        */
        virtual void askForName (const juce::String& title, const juce::String& message, const juce::String& defaultName,
                                 std::function<void (const juce::String& name)> onName) = 0;

        /** Asks where a file is written, start proposed; onChosen runs once the question closes,
            even when the window has gone meanwhile, with the file chosen or none when cancelled.
            Message thread.
        */
        virtual void chooseFileToWrite (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                        std::function<void (const juce::File& chosen)> onChosen) = 0;

        /** Asks for a file to read; onChosen runs with it, and not at all when the choice was
            cancelled. Message thread.
        */
        virtual void chooseFileToRead (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                       std::function<void (const juce::URL& chosen)> onChosen) = 0;

        /** The project's name, its changes or its saves in flight changed: the label follows.
            Message thread.
        */
        virtual void projectLabelChanged() = 0;

        /** Shows how far a load or an import is in place of the project's name, until the next
            projectLabelChanged. Message thread.
        */
        virtual void showProjectProgress (const juce::String& text) = 0;

        /** The autosave failed, or saved again after a failure: the warning band follows. Message thread. */
        virtual void autosaveFailureChanged() = 0;

        /** Sets the engine's track count for a project that replaces the current one, with the
            track tiles; the tracks removed may hold loops. Message thread.
        */
        virtual void setTrackCount (int count) = 0;

        /** The engine's tracks were replaced: the routing boxes are filled from the settings
            (a fresh project), or from the tracks, whose routing the settings then keep (a load).
            Message thread.
        */
        virtual void tracksReplaced (bool routingFromSettings) = 0;

        /** The engine's tempo was set or cleared. Message thread. */
        virtual void tempoChanged() = 0;

        /** The tracks' tiles are laid out and painted again. Message thread. */
        virtual void relayout() = 0;

        /** The name a track's input source value is saved under. Message thread. */
        virtual juce::String trackSourceName (int sourceValue) const = 0;

        /** True when the host, not the program, stores the project (a plug-in's state). Message thread. */
        virtual bool hostOwnsPersistence() const = 0;

        /** True when the program sets the tempo itself (a host sets none of its own). Message thread. */
        virtual bool hasDeviceControls() const = 0;

        /** True for a screenshot run, which writes no setting. Message thread. */
        virtual bool isScreenshotRun() const = 0;
    };

    //==============================================================================
    ProjectSession (LoopEngine& engine, Host& host);
    ~ProjectSession();

    //==============================================================================
    /** The legal folder name of what was typed: no character a file name may not hold, no
        control character, at most 200 bytes; empty when nothing of it can be used. Any thread.
    */
    static juce::String legalProjectName (const juce::String& typed);

    /** The legal form of typed, or of fallback when typed has no legal character. Any thread. */
    static juce::String usableProjectName (const juce::String& typed, const juce::String& fallback);

    /** What a name prompt says under its editor: the characters typed that cannot be used, a
        cut, and the name the loop gets; empty when the typed name is used as it stands. Any thread.
    */
    static juce::String describeProjectName (const juce::String& typed, const juce::String& fallback);

    /** The first of name, name_2, ... that names nothing in library. Any thread. */
    static juce::String freeProjectName (const juce::File& library, const juce::String& name);

    /** Makes the first free folder of name, name_2, ... in the library, so that no other copy
        of the program claims it; none when none could be made. Any thread.
    */
    static juce::File claimProjectFolder (const juce::File& library, const juce::String& name);

    /** Where the share's file chooser starts: fileName in the Documents folder, made when
        missing, else in the home folder. Any thread.
    */
    static juce::File shareChooserStart (const juce::String& fileName);

    //==============================================================================
    /** The project.xml of the current project; none for a new project not saved yet. Message thread. */
    const juce::File& getCurrentProjectFile() const noexcept { return currentProjectFile; }

    /** The scratch folder this copy autosaves into: the shared one until the start-up claim
        says otherwise. Message thread.
    */
    juce::File scratchDirectory() const;

    /** The folder of this copy's recovery copy of a named project. Message thread. */
    juce::File recoveryDirectory() const;

    /** True while the current project is the scratch project, which autosaves. Message thread. */
    bool inScratchContext() const;

    /** True when this copy owns the shared scratch and recovery folders (the first copy
        running), and so names the project the next start opens. Message thread.
    */
    bool ownsSharedFolders() const;

    /** True once a change was marked since the last save or load. Message thread. */
    bool isMarkedDirty() const noexcept { return projectDirty; }

    /** True while saves, shares or exports the user asked for have not completed. Message thread. */
    bool isSaving() const noexcept { return savesInFlight > 0; }

    /** Why the last autosave failed; empty once a save succeeds. Message thread. */
    const juce::String& getAutosaveFailure() const noexcept { return autosaveFailure; }

    /** True while a load's tracks are still being installed. Message thread. */
    bool isLoading() const noexcept { return pendingLoad != nullptr; }

    /** True while a zip import runs. Message thread. */
    bool isImporting() const noexcept { return zipImport.isBusy(); }

    /** True when the current project's folder lacks something the session holds: a change
        marked dirty, or anything the engine holds that differs from what the last write there
        left. Waits for a write still running. Marks a named project dirty when it finds so. Message thread.
    */
    bool projectHasUnsavedChanges();

    //==============================================================================
    /** At start-up, once the device runs: claims the scratch folders, repairs what a crash left,
        opens the last project (or a fresh scratch one), offers a newer recovery copy, and starts
        the autosave. Message thread.
    */
    void attemptAutoLoadLastProject();

    /** Before the window goes: waits for the writes and gives up this copy's claim on its
        folders, keeping its own scratch for the next start while it is the current project. Message thread.
    */
    void close();

    /** The autosave's tick: writes the scratch project when it changed, or a recovery copy of
        a named project that did; a tick that finds a write or a load running does nothing. Message thread.
    */
    void periodicAutosaveTick();

    /** A change the engine's content does not show (a setting, a track moved): the project
        needs a save. Message thread.
    */
    void markProjectDirty();

    /** A loop event was shown: an import started before it no longer replaces the project. Message thread. */
    void noteLoopEventPublished() noexcept { ++loopEventsPublished; }

    //==============================================================================
    /** Before the current project is replaced: asks to keep a scratch project's loops or to save
        a named project's changes, saving them when asked, then runs then (unless cancelled). Message thread.
    */
    void saveCurrentThen (std::function<void()> then);

    /** Saves the current project into its folder (as a new project when it has none), then
        runs then once the write succeeded. Message thread.
    */
    void overwriteCurrentProject (std::function<void()> then);

    /** Asks for a name and saves the project as a new folder of the library, then runs then.
        Message thread.
    */
    void saveProjectAsNew (std::function<void()> then);

    /** Writes the project into folder on the writer thread, then, on the message thread, makes
        it the current project and runs then. silent: no log line nor warning of its own and the
        recovery copy stays. onFailure, when set, runs instead of the warning of a failed write.
    */
    void saveProjectToDirectory (const juce::File& folder, std::function<void()> then, bool silent,
                                 std::function<void (const juce::String& error)> onFailure = {});

    /** The warning band's save after a failed autosave: a named project is saved in place, any
        other asks for a name. Message thread.
    */
    void saveFromWarningBand();

    /** Asks for a new name and renames the current project's folder. Message thread. */
    void renameCurrentProject();

    /** Renames folder, the current project's, from oldName to name (a legal name); nothing for
        an empty or unchanged name. Message thread.
    */
    void renameProjectFolder (const juce::File& folder, const juce::String& oldName, const juce::String& name);

    /** Waits for the writes running or queued, running their completions. Message thread. */
    void finishBackgroundSave();

    /** When a write runs: counts a save in flight and runs then once every write queued has
        completed, and returns true; returns false and runs nothing when none runs. Message thread.
    */
    bool afterWritesThen (std::function<void()> then);

    /** Removes the recovery copy and what names it: the saved project is the one to open. Message thread. */
    void clearRecovery();

    /** Offers the recovery copy of the current project when it is newer than its last save;
        removes it otherwise. Message thread.
    */
    void maybeOfferRecovery();

    //==============================================================================
    /** Replaces the project with a fresh, empty scratch project, which autosaves. Message thread. */
    void enterFreshScratch();

    /** Replaces the project with an empty one without a folder nor a tempo. Message thread. */
    void startNewProject();

    //==============================================================================
    /** How a load began: it failed (changing nothing) or emptied the engine to install the project. */
    struct LoadStart
    {
        juce::Result result = juce::Result::ok();

        /** Failed because a take was recorded or changed while the project was read: the
            session it would have replaced stays open.
        */
        bool sessionChanged = false;
    };

    using LoadStarted = std::function<void (const LoadStart&)>;

    /** Starts a load: reads and checks the project and its memory on a thread of its own; a
        later tick then empties the engine and starts installing the tracks, a tick at a time
        (or at once through completeProjectLoad). Fails, changing nothing, for a project it
        cannot or may not open, or when a take was recorded or changed meanwhile;
        warnOnScreen: says so in a warning too. onStarted, when
        given, hears how it began, unless another load or a new project replaced it first.
        Message thread.
    */
    void loadProjectFromFile (const juce::File& projectXml, bool makeCurrent, bool warnOnScreen = true, LoadStarted onStarted = {});

    /** Begins the load once its plan is made, then installs what was read, at most one loop a
        call unless wait (the call that begins it installs nothing); true once the load has ended.
        Message thread.
    */
    bool continueProjectLoad (bool wait);

    /** Installs the rest of a running load before it returns. Message thread. */
    void completeProjectLoad();

    /** The whole session as a project snapshot, a running load completed first. Message thread. */
    ProjectPersistence::ProjectSnapshot createProjectSnapshot();

    /** After a tempo or signature change: the MIDI files an earlier save wrote follow it. Message thread. */
    void rewriteMidiSidecarsForCurrentProject();

    //==============================================================================
    /** The name a share or an export proposes: the named project's, else a time stamp. Message thread. */
    juce::String exportName() const;

    /** Packs the project into a zip and asks where to write it. Message thread. */
    void exportCurrentProject();

    /** Packs the project into a zip in a private temporary folder on the writer thread, then
        runs onStaged with it (which owns the folder from then on); warns when nothing holds a
        loop or the packing failed.
    */
    void stageShareZip (std::function<void (const juce::File& zip)> onStaged);

    /** Copies a staged zip to chosen on the writer thread (none: the share was cancelled) and
        removes the staging folder.
    */
    void finishShare (const juce::File& zip, const juce::File& chosen);

    /** Asks for a name and writes a copy of the project into the library; the current project
        stays as it is. Message thread.
    */
    void exportSnapshotToLibrary();

    /** The library export of exportSnapshotToLibrary under the name typed. Message thread. */
    void exportSnapshotNamed (const juce::String& typed);

    /** Asks for a zip and imports it into the library; loadAfterImport: opens it after. Message thread. */
    void importProjectFromZip (bool loadAfterImport);

    /** Imports the zip chosen into the library in the background, the label showing how far it
        is; loadAfterImport: opens it after, unless the session changed meanwhile. Message thread.
    */
    void importChosenZip (const juce::URL& chosen, bool loadAfterImport);

    /** Opens the current project's folder (the library for the scratch project) in the desktop's
        file manager. Message thread.
    */
    void openCurrentLoopFolder();

private:
    friend struct ::ProjectSessionTestAccess;

    using CallbackTimer = bramble::CallbackTimer;

    //==============================================================================
    void promptKeepScratchThen (std::function<void()> then);
    void promptSaveNamedThen (std::function<void()> then);
    void promptSaveGate (const juce::String& title, const juce::String& message, const juce::String& keepLabel,
                         const juce::String& discardLabel, void (ProjectSession::*keep) (std::function<void()>), std::function<void()> then);
    void startScratchAutosave();
    void autosaveScratchIfNeeded();
    void writeRecoverySnapshot();
    void repairProjectFoldersAtStart();
    void showCleanProject (const juce::String& logLine);

    // Empties the scratch folder and makes it the current project, which autosaves there.
    void makeScratchCurrent();
    void finishZipImport (const ProjectPersistence::ImportResult& imported, bool loadAfterImport);
    juce::uint64 sessionChangeMark();
    bool anyTrackTakingAudio() const;
    bool sessionHasLoops() const;
    void showImportProgress();
    void adoptSavedProject (const juce::File& folder, const ProjectPersistence::SaveResult& result);
    void setAutosaveFailure (const juce::String& error);
    void claimScratchFolders();
    void rememberLastProject (const juce::File& projectXml);
    void offerLeftoversOfOtherCopies();
    ProjectSnapshotter::Frame snapshotFrame() const;
    void cancelProjectLoad();

    // Keeps a track file the load could not read under a name no save removes; the name it is
    // kept under.
    juce::String keepUnreadableFile (const juce::File& file);

    // Makes the loaded project's master loop the master, or the first track whose audio was read.
    void restoreMasterTrack (const ProjectPersistence::ProjectMetadata& metadata, const ProjectPersistence::LoadPlan& plan);

    // After a save of folder: the kept unreadable files of tracks the user deleted go.
    void dropKeptFilesOfDeletedTracks (const juce::File& folder);

    // The start-up load of the last project, then then; one that fails is kept and a fresh
    // scratch starts.
    void restoreLastProject (const juce::File& projectXml, std::function<void()> then);

    // After a failed start-up load: keeps the last project and its autosaved copy out of the
    // scratch folder's way, then starts a fresh scratch project, or makes the session that
    // changed meanwhile the scratch project.
    void keepUnopenedLastProject (const juce::File& projectXml, const LoadStart& start);

    // Empties the engine for the planned load and starts reading its audio; false, the load
    // ended, when it fails.
    bool beginPlannedLoad (ProjectLoadPlanner::Planned planned);

    // True when what a load replaces holds the same takes as when it began, none recording.
    bool takesUnchangedSince (const EngineContentMark& mark) const;

    //==============================================================================
    LoopEngine& engine;
    Host& host;

    juce::File currentProjectFile;
    bool projectDirty = false;
    CallbackTimer autosaveTimer;

    // Every snapshot and project write (the autosave tick's, saves, shares, library exports),
    // one at a time; each step of an autosave is reported on the writer thread.
    ProjectSnapshotter backgroundSave { engine };
    ProjectPersistence::SaveStepHook backgroundSaveStep;

    // Saves, shares and exports the user asked for that have not completed.
    int savesInFlight = 0;

    // Why the last autosave failed; empty once a save succeeds.
    juce::String autosaveFailure;

    // Counts the changes; the recovery copy holds those up to recoveryGeneration (none: kNoRecovery).
    static constexpr juce::uint64 kNoRecovery = ~juce::uint64 {};
    juce::uint64 dirtyGeneration = 0, recoveryGeneration = kNoRecovery;

    // Which scratch and recovery folders this copy writes; claimed at the start-up choice (the
    // shared ones until then). Only the copy owning the shared ones names projects in the settings.
    std::unique_ptr<ScratchOwnership> scratchOwnership;

    /** A load being planned, or whose audio is still being read; loadTimer installs it a track at a time. */
    struct PendingLoad
    {
        juce::File projectXml;
        bool makeCurrent = false, warnOnScreen = true;
        LoadStarted onStarted;

        // Until the plan is made; the takes it replaces as they were when it began.
        std::unique_ptr<ProjectLoadPlanner> planner;
        EngineContentMark takesAtStart;

        ProjectPersistence::ProjectMetadata metadata;
        ProjectPersistence::LoadPlan plan;
        std::unique_ptr<TrackAudioReader> reader;
        size_t next = 0;
        int loops = 0;

        // What the window says at the end: tracks whose files could not be read (with the
        // names they are kept under and why), tracks left without audio, and rates other than
        // the device's.
        std::map<int, juce::StringArray> unreadable, unreadableReasons;
        juce::Array<int> missing;
        juce::StringArray rateNotes;
    };

    std::unique_ptr<PendingLoad> pendingLoad;
    CallbackTimer loadTimer;

    /** The files of the current project a load could not read, by the serial of their track:
        kept until the track is deleted, then removed by the next save.
    */
    std::map<juce::uint32, juce::Array<juce::File>> keptUnreadableFiles;

    /** A zip import running in the background; the label shows how far it is. */
    struct RunningImport
    {
        juce::String zipName;
        juce::uint64 sessionMark = 0;
        juce::uint32 startedMs = 0;
    };

    RunningImport runningImport;
    juce::uint64 loopEventsPublished = 0;
    CallbackTimer importTimer;
    ZipImportJob zipImport;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProjectSession)
    JUCE_DECLARE_NON_COPYABLE (ProjectSession)
};

} // namespace bramble
