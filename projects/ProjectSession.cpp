/*
 * Keeps the running loop session and its project folder in step: saving, autosaving, recovery,
 * renaming, zip export and import, and loading. Queued disk work gets a frame of settings read on
 * the calling thread, and its completion callback then updates the current project file, the dirty
 * state and the labels. A load is driven by a timer in two phases: a planner reads and decides
 * while the engine keeps its session, then beginPlannedLoad empties the engine and
 * continueProjectLoad installs the tracks in order. Code that replaces the session first finishes
 * the running write and cancels a pending load.
 */
#include "projects/ProjectSession.h"

#include "core/AppDataFolder.h"
#include "core/AppSettings.h"
#include "core/DesktopOpener.h"
#include "engine/LoopEngine.h"
#include "projects/AbletonExport.h"
#include "projects/DurableFile.h"
#include "projects/EngineSession.h"
#include "projects/ScratchFolderSwap.h"
#include "projects/TrackFiles.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace bramble
{
namespace
{
constexpr auto kProjectFileName = "project.xml";
// Names in this form sort by time and hold only digits and a dash, so legalProjectName returns
// them unchanged. Two made within the same second are equal; claimProjectFolder then tells them
// apart with a suffix.
constexpr auto kTimestampFormat = "%Y%m%d-%H%M%S";
constexpr auto kNoLegalNameLine = "Save: name is empty or has no legal characters";
// Counted in UTF-8 bytes, as common file systems count a name, not in characters. Of their usual
// 255 bytes, 200 leaves 55 for what is added later, such as "_9999" in claimProjectFolder or
// ".zip" in stageShareZip.
constexpr int kMaxNameBytes = 200;
// What juce::File::createLegalFileName removes.
constexpr auto kIllegalNameCharacters = "\"#@,;:<>*^|?\\/";
// A tick that cannot write leaves its changes to the next one, so this is the shortest time
// between two autosaves and not a bound on how old the copy on disk may be.
constexpr int kAutosaveIntervalMs = 15000;
// This is also the grain at which an import is cancelled: the copy loop looks at the cancel flag
// once for each buffer of this size.
constexpr int kCopyBufferBytes = 16384;

// How often a running import's progress is shown, and after how long it is first shown.
constexpr int kImportProgressMs = 100;
constexpr int kImportProgressAfterMs = 500;

// How long an import waits to reach a chosen file that is not local: a quit waits no longer.
constexpr int kImportConnectTimeoutMs = 10000;

// Answers to promptSaveGate's question. Only keep and discard are acted on; kGateCancel, or any
// other number, leaves the session as it is and drops the action that was to follow.
enum GateAnswer
{
    kGateKeep = 1,
    kGateDiscard = 2,
    kGateCancel = 3
};

// Answers to maybeOfferRecovery's question. Anything but kRecoveryRestore deletes the recovery
// copy there, which is why kRecoveryRestore is also what that call passes as the answer after the
// buttons.
enum RecoveryAnswer
{
    kRecoveryRestore = 1,
    kRecoveryDiscard = 2
};

// Makes a new object at each call, on the message thread as well as on the writer thread. Nothing
// stored in the object outlasts the expression or scope that asked for it, so state between calls
// has to live on disk.
ScratchFolderSwap folderSwap()
{
    return ScratchFolderSwap (AppDataFolder::get());
}

/** Writes a snapshot as the project in folder. A program-owned folder is written whole beside
    itself, then swapped in. Any thread, one write of a folder at a time.
*/
ProjectPersistence::SaveResult writeProjectFolder (const ProjectPersistence::ProjectSnapshot& snapshot,
                                                   const juce::File& folder, bool wholeFolder,
                                                   const ProjectPersistence::SaveStepHook& onStep = {})
{
    ProjectPersistence::SaveResult result;
    // The swap hands back only a juce::Result, so the full SaveResult, with its track count and
    // Live set flag, is kept through the captured variable. The third argument stays the real
    // folder even when the files go into another one first, so that the Live set's paths are right
    // after the swap.
    const auto save = [&] (const juce::File& into) {
        result = ProjectPersistence::saveProject (snapshot, into, folder, onStep);
        return result.ok ? juce::Result::ok() : juce::Result::fail (result.error);
    };

    if (! wholeFolder)
    {
        // The wrapper's own outcome decides: a failure it returns replaces ok and error in the
        // result, whatever the save itself stored there.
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
        // The save named project.xml in the folder it was given, which is not where the project is
        // after the swap. The path is set again here because adoptSavedProject makes it the
        // current project file.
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

// The copy is a child of the recovery folder, not the folder itself. What is written beside it
// before a swap therefore stays inside the recovery folder, and clearRecovery takes it away
// together with that folder.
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
    // mkdtemp writes the name it chose over the six X's, so the path must sit in a writable
    // buffer, and the result is read back from that same buffer. It creates the folder with access
    // for its owner only. On failure the caller gets an empty File and must test for it.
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
    // Each failure returns before commit, so a target that already exists keeps its old content
    // until a complete, synced copy takes its place.
    juce::FileInputStream in (source);

    if (! in.openedOk())
        return juce::Result::fail ("could not read " + source.getFullPathName());

    DurableFile durable (target);
    auto out = durable.openStream();

    if (out == nullptr)
        return juce::Result::fail ("could not create a file in " + target.getParentDirectory().getFullPathName());

    // The count is compared with the size of the source, so a copy that ends early fails here even
    // when the output stream reports no error, for example when reading stopped halfway.
    if (out->writeFromInputStream (in, -1) != source.getSize() || ! out->getStatus().wasOk())
        return juce::Result::fail ("could not write " + target.getFullPathName());

    // The stream buffers its last bytes, so a full disk may show only at the flush. That is why
    // the status is tested a second time.
    out->flush();

    if (! out->getStatus().wasOk())
        return juce::Result::fail ("could not write " + target.getFullPathName());

    // The stream is closed before the sync and the commit, so no handle with buffered data is left
    // when the file takes its final name. Syncing before the commit keeps a power cut from leaving
    // the new name on incomplete data.
    out.reset();

    if (const auto synced = durable.sync(); synced.failed())
        return synced;

    return durable.commit();
}

// The track count of a project file that names none.
constexpr int kDefaultTrackCount = 2;

// How often a load whose audio is still being read installs what was read.
constexpr int kLoadTickMs = 10;

juce::String loadingText (const juce::File& folder, size_t done, size_t total)
{
    return "Loading " + folder.getFileName() + ": " + juce::String ((int) done) + " of " + juce::String ((int) total) + " tracks";
}

// A rate as a whole number of hertz where it is one; the file's rate can be any finite value.
juce::String formatRate (double rate)
{
    // 44100.0 gives "44100" and 47952.047 gives "47952.05". The bound keeps the cast within the
    // range of a 64-bit integer, since converting a larger double would be undefined; such a rate
    // is printed as a double instead.
    return rate == std::floor (rate) && std::abs (rate) < 1.0e15 ? juce::String ((juce::int64) rate) : juce::String (rate, 2);
}

// How audio recorded at one rate sounds played at another.
juce::String soundsAt (double recorded, double playing)
{
    // The samples stay the same and only the clock differs: a loop of 44100 samples recorded at
    // 44100 Hz lasts 1 s, but about 0.92 s at 48000 Hz, so it is faster and higher.
    return recorded < playing ? "faster and higher" : "slower and lower";
}

// "2", "2, 3 and 5": track numbers counted from 1.
juce::String trackNumbers (const juce::Array<int>& indices)
{
    juce::StringArray numbers;

    for (const auto index : indices)
        numbers.add (juce::String (index + 1));

    if (numbers.size() < 2)
        return numbers.joinIntoString ("");

    // For the indices 1, 2 and 4 the strings are "2", "3" and "5". The last is taken off first,
    // the others are joined as "2, 3", and the result is "2, 3 and 5". An empty list and a single
    // number have returned above without an "and".
    const auto last = numbers[numbers.size() - 1];
    numbers.remove (numbers.size() - 1);
    return numbers.joinIntoString (", ") + " and " + last;
}

// What a reader's error says of the file beyond its path: "unsupported channel count: 2050".
juce::String readFailureReason (const juce::String& error, const juce::File& file)
{
    const auto path = file.getFullPathName();

    // The longest lead is tried first: the second is a prefix of it and would leave a reason
    // starting with a colon. An error that is nothing but a lead gives an empty reason, which
    // continueProjectLoad removes before it builds its message.
    for (const auto& lead : { "could not read " + path + ": ", "could not read " + path, "could not parse " + path })
        if (error.startsWith (lead))
            return error.substring (lead.length()).trim().trimCharactersAtEnd (".");

    if (error.startsWith ("empty audio in "))
        return "it holds no audio";

    // An error of another form is kept, with the full path shortened to the file's name, because
    // the warning already names the project.
    return error.replace (path, file.getFileName());
}
} // namespace

//==============================================================================
juce::String ProjectSession::legalProjectName (const juce::String& typed)
{
    // Returns an empty string when nothing usable is left, which callers treat as a refusal. The
    // steps run in order: forbidden characters, control characters, names of dots, length. Each
    // step can leave blanks at an end, hence the repeated trimming.
    auto name = juce::File::createLegalFileName (typed).trim();
    juce::String printable;

    // Drops the control characters below 0x20, the delete character 0x7f and the range 0x80 to
    // 0x9f. It walks whole code points, so a letter encoded in several bytes is judged once and
    // not byte by byte.
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (const auto c = *p; c >= 0x20 && c != 0x7f && ! (c >= 0x80 && c < 0xa0))
            printable += c;

    name = printable.trim();

    // These two names mean the folder itself and its parent. As a child of the library they would
    // point at the library or above it instead of at a new project.
    if (name == "." || name == "..")
        return {};

    // Cuts between code points, so no character is split. With 67 characters of 3 bytes (201
    // bytes), the 67th would take the cut from 198 to 201 bytes, so 66 are kept.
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

// The fallback passes through the same rules as the typed name, so the result can still be empty
// when neither is usable. Callers cannot take a non-empty fallback as a promise of a name.
juce::String ProjectSession::usableProjectName (const juce::String& typed, const juce::String& fallback)
{
    const auto legal = legalProjectName (typed);
    return legal.isNotEmpty() ? legal : legalProjectName (fallback);
}

juce::String ProjectSession::describeProjectName (const juce::String& typed, const juce::String& fallback)
{
    const auto trimmed = typed.trim();
    const auto legal = legalProjectName (trimmed);

    // An empty return means there is nothing to tell: either nothing was typed, or the name is
    // used just as it stands apart from blanks at its ends.
    if (trimmed.isEmpty() || legal == trimmed)
        return {};

    juce::StringArray unusable;
    juce::String cleaned;
    bool control = false;

    // Sorts the characters with the same tests that legalProjectName applies. What is left in
    // cleaned is the name before the rules on dots and length, so a later difference between
    // cleaned and legal shows which of those two rules acted. "a/b:c" puts "/" and ":" in unusable
    // and leaves "abc".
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

    // Characters that survive the cleaning can be refused altogether only for being "." or "..". A
    // legal name that is not empty but shorter than cleaned has been cut for its length.
    if (legal.isEmpty() && cleaned.isNotEmpty())
        said.add ("A name of dots alone cannot be used.");
    else if (legal.isNotEmpty() && legal.length() < cleaned.length())
        said.add ("The name is too long and is cut to its first " + juce::String (legal.length()) + " characters.");

    // Makes the same choice as usableProjectName, so that the name announced is the one that
    // method gives. Change the two together.
    const auto usable = legal.isNotEmpty() ? legal : legalProjectName (fallback);

    if (usable.isEmpty())
        said.add ("Type another name.");
    else
        said.add ("The loop will be named \"" + usable + "\".");

    return said.joinIntoString (" ");
}

// Only looks and reserves nothing: another program can take the name before it is used. With
// "Take" and "Take_2" present the result is "Take_3". Where a new folder is to be made,
// claimProjectFolder tests and makes it in one step.
juce::String ProjectSession::freeProjectName (const juce::File& library, const juce::String& name)
{
    auto candidate = name;

    for (int suffix = 2; library.getChildFile (candidate).exists(); ++suffix)
        candidate = name + "_" + juce::String (suffix);

    return candidate;
}

juce::File ProjectSession::claimProjectFolder (const juce::File& library, const juce::String& name)
{
    // mkdir makes the folder or fails where anything has the name: no other copy of the program
    // claims the same one.
    constexpr int kMaxSuffix = 10000;

    // The library may not exist yet on a first save. Succeeds as well when the folder is already
    // there.
    if (library.createDirectory().failed())
        return {};

    auto candidate = name;

    // The first round tries the plain name, and each later one the suffix set at the end of the
    // round before. The names tried are therefore "name", "name_2" and so on up to "name_9999",
    // and then the claim gives up with an empty File.
    for (int suffix = 2; suffix <= kMaxSuffix; ++suffix)
    {
        const auto folder = library.getChildFile (candidate);

        if (::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0)
            return folder;

        // Only a name already taken is worth another try. A missing permission or a full disk
        // would fail the same way for each suffix, so the claim ends at once.
        if (errno != EEXIST)
            return {};

        candidate = name + "_" + juce::String (suffix);
    }

    return {};
}

// Until claimScratchFolders has run, and wherever the host owns persistence, the shared folder
// beside the library is used. Afterwards the ownership object decides, and a second running copy
// gets a folder of its own. scratchDirectory follows the same rule.
juce::File ProjectSession::recoveryDirectory() const
{
    if (scratchOwnership != nullptr)
        return scratchOwnership->getRecoveryFolder();

    return ProjectPersistence::getProjectsRootDirectory().getSiblingFile ("recovery");
}

juce::File ProjectSession::scratchDirectory() const
{
    if (scratchOwnership != nullptr)
        return scratchOwnership->getScratchFolder();

    return ProjectPersistence::getProjectsRootDirectory().getSiblingFile ("scratch");
}

// A session is in one of three states: in the scratch folder, in a named folder, or, with an empty
// currentProjectFile, in no folder at all. The last is not scratch, so callers that need a folder
// test for it separately.
bool ProjectSession::inScratchContext() const
{
    return currentProjectFile != juce::File() && currentProjectFile.getParentDirectory() == scratchDirectory();
}

//==============================================================================
ProjectSession::ProjectSession (LoopEngine& engineToUse, Host& hostToUse)
    : engine (engineToUse),
      host (hostToUse)
{
}

ProjectSession::~ProjectSession() = default;

void ProjectSession::close()
{
    // The write may still be going into the scratch folder that is released next, so it has to end
    // first. The order also lets its callback settle which project is current before
    // inScratchContext is asked.
    finishBackgroundSave();

    // A second copy's own scratch is kept for the next start only while it is the current project.
    if (scratchOwnership != nullptr)
        scratchOwnership->release (inScratchContext());
}

bool ProjectSession::sessionHasLoops() const
{
    return engine.anyTrackHoldsLoop();
}

void ProjectSession::markProjectDirty()
{
    // Counts each change, even when the project is already dirty: writeRecoverySnapshot compares
    // this number with the one its last copy was made at. Only the first change alters the label,
    // so the host is told just then.
    ++dirtyGeneration;

    if (projectDirty)
        return;

    projectDirty = true;
    host.projectLabelChanged();
}

//==============================================================================
void ProjectSession::saveCurrentThen (std::function<void()> then)
{
    // A scratch loop is asked about whenever it holds anything, even if it was autosaved, because
    // the next scratch project takes over its folder. A named project is asked about only when it
    // differs from its saved state. With nothing to ask, the action runs at once, inside this
    // call.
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

void ProjectSession::promptKeepScratchThen (std::function<void()> then)
{
    promptSaveGate ("Keep this loop?", "Keep your current loop by saving it to the library, or discard it?", "Name and keep", "Discard",
                    &ProjectSession::saveProjectAsNew, std::move (then));
}

void ProjectSession::promptSaveNamedThen (std::function<void()> then)
{
    promptSaveGate ("Unsaved changes", "Save changes to this loop first?", "Save", "Don't save", &ProjectSession::overwriteCurrentProject,
                    std::move (then));
}

// The chosen keep method receives the follow-up action and runs it only after a successful save,
// so a failed or abandoned save stops whatever would have replaced the session. Discard runs it
// straight away. The weak reference covers an answer that arrives after the session is gone.
void ProjectSession::promptSaveGate (const juce::String& title, const juce::String& message, const juce::String& keepLabel,
                                     const juce::String& discardLabel, void (ProjectSession::*keep) (std::function<void()>),
                                     std::function<void()> then)
{
    host.askQuestion (title, message, { { keepLabel, kGateKeep }, { discardLabel, kGateDiscard }, { "Cancel", kGateCancel } }, kGateCancel,
                      [safe = juce::WeakReference<ProjectSession> (this), keep, then] (int answer) {
                          if (safe == nullptr)
                              return;

                          if (answer == kGateKeep)
                              (safe.get()->*keep) (then);
                          else if (answer == kGateDiscard && then != nullptr)
                              then();
                      });
}

//==============================================================================
void ProjectSession::saveProjectAsNew (std::function<void()> then)
{
    host.askForName ("Save loop as...", "Choose a name for this loop:", timestampName(),
                     [safe = juce::WeakReference<ProjectSession> (this), then] (const juce::String& typed) {
                         if (safe == nullptr)
                             return;

                         const auto name = legalProjectName (typed);

                         if (name.isEmpty())
                         {
                             safe->host.logLine (kNoLegalNameLine);
                             safe->host.showWarning ("Couldn't save", "That name has no letters or digits a folder name may hold. Try another name.", true);
                             return;
                         }

                         const auto library = ProjectPersistence::getProjectsRootDirectory();
                         // The folder is made now, before the save is queued, so a second save
                         // under the same name gets another folder even while the first still
                         // waits. It stays empty until then, and writeProjectFolder removes it
                         // again if the save fails and leaves nothing in it.
                         const auto folder = claimProjectFolder (library, name);

                         if (folder == juce::File())
                         {
                             safe->host.logLine ("Save failed: could not make a folder for '" + name + "' in " + library.getFullPathName());
                             safe->host.showWarning ("Couldn't save", "Your loop wasn't saved: no folder could be made for it in " + library.getFullPathName() + ".", true);
                             return;
                         }

                         if (folder.getFileName() != name)
                             safe->host.logLine ("Save: '" + name + "' already exists, saving as '" + folder.getFileName() + "'");

                         safe->saveProjectToDirectory (folder, then, false);
                     });
}

void ProjectSession::overwriteCurrentProject (std::function<void()> then)
{
    // A session without a folder has nothing to overwrite, so it goes through the question for a
    // name. The follow-up action is handed on and still runs after that save.
    if (currentProjectFile == juce::File())
    {
        host.logLine ("No current project; saving as new project");
        saveProjectAsNew (std::move (then));
        return;
    }

    saveProjectToDirectory (currentProjectFile.getParentDirectory(), std::move (then), false);
}

void ProjectSession::saveProjectToDirectory (const juce::File& folder, std::function<void()> then, bool silent,
                                             std::function<void (const juce::String&)> onFailure)
{
    // A load still installing its tracks ends first, so that the copy holds the whole project.
    completeProjectLoad();

    // The copy and the write run on the writer thread, after any write still running. A change
    // made meanwhile marks the project dirty again; a failed save leaves it dirty.
    projectDirty = false;
    // A counter and not a flag, because several writes can wait in the queue. Each callback that
    // finds the session alive takes off the one its own call added.
    ++savesInFlight;
    host.projectLabelChanged();

    // The scratch folder belongs to the program: it is written whole beside itself, then swapped.
    backgroundSave.queueWrite (
        snapshotFrame(),
        [folder, wholeFolder = folder == scratchDirectory()] (const ProjectPersistence::ProjectSnapshot& snapshot) {
            return writeProjectFolder (snapshot, folder, wholeFolder);
        },
        [safe = juce::WeakReference<ProjectSession> (this), folder, then, silent,
         onFailure] (const ProjectPersistence::SaveResult& result) {
            if (safe == nullptr)
                return;

            auto& c = *safe.get();
            --c.savesInFlight;
            c.host.projectLabelChanged();

            if (! result.ok)
            {
                c.host.logLine ("Save failed: " + result.error);
                // Besides setting the flag again, this raises dirtyGeneration, so the next
                // autosave tick does not take an older recovery copy for a current one.
                c.markProjectDirty();

                // A caller's failure handler takes the place of the warning, even when the save is
                // not silent; the log line is written in either case.
                if (onFailure != nullptr)
                    onFailure (result.error);
                else if (! silent)
                    c.host.showWarning ("Couldn't save", "Your loop wasn't saved: " + result.error + "." + (folder.getChildFile (kProjectFileName).existsAsFile() ? " The loop on disk is as it was; your takes are still here, and the next save writes them." : juce::String()),
                                        true);

                return;
            }

            // The project is adopted before the follow-up action runs, because that action may
            // load another project or read the current file.
            c.adoptSavedProject (folder, result);

            // A silent save keeps the recovery copy and adds no success line. For the others the
            // saved folder is now the newest version, so the copy has served its purpose.
            if (! silent)
            {
                c.clearRecovery();
                c.host.logLine ("Saved " + juce::String (result.tracksWritten) + " loop(s) to " + folder.getFullPathName());
            }

            if (then != nullptr)
                then();
        },
        folder);
}

// Runs after each successful save or scratch autosave. Saving under a new name switches the
// session to the new folder here, not when the save was requested, so a failed save leaves the old
// project current.
void ProjectSession::adoptSavedProject (const juce::File& folder, const ProjectPersistence::SaveResult& result)
{
    setAutosaveFailure ({});

    if (! result.liveSetWritten)
        host.logLine ("Live set not written for " + folder.getFullPathName());

    currentProjectFile = result.projectFile;
    rememberLastProject (currentProjectFile);
    host.projectLabelChanged();
    // Only now does the folder hold a project without the deleted tracks. Earlier, the project.xml
    // on disk could still name them, and their kept files would have been lost with no save to
    // replace them.
    dropKeptFilesOfDeletedTracks (folder);
}

void ProjectSession::finishBackgroundSave()
{
    backgroundSave.finish();
}

// Returns false when no write is running, and then the action has not been called: the caller does
// the work itself. Otherwise it returns true and the action follows an empty job queued behind the
// running writes, so the window is not blocked while they finish.
bool ProjectSession::afterWritesThen (std::function<void()> then)
{
    if (! backgroundSave.isBusy())
        return false;

    ++savesInFlight;
    host.projectLabelChanged();

    backgroundSave.queueJob (
        [] {
            ProjectPersistence::SaveResult nothing;
            nothing.ok = true;
            return nothing;
        },
        [safe = juce::WeakReference<ProjectSession> (this), then] (const ProjectPersistence::SaveResult&) {
            if (safe == nullptr)
                return;

            --safe->savesInFlight;
            safe->host.projectLabelChanged();

            if (then != nullptr)
                then();
        });
    return true;
}

// An empty error clears the failure. Comparing first means that a disk that stays full, and fails
// with the same text at each tick, notifies the host once and not every 15 seconds.
void ProjectSession::setAutosaveFailure (const juce::String& error)
{
    if (error == autosaveFailure)
        return;

    autosaveFailure = error;
    host.autosaveFailureChanged();
}

// A scratch loop gets a name and a folder in the library here, since overwriting it would only
// write into the scratch folder that the autosave already uses.
void ProjectSession::saveFromWarningBand()
{
    if (inScratchContext() || currentProjectFile == juce::File())
        saveProjectAsNew (nullptr);
    else
        overwriteCurrentProject (nullptr);
}

void ProjectSession::renameCurrentProject()
{
    if (currentProjectFile == juce::File())
    {
        host.logLine ("Rename: no current project");
        return;
    }

    const auto folder = currentProjectFile.getParentDirectory();
    const auto oldName = folder.getFileName();

    host.askForName ("Rename loop", "New name for this loop:", oldName,
                     [safe = juce::WeakReference<ProjectSession> (this), folder, oldName] (const juce::String& typed) {
                         if (safe != nullptr)
                             safe->renameProjectFolder (folder, oldName, legalProjectName (typed));
                     });
}

void ProjectSession::renameProjectFolder (const juce::File& folder, const juce::String& oldName, const juce::String& name)
{
    // An unusable name arrives here as an empty string, so a cancelled or illegal rename ends
    // quietly, as does one that changes nothing.
    if (name.isEmpty() || name == oldName)
        return;

    // A write still running has the old path. Moving the folder under it would split the project
    // between two places.
    finishBackgroundSave();

    const auto target = folder.getSiblingFile (name);

    if (target.exists())
    {
        host.logLine ("Rename: a project named '" + name + "' already exists");
        host.showWarning ("Couldn't rename", "A loop named \"" + name + "\" is already in your library. Choose another name.", true);
        return;
    }

    if (! folder.moveFileTo (target))
    {
        host.logLine ("Rename: could not move folder to " + target.getFullPathName());
        host.showWarning ("Couldn't rename", "The loop's folder could not be renamed to " + target.getFullPathName() + ".", true);
        return;
    }

    // The Live set is named after its folder and names the files in it.
    AbletonExport::relocateLiveSet (target);
    // The question of unsaved changes is put to the writer by folder, so it has to know the new
    // path. Otherwise the renamed project would look unsaved although nothing in it changed.
    backgroundSave.folderMoved (folder, target);

    auto& settings = AppSettings::get();
    // The old path is kept because the recovery key still holds it, and is compared with it below.
    const auto oldProjectFile = currentProjectFile;
    currentProjectFile = target.getChildFile (oldProjectFile.getFileName());
    rememberLastProject (currentProjectFile);

    // The recovery record must follow the rename: maybeOfferRecovery drops a copy whose target is
    // not the project that is open. A copy of the program without the shared folders keeps its
    // record through scratchOwnership, and only once it has written a recovery copy; the other
    // uses the settings.
    if (! ownsSharedFolders())
    {
        if (recoveryGeneration != kNoRecovery)
            scratchOwnership->noteRecoveryTarget (currentProjectFile);
    }
    else if (settings.getValue ("recoveryTargetLoop") == oldProjectFile.getFullPathName())
    {
        settings.setValue ("recoveryTargetLoop", currentProjectFile.getFullPathName());
    }

    host.projectLabelChanged();
    host.logLine ("Renamed project to '" + name + "'");
}

//==============================================================================
void ProjectSession::startScratchAutosave()
{
    if (host.hostOwnsPersistence())
        return;

    autosaveTimer.callback = [this] { periodicAutosaveTick(); };
    autosaveTimer.startTimer (kAutosaveIntervalMs);
}

void ProjectSession::periodicAutosaveTick()
{
    // A tick that finds the last tick's write still running, or a load still installing its
    // tracks, leaves the changes to the next one.
    if (host.hostOwnsPersistence() || backgroundSave.isBusy() || pendingLoad != nullptr)
        return;

    // The scratch folder is autosaved directly, but a named project is left alone on disk until
    // the user saves, and only a recovery copy is written. With no current project the second
    // branch returns at once, so nothing is autosaved.
    if (inScratchContext())
        autosaveScratchIfNeeded();
    else
        writeRecoverySnapshot();
}

// A set flag is enough, even without a loop. Otherwise a session with loops counts as changed when
// it has no project file, or when its folder does not hold what the engine now holds. The call
// blocks until a running write ends, so the autosave methods test isBusy before they come here.
bool ProjectSession::projectHasUnsavedChanges()
{
    // A write still running counts once it has finished.
    finishBackgroundSave();

    // What the audio thread changed (a take that closed, a stop, a clear, an undo) shows in the
    // engine's content, whenever it happened; the label follows. Without a loop nothing is lost.
    const auto changed = projectDirty
                         || (sessionHasLoops()
                             && (currentProjectFile == juce::File()
                                 || ! backgroundSave.holds (currentProjectFile.getParentDirectory(), snapshotFrame())));

    // A change found only by comparing contents is turned into the flag, so the label and the
    // generation number follow it. The scratch loop is left out and relies on the return value
    // alone.
    if (changed && ! projectDirty && ! inScratchContext())
        markProjectDirty();

    return changed;
}

void ProjectSession::autosaveScratchIfNeeded()
{
    // The order of the tests matters: isBusy comes before projectHasUnsavedChanges, which would
    // otherwise hold up the timer's thread until the write is done. An empty session is not
    // written, so clearing all tracks leaves the last autosave on disk.
    if (! inScratchContext() || backgroundSave.isBusy() || ! sessionHasLoops() || ! projectHasUnsavedChanges())
        return;

    // The snapshot is taken and written on the writer thread. A change made from here on marks
    // the project dirty again, and a failed write leaves it dirty for the next tick.
    const auto folder = scratchDirectory();
    projectDirty = false;

    backgroundSave.startWrite (
        snapshotFrame(),
        [folder, step = backgroundSaveStep] (const ProjectPersistence::ProjectSnapshot& snapshot) {
            return writeProjectFolder (snapshot, folder, true, step);
        },
        [this, folder] (const ProjectPersistence::SaveResult& result) {
            if (result.ok)
            {
                // The same step as after a save by hand, so a good autosave also clears an earlier
                // autosave failure.
                adoptSavedProject (folder, result);
                return;
            }

            host.logLine ("Save failed: " + result.error);
            setAutosaveFailure (result.error);
            markProjectDirty();
        },
        folder);
}

void ProjectSession::writeRecoverySnapshot()
{
    if (inScratchContext() || currentProjectFile == juce::File() || backgroundSave.isBusy() || ! sessionHasLoops()
        || ! projectHasUnsavedChanges())
        return;

    // A copy of what the last one already holds is not written again.
    const auto copy = recoveryCopyIn (recoveryDirectory());

    // Both tests are needed. The number catches changes that were reported through
    // markProjectDirty, and the comparison catches those the audio thread made without a report.
    // If either differs, a new copy is written.
    if (dirtyGeneration == recoveryGeneration && backgroundSave.holds (copy, snapshotFrame()))
        return;

    // Taken now, so that the record names the project the copy was made from, even if another one
    // is current when the write ends.
    const auto target = currentProjectFile.getFullPathName();

    // The keys name the copy only once it is swapped into place.
    backgroundSave.startWrite (
        snapshotFrame(),
        [copy, step = backgroundSaveStep] (const ProjectPersistence::ProjectSnapshot& snapshot) {
            // clearRecovery deletes the whole recovery folder, so it is made again before each
            // copy.
            copy.getParentDirectory().createDirectory();
            return writeProjectFolder (snapshot, copy, true, step);
        },
        [this, target, generation = dirtyGeneration] (const ProjectPersistence::SaveResult& result) {
            // recoveryGeneration keeps its old value here, so a later tick tries again while the
            // project stays changed. The dirty flag is not touched in either outcome, because a
            // recovery copy does not save the project itself.
            if (! result.ok)
            {
                host.logLine ("Autosave copy failed: " + result.error);
                setAutosaveFailure (result.error);
                return;
            }

            // The number from the start of the write is stored, not the present one. If the copy
            // began at generation 7 and a change during the write made it 8, the two differ at the
            // next tick and a fresh copy is made.
            recoveryGeneration = generation;
            setAutosaveFailure ({});

            if (! ownsSharedFolders())
            {
                scratchOwnership->noteRecoveryTarget (juce::File (target));
                return;
            }

            auto& settings = AppSettings::get();
            settings.setValue ("recoveryTargetLoop", target);
            // Milliseconds stored as text, to be compared with the modification time of
            // project.xml at the next start.
            settings.setValue ("recoveryWrittenAtMs", juce::String (juce::Time::currentTimeMillis()));
        },
        copy);
}

// The running write is finished first, since it could be the recovery copy itself: its callback
// would otherwise write the settings keys after they were removed. Resetting the generation makes
// the next tick with unsaved changes write a new copy.
void ProjectSession::clearRecovery()
{
    finishBackgroundSave();
    recoveryGeneration = kNoRecovery;
    const auto folder = recoveryDirectory();
    folderSwap().remove (recoveryCopyIn (folder));
    folder.deleteRecursively();

    // The keys in the settings belong to the copy of the program that owns the shared folders.
    // Another one has deleted only its own recovery folder by now and leaves them alone.
    if (! ownsSharedFolders())
        return;

    auto& settings = AppSettings::get();
    settings.removeValue ("recoveryTargetLoop");
    settings.removeValue ("recoveryWrittenAtMs");
}

// Needs the current project to be set already, so at start it runs from the load's callback and
// not before it. Whatever is not offered is cleared, which means that a copy for another project
// does not stay behind.
void ProjectSession::maybeOfferRecovery()
{
    if (host.hostOwnsPersistence())
        return;

    auto& settings = AppSettings::get();
    const auto target = settings.getValue ("recoveryTargetLoop");
    const auto writtenAt = settings.getValue ("recoveryWrittenAtMs").getLargeIntValue();
    const auto copyXml = recoveryCopyIn (recoveryDirectory()).getChildFile (kProjectFileName);

    // Offered only when the record names the open project, the copy has a project.xml, and the
    // copy is newer than the last save. With project.xml changed at 2000 ms, a copy from 2500 is
    // offered and one from 1500 or 2000 is dropped. A missing time reads as 0 and so counts as
    // old.
    if (target.isEmpty() || ! copyXml.existsAsFile() || currentProjectFile == juce::File() || target != currentProjectFile.getFullPathName()
        || inScratchContext() || currentProjectFile.getLastModificationTime().toMilliseconds() >= writtenAt)
    {
        clearRecovery();
        return;
    }

    // Restore is the safe answer: the saved project stays as it is on disk and the copy is kept
    // until the next successful save.
    host.askQuestion ("Restore autosave?",
                      "Brambletune has a more recent autosave of \"" + currentProjectFile.getParentDirectory().getFileName()
                          + "\" than its last save (it may not have been saved before closing). Restore the autosaved version?",
                      { { "Restore", kRecoveryRestore }, { "Discard", kRecoveryDiscard } }, kRecoveryRestore,
                      [safe = juce::WeakReference<ProjectSession> (this), copyXml] (int answer) {
                          if (safe == nullptr)
                              return;

                          if (answer != kRecoveryRestore)
                          {
                              safe->clearRecovery();
                              return;
                          }

                          // The second argument is false, so the tracks come from the copy while
                          // the named project stays current and a Save writes to its folder. A
                          // load that fails leaves the copy in place.
                          safe->loadProjectFromFile (copyXml, false, true, [safe] (const LoadStart& start) {
                              if (safe == nullptr || start.result.failed())
                                  return;

                              // beginPlannedLoad has just cleared the flag, as for any load, but
                              // here the engine holds what the project's own folder does not, so
                              // it is set again.
                              safe->projectDirty = true;
                              safe->host.projectLabelChanged();
                              safe->host.logLine ("Restored autosave; Save to write it back to the loop");
                          });
                      });
}

void ProjectSession::repairProjectFoldersAtStart()
{
    auto swap = folderSwap();

    const auto library = ProjectPersistence::getProjectsRootDirectory();

    // A braced list is evaluated from left to right, so both folders are repaired before leftovers
    // are cleared away. This runs at start before a project is loaded, and an empty line means
    // there was nothing to report.
    for (const auto& line : { swap.repair (scratchDirectory()), swap.repair (recoveryCopyIn (recoveryDirectory())), swap.removeImportStaging (library),
                              swap.removePartialFiles ({ scratchDirectory(), recoveryCopyIn (recoveryDirectory()), library }) })
        if (line.isNotEmpty())
            host.logLine (line);
}

void ProjectSession::claimScratchFolders()
{
    if (scratchOwnership != nullptr || host.hostOwnsPersistence())
        return;

    // From here on scratchDirectory and recoveryDirectory take their paths from this object, so
    // the claim has to come before anything that reads, repairs or writes those folders. A
    // repeated call returns above and keeps the first claim.
    scratchOwnership = std::make_unique<ScratchOwnership> (AppDataFolder::get());

    if (ownsSharedFolders())
        return;

    // The settings file is written whole from memory: this copy's would undo the other's.
    if (! host.isScreenshotRun())
        AppSettings::makeReadOnly();

    host.logLine ("Another copy of Brambletune holds the scratch loop: this copy autosaves into "
                  + scratchOwnership->getOwnFolder().getFullPathName() + ", and keeps its settings until it quits only");
}

// Returns false only when scratchOwnership exists. Callers rely on this and use the pointer
// without a test once they have seen false.
bool ProjectSession::ownsSharedFolders() const
{
    return scratchOwnership == nullptr || scratchOwnership->ownsSharedFolders();
}

void ProjectSession::rememberLastProject (const juce::File& projectXml)
{
    // The copy that owns the shared folders says what the next start opens.
    if (! ownsSharedFolders())
        return;

    if (projectXml == juce::File())
        AppSettings::get().removeValue ("lastProjectFile");
    else
        AppSettings::get().setValue ("lastProjectFile", projectXml.getFullPathName());
}

// Folders that other copies left behind are moved under the library and named to the user, but
// none is opened, so the session at start does not depend on them.
void ProjectSession::offerLeftoversOfOtherCopies()
{
    if (scratchOwnership == nullptr)
        return;

    juce::StringArray lines;
    const auto adopted = scratchOwnership->adoptLeftovers (ProjectPersistence::getProjectsRootDirectory(), lines);

    for (const auto& line : lines)
        host.logLine (line);

    if (adopted.isEmpty())
        return;

    constexpr int kNamesShown = 4;
    juce::StringArray names;

    // Six adopted folders give four quoted names followed by "and 2 more"; with four or fewer,
    // each is named.
    for (int i = 0; i < juce::jmin (kNamesShown, adopted.size()); ++i)
        names.add ("\"" + adopted[i].getFileName() + "\"");

    if (adopted.size() > kNamesShown)
        names.add ("and " + juce::String (adopted.size() - kNamesShown) + " more");

    host.showWarning ("Loops kept from another copy",
                      "Another copy of Brambletune ended without saving its loops. They are kept in your library as " + names.joinIntoString (", ")
                          + ": open them with Open loop.",
                      true);
}

void ProjectSession::attemptAutoLoadLastProject()
{
    // Comes first because the answer decides which folders the rest of the start may touch: the
    // shared ones are repaired, and the last project is opened, only by the copy that owns them.
    claimScratchFolders();

    if (! ownsSharedFolders())
    {
        // The last project is most likely open in the copy that owns the shared folders.
        offerLeftoversOfOtherCopies();
        enterFreshScratch();
        startScratchAutosave();
        return;
    }

    // The last project may be the scratch loop, so the repair comes before the test below for
    // whether its file exists.
    repairProjectFoldersAtStart();
    offerLeftoversOfOtherCopies();

    const auto last = AppSettings::get().getValue ("lastProjectFile");

    if (last.isEmpty())
    {
        enterFreshScratch();
    }
    else if (const juce::File file (last); file.existsAsFile())
    {
        // The autosave waits while the load runs; the recovery copy is offered once it began.
        restoreLastProject (file, [safe = juce::WeakReference<ProjectSession> (this)] {
            if (safe != nullptr)
                safe->maybeOfferRecovery();
        });
        startScratchAutosave();
        return;
    }
    else
    {
        host.logLine ("Last loop no longer at " + last + "; starting a fresh scratch loop");
        enterFreshScratch();
    }

    // Reached only with a new scratch loop as the current project, for which no recovery is
    // offered, so an older recovery copy is cleared here.
    maybeOfferRecovery();
    startScratchAutosave();
}

void ProjectSession::enterFreshScratch()
{
    // The write could be into the scratch folder, which makeScratchCurrent removes, and a pending
    // load would go on installing its tracks into the emptied session. Both end before the engine
    // is touched.
    finishBackgroundSave();
    cancelProjectLoad();
    engine.stopAllTracksImmediate();
    host.setTrackCount (2);
    engine.clearAllTracksUnderLock();
    resetTrackEffects (engine);
    engine.contentCounter.fetch_add (1);

    makeScratchCurrent();
    showCleanProject ("New scratch loop");
}

// Removes the scratch folder from disk, so a caller that wants its content moves it away first.
// The current file it then sets does not exist until the first autosave; if the program ends
// before that, the next start finds no file there and begins a new scratch loop.
void ProjectSession::makeScratchCurrent()
{
    folderSwap().remove (scratchDirectory());
    currentProjectFile = scratchDirectory().getChildFile (kProjectFileName);
    rememberLastProject (currentProjectFile);
}

void ProjectSession::showCleanProject (const juce::String& logLine)
{
    host.tracksReplaced (true);

    // Cleared after the host has been told of the new tracks, so that a change reported during
    // that call does not leave the empty project marked as changed.
    projectDirty = false;
    host.projectLabelChanged();
    host.relayout();
    host.logLine (logLine);
}

void ProjectSession::startNewProject()
{
    finishBackgroundSave();
    cancelProjectLoad();
    engine.stopAllTracksImmediate();
    host.setTrackCount (2);
    engine.clearAllTracksUnderLock();
    resetTrackEffects (engine);

    engine.setTempoBpm (0.0);
    engine.loopBars.store (0);
    engine.setProjectBeatsPerBar (0);
    host.tempoChanged();

    // Without a project file neither kind of autosave writes anything, and the first save asks for
    // a name. Forgetting the last project makes the next start begin with a scratch loop.
    currentProjectFile = juce::File();
    rememberLastProject ({});

    showCleanProject ("Started new unsaved project");
}

//==============================================================================
juce::String ProjectSession::exportName() const
{
    if (inScratchContext() || currentProjectFile == juce::File() || host.hostOwnsPersistence())
        return timestampName();

    return currentProjectFile.getParentDirectory().getFileName();
}

// Success hands the zip to onStaged together with its private temporary folder, and the receiver
// deletes the zip's parent folder when done, as finishShare does. On failure the folder is gone
// already and onStaged is not called; the user gets a warning instead.
void ProjectSession::stageShareZip (std::function<void (const juce::File&)> onStaged)
{
    if (! sessionHasLoops())
    {
        host.logLine ("Share: nothing to export yet (record a loop first)");
        host.showWarning ("Nothing to share yet", "Record a loop first, then share it.", true);
        return;
    }

    // The frame below is read from the engine, so tracks still being loaded must be in place first
    // or the zip would lack them.
    completeProjectLoad();
    ++savesInFlight;
    host.projectLabelChanged();

    // The copy, the folder and its zip are made on the writer thread.
    backgroundSave.queueWrite (
        snapshotFrame(),
        [name = exportName(), libraryFolder = ProjectPersistence::getProjectsRootDirectory().getChildFile (exportName())] (
            const ProjectPersistence::ProjectSnapshot& snapshot) {
            ProjectPersistence::SaveResult staged;
            const auto stage = makePrivateTempFolder ("bramble_export_");

            if (stage == juce::File())
            {
                staged.error = "could not stage export - could not create a private temporary folder";
                return staged;
            }

            // The zip's Live set names the project's folder in the library, where an import puts it.
            const auto projectFolder = stage.getChildFile (name);
            const auto saved = ProjectPersistence::saveProject (snapshot, projectFolder, libraryFolder);

            if (! saved.ok)
            {
                staged.error = "could not stage export - " + saved.error;
                stage.deleteRecursively();
                return staged;
            }

            const auto zip = stage.getChildFile (name + ".zip");
            const auto exported = ProjectPersistence::exportProjectToZip (projectFolder, zip);
            // The unpacked folder goes whether or not the zip was made. On success the temporary
            // folder then holds nothing but the zip, and on failure the rest is deleted with it
            // below.
            projectFolder.deleteRecursively();

            if (! exported.ok)
            {
                staged.error = "export failed - " + exported.error;
                stage.deleteRecursively();
                return staged;
            }

            staged.ok = true;
            // projectFile carries the path of the zip here, not of a project.xml; the callback
            // reads it in that sense.
            staged.projectFile = zip;
            staged.tracksWritten = saved.tracksWritten;
            return staged;
        },
        [safe = juce::WeakReference<ProjectSession> (this), onStaged] (const ProjectPersistence::SaveResult& staged) {
            if (safe == nullptr)
            {
                // With the session gone there is no one to take over the zip, so its temporary
                // folder is deleted here.
                if (staged.ok)
                    staged.projectFile.getParentDirectory().deleteRecursively();

                return;
            }

            --safe->savesInFlight;
            safe->host.projectLabelChanged();

            if (! staged.ok)
            {
                safe->host.logLine ("Share: " + staged.error);
                safe->host.showWarning ("Couldn't share", "Your loop couldn't be packed for sharing: " + staged.error, true);
                return;
            }

            if (onStaged != nullptr)
                onStaged (staged.projectFile);
            else
                staged.projectFile.getParentDirectory().deleteRecursively();
        });
}

void ProjectSession::finishShare (const juce::File& zip, const juce::File& chosen)
{
    // An empty choice means the user cancelled, so the packed zip is thrown away.
    if (chosen == juce::File())
    {
        zip.getParentDirectory().deleteRecursively();
        return;
    }

    ++savesInFlight;
    host.projectLabelChanged();

    backgroundSave.queueJob (
        [zip, chosen] {
            ProjectPersistence::SaveResult copied;
            // A zip already at the chosen place is replaced only by a complete copy. The temporary
            // folder is deleted after success and failure alike, so another attempt packs the loop
            // again.
            const auto result = copyReplacing (zip, chosen);
            copied.ok = result.wasOk();
            copied.error = result.getErrorMessage();
            zip.getParentDirectory().deleteRecursively();
            return copied;
        },
        [safe = juce::WeakReference<ProjectSession> (this), chosen] (const ProjectPersistence::SaveResult& copied) {
            if (safe == nullptr)
                return;

            --safe->savesInFlight;
            safe->host.projectLabelChanged();

            if (copied.ok)
            {
                safe->host.logLine ("Exported project to " + chosen.getFullPathName());
                return;
            }

            safe->host.logLine ("Export: could not write " + chosen.getFullPathName());
            safe->host.showWarning ("Couldn't share", "The zip couldn't be written to " + chosen.getFullPathName() + ": " + copied.error + ".", true);
        });
}

juce::File ProjectSession::shareChooserStart (const juce::String& fileName)
{
    // A fresh home may have no Documents folder yet: it is made, or the home is used.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (documents.isDirectory() || documents.createDirectory().wasOk())
        return documents.getChildFile (fileName);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fileName);
}

void ProjectSession::exportCurrentProject()
{
    // Capturing this directly is sound because stageShareZip calls the function only after finding
    // the session alive. The chooser inside can stay open longer than the session, hence the weak
    // reference there, with a branch that deletes the temporary folder.
    stageShareZip ([this] (const juce::File& zip) {
        host.chooseFileToWrite ("Export loop to zip...", shareChooserStart (zip.getFileName()), "*.zip",
                                [safe = juce::WeakReference<ProjectSession> (this), zip] (const juce::File& chosen) {
                                    if (safe != nullptr)
                                        safe->finishShare (zip, chosen);
                                    else
                                        zip.getParentDirectory().deleteRecursively();
                                });
    });
}

void ProjectSession::exportSnapshotToLibrary()
{
    if (! sessionHasLoops())
    {
        host.logLine ("Export to library: nothing to export yet (record a loop first)");
        host.showWarning ("Nothing to export yet", "Record a loop first, then export it to your library.", true);
        return;
    }

    host.askForName ("Export to library", "Name this loop in your library:", timestampName(),
                     [safe = juce::WeakReference<ProjectSession> (this)] (const juce::String& typed) {
                         if (safe != nullptr)
                             safe->exportSnapshotNamed (typed);
                     });
}

void ProjectSession::exportSnapshotNamed (const juce::String& typed)
{
    const auto name = legalProjectName (typed);

    if (name.isEmpty())
    {
        host.logLine ("Export to library: name is empty or has no legal characters");
        host.showWarning ("Couldn't export", "That name has no letters or digits a folder name may hold. Try another name.", true);
        return;
    }

    const auto library = ProjectPersistence::getProjectsRootDirectory();
    const auto folder = claimProjectFolder (library, name);
    // The name as claimed, which may carry a suffix: "Take" can become "Take_2". The messages use
    // it so that the user finds the right folder.
    const auto free = folder.getFileName();

    if (folder == juce::File())
    {
        host.logLine ("Export to library failed: could not make a folder for '" + name + "' in " + library.getFullPathName());
        host.showWarning ("Couldn't export", "Your loop wasn't exported to the library: no folder could be made for it.", true);
        return;
    }

    completeProjectLoad();
    ++savesInFlight;
    host.projectLabelChanged();

    // Unlike a save, the callback adopts nothing: the current project, its dirty flag and its
    // recovery copy stay as they are, and the session goes on where it was. The library gets a
    // separate copy.
    backgroundSave.queueWrite (
        snapshotFrame(),
        [folder] (const ProjectPersistence::ProjectSnapshot& snapshot) { return writeProjectFolder (snapshot, folder, false); },
        [safe = juce::WeakReference<ProjectSession> (this), free] (const ProjectPersistence::SaveResult& saved) {
            if (safe == nullptr)
                return;

            --safe->savesInFlight;
            safe->host.projectLabelChanged();

            if (saved.ok)
            {
                safe->host.logLine ("Exported " + juce::String (saved.tracksWritten) + " loop(s) to library: " + free);
                return;
            }

            safe->host.logLine ("Export to library failed: " + saved.error);
            safe->host.showWarning ("Couldn't export", "Your loop wasn't exported to the library: " + saved.error, true);
        });
}

//==============================================================================
void ProjectSession::importProjectFromZip (bool loadAfterImport)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    host.chooseFileToRead ("Import loop from zip...",
                           documents.isDirectory() ? documents : juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.zip",
                           [safe = juce::WeakReference<ProjectSession> (this), loadAfterImport] (const juce::URL& chosen) {
                               if (safe != nullptr && ! chosen.isEmpty())
                                   safe->importChosenZip (chosen, loadAfterImport);
                           });
}

void ProjectSession::importChosenZip (const juce::URL& chosen, bool loadAfterImport)
{
    namespace PP = ProjectPersistence;

    // One import at a time, because runningImport and the progress timer describe a single one.
    if (zipImport.isBusy())
    {
        host.logLine ("Import: another import is still running");
        host.showWarning ("Import failed", "Couldn't import that zip: another import is still running.", false);
        return;
    }

    // A name taken from a URL is still escaped, so "My%20Loop.zip" becomes "My Loop.zip" before
    // illegal characters are removed. A local file's name is used without unescaping, since a
    // percent sign in it is a real one.
    auto fileName = juce::File::createLegalFileName (chosen.isLocalFile() ? chosen.getLocalFile().getFileName()
                                                                          : juce::URL::removeEscapeChars (chosen.getFileName()));

    // The name must stand for a file inside the temporary folder; an empty one or one of dots
    // would mean the folder itself or its parent.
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

        // A local folder can be chosen under a name ending in .zip. It is turned into a null
        // stream, so it gives the same error as a file that cannot be opened.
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

            // The error text also steers the loop: a failed open skips it, and an oversized zip or
            // failed write ends it before the next read. The cancel flag is looked at before each
            // buffer, so a cancelled import waits for one read at most.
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

            // The last buffer reaches the disk only here, so a disk that filled up at the very end
            // is noticed by the status test that follows.
            out.flush();

            if (result.error.isEmpty() && ! out.getStatus().wasOk())
                result.error = "could not write temp file " + importFile.getFullPathName();
        }

        // The unpacking starts only when the copy ended without an error. The temporary folder is
        // then removed on each path, and the imported project no longer needs it.
        if (result.error.isEmpty())
            result = PP::importProjectFromZip (importFile, library, &control, limits);

        folder.deleteRecursively();
        return result;
    };

    // The mark is taken before the import starts. finishZipImport compares it with a new one to
    // learn whether anything was played or set meanwhile.
    runningImport = { fileName, sessionChangeMark(), juce::Time::getMillisecondCounter() };
    zipImport.start (job, [this, loadAfterImport] (const PP::ImportResult& imported) { finishZipImport (imported, loadAfterImport); });

    importTimer.callback = [this] { showImportProgress(); };
    importTimer.startTimer (kImportProgressMs);
    host.logLine ("Importing " + fileName);
}

