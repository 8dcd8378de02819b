/*
 * Drives the window from a timer: each tick looks after focus and MIDI retries, reads the input
 * levels, lets the engine do its message-thread work, then updates the tiles and reports loop
 * events. Track data is loaded from atomics into one TrackViewState per track, and the tile is
 * updated from that copy. While the window is off screen the drawing steps are skipped, but the
 * engine's service, the events and the status texts go on. The engine is served before the views
 * are built, so that they show its state afterwards.
 */
#include "app/MainComponent.h"

#include "core/DevLog.h"
#include "engine/LoopEventText.h"
#include "engine/LoopTiming.h"

#include <array>
#include <charconv>

namespace
{
// These periods are counted in timer ticks, so they stretch or shrink if the timer's rate changes.
// At the rate where 30 ticks make a second, 90 ticks are three.
constexpr int kMidiRetryTicks = 90;
constexpr int kBackgroundRepaintTicks = 3;
constexpr int kMidiListPollTicks = 30;
// The size of the fixed array in timerCallback. Both ways of filling it clamp to this number, so
// inputs past the 32nd are not shown.
constexpr int kMaxShownInputs = 32;
// A filter amount between -0.02 and 0.02, ends excluded, leaves the effects lamp dark even when
// the filter is switched on.
constexpr float kFilterAudibleAmount = 0.02f;

using State = LoopStateMachine::State;

/** value with places decimals, as juce::String (value, places) writes it, without a stream. */
juce::String fixedText (double value, int places)
{
    // Enough for ordinary numbers, but a very large double in fixed notation can take some 300
    // digits. to_chars then reports an error instead of writing past the end, and juce::String
    // does the work.
    std::array<char, 64> text {};
    const auto result = std::to_chars (text.data(), text.data() + text.size(), value, std::chars_format::fixed, places);

    if (result.ec != std::errc())
        return juce::String (value, places);

    // to_chars writes no terminating zero, so the length has to come from the pointer it returns.
    return juce::String (text.data(), (size_t) (result.ptr - text.data()));
}

juce::String countdownText (const LoopTiming::Countdown& countdown)
{
    // Zero and negative values mean that there is nothing to count down, and the text is empty.
    if (countdown.value <= 0)
        return {};

    const auto plural = countdown.value == 1 ? "" : "s";

    switch (countdown.unit)
    {
        case LoopTiming::CountdownUnit::Bars:
            return "Starts in " + juce::String (countdown.value) + " bar" + plural;
        case LoopTiming::CountdownUnit::Beats:
            return "Starts in " + juce::String (countdown.value) + " beat" + plural;
        // Leaves the switch for the shared return below, which also gives a unit outside the enum
        // a valid text. No plural is needed there, as the unit is the fixed letter "s".
        case LoopTiming::CountdownUnit::Seconds:
            break;
    }

    return "Starts in " + juce::String (countdown.value) + " s";
}

} // namespace

