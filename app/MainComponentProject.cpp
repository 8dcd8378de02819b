#include "app/MainComponent.h"

#include "core/AppSettings.h"
#include "projects/EngineSession.h"
#include "projects/ProjectSave.h"
#include "projects/ProjectSnapshotter.h"
#include "projects/TrackFiles.h"

#include <cmath>
#include <cstdio>

namespace
{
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
    return rate == std::floor (rate) && std::abs (rate) < 1.0e15 ? juce::String ((juce::int64) rate) : juce::String (rate, 2);
}

// How audio recorded at one rate sounds played at another.
juce::String soundsAt (double recorded, double playing)
{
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

    const auto last = numbers[numbers.size() - 1];
    numbers.remove (numbers.size() - 1);
    return numbers.joinIntoString (", ") + " and " + last;
}

// What a reader's error says of the file beyond its path: "unsupported channel count: 2050".
juce::String readFailureReason (const juce::String& error, const juce::File& file)
{
    const auto path = file.getFullPathName();

    for (const auto& lead : { "could not read " + path + ": ", "could not read " + path, "could not parse " + path })
        if (error.startsWith (lead))
            return error.substring (lead.length()).trim().trimCharactersAtEnd (".");

    if (error.startsWith ("empty audio in "))
        return "it holds no audio";

    return error.replace (path, file.getFileName());
}
} // namespace

//==============================================================================
bramble::ProjectPersistence::ProjectSnapshot MainComponent::createProjectSnapshot()
{
    completeProjectLoad();
    return bramble::ProjectSnapshotter::take (engine, snapshotFrame());
}

bramble::ProjectSnapshotter::Frame MainComponent::snapshotFrame() const
{
    bramble::ProjectSnapshotter::Frame frame;
    frame.tempoBpm = engine.tempoBpm.load();
    frame.loopBars = engine.loopBars.load();
    frame.rhythmStyle = GrooveMachine::styleId (engine.grooveMachine.getStyleIndex());
    frame.rhythmOn = engine.grooveMachine.isActive() || engine.grooveStartPending.load();
    frame.masterTrack = engine.getMasterTrackIndex();

    for (int i = 0; i < engine.getNumTracks(); ++i)
        frame.sourceNames.push_back (sourceName (engine.getTrack (i)->inputSource.load()));

    return frame;
}

