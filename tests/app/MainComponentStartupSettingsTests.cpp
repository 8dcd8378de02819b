/*
 * Checks which values the main component takes from the stored settings while it is built. The
 * tests share one AppSettings object, so they clear it, store the keys of interest and only then
 * build a component, whose widgets and engine are read straight afterwards. A table of named
 * probes turns a started component into numbers: one test walks the whole table after an empty
 * start, another looks up single probes by name after storing a bad value. The rest follow chosen
 * keys to the layout, the widgets, the settings file and a backend without device controls.
 */
#include "MainComponentFixture.h"

#include "core/AppSettings.h"
#include "resources/BrambleResources.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Access = MainComponentTestAccess;
using PadSplit = Access::PadSplit;
using PadPanelMode = Access::PadPanelMode;
using bramble::test::FakeAudioBackend;
using bramble::test::HostedMain;

// Differs from the fake backend in one answer only, so the last test can tie skipped settings to
// that answer.
struct NoDeviceControlsBackend : FakeAudioBackend
{
    bool hasDeviceControls() const override { return false; }
};

/** Everything a start reads, as numbers, to compare one start with the defaults. */
struct Observed
{
    // Serves as the failure message and as the lookup key of the damaged-value cases, so it has to
    // be unique: the lookup stops at the first match.
    const char* what;
    // Bools, enums, ints and floats all widen to double here, which lets one comparison serve
    // every probe.
    std::function<double (HostedMain&)> read;
    double expected;
};

// Fractions carry an f suffix for a reason: 0.4f widened to double is about 0.400000006, and
// EXPECT_DOUBLE_EQ allows only four units in the last place of a double, so a plain 0.4 would fail
// against a float source.
const Observed kDefaults[] = {
    { "low latency", [] (HostedMain& h) { return Access::lowLatencyToggle (*h).getToggleState(); }, 1 },
    { "monitoring toggle", [] (HostedMain& h) { return Access::monitoringToggle (*h).getToggleState(); }, 0 },
    { "monitoring", [] (HostedMain& h) { return h.engine.inputMonitoring.load(); }, 0 },
    { "live input effects", [] (HostedMain& h) { return h.engine.liveInputEffects.load(); }, 0 },
    { "tracks per row", [] (HostedMain& h) { return Access::tracksPerRowSlider (*h).getValue(); }, 4 },
    { "compact tracks per row", [] (HostedMain& h) { return Access::tracksPerRowCompact (*h); }, 1 },
    { "row height", [] (HostedMain& h) { return Access::rowHeightSlider (*h).getValue(); }, 400 },
    { "kit", [] (HostedMain& h) { return h.engine.getDrumSampler().getKit(); }, 0 },
    { "velocity mode", [] (HostedMain& h) { return Access::padGrid (*h).getVelocityMode(); }, 0 },
    { "touch low", [] (HostedMain& h) { return Access::padGrid (*h).touchResponse.low; }, 0 },
    { "touch high", [] (HostedMain& h) { return Access::padGrid (*h).touchResponse.high; }, 0 },
    { "touch curve", [] (HostedMain& h) { return Access::padGrid (*h).touchResponse.curve; }, 0 },
    { "pad side", [] (HostedMain& h) { return (int) Access::padSplit (*h); }, 0 },
    { "split fraction", [] (HostedMain& h) { return Access::padSplitFraction (*h); }, 0.4f },
    { "pad panel shown", [] (HostedMain& h) { return Access::padGridVisible (*h); }, 0 },
    { "pad panel mode", [] (HostedMain& h) { return (int) Access::padPanelMode (*h); }, 0 },
    { "lowest key", [] (HostedMain& h) { return Access::harmonyKeys (*h).getLowNote(); }, 48 },
    { "highest key", [] (HostedMain& h) { return Access::harmonyKeys (*h).getHighNote(); }, 71 },
    { "style", [] (HostedMain& h) { return h.engine.grooveMachine.getStyleIndex(); }, 0 },
    { "drum level", [] (HostedMain& h) { return h.engine.grooveMachine.level.load(); }, 0.8f },
    { "drum drive on", [] (HostedMain& h) { return h.engine.drumMachineEffects.getSettings().driveOn; }, 0 },
    { "drum reverb on", [] (HostedMain& h) { return h.engine.drumMachineEffects.getSettings().reverbOn; }, 0 },
    { "drum drive", [] (HostedMain& h) { return h.engine.drumMachineEffects.getSettings().drive; }, 0.3f },
    { "drum delay time", [] (HostedMain& h) { return h.engine.drumMachineEffects.getSettings().delayTime; }, 2 },
    { "sync record", [] (HostedMain& h) { return h.engine.syncRecord.load(); }, 1 },
    { "immersive", [] (HostedMain& h) { return Access::immersiveMode (*h); }, 0 },
    { "frame counter", [] (HostedMain& h) { return Access::fpsOverlay (*h).isVisible(); }, 0 },
    { "click", [] (HostedMain& h) { return h.engine.clickEnabled.load(); }, 0 },
    { "count-in", [] (HostedMain& h) { return h.engine.clickCountIn.load(); }, 0 },
    { "click volume", [] (HostedMain& h) { return h.engine.clickVolume.load(); }, 0.5f },
    { "click pair", [] (HostedMain& h) { return h.engine.clickOutputPair.load(); }, 0 },
    { "harmonizer", [] (HostedMain& h) { return h.engine.isHarmonizerEnabled(); }, 0 },
    { "harmonizer level", [] (HostedMain& h) { return h.engine.harmonizerLevel.load(); }, 1 },
    { "attack", [] (HostedMain& h) { return h.engine.harmonizerAttackMs.load(); }, 200 },
    { "release", [] (HostedMain& h) { return h.engine.harmonizerReleaseMs.load(); }, 200 },
    { "natural", [] (HostedMain& h) { return h.engine.harmonizerNatural.load(); }, 0.4f },
    { "reach", [] (HostedMain& h) { return h.engine.harmonizer.maxDistance.load(); }, 0 },
};