// Called at each tick of the import timer. The elapsed time is an unsigned difference, so it stays
// right when the 32-bit millisecond counter wraps around to zero.
void ProjectSession::showImportProgress()
{
    // A moment's import shows nothing; a longer one says how far it is.
    if (juce::Time::getMillisecondCounter() - runningImport.startedMs < (juce::uint32) kImportProgressAfterMs)
        return;

    const auto total = zipImport.getBytesTotal();
    // Rounds up to whole units of 1048576 bytes: 1 byte shows as 1, 1048576 as 1 and 1048577 as 2,
    // so a small zip is not shown as 0 MB. While the total is still 0, dots are shown instead.
    const auto megabytes = [] (juce::int64 bytes) { return juce::String ((bytes + (1 << 20) - 1) >> 20); };

    host.showProjectProgress ("Importing " + runningImport.zipName
                              + (total > 0 ? ": " + megabytes (zipImport.getBytesDone()) + " of " + megabytes (total) + " MB" : juce::String ("...")));
}

// The project is in the library by the time this runs. Loading it is a second step, taken only if
// it was asked for and the session has neither changed since the start nor a track that is taking
// audio now, so an import does not replace a take made while it ran.
void ProjectSession::finishZipImport (const ProjectPersistence::ImportResult& imported, bool loadAfterImport)
{
    importTimer.stopTimer();
    host.projectLabelChanged();

    if (! imported.ok)
    {
        host.logLine ("Import: " + imported.error);
        host.showWarning ("Import failed", "Couldn't import that zip: " + imported.error + ".", false);
        return;
    }

    const auto name = imported.projectFolder.getFileName();
    host.logLine ("Imported loop to library: " + name);

    if (! loadAfterImport)
        return;

    // What was played while the zip was unpacked stays: the import waits in the library.
    if (sessionChangeMark() != runningImport.sessionMark || anyTrackTakingAudio())
    {
        host.logLine ("Kept the current loop open: it changed during the import");
        host.showWarning ("Imported", "\"" + name + "\" is in your library: open it with Open loop. Your current loop changed during the import, so it stays open.",
                          false);
        return;
    }

    loadProjectFromFile (imported.projectFolder.getChildFile (kProjectFileName), true);
}