//==============================================================================
juce::Result MainComponent::loadProjectFromFile (const juce::File& projectXml, bool makeCurrent, bool warnOnScreen)
{
    namespace PP = bramble::ProjectPersistence;

    finishBackgroundSave();
    cancelProjectLoad();
    appendLog ("Loading project: " + projectXml.getFullPathName());

    auto metadata = PP::loadProjectMetadata (projectXml, kDefaultTrackCount);
    const auto folder = projectXml.getParentDirectory();

    if (! metadata.ok)
    {
        appendLog ("Load failed: " + metadata.error);

        if (warnOnScreen)
            showWarning ("Couldn't open loop", "\"" + folder.getFileName() + "\" could not be opened: " + metadata.error + ".", true);

        return juce::Result::fail (metadata.error);
    }

    // Every buffer the project needs is decided before any is made.
    auto plan = PP::planProjectLoad (metadata, folder, bramble::EngineSession::loadLimits (engine));

    if (! plan.ok)
    {
        appendLog ("Load refused: " + projectXml.getFullPathName() + ": " + plan.error);

        if (warnOnScreen)
            showWarning ("Couldn't open loop", "\"" + folder.getFileName() + "\" was not opened: " + plan.error + ".", true);

        return juce::Result::fail (plan.error);
    }

    const auto deviceRate = engine.getSampleRate();
    juce::StringArray rateNotes;

    if (metadata.sampleRate > 0.0 && deviceRate > 0.0 && metadata.sampleRate != deviceRate)
    {
        appendLog ("Project saved at " + formatRate (metadata.sampleRate) + " Hz; the device runs at " + formatRate (deviceRate)
                   + " Hz, so its loops play at the device's rate");
        rateNotes.add ("This loop was recorded at " + formatRate (metadata.sampleRate) + " Hz, now playing at " + formatRate (deviceRate)
                       + " Hz: loops play " + soundsAt (metadata.sampleRate, deviceRate) + ".");
    }

    // A file at another rate than its project plays at the device's rate all the same.
    const auto projectRate = metadata.sampleRate > 0.0 ? metadata.sampleRate : deviceRate;
    const auto playingRate = deviceRate > 0.0 ? deviceRate : projectRate;

    for (size_t k = 0; k < metadata.tracks.size(); ++k)
    {
        const auto& e = plan.entries[k];

        if (e.installed && e.source == PP::EntryLoad::Source::audio && e.fileSampleRate > 0.0 && projectRate > 0.0
            && e.fileSampleRate != projectRate)
        {
            const auto line = "Track " + juce::String (metadata.tracks[k].index + 1) + "'s audio was recorded at " + formatRate (e.fileSampleRate)
                              + " Hz, the project at " + formatRate (projectRate) + " Hz: it plays " + soundsAt (e.fileSampleRate, playingRate);
            appendLog (line);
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

        if (const auto file = folder.getChildFile (t.file); e.unreadable && (file.exists() || file.isSymbolicLink()))
        {
            unreadable[t.index].addIfNotAlreadyThere (keepUnreadableFile (file));
            unreadableReasons[t.index].addIfNotAlreadyThere (readFailureReason (e.skipReason, file));
        }
    }

    keptUnreadableFiles.clear();

    engine.adoptProjectSampleRate (metadata.sampleRate);
    engine.stopAllTracksImmediate();
    engine.unlinkAllHarmoniesTracks();
    setLoopTrackCount (metadata.trackCount, LoopsOnRemoval::discard);

    for (int i = 0; i < engine.getNumTracks(); ++i)
        engine.getTrack (i)->effects.setSettings ({});

    engine.clearAllTracksUnderLock();

    if (makeCurrent)
    {
        currentProjectFile = projectXml;
        rememberLastProject (projectXml);
    }

    projectDirty = false;
    updateProjectLabel();

    // The audio files are read on a thread of their own; each tick installs what was read.
    std::vector<bramble::TrackAudioReader::Job> jobs;

    for (size_t k = 0; k < metadata.tracks.size(); ++k)
        if (const auto& load = plan.entries[k]; load.installed && load.source == PP::EntryLoad::Source::audio)
            jobs.push_back ({ k, folder.getChildFile (metadata.tracks[k].file), load.lengthSamples });

    pendingLoad = std::make_unique<PendingLoad>();
    pendingLoad->projectXml = projectXml;
    pendingLoad->metadata = std::move (metadata);
    pendingLoad->plan = std::move (plan);
    pendingLoad->unreadable = std::move (unreadable);
    pendingLoad->unreadableReasons = std::move (unreadableReasons);
    pendingLoad->missing = std::move (missing);
    pendingLoad->rateNotes = std::move (rateNotes);
    pendingLoad->reader = std::make_unique<bramble::TrackAudioReader> (std::move (jobs), bramble::EngineSession::kLoadChannels, &engine);

    projectLabel.setText (loadingText (folder, 0, pendingLoad->metadata.tracks.size()), juce::dontSendNotification);
    loadTimer.callback = [this] { continueProjectLoad (false); };
    loadTimer.startTimer (kLoadTickMs);
    return juce::Result::ok();
}

bool MainComponent::continueProjectLoad (bool wait)
{
    namespace PP = bramble::ProjectPersistence;

    if (pendingLoad == nullptr)
        return true;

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

        if (installs && installed && ! wait)
            break;

        std::optional<bramble::TrackAudioReader::Read> read;

        if (readsAudio && ! (read = load.reader->take (wait)).has_value())
            break;

        if (track == nullptr)
            continue;

        if (entry.skipReason.isNotEmpty())
            appendLog ("Load skipped: " + entry.skipReason);

        if (entry.source == PP::EntryLoad::Source::none)
        {
            if (entry.note.isNotEmpty())
                appendLog (entry.note);

            continue;
        }

        installed = installed || installs;

        if (readsAudio)
        {
            if (! read->ok)
            {
                appendLog ("Load skipped: " + read->error);

                if (const auto file = folder.getChildFile (t.file); file.exists() || file.isSymbolicLink())
                {
                    load.unreadable[t.index].addIfNotAlreadyThere (keepUnreadableFile (file));
                    load.unreadableReasons[t.index].addIfNotAlreadyThere (readFailureReason (read->error, file));
                }

                continue;
            }

            if (read->prepared.has_value())
                engine.installPreparedLoop (*track, *read->prepared, t.inputSource);
            else
                bramble::EngineSession::installLoop (engine, *track, &read->audio, read->audio.getNumSamples(), t.inputSource);
        }
        else if (entry.installed)
        {
            bramble::EngineSession::installLoop (engine, *track, nullptr, entry.lengthSamples, t.inputSource);
        }

        if (entry.note.isNotEmpty())
            appendLog (entry.note);

        bramble::EngineSession::applyTrackSettings (engine, *track, t);

        if (entry.readsMidi)
        {
            juce::MidiMessageSequence sequence;
            juce::String error;

            const auto midiFile = folder.getChildFile (t.midiFile);

            if (PP::readTrackMidi (midiFile, engine.getLoopSampleRate(), sequence, error))
                LoopEngine::installTrackMidi (*track, sequence);
            else
            {
                appendLog ("MIDI sidecar skipped: " + error);

                if (midiFile.exists() || midiFile.isSymbolicLink())
                {
                    load.unreadable[t.index].addIfNotAlreadyThere (keepUnreadableFile (midiFile));
                    load.unreadableReasons[t.index].addIfNotAlreadyThere (readFailureReason (error, midiFile));
                }
            }
        }

        ++load.loops;
    }

    if (load.next < tracks.size())
    {
        projectLabel.setText (loadingText (folder, load.next, tracks.size()), juce::dontSendNotification);
        return false;
    }

    loadTimer.stopTimer();
    const auto done = std::move (pendingLoad);
    const auto& metadata = done->metadata;

    engine.setProjectBeatsPerBar (metadata.beatsPerBar);

    engine.stopGroove();

    if (const auto style = GrooveMachine::findStyle (metadata.rhythmStyle); style >= 0)
        engine.grooveMachine.requestStyle (style);

    // Started by the next play-all, never by the load itself.
    engine.grooveStartPending.exchange (metadata.rhythmOn);

    if (backend.hasDeviceControls())
    {
        engine.setTempoBpm (metadata.tempoBpm);
        engine.loopBars.exchange (juce::jmax (0, metadata.loopBars));
        updateTempoButton();
    }

    restoreMasterTrack (metadata, done->plan);
    engine.contentCounter.fetch_add (1);

    populateTrackSourceBoxes (false);
    populateTrackMidiBoxes (false);
    saveTrackRoutingByPosition();

    // The folder holds what the engine now holds, until something changes.
    backgroundSave.noteHeld (folder, snapshotFrame());

    updateProjectLabel();
    resized();
    repaint();

    // The tracks that could not be read are named, in the log and on screen. A file kept by an
    // earlier load beside a track that now holds a loop is only mentioned.
    auto unreadable = done->unreadable;
    std::map<int, juce::StringArray> earlier;

    for (const auto& kept : done->plan.kept)
    {
        const auto* track = engine.getTrack (kept.index);
        auto& names = unreadable.count (kept.index) > 0 || track == nullptr || ! track->hasLoop() ? unreadable[kept.index] : earlier[kept.index];
        names.addIfNotAlreadyThere (kept.file.getFileName());
    }

    juce::Array<int> unreadableTracks;
    juce::StringArray lines, earlierLines;

    for (const auto* group : { &unreadable, &earlier })
    {
        for (const auto& [index, names] : *group)
        {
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
            auto reasons = done->unreadableReasons[index];
            reasons.removeEmptyStrings();
            lines.add ("Track " + juce::String (index + 1) + " could not be read" + (reasons.isEmpty() ? juce::String() : " (" + reasons.joinIntoString ("; ") + ")")
                       + "; its file is kept as " + names.joinIntoString (", ") + ".");
        }
    }

    for (const auto index : done->missing)
        lines.add ("Track " + juce::String (index + 1) + "'s audio is missing.");

    for (const auto& line : earlierLines)
        appendLog (line);

    auto loaded = "Loaded project " + done->projectXml.getFullPathName() + " with " + juce::String (engine.getNumTracks()) + " track(s), "
                  + juce::String (done->loops) + " loop(s)";

    if (! unreadableTracks.isEmpty())
        loaded << "; could not read track(s) " << trackNumbers (unreadableTracks);

    if (! done->missing.isEmpty())
        loaded << "; audio missing for track(s) " << trackNumbers (done->missing);

    appendLog (loaded);

    if (! lines.isEmpty())
    {
        lines.addArray (earlierLines);
        lines.addArray (done->rateNotes);
        showWarning ("Some tracks couldn't be read", "\"" + folder.getFileName() + "\" opened without them.\n" + lines.joinIntoString ("\n"), true);
    }
    else if (! done->rateNotes.isEmpty())
        showWarning ("Loop plays at another rate", done->rateNotes.joinIntoString ("\n"), true);

    return true;
}