//==============================================================================
TEST (MainComponentStartupSettings, AnEmptySettingsFileStartsWithTheDefaults)
{
    AppSettings::get().clear();
    HostedMain h;

    // EXPECT rather than ASSERT, so a single run names every default that is off.
    for (const auto& o : kDefaults)
        EXPECT_DOUBLE_EQ (o.read (h), o.expected) << o.what;

    // The table reads the flag behind the pad panel; these two read the widgets, which could
    // disagree with it.
    EXPECT_FALSE (Access::padGrid (*h).isVisible());
    EXPECT_FALSE (Access::padsButton (*h).getToggleState());
}

TEST (MainComponentStartupSettings, DamagedAndOutOfRangeValuesAreHeldOrTakeTheDefault)
{
    struct Case
    {
        const char* key;
        // Kept as text so that a case can store what a numeric setting would not hold, such as
        // "keys" or a whole number too long for an int.
        const char* stored;
        // Must repeat an Observed::what letter for letter.
        const char* what;
        double expected;
    };

    // Numbers beyond a limit go to the nearest one: a split fraction of 0.05 becomes 0.15 and 2.0
    // becomes 0.85, while nan and both infinities give the default 0.4. Words in a whole-number
    // key do not give the default: "many" tracks per row ends at the lower limit 1, not at 4.
    // Compact tracks per row 1000000, attack 0 and natural 3 come through unchanged, as their
    // limits apply later; the next test follows them there.
    const Case cases[] = {
        { "padSplitFraction", "0.05", "split fraction", 0.15f },
        { "padSplitFraction", "2.0", "split fraction", 0.85f },
        { "padSplitFraction", "nan", "split fraction", 0.4f },
        { "padSplitFraction", "inf", "split fraction", 0.4f },
        { "padSplitFraction", "-inf", "split fraction", 0.4f },
        { "padPanelMode", "7", "pad panel mode", 2 },
        { "padPanelMode", "-3", "pad panel mode", 0 },
        { "padPanelMode", "keys", "pad panel mode", 0 },
        { "padVelocityMode", "5", "velocity mode", 2 },
        { "padTouchCurve", "-1", "touch curve", 0 },
        { "padTouchCurve", "9", "touch curve", 3 },
        { "padTouchLow", "nan", "touch low", 0 },
        { "padSplitOrientation", "4", "pad side", 3 },
        { "padSplitOrientation", "99999999999999999999999", "pad side", 3 },
        { "tracksPerRow", "99", "tracks per row", 12 },
        { "tracksPerRow", "-5", "tracks per row", 1 },
        { "tracksPerRow", "many", "tracks per row", 1 },
        { "tracksPerRowCompact", "1000000", "compact tracks per row", 1000000 },
        { "tracksPerRowCompact", "1e40", "compact tracks per row", 2147483647 },
        { "rowHeight", "10000", "row height", 600 },
        { "rowHeight", "-400", "row height", 230 },
        { "drumKit2", "7", "kit", 3 },
        { "drumKit2", "-2147483648", "kit", 0 },
        { "grooveLevel", "3.0", "drum level", 1.5 },
        { "grooveLevel", "-1", "drum level", 0 },
        { "grooveLevel", "nan", "drum level", 0.8f },
        { "grooveFxDrive", "inf", "drum drive", 0.3f },
        { "grooveFxDelayTime", "9", "drum delay time", 4 },
        { "clickVolume", "nan", "click volume", 0.5f },
        { "clickVolume", "2", "click volume", 1 },
        { "clickOutputPair", "-2", "click pair", 0 },
        { "clickOutputPair", "2147483647", "click pair", 63 },
        { "clickOutputPair", "1e300", "click pair", 63 },
        { "harmonizerLevel", "5", "harmonizer level", 2 },
        { "harmonizerLevel", "nan", "harmonizer level", 1 },
        { "harmonizerAttackMs", "0", "attack", 0 },
        { "harmonizerAttackMs", "-inf", "attack", 200 },
        { "harmonizerNatural", "3", "natural", 3 },
        { "harmonizerMaxDistance", "-4", "reach", 0 },
    };

    for (const auto& c : cases)
    {
        auto& settings = AppSettings::get();
        // Cleared in every round, so the key of the case before cannot affect this one.
        settings.clear();
        settings.setValue (c.key, c.stored);
        // Built after the value is stored and destroyed at the end of the round, before the next
        // case clears the settings.
        HostedMain h;

        // One side is made a juce::String so that the characters are compared, not the addresses
        // of two literals.
        const auto observed = std::find_if (std::begin (kDefaults), std::end (kDefaults), [&c] (const Observed& o) { return juce::String (o.what) == c.what; });
        // Has to stop the test, since a misspelt name would leave the end iterator to be
        // dereferenced just below.
        ASSERT_NE (observed, std::end (kDefaults)) << c.what;
        const auto value = observed->read (h);

        EXPECT_TRUE (std::isfinite (value)) << c.key << " " << c.stored;
        EXPECT_DOUBLE_EQ (value, c.expected) << c.key << " " << c.stored;
    }
}