// Compare the result for equality only. Multiplying the event count by an odd number gives each
// count its own 64-bit value and spreads small differences over many bits, so that a change in the
// count is unlikely to cancel one in the fingerprint.
juce::uint64 ProjectSession::sessionChangeMark()
{
    // Changes with every loop event and every saved setting of the session.
    return EngineSession::stateFingerprint (engine) ^ (loopEventsPublished * 0x9e3779b97f4a7c15ULL);
}

// An armed track counts too, although it has recorded nothing yet: its take may begin at any
// moment, and replacing the session would lose it.
bool ProjectSession::anyTrackTakingAudio() const
{
    for (int i = 0; i < engine.getNumTracks(); ++i)
        if (const auto state = engine.getTrack (i)->state.load();
            state == LoopStateMachine::State::Armed || state == LoopStateMachine::State::Recording || state == LoopStateMachine::State::Overdub)
            return true;

    return false;
}

//==============================================================================
void ProjectSession::openCurrentLoopFolder()
{
    if (host.hostOwnsPersistence())
        return;

    // The scratch folder is not shown to the user; for it, and for a session without a folder, the
    // library is opened. The folder is created first, since a fresh library may not exist yet.
    const auto folder = inScratchContext() || currentProjectFile == juce::File() ? ProjectPersistence::getProjectsRootDirectory()
                                                                                 : currentProjectFile.getParentDirectory();
    folder.createDirectory();
    DesktopOpener::open (folder.getFullPathName());
}

