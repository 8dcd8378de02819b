#include "app/MainComponent.h"

#include "core/AppSettings.h"
#include "projects/EngineSession.h"
#include "projects/ProjectSnapshotter.h"
#include "projects/TrackFiles.h"

#include <cmath>

namespace
{
// The track count of a project file that names none.
constexpr int kDefaultTrackCount = 2;

// A rate as a whole number of hertz where it is one; the file's rate can be any finite value.
juce::String formatRate (double rate)
{
    return rate == std::floor (rate) && std::abs (rate) < 1.0e15 ? juce::String ((juce::int64) rate) : juce::String (rate, 2);
}
} // namespace

//==============================================================================
bramble::ProjectPersistence::ProjectSnapshot MainComponent::createProjectSnapshot()
{
    return bramble::ProjectSnapshotter::take (engine, snapshotFrame());
}

bramble::ProjectSnapshotter::Frame MainComponent::snapshotFrame() const
{
    bramble::ProjectSnapshotter::Frame frame;
    frame.tempoBpm = engine.tempoBpm.load();
    frame.loopBars = engine.loopBars.load();
    frame.rhythmStyle = GrooveMachine::styleId (engine.grooveMachine.getStyleIndex());
    frame.rhythmOn = engine.grooveMachine.isActive() || engine.grooveStartPending.load();

    for (int i = 0; i < engine.getNumTracks(); ++i)
        frame.sourceNames.push_back (sourceName (engine.getTrack (i)->inputSource.load()));

    return frame;
}

//==============================================================================
void MainComponent::loadProjectFromFile (const juce::File& projectXml, bool makeCurrent)
{
    namespace PP = bramble::ProjectPersistence;

    finishBackgroundSave();
    appendLog ("Loading project: " + projectXml.getFullPathName());

    const auto metadata = PP::loadProjectMetadata (projectXml, kDefaultTrackCount);

    if (! metadata.ok)
    {
        appendLog ("Load failed: " + metadata.error);
        showWarning ("Couldn't open the loop", "\"" + projectXml.getParentDirectory().getFileName() + "\" could not be opened: " + metadata.error, true);
        return;
    }

    const auto deviceRate = engine.getSampleRate();

    if (metadata.sampleRate > 0.0 && deviceRate > 0.0 && metadata.sampleRate != deviceRate)
        appendLog ("Project saved at " + formatRate (metadata.sampleRate) + " Hz; the device runs at " + formatRate (deviceRate)
                   + " Hz, so its loops play at the device's rate");

    engine.stopAllTracksImmediate();
    engine.unlinkAllHarmoniesTracks();
    setLoopTrackCount (metadata.trackCount, LoopsOnRemoval::discard);

    for (int i = 0; i < engine.getNumTracks(); ++i)
        engine.getTrack (i)->effects.setSettings ({});

    engine.clearAllTracksUnderLock();

    const auto folder = projectXml.getParentDirectory();
    int loops = 0;

    for (const auto& t : metadata.tracks)
    {
        auto* track = engine.getTrack (t.index);

        if (track == nullptr)
            continue;

        const auto wav = folder.getChildFile (t.file);
        auto lengthHint = t.lengthSamples;

        // A file of another size than project.xml recorded was written by a save that stopped
        // after it: its audio is newer than the stated length, so it is taken as found.
        if (t.fileBytes >= 0 && wav.existsAsFile() && wav.getSize() != t.fileBytes)
        {
            appendLog ("Track " + juce::String (t.index + 1) + ": audio file does not match project.xml (interrupted save); loaded as found");
            lengthHint = 0;
        }

        if (! loadTrackAudio (wav, t.index, lengthHint, t.inputSource))
        {
            if (t.lengthSamples <= 0 || ! prepareSilentTrackOfLength (t.index, t.lengthSamples, t.inputSource))
                continue;

            appendLog ("Track " + juce::String (t.index + 1) + ": audio missing, restored as silent loop of " + juce::String (t.lengthSamples)
                       + " samples");
        }

        bramble::EngineSession::applyTrackSettings (engine, *track, t);

        if (t.midiFile.isNotEmpty())
        {
            juce::MidiMessageSequence sequence;
            juce::String error;

            if (PP::readTrackMidi (folder.getChildFile (t.midiFile), engine.getSampleRate(), sequence, error))
            {
                const juce::ScopedLock sl (track->midiSequenceLock);
                track->midiSequence.swapWith (sequence);
            }
            else
            {
                appendLog ("MIDI sidecar skipped: " + error);
            }
        }

        ++loops;
    }

    engine.setProjectBeatsPerBar (metadata.beatsPerBar);

    engine.stopGroove();

    if (const auto style = GrooveMachine::findStyle (metadata.rhythmStyle); style >= 0)
        engine.grooveMachine.setStyle (style);

    // Started by the next play-all, never by the load itself.
    engine.grooveStartPending.exchange (metadata.rhythmOn);

    if (backend.hasDeviceControls())
    {
        engine.setTempoBpm (metadata.tempoBpm);
        engine.loopBars.exchange (juce::jmax (0, metadata.loopBars));
        updateTempoButton();
    }

    engine.contentCounter.fetch_add (1);

    if (makeCurrent)
    {
        currentProjectFile = projectXml;
        AppSettings::get().setValue ("lastProjectFile", projectXml.getFullPathName());
    }

    populateTrackSourceBoxes (false);
    populateTrackMidiBoxes (false);
    saveTrackRoutingByPosition();

    projectDirty = false;
    updateProjectLabel();
    resized();
    repaint();

    appendLog ("Loaded project " + projectXml.getFullPathName() + " with " + juce::String (engine.getNumTracks()) + " track(s), "
               + juce::String (loops) + " loop(s)");
}

bool MainComponent::loadTrackAudio (const juce::File& wavFile, int trackIndex, int lengthHint, int inputSource)
{
    auto* track = engine.getTrack (trackIndex);

    if (track == nullptr)
        return false;

    if (engine.getMaxLoopSamples() <= 0)
        engine.prepareLoopBuffer (false);

    // Read and converted before the engine lock: the audio thread waits only for the copy.
    juce::AudioBuffer<float> audio;
    juce::String error;

    if (! bramble::ProjectPersistence::readTrackAudio (wavFile, 2, engine.getMaxLoopSamples(), lengthHint, audio, error))
    {
        appendLog ("Load skipped: " + error);
        return false;
    }

    bramble::EngineSession::installLoop (engine, *track, &audio, audio.getNumSamples(), inputSource);
    return true;
}

bool MainComponent::prepareSilentTrackOfLength (int trackIndex, int lengthSamples, int inputSource)
{
    auto* track = engine.getTrack (trackIndex);

    if (track == nullptr || lengthSamples <= 0)
        return false;

    if (engine.getMaxLoopSamples() <= 0)
        engine.prepareLoopBuffer (false);

    const auto length = juce::jmin (lengthSamples, engine.getMaxLoopSamples());

    if (length <= 0)
        return false;

    bramble::EngineSession::installLoop (engine, *track, nullptr, length, inputSource);
    return true;
}

//==============================================================================
void MainComponent::rewriteMidiSidecarsForCurrentProject()
{
    if (currentProjectFile == juce::File())
        return;

    const auto folder = currentProjectFile.getParentDirectory();
    const auto rate = engine.getSampleRate();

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
        juce::MidiMessageSequence events;

        {
            const juce::ScopedLock sl (track.midiSequenceLock);
            events = track.midiSequence;
        }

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
