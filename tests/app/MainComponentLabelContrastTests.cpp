/*
 * Checks that the texts drawn by the main window, its settings pages, pop-ups, menu items and
 * smaller windows keep a contrast of at least 4.5 with what lies under them. A test brings a
 * component into a state through MainComponentTestAccess, hands it with the colour underneath to
 * textsBelow, and fails with the faults that come back. Scenes of the main window go through the
 * two expectEveryTextReads overloads: the one taking a list builds a fresh component for each
 * scene, the other probes it without and with the animated background. The look and feel is put in
 * place before a component is built.
 */
#include "EveryStateScene.h"
#include "MainComponentFixture.h"
#include "MainComponentTestAccess.h"

#include "controls/MidiMappingsPanel.h"
#include "panels/PadTouchCalibration.h"
#include "screenshot/ScreenshotPresets.h"
#include "ui/FpsOverlay.h"
#include "ui/InputLevelMenuItem.h"
#include "ui/MidiActivityMenuItem.h"
#include "ui/PanelPositionMenuItem.h"
#include "ui/Snapshot.h"
#include "ui/SplashComponent.h"
#include "ui/SyntheticMouse.h"
#include "ui/TextContrastProbe.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using Access = MainComponentTestAccess;
using PadPanelMode = Access::PadPanelMode;
using PadSplit = Access::PadSplit;
using bramble::screenshot::SceneConfig;

constexpr float kMinContrast = 4.5f;

/** The animated background at its lightest: the plasma's highlight, at the window's centre. */
const juce::Colour kLightestPlasma { 0xff343b55 };

/** The halos as the background's shader draws them at the top of their pulse: its base colour
    over 1.1 times the ring's radius, and within 0.75 of the radius the centre's glow, 0.45 of
    the way from the base to 0.52 of the ring's state colour. */
void paintHalos (juce::Graphics& g, const std::vector<ShaderBackground::Circle>& circles)
{
    const juce::Colour base { 0xff141923 };

    // Circles are painted in the order given, so where two halos overlap the later one covers the
    // earlier.
    for (const auto& c : circles)
    {
        const auto tint = juce::Colour::fromFloatRGBA (0.52f * c.tint.getFloatRed(), 0.52f * c.tint.getFloatGreen(), 0.52f * c.tint.getFloatBlue(), 1.0f);
        g.setColour (base);
        // The ellipse takes a diameter, hence twice the factors: a ring of radius 100 gets a base
        // disc 220 wide, reaching 110 from the centre, and a glow 150 wide, reaching 75. The base
        // goes first because it would otherwise hide the glow.
        g.fillEllipse (juce::Rectangle<float> (2.2f * c.radius, 2.2f * c.radius).withCentre ({ c.x, c.y }));
        g.setColour (base.interpolatedWith (tint, 0.45f));
        g.fillEllipse (juce::Rectangle<float> (1.5f * c.radius, 1.5f * c.radius).withCentre ({ c.x, c.y }));
    }
}

// Six tracks whatever number the scene came with, so a preset with fewer still shows the whole run
// of states.
SceneConfig withEveryState (SceneConfig scene, bool muted)
{
    return bramble::test::withEveryState (scene, muted, 6);
}

/** Every text the main component draws in the scene, on the window's plain colour and on the
    animated background. */
void expectEveryTextReads (MainComponent& main, const juce::String& what)
{
    const auto window = main.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);

    for (const auto animated : { false, true })
    {
        // Over the animated background the component paints nothing of its own.
        Access::shaderBackgroundEnabled (main) = animated;
        // Collected after the switch above, so the circles belong to the mode being probed. The
        // plain pass has no use for them, as its call passes no painter.
        const auto circles = main.collectShaderCircles();
        const auto faults = animated ? bramble::test::textsBelow (main, kLightestPlasma, kMinContrast, 1.0f,
                                                                  [&circles] (juce::Graphics& g) { paintHalos (g, circles); })
                                     : bramble::test::textsBelow (main, window, kMinContrast, 1.0f);
        // An expectation rather than an assertion, so a fault over the plain colour doesn't keep
        // the animated pass from running. The message lists at most 24 faults.
        EXPECT_TRUE (faults.isEmpty()) << what << (animated ? " over the animated background" : " over the window's colour") << ":\n  "
                                       << faults.joinIntoString ("\n  ", 0, 24);
    }
}

