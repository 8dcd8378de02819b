/*
 * Stages a picture of the app inside the real component, with tracks, meters, pads and size taken
 * from a SceneConfig instead of a device or a recording. The engine is prepared offline first,
 * since the sample rate and loop limit read from it later decide the staged lengths. Then the
 * track count is matched, each track's fields are written directly, and the panels are set without
 * notifications. The final resize and one UI update bring the result on screen. Helper functions
 * keep numbers that are not finite or out of range from reaching sizes and positions.
 */
#include "app/MainComponent.h"

#include "core/DevLog.h"
#include "screenshot/ScreenshotPresets.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double kStagingSampleRate = 48000.0;
constexpr int kStagingBlockSize = 512;
constexpr int kStagedBeatsPerBar = 4;
constexpr float kMinScale = 0.01f;
// These limits leave each side of the pad split at least 15 percent of the space.
constexpr float kMinPadSplitFraction = 0.15f;
constexpr float kMaxPadSplitFraction = 0.85f;

const juce::StringArray kDemoMidiInputs { "Keystep", "MPK Mini", "Launchpad", "BeatStep" };
const juce::StringArray kDemoMidiOutputs { "Minilogue", "Digitakt", "TR-8S", "Volca Bass" };
// Input meter levels, one entry per meter, copied into screenshotInputLevels at the end of the
// staging.
const float kStagedInputLevels[] = { 0.5f, 0.45f, 0.06f, 0.0f, 0.3f, 0.3f, 0.0f, 0.02f };

template <typename Value>
Value finiteOr (Value value, Value fallback) noexcept
{
    // Catches NaN and both infinities. It has to run before a clamp, because comparisons with NaN
    // are false and would let it through.
    return std::isfinite (value) ? value : fallback;
}

/** A share 0..1; what is not a number counts as 0. */
float unitShare (float value) noexcept
{
    // For example 1.7 becomes 1 and -0.2 becomes 0, but positive infinity becomes 0, not 1, as it
    // is replaced before the clamp.
    return juce::jlimit (0.0f, 1.0f, finiteOr (value, 0.0f));
}

/** Truncates toward zero within the range of int, so that no conversion overflows. */
int truncatedInt (double value) noexcept
{
    // Converting a double outside the range of int is undefined behaviour, so the clamp comes
    // before the cast. 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
    constexpr auto lowest = (double) std::numeric_limits<int>::min();
    constexpr auto highest = (double) std::numeric_limits<int>::max();
    return (int) juce::jlimit (lowest, highest, finiteOr (value, 0.0));
}

/** Gives a staged track buffers as long as the staged loops may be; no device plays them. */
void giveStagedCapacity (LoopEngine& engine, LoopTrack& track, int capacity)
{
    // Both the loop and the layer must be long enough; if either is short, both are replaced.
    if (track.getCapacity() >= capacity && track.getLayerCapacity() >= capacity)
        return;

    const auto channels = juce::jmax (1, track.loopBuffer.getNumChannels());
    juce::AudioBuffer<float> loop (channels, capacity), layer (channels, capacity);
    // A newly sized AudioBuffer holds undefined samples, so both are silenced before the engine
    // gets them.
    loop.clear();
    layer.clear();

    engine.swapTrackBuffers (track, loop, layer);
}
} // namespace