//==============================================================================
void MainComponent::timerCallback()
{
    serviceLatencyCalibration();

    // 1. Keyboard focus, once. The window itself takes the focus when it is activated; that
    // counts as none of its contents having it. A grab that the window system has not granted
    // yet is tried again on the next tick.
    if (! focusGrabbed && isShowing())
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();

        // While another component holds the focus nothing is taken from it. The flag then stays
        // false, so later ticks look again.
        if (focused == nullptr || focused->isParentOf (this))
        {
            grabKeyboardFocus();
            // The argument false asks about this component alone, not its children, so the flag is
            // set only when the grab itself has worked.
            focusGrabbed = hasKeyboardFocus (false);
        }
    }

    fpsOverlay.recordFrame();
    updateTempoButton();
    checkSettingsLeftOut();

    // While none of the window can be seen, nothing on it is drawn: the tiles, the meters and the
    // background catch up at the first tick that finds it shown again. A component on no desktop
    // (hosted) draws as it is asked to.
    const auto drawing = getPeer() == nullptr || windowVisibility.isOnScreen (getPeer());
    // Told at each tick, so the background follows the window within one tick of its being hidden
    // or shown.
    shaderBackground.setShown (drawing);

    // 5. Busy MIDI inputs, every 90th tick.
    if (midiRetryCounter + 1 >= kMidiRetryTicks)
    {
        midiRetryCounter = 0;

        if (backend.retryBusyMidiInputs())
            populateTrackMidiBoxes (false);
    }
    else
    {
        ++midiRetryCounter;
    }

    // The MIDI device lists, once a second.
    if (++midiListPollCounter >= kMidiListPollTicks)
    {
        midiListPollCounter = 0;
        midiDeviceListConnection.poll();
    }

    // 6. Input levels.
    std::array<float, kMaxShownInputs> levels {};
    int numLevels = 0;

    // Levels placed in screenshotInputLevels replace the engine's peaks entirely; the two are
    // never mixed.
    if (! screenshotInputLevels.empty())
    {
        numLevels = juce::jmin (kMaxShownInputs, (int) screenshotInputLevels.size());
        std::copy_n (screenshotInputLevels.begin(), numLevels, levels.begin());
    }
    else
    {
        numLevels = juce::jlimit (0, kMaxShownInputs, engine.getNumInputPeaks());

        for (int i = 0; i < numLevels; ++i)
            levels[(size_t) i] = engine.getInputPeak (i);
    }

    // The order of the operands matters: off screen, setLevels is not called at all, so the strip
    // still finds its change at the first visible tick. When it returns true the window is laid
    // out again.
    if (drawing && inputStrip.setLevels (levels.data(), numLevels))
        resized();

    // 7. The background is redrawn on every third tick.
    if (shaderBackgroundEnabled && drawing)
    {
        if (shaderRepaintCounter + 1 >= kBackgroundRepaintTicks)
        {
            shaderRepaintCounter = 0;
            shaderBackground.triggerRepaint();
        }
        else
            ++shaderRepaintCounter;
    }

    watchLostAudioDevice();

    // 9. The engine's message-thread service (its growth thread grows recordings meanwhile).
    engine.growTrackBuffersIfRequested();
    engine.collectRetiredTrackMidi();
    engine.serviceHarmoniesNotes();
    engine.serviceDrumMachineMidi();

    if (drawing)
        updateLoopUi();

    // Also runs while hidden, so log entries and warnings are not held back until the window is
    // seen.
    publishPendingLoopEvent();
    updateStatusTexts();
}

//==============================================================================
std::vector<ShaderBackground::Circle> MainComponent::collectShaderCircles() const
{
    std::vector<ShaderBackground::Circle> circles;
    circles.reserve (trackControls.size());

    // A ring scrolled out of the grid's view, or left out of a small tile, has no halo.
    const auto view = tracksViewport.getBounds();

    for (const auto& tile : trackControls)
    {
        const auto ring = tile->getRingArea();
        // The centre is converted into this component's coordinates because the viewport's bounds
        // are in them too. Only the centre is tested: a ring cut by the viewport's edge keeps its
        // halo while its centre is inside, and publishShaderCircles sets the clip area for the
        // rest.
        const auto centre = getLocalPoint (tile.get(), juce::Point<int> (ring.getX() + ring.getWidth() / 2, ring.getY() + ring.getHeight() / 2));

        if (! ring.isEmpty() && tile->isVisible() && tracksViewport.isVisible() && view.contains (centre))
            circles.push_back ({ (float) centre.x, (float) centre.y, (float) ring.getWidth() * 0.5f, tile->getStateColour() });
    }

    return circles;
}

void MainComponent::publishShaderCircles()
{
    shaderBackground.setCircles (collectShaderCircles());
    shaderBackground.setClipArea (tracksViewport.getBounds());
}