/** A scene of the main window, and what is done to it before its texts are checked. */
struct Scene
{
    // A bare pointer that owns nothing: the text it points to must live as long as the scene does.
    const char* name;
    SceneConfig config;
    // May be empty, which means the scene is checked as built.
    std::function<void (MainComponent&)> setUp;
};

// Runs scenes independently: the component is built anew for each one, so hover, edit mode or
// learn mode set by one setUp can't reach the next.
void expectEveryTextReads (const std::vector<Scene>& scenes)
{
    for (const auto& scene : scenes)
    {
        auto main = std::make_unique<MainComponent> (true);
        main->buildScreenshotScene (scene.config);

        // Calling an empty std::function throws, and the preset scenes leave setUp empty.
        if (scene.setUp != nullptr)
            scene.setUp (*main);

        // Called by hand because setUp may change what is shown without changing the size, and
        // setting the same size again would not trigger a layout.
        main->resized();
        expectEveryTextReads (*main, scene.name);
    }
}

//==============================================================================
TEST (LabelContrast, EveryTextOfTheMainWindowReadsOnItsFaceInEveryPreset)
{
    const bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    std::vector<Scene> scenes;

    // The name pointer outlasts the loop because the preset copied into the scene shares the same
    // reference-counted JUCE string text. Without that copy it could dangle by the time the scenes
    // run.
    for (const auto& preset : bramble::screenshot::defaultPresets())
        scenes.push_back ({ preset.name.toRawUTF8(), preset, {} });

    expectEveryTextReads (scenes);
}

TEST (LabelContrast, EveryTextOfTheMainWindowReadsOnItsFaceInEveryTileState)
{
    const bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    // Taken by position, so reordering the presets changes which scene the cases below start from.
    const auto desktop = bramble::screenshot::defaultPresets()[1];

    expectEveryTextReads ({
        { "every tile state", withEveryState (desktop, false), {} },
        { "every tile state, muted", withEveryState (desktop, true), {} },
        { "harmonies leader and follower", withEveryState (desktop, false),
          [] (MainComponent& m) {
              // The number given to each tile is the other one's place counted from one: tile 0
              // gets 2 and tile 1 gets 1, so the two roles point at each other.
              Access::tiles (m)[0]->setHarmonyRole (TrackControlComponent::HarmonyRole::leader, 2);
              Access::tiles (m)[1]->setHarmonyRole (TrackControlComponent::HarmonyRole::follower, 1);
          } },
        { "the add-track tile hovered", desktop,
          [] (MainComponent& m) {
              auto& tile = Access::addTrackTile (m);
              // The handler is called directly with a made-up event, so the hover doesn't depend
              // on where the real pointer is.
              tile.mouseEnter (bramble::test::mouseEventOn (tile));
          } },
        { "track edit mode", desktop, [] (MainComponent& m) { Access::setTrackEditMode (m, true); } },
    });
}

