/*
 * Builds the pop-ups for tempo, bars, track and drum machine effects, harmonizer and layout, and
 * opens them through launchPopup. The builders are apart from the show methods, so a pop-up's
 * content can be made without opening it. Pop-ups that edit settings keep a shared copy of what
 * they last showed; an edit is compared with that copy and merged into the live settings, so
 * changes made elsewhere survive. Closures tied to the project also remember popupGeneration, and
 * closeProjectPopups raises it, which turns them inert even before their boxes are gone.
 */
#include "app/MainComponent.h"

#include "core/AppSettings.h"
#include "core/DevLog.h"
#include "panels/BarsPopupContent.h"
#include "panels/GridDensityPopupContent.h"
#include "panels/HarmonizerPopupContent.h"
#include "panels/PopupEdit.h"
#include "panels/TempoPopupContent.h"
#include "panels/TrackEffectsPopupContent.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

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

// Channels count from 0 in code and from 1 on screen: first channel 2 gives "Stereo 3/4".
// buildHarmonizerPopup also derives port keys from this text, so changing the wording changes
// which hidden pairs are recognised.
juce::String stereoPairText (int firstChannel)
{
    return "Stereo " + juce::String (firstChannel + 1) + "/" + juce::String (firstChannel + 2);
}

using EffectsSettings = TrackEffects::Settings;

// Merges one edit: before is what the pop-up showed, after what it holds now, live the settings in
// force. If it showed drive 0.2, a controller has since moved the filter, and the user sets drive
// to 0.5, the result has the new drive and the controller's filter. The member pointers name the
// fields that take part, so a new setting in the pop-up belongs in this list.
EffectsSettings effectsEdit (const EffectsSettings& before, const EffectsSettings& after, const EffectsSettings& live)
{
    using S = EffectsSettings;
    return bramble::applyPopupEdit (before, after, live, &S::driveOn, &S::filterOn, &S::delayOn, &S::reverbOn, &S::drive, &S::filter,
                                    &S::delayMix, &S::delayFeedback, &S::delayTime, &S::reverbMix, &S::reverbSize);
}

// Same merge for the tempo. If the pop-up showed 120 BPM, the tempo has since become 100, and the
// user only turns the click on, the result is 100 BPM with the click on.
bramble::TempoSettings tempoEdit (const bramble::TempoSettings& before, const bramble::TempoSettings& after, const bramble::TempoSettings& live)
{
    using S = bramble::TempoSettings;
    return bramble::applyPopupEdit (before, after, live, &S::tempoOn, &S::bpm, &S::beatsPerBar, &S::loopBars, &S::clickOn, &S::countIn,
                                    &S::clickVolume, &S::clickOutputPair);
}

bramble::HarmonizerSettings harmonizerEdit (const bramble::HarmonizerSettings& before, const bramble::HarmonizerSettings& after,
                                            const bramble::HarmonizerSettings& live)
{
    using S = bramble::HarmonizerSettings;
    return bramble::applyPopupEdit (before, after, live, &S::on, &S::voiceInput, &S::midiDevice, &S::level, &S::attackMs, &S::releaseMs,
                                    &S::natural, &S::reach);
}

/** Closes only the call-out box that holds content, if it is still in one. */
void dismissCallOutOf (juce::Component* content)
{
    // Null is accepted, which lets callers pass a SafePointer's component without testing it.
    // Content shown some other way has no call-out box above it and is left alone.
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

    // A SafePointer turns null when its component is deleted, so entries of closed pop-ups are
    // cleared here and the list does not grow with each opening.
    openPopups.erase (std::remove (openPopups.begin(), openPopups.end(), nullptr), openPopups.end());
    // Has to come before the moves below, after which content is empty.
    openPopups.emplace_back (content.get());

    // A popupLauncher, when set, takes over the showing and the ownership. Otherwise the call-out
    // box owns the content; it has no parent component, which is why the anchor is given in screen
    // coordinates.
    if (popupLauncher != nullptr)
        popupLauncher (std::move (content), anchor);
    else
        juce::CallOutBox::launchAsynchronously (std::move (content), anchor.getScreenBounds(), nullptr);
}

void MainComponent::closeProjectPopups()
{
    // Raised first: a call-out box closes through a posted message, so its content can still call
    // back for a moment. Those callbacks compare their stored generation, find it outdated and
    // change nothing in the project now open.
    ++popupGeneration;

    for (auto& popup : openPopups)
        dismissCallOutOf (popup.getComponent());

    openPopups.clear();
}