//==============================================================================
void MainComponent::updateLoopUi()
{
    const auto sampleRate = engine.getSampleRate();
    // Tiles and tracks can differ in number while the list is changing. With 3 tiles and 4 tracks,
    // only the first 3 are updated.
    const auto count = juce::jmin ((int) trackControls.size(), engine.getNumTracks());
    const auto samplesPerBeat = engine.getProjectSamplesPerBeat();
    // Built once for all tiles, since the armed start belongs to the engine and not to a track.
    // buildTrackView shows it only on tracks that are Armed.
    const auto countdown = countdownText (LoopTiming::startCountdown (engine.getSamplesUntilArmedStart(),
                                                                      samplesPerBeat,
                                                                      engine.getProjectBeatsPerBar(),
                                                                      sampleRate));
    const auto now = engine.millisecondCounter();

    for (int i = 0; i < count; ++i)
    {
        if (const auto* track = engine.getTrack (i))
        {
            const auto lamps = lampsFor (*track, now);
            auto& tile = *trackControls[(size_t) i];
            // Only a recording track needs its capacity. The state is loaded again in
            // buildTrackView: if recording starts between the two loads, the capacity is 0 there
            // and the progress is left at its default until the next tick.
            const auto capacity = track->state.load() == State::Recording ? engine.readCapacity (*track) : 0;
            auto view = buildTrackView (*track, i, sampleRate, countdown, engine.getProjectBeatsPerBar(), samplesPerBeat, capacity);

            // No block runs without a device: the loop stands where it stopped, and shows so.
            if (audioDeviceLost && (view.state == State::Playing || view.state == State::Overdub || view.state == State::Recording))
            {
                // Only the copy for the tile is altered. The track keeps its real state, so the
                // tile shows that again once audioDeviceLost is false.
                view.state = State::Stopped;
                view.statusText = "Loop " + juce::String (i + 1) + ": " + LoopEngine::loopStateName (State::Stopped);
                view.pending = false;
                view.outputLevel = 0.0f;
                view.inputLevel = 0.0f;
            }

            tile.update (view);
            tile.setFxActive (lamps.effects);
            tile.setMidiActivity (lamps.midiIn, lamps.midiOut);
        }
    }

    publishShaderCircles();
}

// Copies the track's atomics into a plain struct. The state, the length and the two queued flags
// are loaded once at the top, so that the text, the progress and the pending mark are decided from
// the same values. The remaining fields are separate loads, so the result as a whole is not a
// snapshot of one instant.
TrackViewState MainComponent::buildTrackView (const LoopTrack& track, int index, double sampleRate, const juce::String& countdown, int beatsPerBar,
                                              double samplesPerBeat, int capacity)
{
    const auto state = track.state.load();
    const auto length = track.length.load();
    const auto startQueued = track.startQueued.load();
    const auto closeQueued = track.closeQueued.load();

    TrackViewState view;
    view.trackIndex = index;
    view.state = state;

    // A stopped loop whose start is waiting reads "Queued"; the state itself stays Stopped in the
    // view.
    const auto word = state == State::Stopped && startQueued ? juce::String ("Queued") : LoopEngine::loopStateName (state);
    view.statusText = "Loop " + juce::String (index + 1) + ": " + word;

    // The position in samples behind timeSeconds. It stays 0 in every state but Recording, Overdub
    // and Playing, and also when there is no length or capacity to measure against.
    double timeBase = 0.0;

    if (state == State::Recording)
    {
        const auto writePosition = track.writePosition.load();

        if (sampleRate > 0.0)
        {
            // At 48000 Hz, 72000 recorded samples read " 1.5s", and a close queued at 96000
            // samples adds " -> 2.00s".
            view.statusText << " " << fixedText (writePosition / sampleRate, 1) << "s";

            if (closeQueued)
            {
                const auto queued = track.queuedCloseLength.load();
                // A queued length of 0 or less means that the closing point is not known yet.
                view.statusText << " -> " << (queued > 0 ? fixedText (queued / sampleRate, 2) + "s" : juce::String ("unknown length"));
            }
        }

        if (capacity > 0)
        {
            // A share of the buffer, not of a final length, so it can fall when the buffer grows:
            // 24000 of 96000 samples is 0.25, and 24000 of 192000 is 0.125.
            view.progress = (float) writePosition / (float) capacity;
            timeBase = writePosition;
        }
    }
    else if (state == State::Overdub || state == State::Playing)
    {
        if (sampleRate > 0.0 && length > 0)
            view.statusText << " " << fixedText (length / sampleRate, 2) << "s";

        // A length of 0 would divide by zero below, so the progress is then left at its default.
        if (length > 0)
        {
            const auto playPosition = track.playPosition.load();
            view.progress = (float) playPosition / (float) length;
            timeBase = playPosition;
        }
    }

    view.timeSeconds = sampleRate > 0.0 ? (float) (timeBase / sampleRate) : 0.0f;
    view.countdownText = state == State::Armed ? countdown : juce::String();
    view.outputLevel = track.outputPeak.load();
    view.inputLevel = track.inputPeak.load();
    view.gain = track.gain.load();
    view.muted = track.muted.load();
    // The beats the loop holds, which a whole-beat tag can round (two and a half, tagged three).
    const auto tag = track.beats.load();
    // With 24000 samples per beat, a loop of 60000 samples tagged 3 gives 2.5. Without a tempo the
    // tag itself is used, here 3, and an untagged loop gives 0.
    view.loopBeats = tag > 0 && length > 0 && samplesPerBeat > 0.0 ? (double) length / samplesPerBeat : (double) juce::jmax (0, tag);
    view.beatsPerBar = beatsPerBar;
    // After an undo, undone alone keeps the button usable, as it then stands for redo.
    view.canUndo = track.layerDirty.load() || track.undone.load();
    view.undoIsRedo = track.undone.load();
    view.pending = (state == State::Stopped && startQueued) || (state == State::Recording && closeQueued)
                   || (state == State::Playing && track.overdubPending.load());
    return view;
}