TEST (LabelContrast, EveryTextOfTheMainWindowReadsOnItsFaceWithEachPanelBandAndBanner)
{
    const bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    const auto desktop = bramble::screenshot::defaultPresets()[1];
    // Makes a setUp for a panel mode. The inner lambda copies mode, because it runs long after
    // this call and its parameter are gone.
    const auto panel = [] (PadPanelMode mode) {
        return [mode] (MainComponent& m) { Access::setPadPanel (m, true, PadSplit::Right, 0.4f, mode); };
    };

    expectEveryTextReads ({
        { "harmony keys", desktop, panel (PadPanelMode::HarmonyKeys) },
        { "harmony keys, harmonizer on", desktop,
          [] (MainComponent& m) {
              Access::setPadPanel (m, true, PadSplit::Right, 0.4f, PadPanelMode::HarmonyKeys);
              Access::harmonyKeys (m).setHarmonizerOn (true);
          } },
        { "drum machine", desktop, panel (PadPanelMode::DrumMachine) },
        // The autosave failure shows in the same band, in the same colours.
        { "warning band", desktop,
          [] (MainComponent& m) {
              // The text is written here instead of being brought about by a real audio fault, so
              // the band looks the same on a machine with or without an output.
              Access::warningBand (m).setButtonText ("Audio setup needed: no output selected. Tap here to open Settings.");
              Access::setWarningShown (m, true);
          } },
        { "learn mode", desktop, [] (MainComponent& m) { Access::setLearnModeActive (m, true); } },
        { "learn mode, listening", desktop,
          [] (MainComponent& m) {
              Access::setLearnModeActive (m, true);
              Access::armLearnFor (m, "track.1.undo");
          } },
        { "learn mode, bound", desktop,
          [] (MainComponent& m) {
              // The three steps follow a binding through: learn mode on, one control armed, then a
              // key reported for that same control id. The two cases before stop after the first
              // and second step.
              Access::setLearnModeActive (m, true);
              Access::armLearnFor (m, "track.1.undo");
              Access::keyBound (m, "track.1.undo", KeyTrigger { 65, 0 });
          } },
    });
}

TEST (LabelContrast, EveryTextOfTheSettingsPagesReadsOnItsFace)
{
    const bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    bramble::test::HostedMain h;
    h.main->setSize (1280, 800);
    auto panel = Access::buildSettingsPanel (*h);
    panel->setSize (SettingsPanel::kWidth, SettingsPanel::kHeight);
    const auto window = panel->findColour (juce::ResizableWindow::backgroundColourId);

    // Probes whichever page is open at the time of the call, so the page must be switched first;
    // the argument merely labels the failure.
    const auto probe = [&] (const juce::String& page) {
        const auto faults = bramble::test::textsBelow (*panel, window, kMinContrast);
        EXPECT_TRUE (faults.isEmpty()) << page << ":\n  " << faults.joinIntoString ("\n  ", 0, 24);
    };

    for (int i = 0; i < panel->tabs.getNumTabs(); ++i)
    {
        panel->tabs.setCurrentTabIndex (i);
        probe (panel->tabs.getTabNames()[i]);
    }

    // The tab bars' texts are the look's own colours, drawn whatever colours the bars are given.
    const auto runs = bramble::test::probeTexts (*panel, window);
    // Guards against a hollow pass: if the probe missed the tab bars, the loop above would find no
    // faults in them. With the outer bar's tabs all read, there is at least one run per tab.
    EXPECT_GE (std::count_if (runs.begin(), runs.end(), [] (const auto& run) { return run.owner.startsWith ("juce::TabBarButton"); }),
               panel->tabs.getNumTabs());

    // The help tabs sit inside the last outer tab, which has to be open for their texts to be
    // drawn.
    panel->tabs.setCurrentTabIndex (panel->tabs.getNumTabs() - 1);

    for (int i = 0; i < panel->helpTabs.getNumTabs(); ++i)
    {
        panel->helpTabs.setCurrentTabIndex (i);
        probe ("Help, " + panel->helpTabs.getTabNames()[i]);
    }

    panel->showLicences (true);
    probe ("Help, licences");
    // Hidden again so that the busy state below is probed without the licences page.
    panel->showLicences (false);

    panel->setAudioBusy (true);
    probe ("switching audio");
}