TEST (MainComponentStartupSettings, ClampedValuesReachTheLayoutAndTheEngine)
{
    auto& settings = AppSettings::get();
    settings.clear();
    settings.setValue ("tracksPerRowCompact", 1000000);
    settings.setValue ("harmonizerAttackMs", 0.0);
    settings.setValue ("harmonizerNatural", 3.0);
    HostedMain h;
    // Gives the component a narrow size and lays it out. The count checked next comes from the
    // compact setting at this width: the ordinary tracks per row was not stored and would be 4.
    h.main->setSize (500, 760);

    EXPECT_EQ (Access::tracksPerRow (*h), 12);
    // The second tile starts 6 pixels after the first one ends, so both stand in one row and the
    // count of 12 has reached the layout.
    EXPECT_EQ (Access::tiles (*h)[1]->getX(), Access::tiles (*h)[0]->getRight() + 6);
    // The harmonizer holds its own copies of these values. The stored attack of 0 arrives there as
    // 1 and the stored natural of 3 as 1, although the engine's outer fields keep 0 and 3.
    EXPECT_FLOAT_EQ (h.engine.harmonizer.attackMs.load(), 1.0f);
    EXPECT_FLOAT_EQ (h.engine.harmonizer.natural.load(), 1.0f);
}

TEST (MainComponentStartupSettings, PadPanelModeDefaultsToKeysWhenTheOldSwitchSaysSo)
{
    // A stored value of -1 means that padPanelMode is left out of the file. Only then does the old
    // switch decide: true gives 1 and false gives 0. With the key present it wins, even when it is
    // 0 and the switch says true.
    for (const auto& [showsKeys, stored, expected] : { std::tuple { true, -1, 1 }, { false, -1, 0 }, { true, 0, 0 }, { true, 2, 2 } })
    {
        auto& settings = AppSettings::get();
        settings.clear();
        settings.setValue ("padPanelShowsKeys", showsKeys);

        // The key has to be absent, not negative, as a stored negative mode is a case of its own
        // that ends at 0.
        if (stored >= 0)
            settings.setValue ("padPanelMode", stored);

        HostedMain h;
        EXPECT_EQ ((int) Access::padPanelMode (*h), expected) << showsKeys << " " << stored;
    }
}

TEST (MainComponentStartupSettings, StoredChoicesReachTheirWidgets)
{
    auto& settings = AppSettings::get();
    settings.clear();
    settings.setValue ("immersiveMode", true);
    settings.setValue ("showFpsOverlay", true);
    settings.setValue ("padGridVisible", true);
    settings.setValue ("harmonizerOn", true);
    // Both notes differ from the defaults 48 and 71, so a key that was not read would show up
    // below.
    settings.setValue ("harmonyKeysLowNote", 50);
    settings.setValue ("harmonyKeysHighNote", 84);
    HostedMain h;

    auto& fullscreen = Access::fullscreenButton (*h);
    int size = 0;
    EXPECT_TRUE (fullscreen.getToggleState());
    EXPECT_EQ (fullscreen.svgData, bramble::resources::getNamedResource ("fullscreen_exit_svg", size));
    EXPECT_EQ (fullscreen.getTooltip(), "Exit fullscreen (Esc)");
    EXPECT_FALSE (Access::stopAllButton (*h).isVisible());
    // The toggle and the overlay are separate widgets that must both follow the one stored key.
    EXPECT_TRUE (Access::fpsToggle (*h).getToggleState());
    EXPECT_TRUE (Access::fpsOverlay (*h).isVisible());
    EXPECT_TRUE (Access::padsButton (*h).getToggleState());
    EXPECT_TRUE (Access::padGrid (*h).isVisible());
    EXPECT_TRUE (Access::harmonizerButton (*h).getToggleState());
    EXPECT_TRUE (Access::harmonyKeys (*h).isHarmonizerOn());
    EXPECT_EQ (Access::harmonyKeys (*h).getLowNote(), 50);
    EXPECT_EQ (Access::harmonyKeys (*h).getHighNote(), 84);
}