//==============================================================================
ProjectPersistence::ProjectSnapshot ProjectSession::createProjectSnapshot()
{
    completeProjectLoad();
    return ProjectSnapshotter::take (engine, snapshotFrame());
}

// Gathers the settings and names that go with a snapshot but copies no audio. The host is asked
// for the source names here, so the job on the writer thread need not call it. There is one name
// for each track, in track order.
ProjectSnapshotter::Frame ProjectSession::snapshotFrame() const
{
    ProjectSnapshotter::Frame frame;
    frame.tempoBpm = engine.tempoBpm.load();
    frame.loopBars = engine.loopBars.load();
    frame.rhythmStyle = GrooveMachine::styleId (engine.grooveMachine.getStyleIndex());
    // A rhythm that waits for the next play-all counts as on. A project that is loaded and saved
    // again without being played therefore keeps its rhythm.
    frame.rhythmOn = engine.grooveMachine.isActive() || engine.grooveStartPending.load();
    frame.masterTrack = engine.getMasterTrackIndex();

    for (int i = 0; i < engine.getNumTracks(); ++i)
        frame.sourceNames.push_back (host.trackSourceName (engine.getTrack (i)->inputSource.load()));

    return frame;
}

//==============================================================================
void ProjectSession::loadProjectFromFile (const juce::File& projectXml, bool makeCurrent, bool warnOnScreen, LoadStarted onStarted)
{
    // The write may be going into the very folder that is to be read, so it ends first. A load
    // still pending is given up, because there is room for one only.
    finishBackgroundSave();
    cancelProjectLoad();
    host.logLine ("Loading project: " + projectXml.getFullPathName());

    // Until the plan is made the engine keeps the session; the autosave waits meanwhile.
    pendingLoad = std::make_unique<PendingLoad>();
    pendingLoad->projectXml = projectXml;
    pendingLoad->makeCurrent = makeCurrent;
    pendingLoad->warnOnScreen = warnOnScreen;
    pendingLoad->onStarted = std::move (onStarted);
    const auto limits = EngineSession::loadLimits (engine);
    // Taken before the planner starts. A take made while the files are read then differs from this
    // mark, and beginPlannedLoad refuses to throw it away.
    pendingLoad->takesAtStart = engine.readContentMark();
    pendingLoad->planner = std::make_unique<ProjectLoadPlanner> (projectXml, kDefaultTrackCount, limits, &engine, engine.getNumTracks());

    host.showProjectProgress ("Loading " + projectXml.getParentDirectory().getFileName() + " ...");
    // The tick asks without waiting, so the window stays responsive; completeProjectLoad runs the
    // same method with waiting when the whole project is needed at once.
    loadTimer.callback = [this] { continueProjectLoad (false); };
    loadTimer.startTimer (kLoadTickMs);
}

