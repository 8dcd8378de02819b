/*
 * Carries the stored settings into the controls, the engine and this component's own fields.
 * Numbers pass through two readers that fall back on a missing or non-finite value and, where
 * limits are given, clamp it, so that the casts to enums below stay in range. The controls are set
 * without notification, so that loading does not count as a user's change. Settings that belong to
 * the device controls are applied only when the backend has them. Two orders matter: the panel
 * mode is read before the pads' final visibility, and the harmonizer gets its values before it is
 * switched on.
 */
#include "app/MainComponent.h"

#include "core/AppSettings.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int kMaxClickOutputPair = 63;
// These are counts, so the reads below clamp to count - 1: a stored kit of 9 becomes 3. A choice
// added to one of these lists can be restored only once its count is raised here.
constexpr int kNumKits = 4;
constexpr int kNumPadPanelModes = 3;
constexpr int kNumPadSides = 4;
// The default limits of readFloat. A finite double such as 1e300 is too large for a float, and
// clamping it to this value first keeps the narrowing defined.
constexpr float kMaxFloat = std::numeric_limits<float>::max();

/** The stored number, or nothing when the key is absent or holds no finite number. Text that
    does not start with a number reads as 0, as the settings file has always read it. */
std::optional<double> readNumber (const juce::PropertiesFile& settings, const char* key)
{
    // An absent key and a stored 0 would both read as 0.0 further down, so the key itself is asked
    // for first.
    if (! settings.containsKey (key))
        return std::nullopt;

    // A NaN must not leave this function as a value: each comparison with it is false, so jlimit
    // would pass it through unclamped and the cast to int would be undefined.
    const auto value = settings.getValue (key).getDoubleValue();
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

/** An int key held within low..high (truncated towards 0), or fallback. Read through a double,
    so that a huge number cannot overflow on the way. */
int readInt (const juce::PropertiesFile& settings, const char* key, int fallback, int low = std::numeric_limits<int>::min(),
             int high = std::numeric_limits<int>::max())
{
    // With limits 1..12 and fallback 4, "20" gives 12, "3.9" gives 3, "-0.5" gives 1 and a missing
    // key gives 4. The fallback is returned unclamped, so callers must pass one that lies within
    // the limits.
    const auto value = readNumber (settings, key);
    return value.has_value() ? (int) juce::jlimit ((double) low, (double) high, std::trunc (*value)) : fallback;
}

/** A double key as a float held within low..high, or fallback. */
float readFloat (const juce::PropertiesFile& settings, const char* key, float fallback, float low = -kMaxFloat, float high = kMaxFloat)
{
    const auto value = readNumber (settings, key);
    return value.has_value() ? (float) juce::jlimit ((double) low, (double) high, *value) : fallback;
}
} // namespace

