#include "app/MainComponent.h"

#include "core/AppSettings.h"
#include "core/DevLog.h"
#include "panels/BarsPopupContent.h"
#include "panels/GridDensityPopupContent.h"
#include "panels/HarmonizerPopupContent.h"
#include "panels/TempoPopupContent.h"
#include "panels/TrackEffectsPopupContent.h"

#include <cmath>

namespace
{
constexpr double kDefaultBpm = 120.0;
constexpr double kMinPopupBpm = 40.0;
constexpr double kMaxPopupBpm = 240.0;
constexpr int kMinRowHeight = 230;
constexpr int kMaxRowHeight = 600;
constexpr int kRowHeightStep = 10;
constexpr int kMinPerRow = 1;
constexpr int kMaxPerRow = 12;
const char* const kHiddenAudioInputsKey = "hiddenAudioInputs";
const char* const kHiddenMidiInputsKey = "hiddenMidiInputs";

// The layout popup's cells: 0 hidden, 1 left, 2 top, 3 bottom, 4 right.
constexpr int kHiddenCell = 0;

void logNotBuilt (const juce::String& name)
{
    DevLog::write (name + ": not built yet");
}

juce::String stereoPairText (int firstChannel)
{
    return "Stereo " + juce::String (firstChannel + 1) + "/" + juce::String (firstChannel + 2);
}

/** Closes only the call-out box that holds content, if it is still in one. */
void dismissCallOutOf (juce::Component* content)
{
    if (content != nullptr)
        if (auto* box = content->findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
}
} // namespace

//==============================================================================
void MainComponent::initPopupControls()
{
    tempoButton.onClick = [this] { showTempoPopup(); };
    harmonizerButton.onClick = [this] { showHarmonizerPopup(); };
    layoutButton.onClick = [this] { showGridDensityPopup(); };
    groovePanel.onEffects = [this] { showGrooveEffectsPopup(); };
}

void MainComponent::launchPopup (std::unique_ptr<juce::Component> content, juce::Component& anchor)
{
    if (content == nullptr)
        return;

    if (popupLauncher != nullptr)
        popupLauncher (std::move (content), anchor);
    else
        juce::CallOutBox::launchAsynchronously (std::move (content), anchor.getScreenBounds(), nullptr);
}

bool MainComponent::isPopupTrackIndex (int trackIndex) const
{
    return juce::isPositiveAndBelow (trackIndex, (int) trackControls.size()) && trackIndex < engine.getNumTracks()
           && engine.getTrack (trackIndex) != nullptr;
}

//==============================================================================
double MainComponent::lastSetTempo()
{
    auto& settings = AppSettings::get();

    if (! settings.containsKey ("tempoBpmLast"))
        return kDefaultBpm;

    const auto bpm = settings.getDoubleValue ("tempoBpmLast", kDefaultBpm);
    return std::isfinite (bpm) ? juce::jlimit (kMinPopupBpm, kMaxPopupBpm, bpm) : kDefaultBpm;
}

std::unique_ptr<TempoPopupContent> MainComponent::buildTempoPopup()
{
    TempoSettings t;
    auto tempoFromBars = false;

    if (const auto set = engine.tempoBpm.load(); set > 0.0)
    {
        t.tempoOn = true;
        t.bpm = set;
    }
    else if (const auto fromLoops = engine.getProjectBpm(); fromLoops > 0.0)
    {
        t.bpm = fromLoops;
        tempoFromBars = true;
    }
    else
    {
        t.bpm = lastSetTempo();
    }

    const auto beatsPerBar = engine.getProjectBeatsPerBar();
    t.beatsPerBar = beatsPerBar > 0 ? beatsPerBar : 4;
    t.loopBars = engine.loopBars.load();
    t.clickOn = engine.clickEnabled.load();
    t.countIn = engine.clickCountIn.load();
    t.clickVolume = engine.clickVolume.load();
    t.clickOutputPair = engine.clickOutputPair.load();

    return std::make_unique<TempoPopupContent> (t, engine.hasRecordedLoops(), tempoFromBars, backend.getNumDeviceOutputChannels() / 2,
                                                [safe = juce::Component::SafePointer<MainComponent> (this)] (const TempoSettings& changed) {
                                                    if (safe != nullptr)
                                                        safe->applyTempoSettings (changed);
                                                });
}

void MainComponent::showTempoPopup()
{
    launchPopup (buildTempoPopup(), tempoButton);
}

//==============================================================================
std::unique_ptr<BarsPopupContent> MainComponent::buildBarsPopup (int trackIndex)
{
    const auto tag = engine.getTrackBars (trackIndex);
    auto content = std::make_unique<BarsPopupContent> (tag.bars, tag.beatsPerBar, nullptr);

    content->onApply = [safe = juce::Component::SafePointer<MainComponent> (this), trackIndex,
                        popup = juce::Component::SafePointer<juce::Component> (content.get())] (double bars, int beatsPerBar) {
        if (safe != nullptr)
            safe->tagTrackBars (trackIndex, bars, beatsPerBar);

        // An alert or dialog open beside the popup stays: its answer is not given here.
        dismissCallOutOf (popup.getComponent());
    };

    return content;
}

void MainComponent::showBarsPopupForTrack (int trackIndex)
{
    if (! isPopupTrackIndex (trackIndex))
        return;

    if (engine.getTrack (trackIndex)->length.load() < 1)
    {
        appendLog ("Track " + juce::String (trackIndex + 1) + " has no recording to tag");
        return;
    }

    // Loops are tagged in free tempo only.
    if (engine.tempoBpm.load() > 0.0)
    {
        showTempoPopup();
        return;
    }

    launchPopup (buildBarsPopup (trackIndex), trackControls[(size_t) trackIndex]->getBarsBadge());
}

void MainComponent::tagTrackBars (int trackIndex, double bars, int beatsPerBar)
{
    engine.setTrackTimeSignature (trackIndex, bars, beatsPerBar);
    markProjectDirty();

    auto line = "Track " + juce::String (trackIndex + 1) + ": tagged " + juce::String (beatsPerBar) + " . " + juce::String (bars, 1) + " bars ("
                + juce::String (engine.getTrackBeats (trackIndex)) + " beats)";

    if (const auto bpm = engine.getProjectBpm(); bpm > 0.0)
        line << " (" << juce::String (bpm, 1) << " BPM)";

    appendLog (line);
    rewriteMidiSidecarsForCurrentProject();
}

//==============================================================================
std::unique_ptr<TrackEffectsPopupContent> MainComponent::buildTrackEffectsPopup (int trackIndex)
{
    if (! isPopupTrackIndex (trackIndex))
        return {};

    auto* track = engine.getTrack (trackIndex);
    const juce::String number (trackIndex + 1);
    const juce::Component::SafePointer<MainComponent> safe (this);

    return std::make_unique<TrackEffectsPopupContent> (
        "Track " + number.paddedLeft ('0', 2) + " effects",
        track->effects.getSettings(),
        [safe, track] (const TrackEffects::Settings& settings) {
            if (safe != nullptr)
                safe->applyTrackEffects (track, settings);
        },
        engine.liveInputEffects.load(),
        [safe] (bool on) {
            if (safe == nullptr)
                return;

            safe->engine.liveInputEffects.exchange (on);
            AppSettings::get().setValue ("liveInputEffects", on);
        },
        makePopupLearn (this, "track." + number + "."));
}

void MainComponent::showTrackEffectsPopup (int trackIndex)
{
    if (auto content = buildTrackEffectsPopup (trackIndex))
        launchPopup (std::move (content), trackControls[(size_t) trackIndex]->getFxButton());
}

void MainComponent::applyTrackEffects (const LoopTrack* track, const TrackEffects::Settings& settings)
{
    // By identity: the track may have moved since the popup opened, or gone.
    for (int i = 0; i < engine.getNumTracks(); ++i)
    {
        if (auto* candidate = engine.getTrack (i); candidate == track)
        {
            candidate->effects.setSettings (settings);
            markProjectDirty();
            return;
        }
    }
}

std::unique_ptr<TrackEffectsPopupContent> MainComponent::buildGrooveEffectsPopup()
{
    return std::make_unique<TrackEffectsPopupContent> (
        "Drum machine effects",
        engine.drumMachineEffects.getSettings(),
        [safe = juce::Component::SafePointer<MainComponent> (this)] (const TrackEffects::Settings& settings) {
            if (safe == nullptr)
                return;

            safe->engine.drumMachineEffects.setSettings (settings);
            safe->saveGrooveEffects();
        },
        false,
        nullptr,
        makePopupLearn (this, "drum."));
}

void MainComponent::showGrooveEffectsPopup()
{
    launchPopup (buildGrooveEffectsPopup(), groovePanel.fxButton);
}

//==============================================================================
std::unique_ptr<HarmonizerPopupContent> MainComponent::buildHarmonizerPopup()
{
    const auto settings = currentHarmonizerSettings();

    // Hidden MIDI inputs are left out, but the one the harmonizer follows.
    const auto hiddenMidi = hiddenPorts (kHiddenMidiInputsKey);
    juce::StringArray midiNames, midiIds;

    for (const auto& device : midiDeviceList.getInputs())
    {
        if (hiddenMidi.contains (device.identifier) && device.identifier != settings.midiDevice)
            continue;

        midiNames.add (device.name);
        midiIds.add (device.identifier);
    }

    const auto channels = getCurrentInputChannelNames();
    const auto hiddenAudio = hiddenPorts (kHiddenAudioInputsKey);
    juce::StringArray hiddenTexts;

    for (int first = 0; first + 1 < channels.size(); first += 2)
        if (hiddenAudio.contains (audioInputPortKey (stereoPairText (first))))
            hiddenTexts.add (stereoPairText (first));

    for (const auto& name : channels)
        if (hiddenAudio.contains (audioInputPortKey (name)))
            hiddenTexts.add (name);

    const juce::Component::SafePointer<MainComponent> safe (this);

    return std::make_unique<HarmonizerPopupContent> (
        settings, channels, hiddenTexts, midiNames, midiIds,
        [safe] (const HarmonizerSettings& changed) {
            if (safe != nullptr)
                safe->applyHarmonizerSettings (changed);
        },
        [safe] { return safe != nullptr ? safe->harmonizerStatusText() : juce::String ("Off"); });
}

void MainComponent::showHarmonizerPopup()
{
    launchPopup (buildHarmonizerPopup(), harmonizerButton);
}

juce::String MainComponent::harmonizerStatusText() const
{
    if (! engine.isHarmonizerEnabled())
        return "Off";

    juce::String text ("Voice: ");
    const auto hz = engine.harmonizer.detectedHz.load();

    if (hz > 0.0f)
        text << juce::MidiMessage::getMidiNoteName (juce::roundToInt (12.0 * std::log2 (hz / 440.0) + 69.0), true, true, 3);
    else
        text << "no pitch heard";

    text << (engine.harmonizer.hasHeldNotes() ? ", keys held" : ", no keys held");
    return text;
}

//==============================================================================
std::unique_ptr<GridDensityPopupContent> MainComponent::buildGridDensityPopup()
{
    // PadSplit Bottom, Right, Top, Left as the picker's cells.
    constexpr int cellForSplit[] = { 3, 4, 2, 1 };
    const auto cell = padGridVisible ? cellForSplit[(int) padSplit] : kHiddenCell;
    const auto perRow = isCompactLayout() ? tracksPerRowCompact : (int) tracksPerRowSlider.getValue();
    const juce::Component::SafePointer<MainComponent> safe (this);

    return std::make_unique<GridDensityPopupContent> (
        cell,
        [safe] (int side) {
            if (safe != nullptr)
                safe->pickPadSide (side);
        },
        [safe] {
            if (safe != nullptr)
                safe->setTrackEditMode (! safe->trackEditMode);
        },
        getRowHeight(), kMinRowHeight, kMaxRowHeight, kRowHeightStep, perRow, kMinPerRow, kMaxPerRow, true,
        [safe] (int height) {
            if (safe != nullptr)
                safe->rowHeightSlider.setValue (height, juce::sendNotificationSync);
        },
        [safe] (int count) {
            if (safe == nullptr)
                return;

            if (safe->isCompactLayout())
            {
                safe->tracksPerRowCompact = count;
                safe->applyGridSettings();
            }
            else
            {
                safe->tracksPerRowSlider.setValue (count, juce::sendNotificationSync);
            }
        });
}

void MainComponent::showGridDensityPopup()
{
    launchPopup (buildGridDensityPopup(), layoutButton);
}

void MainComponent::pickPadSide (int side)
{
    // The picker's cells as PadSplit: hidden keeps the side, left 3, top 2, bottom 0, right 1.
    constexpr PadSplit splitForChoice[] = { PadSplit::Bottom, PadSplit::Left, PadSplit::Top, PadSplit::Bottom, PadSplit::Right };

    if (side != kHiddenCell && juce::isPositiveAndBelow (side, (int) std::size (splitForChoice)))
    {
        padSplit = splitForChoice[side];
        finishPadSideChange();
    }

    setPadGridVisible (side != kHiddenCell);
    resized();
}

//==============================================================================
// A stand-in until the project load lands.
void MainComponent::rewriteMidiSidecarsForCurrentProject()
{
    logNotBuilt ("rewriteMidiSidecarsForCurrentProject");
}