bool ProjectSession::takesUnchangedSince (const EngineContentMark& mark) const
{
    const auto now = engine.readContentMark();

    // A running or armed take, content still in motion, or another number of tracks is a change
    // already, with no need to compare the tracks one by one.
    if (anyTrackTakingAudio() || ! now.isStill() || now.tracks.size() != mark.tracks.size())
        return false;

    for (size_t i = 0; i < now.tracks.size(); ++i)
    {
        const auto& a = now.tracks[i];
        const auto& b = mark.tracks[i];

        // The serial comes first because an index does not identify a track: after a deletion
        // another track can stand in its place. The other fields find a new take, a layer, MIDI,
        // an undo or another length on the same track.
        if (a.serial != b.serial || a.take != b.take || a.layerGeneration != b.layerGeneration || a.midiGeneration != b.midiGeneration
            || a.undone != b.undone || a.length != b.length)
            return false;
    }

    return true;
}

// Returns false when the load ended before touching the engine, after telling onStarted why.
// Returns true once the engine is emptied and the reader is at work; by then onStarted has run and
// may have replaced pendingLoad, so the caller has to look at it again.
bool ProjectSession::beginPlannedLoad (ProjectLoadPlanner::Planned planned)
{
    namespace PP = ProjectPersistence;

    auto& load = *pendingLoad;
    const auto projectXml = load.projectXml;
    const auto folder = projectXml.getParentDirectory();
    const auto warnOnScreen = load.warnOnScreen;
    auto& metadata = planned.metadata;
    auto& plan = planned.plan;

    const auto fail = [this] (LoadStart start) {
        loadTimer.stopTimer();
        // The load is moved out of the member before its callback runs. That callback can enter a
        // fresh scratch loop or start another load, and must not find the failed one still
        // pending.
        const auto done = std::move (pendingLoad);
        host.projectLabelChanged();

        if (done->onStarted != nullptr)
            done->onStarted (start);

        return false;
    };

    if (! metadata.ok)
    {
        host.logLine ("Load failed: " + metadata.error);

        if (warnOnScreen)
            host.showWarning ("Couldn't open loop", "\"" + folder.getFileName() + "\" could not be opened: " + metadata.error + ".", true);

        return fail ({ juce::Result::fail (metadata.error) });
    }

    // Every buffer the project needs was decided before any is made.
    if (! plan.ok)
    {
        host.logLine ("Load refused: " + projectXml.getFullPathName() + ": " + plan.error);

        if (warnOnScreen)
            host.showWarning ("Couldn't open loop", "\"" + folder.getFileName() + "\" was not opened: " + plan.error + ".", true);

        return fail ({ juce::Result::fail (plan.error) });
    }

    // A take played while the project was read is never thrown away by it.
    if (! takesUnchangedSince (load.takesAtStart))
    {
        const juce::String error ("a take was recorded or changed while it was read");
        host.logLine ("Kept the current loop open: " + error + " (" + projectXml.getFullPathName() + ")");

        if (warnOnScreen)
            host.showWarning ("Kept your loop open",
                              "\"" + folder.getFileName() + "\" was not opened: a take was recorded or changed while it was read, so your current loop stays open.",
                              true);

        // The second value marks the session as changed. keepUnopenedLastProject reads it to keep
        // the new takes instead of starting an empty scratch loop.
        return fail ({ juce::Result::fail (error), true });
    }

    const auto deviceRate = engine.getSampleRate();
    juce::StringArray rateNotes;

    // Compared only when both rates are known, that is above zero. The note is kept for the end of
    // the load, where all rate notes appear in one message.
    if (metadata.sampleRate > 0.0 && deviceRate > 0.0 && metadata.sampleRate != deviceRate)
    {
        host.logLine ("Project saved at " + formatRate (metadata.sampleRate) + " Hz; the device runs at " + formatRate (deviceRate)
                      + " Hz, so its loops play at the device's rate");
        rateNotes.add ("This loop was recorded at " + formatRate (metadata.sampleRate) + " Hz, now playing at " + formatRate (deviceRate)
                       + " Hz: loops play " + soundsAt (metadata.sampleRate, deviceRate) + ".");
    }

    // A file at another rate than its project plays at the device's rate all the same.
    const auto projectRate = metadata.sampleRate > 0.0 ? metadata.sampleRate : deviceRate;
    // A rate of zero is unknown, and each side falls back on the other: a project without a rate
    // takes the device's, and before a device has run the project's rate stands for the playing
    // one.
    const auto playingRate = deviceRate > 0.0 ? deviceRate : projectRate;

    // The plan has one entry for each track of the metadata, in the same order, so k indexes both.
    // The track's place in the engine is its own index field, not k.
    for (size_t k = 0; k < metadata.tracks.size(); ++k)
    {
        const auto& e = plan.entries[k];

        if (e.installed && e.source == PP::EntryLoad::Source::audio && e.fileSampleRate > 0.0 && projectRate > 0.0
            && e.fileSampleRate != projectRate)
        {
            const auto line = "Track " + juce::String (metadata.tracks[k].index + 1) + "'s audio was recorded at " + formatRate (e.fileSampleRate)
                              + " Hz, the project at " + formatRate (projectRate) + " Hz: it plays " + soundsAt (e.fileSampleRate, playingRate);
            host.logLine (line);
            rateNotes.add (line + ".");
        }
    }

    // A file that gives no loop is kept under a name no save removes before anything else.
    std::map<int, juce::StringArray> unreadable, unreadableReasons;
    juce::Array<int> missing;

    for (size_t k = 0; k < metadata.tracks.size(); ++k)
    {
        const auto& t = metadata.tracks[k];
        const auto& e = plan.entries[k];

        if (e.missing && e.installed)
            missing.addIfNotAlreadyThere (t.index);

        // exists follows a symbolic link and says no when its target is missing. The link is
        // tested separately, so that it too is kept under another name and not replaced by the
        // next save.
        if (const auto file = folder.getChildFile (t.file); e.unreadable && (file.exists() || file.isSymbolicLink()))
        {
            unreadable[t.index].addIfNotAlreadyThere (keepUnreadableFile (file));
            unreadableReasons[t.index].addIfNotAlreadyThere (readFailureReason (e.skipReason, file));
        }
    }

    // The list belongs to the project that was open before. It is filled again at the end of the
    // load, when the new tracks have their serials.
    keptUnreadableFiles.clear();

    engine.adoptProjectSampleRate (metadata.sampleRate);
    engine.stopAllTracksImmediate();
    engine.unlinkAllHarmoniesTracks();
    // The planner's empty tracks are on offer only for the change of the track count that follows;
    // what that call leaves is dropped right after it. The tracks were stopped before, since the
    // count may shrink under a playing one.
    engine.offerEmptyTracks (std::move (planned.emptyTracks));
    host.setTrackCount (metadata.trackCount);
    engine.dropOfferedTracks();

    // Settings are applied later only to tracks with something to load. A track the project leaves
    // empty would otherwise go on with the effects of the last session.
    for (int i = 0; i < engine.getNumTracks(); ++i)
        engine.getTrack (i)->effects.setSettings ({});

    engine.clearAllTracksUnderLock();

    // False for a recovery copy: its content goes into the engine, but the project it was made
    // from stays current.
    if (load.makeCurrent)
    {
        currentProjectFile = projectXml;
        rememberLastProject (projectXml);
    }

    projectDirty = false;
    host.projectLabelChanged();

    // The audio files are read on a thread of their own; each tick installs what was read.
    std::vector<TrackAudioReader::Job> jobs;

    // Jobs are added in track order, and only for installed entries with audio.
    // continueProjectLoad takes one result for each entry that passes the same test, in the same
    // order, so the two conditions have to stay alike.
    for (size_t k = 0; k < metadata.tracks.size(); ++k)
        if (const auto& entry = plan.entries[k]; entry.installed && entry.source == PP::EntryLoad::Source::audio)
            jobs.push_back ({ k, folder.getChildFile (metadata.tracks[k].file), entry.lengthSamples });

    load.metadata = std::move (metadata);
    load.plan = std::move (plan);
    load.unreadable = std::move (unreadable);
    load.unreadableReasons = std::move (unreadableReasons);
    load.missing = std::move (missing);
    load.rateNotes = std::move (rateNotes);
    load.reader = std::make_unique<TrackAudioReader> (std::move (jobs), EngineSession::kLoadChannels, &engine);

    host.showProjectProgress (loadingText (folder, 0, load.metadata.tracks.size()));

    // The callback is taken out of the load before it is called, because it can start another load
    // and so destroy this one. For the same reason nothing after it touches the load.
    if (load.onStarted != nullptr)
        std::exchange (load.onStarted, nullptr) ({});

    return true;
}