TEST (LabelContrast, EveryTextOfThePopupsReadsOnItsFace)
{
    const bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    bramble::test::HostedMain h;
    h.main->setSize (1280, 800);
    h.engine.prepare (48000.0, 256, 2);

    {
        // The loop is written while the audio is held off, since buffer and length have to change
        // together. 96000 samples at the prepared 48000 Hz make two seconds, so the pop-ups for
        // track 0 open on a track that has content.
        h.engine.runWithAudioHeldOff ([&] {
            auto* track = h.engine.getTrack (0);
            track->loopBuffer.setSize (2, 96000);
            track->length.store (96000);
        });
    }

    // A call-out's face, under its content.
    const auto face = h.main->getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId).withAlpha (1.0f);

    struct Case
    {
        const char* name;
        // Deferred, so a pop-up is built just before its probe and destroyed before the next is
        // built.
        std::function<std::unique_ptr<juce::Component>()> build;
    };

    // The builders are wrapped to hand back the base class, which lets pop-ups of different types
    // share one table.
    const Case cases[] = {
        { "tempo", [&] { return std::unique_ptr<juce::Component> (Access::buildTempoPopup (*h)); } },
        { "bars", [&] { return std::unique_ptr<juce::Component> (Access::buildBarsPopup (*h, 0)); } },
        { "track effects", [&] { return std::unique_ptr<juce::Component> (Access::buildTrackEffectsPopup (*h, 0)); } },
        { "drum effects", [&] { return std::unique_ptr<juce::Component> (Access::buildGrooveEffectsPopup (*h)); } },
        { "harmonizer", [&] { return std::unique_ptr<juce::Component> (Access::buildHarmonizerPopup (*h)); } },
        { "grid density", [&] { return std::unique_ptr<juce::Component> (Access::buildGridDensityPopup (*h)); } },
    };

    for (const auto& c : cases)
    {
        const auto content = c.build();
        // Stops the whole test, because the next step dereferences the content.
        ASSERT_NE (content, nullptr) << c.name;
        const auto faults = bramble::test::textsBelow (*content, face, kMinContrast);
        EXPECT_TRUE (faults.isEmpty()) << c.name << ":\n  " << faults.joinIntoString ("\n  ", 0, 24);
    }
}

TEST (LabelContrast, EveryTextOfTheOtherWindowsAndTheMenuItemsReadsOnItsFace)
{
    const bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    bramble::test::HostedMain h;
    h.main->setSize (1280, 800);
    auto& lf = h.main->getLookAndFeel();
    const auto window = lf.findColour (juce::ResizableWindow::backgroundColourId);
    // The menu colour may be translucent, so it is blended over the window colour to get the
    // opaque colour the items' texts really stand on.
    const auto menu = window.overlaidWith (lf.findColour (juce::PopupMenu::backgroundColourId));

    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<juce::Component>()> build;
        // Needed because the components are built outside a parent that would size them, and one
        // without an area draws no text to probe. A pair such as { 78, 24 } is a width and height
        // at the origin.
        juce::Rectangle<int> bounds;
        // The items shown in a menu are measured against the blended menu colour, the rest against
        // the window's.
        juce::Colour underneath;
    };

    const Case cases[] = {
        { "splash", [] { return std::make_unique<SplashComponent>(); }, { 800, 600 }, window },
        { "frame rate", [] { return std::make_unique<FpsOverlay>(); }, { 78, 24 }, window },
        { "pad touch calibration", [] { return std::make_unique<PadTouchCalibration> (bramble::PadTouchResponse {}); }, { 1280, 800 }, window },
        { "controls window", [&] { return std::make_unique<MidiMappingsPanel> (Access::dispatcher (*h)); }, { 720, 560 }, window },
        { "input menu item",
          [&] { return std::make_unique<InputLevelMenuItem> (
                    "Input 1/2", [] { return true; }, Access::inputStrip (*h), 0, 2); },
          { 230, 52 },
          menu },
        { "MIDI menu item", [] { return std::make_unique<MidiActivityMenuItem> (
                                     "Keystep", [] { return true; }, [] { return true; }); }, { 230, 36 }, menu },
        { "panel side menu item", [] { return std::make_unique<PanelPositionMenuItem> (PanelPositionMenuItem::Side::right, nullptr); }, { 260, 64 }, menu },
    };

    for (const auto& c : cases)
    {
        const auto content = c.build();
        content->setBounds (c.bounds);
        const auto faults = bramble::test::textsBelow (*content, c.underneath, kMinContrast);
        EXPECT_TRUE (faults.isEmpty()) << c.name << ":\n  " << faults.joinIntoString ("\n  ", 0, 24);
    }
}

} // namespace