bool MainComponent::isPopupTrackIndex (int trackIndex) const
{
    // Both limits are needed, because callers index trackControls as well as the engine's tracks,
    // and the two counts are not assumed equal. The null test lets them use getTrack's result
    // directly.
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
    // A stored 300 comes back as 240 and a stored 20 as 40. NaN has to be caught separately, since
    // it fails jlimit's comparisons and would pass through unchanged.
    return std::isfinite (bpm) ? juce::jlimit (kMinPopupBpm, kMaxPopupBpm, bpm) : kDefaultBpm;
}

// The tempo has three sources in falling order: one that was set, one derived from the loops, and
// the last one remembered. Only the first turns tempoOn on, so a derived or remembered value is
// shown without being in force. tempoFromBars may be null; it is written only when true, so the
// caller must start it at false.
MainComponent::TempoSettings MainComponent::currentTempoSettings (bool* tempoFromBars) const
{
    TempoSettings t;

    if (const auto set = engine.tempoBpm.load(); set > 0.0)
    {
        t.tempoOn = true;
        t.bpm = set;
    }
    else if (const auto fromLoops = engine.getProjectBpm(); fromLoops > 0.0)
    {
        t.bpm = fromLoops;

        if (tempoFromBars != nullptr)
            *tempoFromBars = true;
    }
    else
    {
        t.bpm = lastSetTempo();
    }

    const auto beatsPerBar = engine.getProjectBeatsPerBar();
    // The engine may have no bar length yet, reported as 0 or less; the pop-up then starts at 4
    // beats.
    t.beatsPerBar = beatsPerBar > 0 ? beatsPerBar : 4;
    t.loopBars = engine.loopBars.load();
    t.clickOn = engine.clickEnabled.load();
    t.countIn = engine.clickCountIn.load();
    t.clickVolume = engine.clickVolume.load();
    t.clickOutputPair = engine.clickOutputPair.load();
    return t;
}