// Returns true when no load is left to continue and false when it should be called again. With
// wait set, it blocks for the plan and each audio file and installs all tracks in one call;
// without it, it does what is ready and returns.
bool ProjectSession::continueProjectLoad (bool wait)
{
    namespace PP = ProjectPersistence;

    if (pendingLoad == nullptr)
        return true;

    if (pendingLoad->planner != nullptr)
    {
        auto planned = pendingLoad->planner->take (wait);

        if (! planned.has_value())
            return false;

        // Dropping the planner marks the change of phase: from the next call on, a pending load
        // without one goes straight to the installing of tracks.
        pendingLoad->planner.reset();

        if (! beginPlannedLoad (std::move (*planned)))
            return true;

        // The call that begins a load installs nothing unless it waits; onStarted may have
        // replaced the load.
        if (pendingLoad == nullptr || ! wait)
            return pendingLoad == nullptr;

        // A load with a planner is a new one, put there by the callback. It has to be worked off
        // from its first phase, since the caller waits for whatever is now pending.
        if (pendingLoad->planner != nullptr)
            return continueProjectLoad (true);
    }

    auto& load = *pendingLoad;
    const auto& tracks = load.metadata.tracks;
    const auto folder = load.projectXml.getParentDirectory();

    // At most one loop installed a tick: the reader made its buffers, so a tick only swaps them in
    // (and fills them itself where the reader ran short of memory).
    for (bool installed = false; load.next < tracks.size(); ++load.next)
    {
        const auto& t = tracks[load.next];
        const auto& entry = load.plan.entries[load.next];
        auto* track = engine.getTrack (t.index);
        const auto readsAudio = entry.installed && entry.source == PP::EntryLoad::Source::audio;
        const auto installs = entry.installed && entry.source != PP::EntryLoad::Source::none;

        // Stops before the second loop of a tick. Entries that install nothing do not count, so a
        // project with many empty tracks does not need a tick for each.
        if (installs && installed && ! wait)
            break;

        std::optional<TrackAudioReader::Read> read;

        // When the audio is not read yet the loop ends with next unchanged, and the following tick
        // asks for the same track. The result is taken before the test for a missing track,
        // because results come in order: one left behind would be handed to the next track.
        if (readsAudio && ! (read = load.reader->take (wait)).has_value())
            break;

        if (track == nullptr)
            continue;

        if (entry.skipReason.isNotEmpty())
            host.logLine ("Load skipped: " + entry.skipReason);

        if (entry.source == PP::EntryLoad::Source::none)
        {
            if (entry.note.isNotEmpty())
                host.logLine (entry.note);

            continue;
        }

        installed = installed || installs;

        if (readsAudio)
        {
            // Only this track is lost: the file is kept under another name and the load goes on.
            // The failed read still counts as this tick's one loop.
            if (! read->ok)
            {
                host.logLine ("Load skipped: " + read->error);

                if (const auto file = folder.getChildFile (t.file); file.exists() || file.isSymbolicLink())
                {
                    load.unreadable[t.index].addIfNotAlreadyThere (keepUnreadableFile (file));
                    load.unreadableReasons[t.index].addIfNotAlreadyThere (readFailureReason (read->error, file));
                }

                continue;
            }

            // When the reader had memory to prepare the buffers, they are handed to the engine as
            // they are. Otherwise the loop is built here from the plain audio, which takes longer
            // but gives the same track.
            if (read->prepared.has_value())
                engine.installPreparedLoop (*track, *read->prepared, t.inputSource);
            else
                EngineSession::installLoop (engine, *track, &read->audio, read->audio.getNumSamples(), t.inputSource);
        }
        else if (entry.installed)
        {
            // No audio is passed, only the length from the plan, so the track keeps its place and
            // duration and plays silence. restoreMasterTrack does not let such a track set the
            // grid.
            EngineSession::installLoop (engine, *track, nullptr, entry.lengthSamples, t.inputSource);
        }

        if (entry.note.isNotEmpty())
            host.logLine (entry.note);

        EngineSession::applyTrackSettings (engine, *track, t);

        if (entry.readsMidi)
        {
            juce::MidiMessageSequence sequence;
            juce::String error;

            const auto midiFile = folder.getChildFile (t.midiFile);

            // The MIDI comes after the loop it belongs to. If its file cannot be read, the loop
            // and its settings stay, and just that file is put aside under another name.
            if (PP::readTrackMidi (midiFile, engine.getLoopSampleRate(), sequence, error))
                LoopEngine::installTrackMidi (*track, sequence);
            else
            {
                host.logLine ("MIDI sidecar skipped: " + error);

                if (midiFile.exists() || midiFile.isSymbolicLink())
                {
                    load.unreadable[t.index].addIfNotAlreadyThere (keepUnreadableFile (midiFile));
                    load.unreadableReasons[t.index].addIfNotAlreadyThere (readFailureReason (error, midiFile));
                }
            }
        }

        ++load.loops;
    }

    // The installing stopped early, so the count shown is that of the tracks already dealt with,
    // and the timer brings the next try.
    if (load.next < tracks.size())
    {
        host.showProjectProgress (loadingText (folder, load.next, tracks.size()));
        return false;
    }

    loadTimer.stopTimer();
    // From here on no load is pending. The host calls below may ask for a save or a snapshot,
    // which first completes any load; that now returns at once instead of entering this method a
    // second time.
    const auto done = std::move (pendingLoad);
    const auto& metadata = done->metadata;

    engine.setProjectBeatsPerBar (metadata.beatsPerBar);

    engine.stopGroove();

    if (const auto style = GrooveMachine::findStyle (metadata.rhythmStyle); style >= 0)
        engine.grooveMachine.requestStyle (style);

    // Started by the next play-all, never by the load itself.
    engine.grooveStartPending.exchange (metadata.rhythmOn);

    // The tempo and the bar count are left alone where the host has no device controls. A negative
    // bar count in the file is raised to 0.
    if (host.hasDeviceControls())
    {
        engine.setTempoBpm (metadata.tempoBpm);
        engine.loopBars.exchange (juce::jmax (0, metadata.loopBars));
        host.tempoChanged();
    }

    // Needs the loops in place, since it asks each track whether it holds one. It also comes
    // before noteHeld, so that the restored master track is part of what the folder is said to
    // hold and the project does not look changed right away.
    restoreMasterTrack (metadata, done->plan);
    engine.contentCounter.fetch_add (1);

    host.tracksReplaced (false);

    // The folder holds what the engine now holds, until something changes.
    backgroundSave.noteHeld (folder, snapshotFrame());

    host.projectLabelChanged();
    host.relayout();

    // The tracks that could not be read are named, in the log and on screen. A file kept by an
    // earlier load beside a track that now holds a loop is only mentioned.
    auto unreadable = done->unreadable;
    std::map<int, juce::StringArray> earlier;

    for (const auto& kept : done->plan.kept)
    {
        const auto* track = engine.getTrack (kept.index);
        // A file kept by an earlier load is reported as a failure if this load also failed on the
        // track or the track is empty. If the track holds a loop again, the file goes into the
        // quieter group.
        auto& names = unreadable.count (kept.index) > 0 || track == nullptr || ! track->hasLoop() ? unreadable[kept.index] : earlier[kept.index];
        names.addIfNotAlreadyThere (kept.file.getFileName());
    }

    juce::Array<int> unreadableTracks;
    juce::StringArray lines, earlierLines;

    for (const auto* group : { &unreadable, &earlier })
    {
        for (const auto& [index, names] : *group)
        {
            // Stored under the track's serial, because indices shift when a track is deleted.
            // dropKeptFilesOfDeletedTracks later looks for the serial to learn whether the track
            // still exists.
            if (auto* track = engine.getTrack (index))
                for (const auto& name : names)
                    keptUnreadableFiles[track->serial].addIfNotAlreadyThere (folder.getChildFile (name));

            if (group == &earlier)
            {
                earlierLines.add ("Track " + juce::String (index + 1) + ": a file of it an earlier load could not read is kept as "
                                  + names.joinIntoString (", ") + ".");
                continue;
            }

            unreadableTracks.add (index);
            // The reasons were collected without duplicates, but some can be empty. Those are
            // removed, so that the message does not show empty brackets or stray separators.
            auto reasons = done->unreadableReasons[index];
            reasons.removeEmptyStrings();
            lines.add ("Track " + juce::String (index + 1) + " could not be read" + (reasons.isEmpty() ? juce::String() : " (" + reasons.joinIntoString ("; ") + ")")
                       + "; its file is kept as " + names.joinIntoString (", ") + ".");
        }
    }

    for (const auto index : done->missing)
        lines.add ("Track " + juce::String (index + 1) + "'s audio is missing.");

    for (const auto& line : earlierLines)
        host.logLine (line);

    auto loaded = "Loaded project " + done->projectXml.getFullPathName() + " with " + juce::String (engine.getNumTracks()) + " track(s), "
                  + juce::String (done->loops) + " loop(s)";

    if (! unreadableTracks.isEmpty())
        loaded << "; could not read track(s) " << trackNumbers (unreadableTracks);

    if (! done->missing.isEmpty())
        loaded << "; audio missing for track(s) " << trackNumbers (done->missing);

    host.logLine (loaded);

    // Unreadable and missing tracks bring up the warning, and the older kept files and rate notes
    // are added to it, so there is one message at most. Rate notes alone get their own; older kept
    // files alone go only to the log.
    if (! lines.isEmpty())
    {
        lines.addArray (earlierLines);
        lines.addArray (done->rateNotes);
        host.showWarning ("Some tracks couldn't be read", "\"" + folder.getFileName() + "\" opened without them.\n" + lines.joinIntoString ("\n"), true);
    }
    else if (! done->rateNotes.isEmpty())
        host.showWarning ("Loop plays at another rate", done->rateNotes.joinIntoString ("\n"), true);

    return true;
}