void MainComponent::restoreMasterTrack (const bramble::ProjectPersistence::ProjectMetadata& metadata,
                                        const bramble::ProjectPersistence::LoadPlan& plan)
{
    namespace PP = bramble::ProjectPersistence;

    // Only a track whose audio was read can be the master: a silent stand-in sets no grid.
    const auto holdsAudio = [&] (int index) {
        const auto* track = engine.getTrack (index);

        if (track == nullptr || ! track->hasLoop())
            return false;

        for (size_t k = 0; k < metadata.tracks.size(); ++k)
            if (metadata.tracks[k].index == index && plan.entries[k].installed)
                return plan.entries[k].source == PP::EntryLoad::Source::audio;

        return false;
    };

    if (metadata.masterTrack < 0 || holdsAudio (metadata.masterTrack))
    {
        engine.setMasterTrack (metadata.masterTrack);
        return;
    }

    int first = -1;

    for (int i = 0; i < engine.getNumTracks() && first < 0; ++i)
        if (holdsAudio (i))
            first = i;

    engine.setMasterTrack (first);

    const auto named = metadata.masterTrack == PP::ProjectMetadata::kNoSuchTrack
                           ? juce::String ("project.xml names no track as the master")
                           : "project.xml names track " + juce::String (metadata.masterTrack + 1) + " as the master, which holds no audio";
    appendLog (named + (first >= 0 ? "; track " + juce::String (first + 1) + ", the first whose audio was read, is the master" : "; no track holds a loop"));
}