// Decides the tile's three lamps. An effect lights its lamp only when it is switched on and its
// amount is enough: the filter at -0.5 lights it, at 0.01 it does not, because the filter works in
// both directions and is judged by its absolute value. The caller passes one time for all tracks,
// so that their MIDI lamps are judged alike.
MainComponent::TrackLamps MainComponent::lampsFor (const LoopTrack& track, juce::uint32 nowMs)
{
    const auto s = track.effects.getSettings();
    TrackLamps lamps;
    lamps.effects = (s.driveOn && s.drive > 0.0f) || (s.filterOn && std::abs (s.filter) >= kFilterAudibleAmount)
                    || (s.delayOn && s.delayMix > 0.0f) || (s.reverbOn && s.reverbMix > 0.0f);
    lamps.midiIn = LoopEngine::isRecentActivity (track.midiInActivityMs.load(), nowMs);
    lamps.midiOut = LoopEngine::isRecentActivity (track.midiOutActivityMs.load(), nowMs);
    return lamps;
}

void MainComponent::publishPendingLoopEvent()
{
    // Polled before the tracks, so the entry for a general clear comes before any of theirs in the
    // log.
    if (engine.pollGlobalLoopEvent() == LoopEngine::kAllLoopsClearedEvent)
    {
        projectSession.noteLoopEventPublished();
        appendLog ("All loops cleared");
    }

    const auto sampleRate = engine.getSampleRate();

    for (int i = 0; i < engine.getNumTracks(); ++i)
    {
        auto* track = engine.getTrack (i);

        if (track == nullptr)
            continue;

        // Takes the event and empties the slot in one step. With a separate load and store, an
        // event posted between the two would be wiped out unseen. The slot holds one event, so a
        // later one replaces an earlier one that no tick has taken.
        const auto event = track->pendingEvent.exchange (0);
        const auto text = LoopEventText::describe (event, track->queuedCloseLength.load(), track->length.load(), sampleRate);

        // An event without a text is dropped here: no log entry, no note to the session, no
        // tagging.
        if (text.isEmpty())
            continue;

        projectSession.noteLoopEventPublished();
        appendLog ("Loop " + juce::String (i + 1) + ": " + text);

        // Only these events lead to tagging from the tempo; the others are logged without it.
        if (event == (int) LoopStateMachine::Event::LateCloseTrimmed || event == (int) LoopStateMachine::Event::PlaybackStarted
            || event == (int) LoopStateMachine::Event::MaxLengthReached || event == (int) LoopStateMachine::Event::OutOfMemory
            || event == (int) LoopStateMachine::Event::GrowthTooLate)
            engine.autoTagTrackFromTempo (i);

        const auto closedAt = "Loop " + juce::String (i + 1) + " closed at " + LoopEventText::formatSeconds (track->length.load(), sampleRate) + ".";

        if (event == (int) LoopStateMachine::Event::OutOfMemory)
            showWarning ("Out of memory", "Recording stopped: the loop could not grow in time (out of memory). " + closedAt + " Clear loops you no longer need to record longer ones.",
                         false);
        else if (event == (int) LoopStateMachine::Event::GrowthTooLate)
            showWarning ("Recording stopped", "Recording stopped: the loop could not grow in time. " + closedAt, false);
    }
}