void ProjectSession::restoreMasterTrack (const ProjectPersistence::ProjectMetadata& metadata,
                                         const ProjectPersistence::LoadPlan& plan)
{
    namespace PP = ProjectPersistence;

    // Only a track whose audio was read can be the master: a silent stand-in sets no grid.
    const auto holdsAudio = [&] (int index) {
        // The plan is consulted as well as the engine, because a silent loop also counts as a loop
        // there. The first installed entry for the index decides.
        const auto* track = engine.getTrack (index);

        if (track == nullptr || ! track->hasLoop())
            return false;

        for (size_t k = 0; k < metadata.tracks.size(); ++k)
            if (metadata.tracks[k].index == index && plan.entries[k].installed)
                return plan.entries[k].source == PP::EntryLoad::Source::audio;

        return false;
    };

    // A negative index goes to the engine as it is, and a track whose audio was read is accepted
    // without a log line.
    if (metadata.masterTrack < 0 || holdsAudio (metadata.masterTrack))
    {
        engine.setMasterTrack (metadata.masterTrack);
        return;
    }

    // Takes the lowest index that holds audio. If the file names index 2 but only index 1 was
    // read, track 2 becomes the master, and the log says that track 3 was named. With none at all,
    // -1 is set.
    int first = -1;

    for (int i = 0; i < engine.getNumTracks() && first < 0; ++i)
        if (holdsAudio (i))
            first = i;

    engine.setMasterTrack (first);

    const auto named = metadata.masterTrack == PP::ProjectMetadata::kNoSuchTrack
                           ? juce::String ("project.xml names no track as the master")
                           : "project.xml names track " + juce::String (metadata.masterTrack + 1) + " as the master, which holds no audio";
    host.logLine (named + (first >= 0 ? "; track " + juce::String (first + 1) + ", the first whose audio was read, is the master" : "; no track holds a loop"));
}