//==============================================================================
void MainComponent::buildScreenshotScene (const bramble::screenshot::SceneConfig& scene)
{
    using State = LoopStateMachine::State;

    // 1-2. An engine without a device and the scene's tracks, on a component that is new.
    engine.prepareForOfflineRender (kStagingSampleRate, kStagingBlockSize);

    // A scene asking for 0 tracks still gets one, and one asking for too many gets kMaxTracks.
    const auto wantedTracks = juce::jlimit (1, LoopEngine::kMaxTracks, scene.numTracks);

    while (engine.getNumTracks() < wantedTracks)
    {
        // Read before the track is added, so it is the new track's index: with 2 tracks present
        // the next one is index 2. Each new track gets its controls at once, keeping the two lists
        // in step.
        const auto index = engine.getNumTracks();
        engine.addTrack();
        buildTrackControlForIndex (index);
    }

    while (engine.getNumTracks() > wantedTracks)
        removeLastLoopTrack (LoopsOnRemoval::discard);

    // 3. The grid.
    if (scene.tracksPerRow > 0)
    {
        // No notification is sent, so the compact value is set by hand beside the slider. Zero or
        // less leaves both as they are.
        tracksPerRowSlider.setValue (scene.tracksPerRow, juce::dontSendNotification);
        tracksPerRowCompact = scene.tracksPerRow;
    }

    if (scene.rowHeight > 0)
        rowHeightSlider.setValue (scene.rowHeight, juce::dontSendNotification);

    // 4-6. The tracks; a short recipe list repeats its last recipe, none means the demo tracks.
    const auto sampleRate = engine.getSampleRate();
    // The staged loops are limited to the initial loop length or the engine's maximum, whichever
    // is shorter, and to at least one sample.
    const auto capacity = juce::jmax (1, juce::jmin (engine.getMaxLoopSamples(), truncatedInt (LoopEngine::kInitialLoopSeconds * sampleRate)));
    const auto recipes = scene.tracks.empty() ? bramble::screenshot::defaultTrackRecipes (engine.getNumTracks()) : scene.tracks;
    const bramble::screenshot::TrackRecipe defaults;

    for (int i = 0; i < engine.getNumTracks() && i < (int) trackControls.size(); ++i)
    {
        // With 2 recipes and 4 tracks the recipe indices used are 0, 1, 1, 1.
        const auto& r = recipes[(size_t) juce::jmin (i, (int) recipes.size() - 1)];
        auto& tile = *trackControls[(size_t) i];
        auto& box = tile.getSourceBox();

        box.clear (juce::dontSendNotification);

        // A ComboBox reserves item ID 0 for "nothing selected", so such an ID cannot be added.
        if (const auto id = sourceValueToItemId (LoopTrack::kDefaultInputSource); id != 0)
        {
            box.addItem ("Stereo 1/2", id);
            box.setSelectedId (id, juce::dontSendNotification);
        }

        // The device lists are filled before the selections are made from the recipe. The same
        // list serves for both arguments, so their entries match one to one.
        tile.setMidiInDevices (kDemoMidiInputs, kDemoMidiInputs);
        tile.setMidiOutDevices (kDemoMidiOutputs, kDemoMidiOutputs);
        tile.setSelectedMidiInDevice (r.midiIn, r.midiInChannel);
        tile.setSelectedMidiOutDevice (r.midiOut, r.midiOutChannel);

        auto& track = *engine.getTrack (i);
        const auto position = unitShare (r.position);

        // Only a recording track or one from Overdub upwards in the State order shows loop content
        // and needs buffers. This and the branches below depend on the order of that enum.
        if (r.state == (int) State::Recording || r.state >= (int) State::Overdub)
            giveStagedCapacity (engine, track, capacity);

        track.muted.exchange (r.muted);
        track.gain.exchange (finiteOr (r.gain, defaults.gain));
        track.beats.exchange (r.beats);

        if (r.state == (int) State::Recording)
        {
            // A recording has no finished length yet, so its progress is a share of the capacity:
            // position 0.25 of 480000 samples puts the write position at 120000.
            track.length.exchange (0);
            track.writePosition.exchange (truncatedInt ((float) capacity * position));
            track.inputPeak.exchange (finiteOr (r.inputLevel, 0.0f));
            track.outputPeak.exchange (0.0f);
        }
        else if (r.state >= (int) State::Overdub)
        {
            // At 48000 samples per second, 2.5 seconds make 120000 samples, cut to the capacity if
            // that is less. Position 0.5 then puts the playhead at 60000.
            const auto seconds = finiteOr (r.seconds, defaults.seconds);
            const auto length = juce::jmax (1, juce::jmin (capacity, truncatedInt (sampleRate * seconds)));
            track.length.exchange (length);
            track.playPosition.exchange (truncatedInt ((float) length * position));
            track.outputPeak.exchange (finiteOr (r.playLevel, 0.0f));
            track.inputPeak.exchange (0.0f);
        }
        else
        {
            // The remaining states show an empty track, so values from an earlier scene must not
            // stay behind.
            track.length.exchange (0);
            track.playPosition.exchange (0);
            track.outputPeak.exchange (0.0f);
            track.inputPeak.exchange (0.0f);
        }

        // Written last, when the buffers, lengths, positions and peaks already fit the state.
        track.state.exchange ((State) r.state);
    }

    engine.setProjectBeatsPerBar (kStagedBeatsPerBar);

    // 8-10. Title and pad panel; the resize below lays them out, nothing is stored.
    if (scene.title.isNotEmpty())
        projectLabel.setText (scene.title, juce::dontSendNotification);

    padSplit = (PadSplit) scene.padSplitOrientation;
    padSplitFraction = juce::jlimit (kMinPadSplitFraction, kMaxPadSplitFraction, finiteOr (scene.padSplitFraction, bramble::screenshot::SceneConfig().padSplitFraction));
    // The flag, the button and the grid are set separately, because the silent toggle does not run
    // the button's click handling.
    padGridVisible = scene.showPads;
    padPanelMode = (PadPanelMode) juce::jlimit (0, 2, scene.padPanelMode);
    padsButton.setToggleState (scene.showPads, juce::dontSendNotification);
    padGrid.setVisible (scene.showPads);

    if (scene.showPads)
    {
        // Each index needs a grid larger than itself: a grid of 12 pads ends at index 11, so it
        // skips pad 12 but still stages pads 6 and 1.
        const auto pads = padGrid.getCols() * padGrid.getRows();

        if (pads > 12)
            padGrid.setPadDisplayState (12, 1.0f, false);

        if (pads > 6)
            padGrid.setPadDisplayState (6, 0.45f, false);

        if (pads > 1)
            padGrid.setPadDisplayState (1, 0.0f, true);
    }

    if (scene.immersive)
        setImmersiveMode (true);

    // 12. The input meters the UI tick shows instead of the engine's.
    screenshotInputLevels.assign (std::begin (kStagedInputLevels), std::end (kStagedInputLevels));
    // The strip gets a pointer and a count, so the levels are first stored in the member vector.
    inputStrip.setLevels (screenshotInputLevels.data(), (int) screenshotInputLevels.size());

    // 13. The component's size for the image at the scene's scale, rounded half to even.
    const auto scale = juce::jmax (kMinScale, finiteOr (scene.scale, bramble::screenshot::SceneConfig().scale));
    // At scale 2, 1920 pixels give a side of 960 and 1081 give 540, as 540.5 rounds to the even
    // number. The lower limit on scale prevents a division by zero, and a side is at least 1.
    const auto side = [scale] (int pixels) { return juce::jmax (1, truncatedInt (std::nearbyint ((float) pixels / scale))); };
    setSize (side (scene.width), side (scene.height));

    // Hidden so that no frame rate appears in the picture.
    fpsOverlay.setVisible (false);
    // The track values were written straight into the engine, so one UI pass is run by hand to
    // show them.
    updateLoopUi();
}