//==============================================================================
void MainComponent::applyStartupSettings()
{
    const auto& settings = AppSettings::get();
    // Decides the two conditional blocks below. Without device controls, the fields and engine
    // values set in them stay as they were before this call.
    const auto deviceControls = backend.hasDeviceControls();

    // Audio options.
    lowLatencyToggle.setToggleState (settings.getBoolValue ("lowLatencyMode", true), juce::dontSendNotification);
    monitoringToggle.setToggleState (settings.getBoolValue ("inputMonitoring", false), juce::dontSendNotification);
    // The toggle shows the stored choice in either case, but without device controls the engine
    // gets false.
    engine.inputMonitoring.exchange (deviceControls && monitoringToggle.getToggleState());
    engine.liveInputEffects.exchange (settings.getBoolValue ("liveInputEffects", false));

    // The track grid.
    tracksPerRowSlider.setValue (readInt (settings, "tracksPerRow", 4, 1, 12), juce::dontSendNotification);
    tracksPerRowCompact = readInt (settings, "tracksPerRowCompact", 1);
    rowHeightSlider.setValue (readInt (settings, "rowHeight", 400, 230, 600), juce::dontSendNotification);

    // The pads and their panel.
    auto& sampler = engine.getDrumSampler();
    sampler.requestKit (readInt (settings, "drumKit2", 0, 0, kNumKits - 1));
    // The name and the labels are asked of the sampler after the request, rather than worked out
    // from the stored number.
    padGrid.setKitName (DrumSampler::kitName (sampler.getKit()));

    juce::StringArray labels;

    for (int pad = 0; pad < 16; ++pad)
        labels.add (sampler.labelForPad (pad));

    padGrid.setPadLabels (labels);
    // The cast relies on the clamp: a stored 7 arrives here as 2.
    padGrid.setVelocityMode ((PadGridComponent::VelocityMode) readInt (settings, "padVelocityMode", 0, 0, 2));
    padGrid.touchResponse.low = readFloat (settings, "padTouchLow", 0.0f);
    padGrid.touchResponse.high = readFloat (settings, "padTouchHigh", 0.0f);
    padGrid.touchResponse.curve = readInt (settings, "padTouchCurve", 0, 0, 3);
    padSplit = (PadSplit) readInt (settings, "padSplitOrientation", 0, 0, kNumPadSides - 1);
    padSplitFraction = readFloat (settings, "padSplitFraction", 0.4f, kMinPadSplitFraction, kMaxPadSplitFraction);
    padGridVisible = settings.getBoolValue ("padGridVisible", false);
    padsButton.setToggleState (padGridVisible, juce::dontSendNotification);
    // The mode is still the one from before the settings were read. Without device controls this
    // is the final word; with them the block below reads the mode and decides again.
    padGrid.setVisible (padGridVisible && padPanelMode == PadPanelMode::Pads);

    if (deviceControls)
    {
        // Chooses the mode only when padPanelMode holds no finite number: a true padPanelShowsKeys
        // then gives mode 1, otherwise mode 0.
        const auto modeDefault = settings.getBoolValue ("padPanelShowsKeys", false) ? 1 : 0;
        padPanelMode = (PadPanelMode) readInt (settings, "padPanelMode", modeDefault, 0, kNumPadPanelModes - 1);
        padGrid.setVisible (padGridVisible && padPanelMode == PadPanelMode::Pads);

        // The stored range is no change of the user's: it reports to nobody.
        auto onRangeChanged = std::move (harmonyKeys.onRangeChanged);
        harmonyKeys.setRange (readInt (settings, "harmonyKeysLowNote", 48), readInt (settings, "harmonyKeysHighNote", 71));
        harmonyKeys.onRangeChanged = std::move (onRangeChanged);

        auto& groove = engine.grooveMachine;
        // The upper limit is taken from GrooveMachine itself, so a change in its number of styles
        // needs no change here.
        groove.requestStyle (readInt (settings, "grooveStyle", 0, 0, GrooveMachine::getNumStyles() - 1));
        groove.level.exchange (readFloat (settings, "grooveLevel", 0.8f, 0.0f, GrooveMachine::kMaxLevel));

        // Filled completely first and handed over in one call, so the effects receive the restored
        // values as one set.
        TrackEffects::Settings fx;
        fx.driveOn = settings.getBoolValue ("grooveFxDriveOn", false);
        fx.filterOn = settings.getBoolValue ("grooveFxFilterOn", false);
        fx.delayOn = settings.getBoolValue ("grooveFxDelayOn", false);
        fx.reverbOn = settings.getBoolValue ("grooveFxReverbOn", false);
        fx.drive = readFloat (settings, "grooveFxDrive", 0.3f);
        fx.filter = readFloat (settings, "grooveFxFilter", -0.5f);
        fx.delayMix = readFloat (settings, "grooveFxDelayMix", 0.35f);
        fx.delayFeedback = readFloat (settings, "grooveFxDelayFeedback", 0.35f);
        fx.delayTime = readInt (settings, "grooveFxDelayTime", 2);
        fx.reverbMix = readFloat (settings, "grooveFxReverbMix", 0.3f);
        fx.reverbSize = readFloat (settings, "grooveFxReverbSize", 0.5f);
        engine.drumMachineEffects.setSettings (fx);
    }

    // The window's mode and the frame counter.
    immersiveMode = settings.getBoolValue ("immersiveMode", false);
    showImmersiveState();
    fpsToggle.setToggleState (settings.getBoolValue ("showFpsOverlay", false), juce::dontSendNotification);
    // Visibility is read back from the toggle, so that the two cannot disagree.
    fpsOverlay.setVisible (fpsToggle.getToggleState());

    // The click. A pair beyond the last one the output menus offer would ask the device for
    // more channels than it can have.
    engine.clickEnabled.exchange (settings.getBoolValue ("clickEnabled", false));
    engine.clickCountIn.exchange (settings.getBoolValue ("clickCountIn", false));
    engine.clickVolume.exchange (readFloat (settings, "clickVolume", 0.5f, 0.0f, 1.0f));
    engine.clickOutputPair.exchange (readInt (settings, "clickOutputPair", 0, 0, kMaxClickOutputPair));

    if (deviceControls)
    {
        engine.harmonizerInput.exchange (readInt (settings, "harmonizerInput", 0));
        // An absent key gives an empty string here.
        engine.setHarmonizerMidiDevice (settings.getValue ("harmonizerMidiDevice"));
        engine.harmonizerLevel.exchange (readFloat (settings, "harmonizerLevel", 1.0f, 0.0f, LoopEngine::kMaxHarmonizerLevel));

        // Each of the three values is read once and given to both the engine's field and the
        // harmonizer, so that both start from the same number.
        const auto attack = readFloat (settings, "harmonizerAttackMs", 200.0f);
        const auto release = readFloat (settings, "harmonizerReleaseMs", 200.0f);
        const auto natural = readFloat (settings, "harmonizerNatural", 0.4f);
        engine.harmonizerAttackMs.exchange (attack);
        engine.harmonizerReleaseMs.exchange (release);
        engine.harmonizerNatural.exchange (natural);
        engine.harmonizer.setAttackMs (attack);
        engine.harmonizer.setReleaseMs (release);
        engine.harmonizer.setNatural (natural);
        engine.harmonizer.setMaxDistance (readInt (settings, "harmonizerMaxDistance", 0, 0));

        // Comes after the input, level and times above, so that the harmonizer is not switched on
        // with older values. The button and the keys then show what the engine reports, not what
        // was stored.
        engine.setHarmonizerEnabled (settings.getBoolValue ("harmonizerOn", false));
        harmonizerButton.setToggleState (engine.isHarmonizerEnabled(), juce::dontSendNotification);
        harmonyKeys.setHarmonizerOn (engine.isHarmonizerEnabled());
        harmonyKeys.repaint();
    }
}