std::unique_ptr<TempoPopupContent> MainComponent::buildTempoPopup()
{
    auto tempoFromBars = false;
    const auto t = currentTempoSettings (&tempoFromBars);
    const juce::Component::SafePointer<MainComponent> safe (this);

    // What the popup shows, for telling the user's edits from changes made elsewhere: only what
    // the user changes in it is applied, over the settings as they are then.
    const auto shown = std::make_shared<TempoSettings> (t);
    // True while the component exists and no closeProjectPopups has run since the pop-up was
    // built. The generation is copied now, so it can be compared with the member later.
    const auto open = [safe, generation = popupGeneration] { return safe != nullptr && safe->popupGeneration == generation; };

    // The halving gives the number of whole output pairs: 5 channels make 2 pairs, and the odd one
    // is not offered.
    auto content = std::make_unique<TempoPopupContent> (
        t, engine.hasRecordedLoops(), tempoFromBars, backend.getNumDeviceOutputChannels() / 2,
        [safe, open, shown] (const TempoSettings& changed) {
            if (! open())
                return;

            // Merged with the settings read at this moment, not with those from the time of
            // opening. Afterwards shown takes the pop-up's own content and not the merged result,
            // because the next edit has to be compared with what the pop-up displays.
            safe->applyTempoSettings (tempoEdit (*shown, changed, safe->currentTempoSettings()));
            *shown = changed;
        });

    // Gives the pop-up the live state to refresh from, and moves shown along with it. Without
    // that, a value refreshed from elsewhere would look like the user's edit the next time
    // something is changed. An empty result says there is no longer a state to show.
    content->currentState = [safe, open, shown]() -> std::optional<TempoPopupContent::State> {
        if (! open())
            return std::nullopt;

        TempoPopupContent::State state;
        state.settings = safe->currentTempoSettings (&state.tempoFromLoops);
        state.loopsRecorded = safe->engine.hasRecordedLoops();
        *shown = state.settings;
        return state;
    };

    return content;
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

    // Set after construction because the callback needs a pointer to the finished content. It is a
    // SafePointer, not a reference to the unique_ptr, which is moved away when the pop-up is
    // launched.
    content->onApply = [safe = juce::Component::SafePointer<MainComponent> (this), trackIndex, generation = popupGeneration,
                        popup = juce::Component::SafePointer<juce::Component> (content.get())] (double bars, int beatsPerBar) {
        // An outdated generation skips the tagging, as trackIndex may now mean a track of another
        // project. The pop-up is closed either way.
        if (safe != nullptr && safe->popupGeneration == generation)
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

    // The index check above makes this access valid. A track without recorded samples has nothing
    // to measure in bars, so the request ends with a log line.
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
    // Comes first because the beats and BPM in the log line, and the MIDI sidecars at the end, are
    // taken from the tagged state.
    engine.setTrackTimeSignature (trackIndex, bars, beatsPerBar);
    markProjectDirty();

    // Beats per bar come before the bars: 2 bars of 4 beats read "tagged 4 . 2.0 bars". The tempo
    // is added only if the project yields one after the tagging.
    auto line = "Track " + juce::String (trackIndex + 1) + ": tagged " + juce::String (beatsPerBar) + " . " + juce::String (bars, 1) + " bars ("
                + juce::String (engine.getTrackBeats (trackIndex)) + " beats)";

    if (const auto bpm = engine.getProjectBpm(); bpm > 0.0)
        line << " (" << juce::String (bpm, 1) << " BPM)";

    appendLog (line);
    projectSession.rewriteMidiSidecarsForCurrentProject();
}

//==============================================================================
std::unique_ptr<TrackEffectsPopupContent> MainComponent::buildTrackEffectsPopup (int trackIndex)
{
    // An index that does not fit gives an empty pointer, and showTrackEffectsPopup then opens
    // nothing.
    if (! isPopupTrackIndex (trackIndex))
        return {};

    auto* track = engine.getTrack (trackIndex);
    const juce::String number (trackIndex + 1);
    const juce::Component::SafePointer<MainComponent> safe (this);
    const auto initial = track->effects.getSettings();

    // What the popup shows, for telling the user's edits from changes made elsewhere.
    const auto shown = std::make_shared<EffectsSettings> (initial);
    // Finds the track's effects afresh for each call. The stored track pointer is only compared
    // and never followed, so it may outlast its track: a removed track matches nothing and yields
    // null. A result is meant for immediate use and is not kept.
    const auto live = [safe, track, generation = popupGeneration]() -> TrackEffects* {
        if (safe == nullptr || safe->popupGeneration != generation)
            return nullptr;

        // By identity: the track may have moved since the popup opened.
        for (int i = 0; i < safe->engine.getNumTracks(); ++i)
            if (auto* candidate = safe->engine.getTrack (i); candidate == track)
                return &candidate->effects;

        return nullptr;
    };

    auto content = std::make_unique<TrackEffectsPopupContent> (
        "Track " + number.paddedLeft ('0', 2) + " effects",
        initial,
        [safe, live, shown] (const EffectsSettings& changed) {
            // A non-null result also proves that the component exists, which is why safe is used
            // below without a test of its own.
            if (auto* effects = live())
            {
                effects->setSettings (effectsEdit (*shown, changed, effects->getSettings()));
                *shown = changed;
                safe->markProjectDirty();
            }
        },
        engine.liveInputEffects.load(),
        [safe] (bool on) {
            // Tests only the component and not the generation, because this switch belongs to the
            // engine and the application settings and not to a track.
            if (safe == nullptr)
                return;

            safe->engine.liveInputEffects.exchange (on);
            AppSettings::get().setValue ("liveInputEffects", on);
        },
        makePopupLearn (this, "track." + number + "."));

    content->currentSettings = [live, shown]() -> std::optional<EffectsSettings> {
        auto* effects = live();

        if (effects == nullptr)
            return std::nullopt;

        *shown = effects->getSettings();
        return *shown;
    };

    return content;
}

void MainComponent::showTrackEffectsPopup (int trackIndex)
{
    // The builder has checked the index by the time the anchor is looked up, so trackControls is
    // read within its bounds.
    if (auto content = buildTrackEffectsPopup (trackIndex))
        launchPopup (std::move (content), trackControls[(size_t) trackIndex]->getFxButton());
}

std::unique_ptr<TrackEffectsPopupContent> MainComponent::buildGrooveEffectsPopup()
{
    const juce::Component::SafePointer<MainComponent> safe (this);
    const auto initial = engine.drumMachineEffects.getSettings();
    const auto shown = std::make_shared<EffectsSettings> (initial);
    // The drum machine has a single effects object inside the engine, so no search is needed as
    // for tracks; the component and the generation decide alone.
    const auto live = [safe, generation = popupGeneration]() -> TrackEffects* {
        return safe != nullptr && safe->popupGeneration == generation ? &safe->engine.drumMachineEffects : nullptr;
    };

    auto content = std::make_unique<TrackEffectsPopupContent> (
        "Drum machine effects",
        initial,
        [safe, live, shown] (const EffectsSettings& changed) {
            if (auto* effects = live())
            {
                effects->setSettings (effectsEdit (*shown, changed, effects->getSettings()));
                *shown = changed;
                // Edits are kept through saveGrooveEffects here, where the track pop-up marks the
                // project as changed.
                safe->saveGrooveEffects();
            }
        },
        false,
        nullptr,
        makePopupLearn (this, "drum."));

    content->currentSettings = [live, shown]() -> std::optional<EffectsSettings> {
        auto* effects = live();

        if (effects == nullptr)
            return std::nullopt;

        *shown = effects->getSettings();
        return *shown;
    };

    return content;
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
        // Skipping happens before both adds, so names and ids stay parallel and an index means the
        // same device in each. The device in use stays listed even if hidden, so that the pop-up
        // can show it as the current choice.
        if (hiddenMidi.contains (device.identifier) && device.identifier != settings.midiDevice)
            continue;

        midiNames.add (device.name);
        midiIds.add (device.identifier);
    }

    const auto channels = getCurrentInputChannelNames();
    const auto hiddenAudio = hiddenPorts (kHiddenAudioInputsKey);
    juce::StringArray hiddenTexts;

    // Walks whole stereo pairs only: with 5 channels it looks at 1/2 and 3/4, and the fifth is
    // left to the loop over single names below. Hidden inputs are collected as the texts the user
    // sees, while the full channel list is passed on beside them.
    for (int first = 0; first + 1 < channels.size(); first += 2)
        if (hiddenAudio.contains (audioInputPortKey (stereoPairText (first))))
            hiddenTexts.add (stereoPairText (first));

    for (const auto& name : channels)
        if (hiddenAudio.contains (audioInputPortKey (name)))
            hiddenTexts.add (name);

    const juce::Component::SafePointer<MainComponent> safe (this);
    const auto shown = std::make_shared<HarmonizerSettings> (settings);
    const auto open = [safe, generation = popupGeneration] { return safe != nullptr && safe->popupGeneration == generation; };

    // Only what the user changes in the popup is applied, over the settings as they are then.
    auto content = std::make_unique<HarmonizerPopupContent> (
        settings, channels, hiddenTexts, midiNames, midiIds,
        [safe, open, shown] (const HarmonizerSettings& changed) {
            if (! open())
                return;

            // The same merge and the same moving of shown as in the tempo pop-up, so a controller
            // that changes the level while the pop-up is open is not overruled by an edit of
            // another field.
            safe->applyHarmonizerSettings (harmonizerEdit (*shown, changed, safe->currentHarmonizerSettings()));
            *shown = changed;
        },
        [safe] { return safe != nullptr ? safe->harmonizerStatusText() : juce::String ("Off"); });

    content->currentSettings = [safe, open, shown]() -> std::optional<HarmonizerSettings> {
        if (! open())
            return std::nullopt;

        *shown = safe->currentHarmonizerSettings();
        return *shown;
    };

    return content;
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

    // Converts the frequency to a MIDI note, with 440 Hz as note 69 and 12 notes to the octave:
    // 450 Hz gives about 69.39 and rounds to 69, 880 Hz gives 81. The test above zero also keeps
    // log2 away from 0, which stands for no detected pitch.
    if (hz > 0.0f)
        text << HarmonyKeysComponent::noteName (juce::roundToInt (12.0 * std::log2 (hz / 440.0) + 69.0));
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
    // The compact layout keeps a track count of its own, apart from the slider, so the pop-up has
    // to start from the one in use.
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
            // Goes through the slider with a synchronous notification, so the slider's own change
            // handling applies the height before this call returns.
            if (safe != nullptr)
                safe->rowHeightSlider.setValue (height, juce::sendNotificationSync);
        },
        [safe] (int count) {
            if (safe == nullptr)
                return;

            // Asked again at the change, since the layout can switch while the pop-up is open. The
            // compact count has no slider to notify, so applyGridSettings is called directly.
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

    // The hidden cell and numbers outside the table leave padSplit as it is, so showing the panel
    // again returns it to its last side. The range test guards the index below.
    if (side != kHiddenCell && juce::isPositiveAndBelow (side, (int) std::size (splitForChoice)))
    {
        padSplit = splitForChoice[side];
        finishPadSideChange();
    }

    // The side is settled before the panel is shown or hidden, and resized() comes last so that
    // the layout is worked out from both.
    setPadGridVisible (side != kHiddenCell);
    resized();
}