juce::String MainComponent::keepUnreadableFile (const juce::File& file)
{
    const auto kept = bramble::ProjectPersistence::unreadableNameFor (file);

    if (kept != juce::File() && ::rename (file.getFullPathName().toRawUTF8(), kept.getFullPathName().toRawUTF8()) == 0)
    {
        appendLog ("Kept unreadable " + file.getFullPathName() + " as " + kept.getFileName());
        return kept.getFileName();
    }

    appendLog ("Could not keep unreadable " + file.getFullPathName() + " under another name; a save may replace it");
    return file.getFileName();
}

void MainComponent::dropKeptFilesOfDeletedTracks (const juce::File& folder)
{
    for (auto it = keptUnreadableFiles.begin(); it != keptUnreadableFiles.end();)
    {
        bool trackLives = false;

        for (int i = 0; i < engine.getNumTracks() && ! trackLives; ++i)
            trackLives = engine.getTrack (i)->serial == it->first;

        if (trackLives || it->second.isEmpty() || it->second.getFirst().getParentDirectory() != folder)
        {
            ++it;
            continue;
        }

        for (const auto& file : it->second)
            if (file.deleteRecursively())
                appendLog ("Removed " + file.getFullPathName() + ": its track was deleted");

        it = keptUnreadableFiles.erase (it);
    }
}