TEST (MainComponentStartupSettings, ReadingChangesNoByteOfTheFile)
{
    auto& settings = AppSettings::get();
    settings.clear();
    settings.setValue ("keyboardDefaultsSeeded", true);
    settings.setValue ("keyboardMappings", "[]");

    // These values and the large ones below are replaced or held when read. Should a start write
    // the corrected value back, the file text would change and the comparison would catch it.
    for (const auto* key : { "padSplitFraction", "grooveLevel", "clickVolume", "harmonizerLevel" })
        settings.setValue (key, "nan");

    for (const auto* key : { "tracksPerRow", "rowHeight", "clickOutputPair", "padPanelMode", "harmonyKeysLowNote", "harmonyKeysHighNote" })
        settings.setValue (key, "2147483647");

    settings.setValue ("immersiveMode", true);
    settings.setValue ("padGridVisible", true);
    settings.setValue ("harmonizerOn", true);
    // The file must be on disk before the start, or there would be nothing to compare with.
    ASSERT_TRUE (settings.saveIfNeeded());
    const auto before = settings.getFile().loadFileAsString();
    // An unreadable file loads as an empty string, and two empty strings would compare equal.
    ASSERT_TRUE (before.contains ("clickOutputPair"));

    HostedMain h (false);
    // Writes out whatever the start may have changed in memory; without this a changed value could
    // go unnoticed. The component is still alive here, so its destruction is not covered.
    settings.saveIfNeeded();

    EXPECT_EQ (settings.getFile().loadFileAsString(), before);
}

TEST (MainComponentStartupSettings, WithoutDeviceControlsThePanelDrumAndHarmonizerKeysAreLeftAlone)
{
    auto& settings = AppSettings::get();
    settings.clear();
    settings.setValue ("inputMonitoring", true);
    settings.setValue ("padPanelMode", 2);
    settings.setValue ("harmonyKeysLowNote", 60);
    settings.setValue ("grooveStyle", 3);
    settings.setValue ("grooveLevel", 0.2);
    settings.setValue ("grooveFxDriveOn", true);
    settings.setValue ("harmonizerLevel", 0.5);
    settings.setValue ("harmonizerMaxDistance", 7);
    settings.setValue ("harmonizerOn", true);
    settings.setValue ("clickVolume", 0.25);

    // Declared before the component that is handed them, so they are destroyed after it.
    LoopEngine engine;
    LatencyCalibrator calibrator;
    NoDeviceControlsBackend backend;
    MainComponent main (engine, backend, calibrator, true);

    EXPECT_TRUE (Access::monitoringToggle (main).getToggleState());
    // The toggle shows the stored choice, yet the engine's monitoring stays off with this backend.
    EXPECT_FALSE (engine.inputMonitoring.load());
    // From here to the harmonizer button the values equal the defaults of the table, for example
    // 48 for the lowest key and 0.8 for the drum level, although other values are stored.
    EXPECT_EQ (Access::padPanelMode (main), PadPanelMode::Pads);
    EXPECT_EQ (Access::harmonyKeys (main).getLowNote(), 48);
    EXPECT_EQ (engine.grooveMachine.getStyleIndex(), 0);
    EXPECT_FLOAT_EQ (engine.grooveMachine.level.load(), 0.8f);
    EXPECT_FALSE (engine.drumMachineEffects.getSettings().driveOn);
    EXPECT_FLOAT_EQ (engine.harmonizerLevel.load(), 1.0f);
    EXPECT_EQ (engine.harmonizer.maxDistance.load(), 0);
    EXPECT_FALSE (engine.isHarmonizerEnabled());
    EXPECT_FALSE (Access::harmonizerButton (main).getToggleState());
    // The click volume is still read with this backend, which shows that the start skips certain
    // keys and not the whole file.
    EXPECT_FLOAT_EQ (engine.clickVolume.load(), 0.25f);
}

} // namespace