// Returns the name the file has afterwards, new or old, so the message to the user is right in
// both cases. A failed rename does not stop the load.
juce::String ProjectSession::keepUnreadableFile (const juce::File& file)
{
    const auto kept = ProjectPersistence::unreadableNameFor (file);

    // The new name is in the same folder, so the rename moves no data. It also acts on a symbolic
    // link itself and not on the file it points to.
    if (kept != juce::File() && ::rename (file.getFullPathName().toRawUTF8(), kept.getFullPathName().toRawUTF8()) == 0)
    {
        host.logLine ("Kept unreadable " + file.getFullPathName() + " as " + kept.getFileName());
        return kept.getFileName();
    }

    host.logLine ("Could not keep unreadable " + file.getFullPathName() + " under another name; a save may replace it");
    return file.getFileName();
}

void ProjectSession::dropKeptFilesOfDeletedTracks (const juce::File& folder)
{
    for (auto it = keptUnreadableFiles.begin(); it != keptUnreadableFiles.end();)
    {
        bool trackLives = false;

        // Looks for the serial among the tracks now in the engine; a track that only moved to
        // another index is still found.
        for (int i = 0; i < engine.getNumTracks() && ! trackLives; ++i)
            trackLives = engine.getTrack (i)->serial == it->first;

        // Files in another folder are left alone: after a save under a new name they belong to the
        // old project, which still has its tracks. The first file speaks for the whole list, since
        // one load collects its names from a single folder.
        if (trackLives || it->second.isEmpty() || it->second.getFirst().getParentDirectory() != folder)
        {
            ++it;
            continue;
        }

        for (const auto& file : it->second)
            if (file.deleteRecursively())
                host.logLine ("Removed " + file.getFullPathName() + ": its track was deleted");

        // erase returns the next entry, so the loop moves on in one place on each path: here, or
        // by the increment above.
        it = keptUnreadableFiles.erase (it);
    }
}

// Blocks the calling thread until the last track is in and does nothing when no load is pending.
// Code that copies the whole session calls it first, as a half-loaded project would be saved
// without its remaining tracks.
void ProjectSession::completeProjectLoad()
{
    continueProjectLoad (true);
}

// Leaves in the engine whatever was installed so far, so callers replace or empty the session
// right afterwards. The load's onStarted is dropped without being called if the plan was not ready
// yet.
void ProjectSession::cancelProjectLoad()
{
    if (pendingLoad == nullptr)
        return;

    loadTimer.stopTimer();
    host.logLine ("Load of " + pendingLoad->projectXml.getFullPathName() + " given up before its end");
    pendingLoad.reset();
}

void ProjectSession::restoreLastProject (const juce::File& projectXml, std::function<void()> then)
{
    host.logLine ("Restoring last loop: " + projectXml.getFullPathName());

    // Warnings on screen are switched off, because a failure is explained by
    // keepUnopenedLastProject with the place where the project is kept. The follow-up runs after
    // that, in success and failure alike, and so sees the project that is current in the end.
    loadProjectFromFile (projectXml, true, false, [this, projectXml, then = std::move (then)] (const LoadStart& start) {
        if (start.result.failed())
            keepUnopenedLastProject (projectXml, start);

        if (then != nullptr)
            then();
    });
}

void ProjectSession::keepUnopenedLastProject (const juce::File& projectXml, const LoadStart& start)
{
    // Nothing of the project that failed is deleted: a fresh scratch project would remove the
    // scratch folder, so one that holds it moves into the library first, and so does an
    // autosaved copy of it.
    const auto library = ProjectPersistence::getProjectsRootDirectory();
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    // Returns the new folder, or an empty File when the move failed. The timestamp in the names
    // given to it keeps them distinct, and freeProjectName adds a suffix if one is taken all the
    // same.
    const auto moveIntoLibrary = [&] (const juce::File& folder, const juce::String& name) {
        library.createDirectory();
        const auto target = library.getChildFile (freeProjectName (library, name));
        return folder.moveFileTo (target) ? target : juce::File();
    };

    const auto why = start.sessionChanged ? juce::String ("a take was recorded while it was read") : start.result.getErrorMessage();
    auto kept = projectXml.getParentDirectory();
    auto& settings = AppSettings::get();

    // Done before the session turns to the scratch loop, because the recovery check that follows
    // clears any copy it does not offer. The copy is moved only when the record names the project
    // that failed; one of another project is left.
    if (const auto copy = recoveryDirectory().getChildFile ("snapshot");
        settings.getValue ("recoveryTargetLoop") == projectXml.getFullPathName() && copy.isDirectory())
    {
        if (const auto moved = moveIntoLibrary (copy, kept.getFileName() + " autosave " + stamp); moved != juce::File())
            host.logLine ("The autosaved copy of the last loop is kept in the library as " + moved.getFileName());
    }

    // Only the scratch folder has to be moved, since the next scratch loop takes its place. A
    // named project stays where it is, and kept still points to it.
    if (kept == scratchDirectory())
    {
        kept = moveIntoLibrary (kept, "unopened scratch " + stamp);

        if (kept == juce::File())
        {
            // Left where it is; without a current project nothing autosaves over it.
            const auto line = "Could not open the last loop (" + why + ") nor move it out of " + scratchDirectory().getFullPathName()
                              + "; nothing autosaves until it is saved under a name";
            host.logLine (line);
            host.showWarning ("Couldn't open the last loop", line + ".", true);
            currentProjectFile = juce::File();
            host.projectLabelChanged();
            return;
        }
    }

    // Splits the two reasons for not opening. If the project could not be read, the engine has
    // nothing new to keep and is emptied. If a take was recorded meanwhile, the engine is left
    // alone and only its folder is settled.
    if (! start.sessionChanged)
    {
        enterFreshScratch();

        const auto line = "Could not open the last loop (" + why + "); it is kept unchanged in " + kept.getFullPathName()
                          + ". New takes autosave into a fresh scratch loop";
        host.logLine (line);
        host.showWarning ("Couldn't open the last loop", line + ".", true);
        return;
    }

    // The takes played meanwhile stay and autosave into the scratch folder, now free.
    makeScratchCurrent();
    // The takes exist only in the engine so far, so the session is marked as changed and the next
    // autosave tick writes them.
    projectDirty = true;
    host.projectLabelChanged();

    const auto line = "Did not open the last loop: a take was recorded while it was read. It is kept unchanged in " + kept.getFullPathName()
                      + "; your takes autosave into the scratch loop";
    host.logLine (line);
    host.showWarning ("Kept your takes", line + ".", true);
}

//==============================================================================
void ProjectSession::rewriteMidiSidecarsForCurrentProject()
{
    if (currentProjectFile == juce::File())
        return;

    const auto folder = currentProjectFile.getParentDirectory();
    const auto rate = engine.getLoopSampleRate();

    // Without a folder there is nothing to refresh, and without a sample rate the events cannot be
    // placed in time.
    if (! folder.isDirectory() || rate <= 0.0)
        return;

    const auto bpm = engine.getProjectBpm();
    const auto beatsPerBar = engine.getProjectBeatsPerBar();
    int refreshed = 0;

    // Only files an earlier save wrote: a track whose MIDI is gone keeps its old file.
    for (int i = 0; i < engine.getNumTracks(); ++i)
    {
        const auto file = folder.getChildFile (ProjectPersistence::trackMidiFileName (i));

        if (! file.existsAsFile())
            continue;

        auto& track = *engine.getTrack (i);
        const auto events = track.copyMidiSequence();

        // An empty sequence would replace the notes on disk with nothing, so such a track is
        // passed over.
        if (events.getNumEvents() == 0)
            continue;

        // An untagged loop's file stays locked to samples, without tempo or signature.
        const auto tagged = track.beats.load() > 0;

        if (ProjectPersistence::writeMidiSidecar (file, events, rate, tagged ? bpm : 0.0, tagged ? beatsPerBar : 0))
            ++refreshed;
    }

    if (refreshed > 0)
        host.logLine ("Refreshed " + juce::String (refreshed) + " MIDI sidecar(s) for tempo / signature change");
}

} // namespace bramble