void MainComponent::updateTempoButton()
{
    const auto bpm = engine.getProjectBpm();
    // 119.6 reads "120 BPM", and without a tempo the button says "Tempo". On a button narrower
    // than 80 pixels the text is left empty.
    const auto text = bpm > 0.0 ? juce::String (juce::roundToInt (bpm)) + " BPM" : juce::String ("Tempo");
    tempoButton.setButtonText (tempoButton.getWidth() >= 80 ? text : juce::String());
}

void MainComponent::updateStatusTexts()
{
    const auto sampleRate = engine.getSampleRate();
    const auto blockSize = engine.getBlockSize();
    const auto latency = engine.getRecordLatencySamples();

    // The texts are built again only when the device changed or something else set a label.
    if (sampleRate == shownStatus.sampleRate && blockSize == shownStatus.blockSize && latency == shownStatus.latency
        && statusLabel.getText() == shownStatus.status && latencyLabel.getText() == shownStatus.latencyText)
        return;

    if (sampleRate <= 0.0)
    {
        statusLabel.setText ("Audio device not running", juce::dontSendNotification);
        latencyLabel.setText ("Latency: waiting for audio device", juce::dontSendNotification);
    }
    else
    {
        // A latency of 512 samples at 48000 Hz reads "512 samples (10.7 ms)". The division is
        // reached only with a sample rate above 0.
        latencyLabel.setText ("Latency: " + formatLatencyMs (sampleRate, blockSize) + " callback buffer, round-trip "
                                  + juce::String (latency) + " samples (" + juce::String (latency * 1000.0 / sampleRate, 1) + " ms)",
                              juce::dontSendNotification);
        statusLabel.setText ("Audio running: " + StandaloneAudioHost::formatRate (sampleRate) + " Hz, block " + juce::String (blockSize),
                             juce::dontSendNotification);
    }

    // The texts are read back from the labels, so that the comparison at the next tick matches
    // exactly what they hold. A label set from elsewhere then differs and is written anew.
    shownStatus = { sampleRate, blockSize, latency, statusLabel.getText(), latencyLabel.getText() };
}

juce::String MainComponent::formatSeconds (int samples, double sampleRate)
{
    return LoopEventText::formatSeconds (samples, sampleRate);
}

// 256 samples at 48000 Hz give "5.33 ms". A rate or count of 0 or less gives "unknown".
juce::String MainComponent::formatLatencyMs (double sampleRate, int samples)
{
    if (sampleRate <= 0.0 || samples <= 0)
        return "unknown";

    const auto ms = samples * 1000.0 / sampleRate;
    // The second test catches what the first lets through: a NaN rate fails both comparisons, and
    // an infinite one gives 0 ms.
    return ms > 0.0 ? juce::String (ms, 2) + " ms" : juce::String ("unknown");
}