void MainComponent::completeProjectLoad()
{
    continueProjectLoad (true);
}

void MainComponent::cancelProjectLoad()
{
    if (pendingLoad == nullptr)
        return;

    loadTimer.stopTimer();
    appendLog ("Load of " + pendingLoad->projectXml.getFullPathName() + " given up before its end");
    pendingLoad.reset();
}

void MainComponent::restoreLastProject (const juce::File& projectXml)
{
    appendLog ("Restoring last loop: " + projectXml.getFullPathName());
    const auto loaded = loadProjectFromFile (projectXml, true, false);

    if (loaded.wasOk())
        return;

    // Nothing of the project that failed is deleted: a fresh scratch project would remove the
    // scratch folder, so one that holds it moves into the library first, and so does an
    // autosaved copy of it.
    const auto library = bramble::ProjectPersistence::getProjectsRootDirectory();
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    const auto moveIntoLibrary = [&] (const juce::File& folder, const juce::String& name) {
        library.createDirectory();
        const auto target = library.getChildFile (freeProjectName (library, name));
        return folder.moveFileTo (target) ? target : juce::File();
    };

    auto kept = projectXml.getParentDirectory();
    auto& settings = AppSettings::get();

    if (const auto copy = recoveryDirectory().getChildFile ("snapshot");
        settings.getValue ("recoveryTargetLoop") == projectXml.getFullPathName() && copy.isDirectory())
    {
        if (const auto moved = moveIntoLibrary (copy, kept.getFileName() + " autosave " + stamp); moved != juce::File())
            appendLog ("The autosaved copy of the last loop is kept in the library as " + moved.getFileName());
    }

    if (kept == scratchDirectory())
    {
        kept = moveIntoLibrary (kept, "unopened scratch " + stamp);

        if (kept == juce::File())
        {
            // Left where it is; without a current project nothing autosaves over it.
            const auto line = "Could not open the last loop (" + loaded.getErrorMessage() + ") nor move it out of "
                              + scratchDirectory().getFullPathName() + "; nothing autosaves until it is saved under a name";
            appendLog (line);
            showWarning ("Couldn't open the last loop", line + ".", true);
            currentProjectFile = juce::File();
            updateProjectLabel();
            return;
        }
    }

    enterFreshScratch();

    const auto line = "Could not open the last loop (" + loaded.getErrorMessage() + "); it is kept unchanged in "
                      + kept.getFullPathName() + ". New takes autosave into a fresh scratch loop";
    appendLog (line);
    showWarning ("Couldn't open the last loop", line + ".", true);
}

//==============================================================================
void MainComponent::rewriteMidiSidecarsForCurrentProject()
{
    if (currentProjectFile == juce::File())
        return;

    const auto folder = currentProjectFile.getParentDirectory();
    const auto rate = engine.getLoopSampleRate();

    if (! folder.isDirectory() || rate <= 0.0)
        return;

    const auto bpm = engine.getProjectBpm();
    const auto beatsPerBar = engine.getProjectBeatsPerBar();
    int refreshed = 0;

    // Only files an earlier save wrote: a track whose MIDI is gone keeps its old file.
    for (int i = 0; i < engine.getNumTracks(); ++i)
    {
        const auto file = folder.getChildFile (bramble::ProjectPersistence::trackMidiFileName (i));

        if (! file.existsAsFile())
            continue;

        auto& track = *engine.getTrack (i);
        const auto events = track.copyMidiSequence();

        if (events.getNumEvents() == 0)
            continue;

        // An untagged loop's file stays locked to samples, without tempo or signature.
        const auto tagged = track.beats.load() > 0;

        if (bramble::ProjectPersistence::writeMidiSidecar (file, events, rate, tagged ? bpm : 0.0, tagged ? beatsPerBar : 0))
            ++refreshed;
    }

    if (refreshed > 0)
        appendLog ("Refreshed " + juce::String (refreshed) + " MIDI sidecar(s) for tempo / signature change");
}
