/*
 * Checks the main window's layout over presets, window sizes, scales, track states, pad panels,
 * extreme settings, overlong names and sizes below the minimum. Most tests build a scene with
 * staged, or a hosted component, resize it and call expectClean, which reports what faultsOf
 * finds: the general LayoutCheck's faults plus those of rings that are too small or run under
 * buttons. The last two tests leave the main component aside and check that the window's
 * constrainer holds the minimum the layout relies on. Settings are shared between tests, so the
 * one that changes them clears them again.
 */
#include "EveryStateScene.h"
#include "LayoutCheck.h"
#include "MainComponentFixture.h"
#include "MainComponentTestAccess.h"

#include "app/MainWindowLimits.h"
#include "core/AppSettings.h"
#include "panels/PadTouchCalibration.h"
#include "screenshot/ScreenshotPresets.h"
#include "ui/FpsOverlay.h"
#include "ui/ModalScrim.h"
#include "ui/RingInteractor.h"
#include "ui/Snapshot.h"
#include "ui/TextContrastProbe.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using Access = MainComponentTestAccess;
using PadSplit = Access::PadSplit;
using PadPanelMode = Access::PadPanelMode;
using bramble::screenshot::SceneConfig;
using bramble::screenshot::TrackRecipe;
using bramble::test::LayoutCheck;

struct Size
{
    int width, height;
};

/** Window sizes in pixels, from the smallest the window allows at each scale up to 3840 x 2160. */
const Size kWindowSizes[] = { { 1024, 600 }, { 1280, 800 }, { 1366, 768 }, { 1920, 1080 }, { 2340, 1080 }, { 1080, 1920 }, { 2560, 1600 }, { 1600, 2560 }, { 3840, 2160 } };
// Dividing a window size by the scale gives the size the component is laid out at: 3840 x 2160 at
// 2 is laid out as 1920 x 1080.
const float kScales[] = { 1.0f, 2.0f };

std::unique_ptr<MainComponent> staged (const SceneConfig& scene)
{
    auto main = std::make_unique<MainComponent> (true);
    main->buildScreenshotScene (scene);
    return main;
}

/** The faults of the main component's layout as it stands, and of each tile's ring. */
juce::StringArray faultsOf (MainComponent& main)
{
    LayoutCheck check;
    // Read once here and copied into the lambda below, so the immersive state must be set before
    // faultsOf is called.
    const auto immersive = Access::immersiveMode (main);
    auto* fullscreen = &Access::control (main, "fullscreenButton");
    auto* layout = &Access::control (main, "layoutButton");
    auto* projectLabel = &Access::projectLabel (main);

    // Names the components that are meant to lie over others. Those with a type of their own are
    // told by it; the label and the two buttons share their types with others, so they are told by
    // address.
    check.isLayer = [=] (const juce::Component& c) {
        return dynamic_cast<const ModalScrim*> (&c) != nullptr || dynamic_cast<const FpsOverlay*> (&c) != nullptr
               || dynamic_cast<const TrackEditOverlay*> (&c) != nullptr || dynamic_cast<const PadTouchCalibration*> (&c) != nullptr
               || dynamic_cast<const RingInteractor*> (&c) != nullptr || &c == projectLabel
               // In immersive mode the two header icons float over the grid's top right.
               || (immersive && (&c == fullscreen || &c == layout));
    };

    // The project's name, and below it the source and device names, come from outside and can have
    // any length. How they are cut is checked by the test of long names.
    check.namesFromOutside.insert (projectLabel);

    for (auto& tile : Access::tiles (main))
        for (auto* box : { &tile->getSourceBox(), &tile->getMidiInBox(), &tile->getMidiOutBox() })
            check.namesFromOutside.insert (box);

    auto faults = check.faultsOf (main);

    // The ring shows between the corner buttons, never under them.
    for (auto& tile : Access::tiles (main))
    {
        const auto ring = tile->getRingArea().toFloat();
        const auto radius = ring.getWidth() * 0.5f;

        // A follower's ring is left out of the checks, and a hidden tile has none on screen.
        if (tile->getHarmonyRole() == TrackControlComponent::HarmonyRole::follower || ! tile->isVisible())
            continue;

        if (ring.getWidth() < 48.0f)
            faults.add ("the ring of tile " + tile->getNumberText() + " is " + juce::String (ring.getWidth()) + " px");

        for (auto* button : std::initializer_list<juce::Component*> { &tile->getUndoButton(), &tile->getStopButton(), &tile->getMuteButton(),
                                                                      &tile->getClearButton() })
        {
            // A button that is hidden or has no area can't be covered.
            if (! button->isVisible() || button->getBounds().isEmpty())
                continue;

            // The icon drawn in the button's middle, 3/5 of its side.
            const auto box = button->getBounds().toFloat().reduced ((float) button->getWidth() * 0.2f);
            // Clamping the ring's centre to the icon's box gives the box's point nearest to it. If
            // the centre lies inside the box, the point is the centre itself and the distance is
            // 0.
            const auto nearest = juce::Point<float> (juce::jlimit (box.getX(), box.getRight(), ring.getCentreX()),
                                                     juce::jlimit (box.getY(), box.getBottom(), ring.getCentreY()));

            // An overlap of up to 8 px is let through. For a ring 200 px wide, with radius 100, a
            // fault is added when the icon comes closer than 92 px to the centre.
            if (nearest.getDistanceFrom (ring.getCentre()) < radius - 8.0f)
                faults.add ("the ring of tile " + tile->getNumberText() + " " + ring.toString() + " runs under " + box.toString());
        }
    }

    return faults;
}

// Climbs from c to top and asks each component on the way, c included, whether it is visible. The
// visibility of top itself isn't asked, and reaching the root without meeting top counts as not
// shown.
bool isShownIn (const juce::Component& top, const juce::Component& c)
{
    for (auto* p = &c; p != &top; p = p->getParentComponent())
        if (p == nullptr || ! p->isVisible())
            return false;

    return true;
}

juce::String joined (const juce::StringArray& faults)
{
    // At most 12 faults, so one broken layout doesn't flood the log.
    return faults.joinIntoString ("\n  ", 0, 12);
}

// Doesn't stop the test on a fault, so one run reports every failing size.
void expectClean (MainComponent& main, const juce::String& what)
{
    const auto faults = faultsOf (main);
    EXPECT_TRUE (faults.isEmpty()) << what << " at " << main.getWidth() << " x " << main.getHeight() << ":\n  " << joined (faults);
}

/** Six tracks or more, in every state from Empty to Stopped in turn. */
SceneConfig withEveryState (SceneConfig scene, bool muted)
{
    // A scene with 8 tracks keeps 8 and one with 2 is raised to 6, so a crowded preset stays as
    // crowded as it was.
    return bramble::test::withEveryState (scene, muted, juce::jmax (6, scene.numTracks));
}

//==============================================================================
TEST (MainComponentLayoutCheck, EveryPresetAtEverySizeAndScaleShowsCleanly)
{
    const bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    const juce::Point<int> minimum (bramble::kMinWindowWidth, bramble::kMinWindowHeight);

    for (const auto& scene : bramble::screenshot::defaultPresets())
    {
        auto main = staged (scene);
        // The size the scene was built at is checked before the loops below change it.
        expectClean (*main, scene.name);

        for (const auto scale : kScales)
        {
            // The scaled minimum leads the list, so the tightest layout is tried at both scales:
            // dividing it by the scale again gives the minimum back.
            std::vector<Size> sizes { { juce::roundToInt (minimum.x * scale), juce::roundToInt (minimum.y * scale) } };
            sizes.insert (sizes.end(), std::begin (kWindowSizes), std::end (kWindowSizes));

            for (const auto [width, height] : sizes)
            {
                const auto w = juce::roundToInt ((float) width / scale), h = juce::roundToInt ((float) height / scale);

                // Large scales push some sizes below what the window allows: 1024 x 600 at 2 would
                // be 512 x 300. Such sizes belong to the test of windows made too small.
                if (w < minimum.x || h < minimum.y)
                    continue;

                // The same component goes through all the sizes, so something left over from the
                // previous layout would show as a fault too.
                main->setSize (w, h);
                expectClean (*main, scene.name + " scale " + juce::String (scale));
            }
        }
    }
}

// One case a preset, so that the presets' checks run side by side.
constexpr int kPresetCount = 8;

// The parameter is an index into the default presets.
class MainComponentLayoutCheckPreset : public ::testing::TestWithParam<int>
{
};

TEST_P (MainComponentLayoutCheckPreset, EveryTileStateEditModeAndPadPanelShowCleanly)
{
    const auto presets = bramble::screenshot::defaultPresets();
    // The suite's range is fixed by the constant, so a preset added without raising it would go
    // unchecked, and one removed would make the index below run past the end.
    ASSERT_EQ ((int) presets.size(), kPresetCount) << "kPresetCount names every preset";
    const auto& preset = presets[(size_t) GetParam()];

    const bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    const juce::Point<int> minimum (bramble::kMinWindowWidth, bramble::kMinWindowHeight);
    // Two sizes per preset: its own, converted from pixels by its scale, and the smallest window.
    // A 2560 x 1600 scene at scale 2 gives 1280 x 800.
    const auto sizesOf = [minimum] (const SceneConfig& scene) {
        return std::vector<Size> { { juce::roundToInt ((float) scene.width / scene.scale), juce::roundToInt ((float) scene.height / scene.scale) },
                                   { minimum.x, minimum.y } };
    };

    for (const auto muted : { false, true })
    {
        auto main = staged (withEveryState (preset, muted));

        // The muted scene also links two tracks as a harmonies leader and its follower.
        if (muted)
        {
            Access::tiles (*main)[0]->setHarmonyRole (TrackControlComponent::HarmonyRole::leader, 2);
            Access::tiles (*main)[1]->setHarmonyRole (TrackControlComponent::HarmonyRole::follower, 1);
        }

        for (const auto [w, h] : sizesOf (preset))
        {
            main->setSize (w, h);
            expectClean (*main, preset.name + " every state" + (muted ? " muted" : ""));
        }
    }

    // A fresh component from the unchanged preset, so the states, mutes and harmony roles set
    // above play no part from here on.
    auto main = staged (preset);
    Access::setTrackEditMode (*main, true);

    for (const auto [w, h] : sizesOf (preset))
    {
        main->setSize (w, h);
        expectClean (*main, preset.name + " edit mode");
    }

    // Edit mode is left before the panels are tried, since the same component is used again.
    Access::setTrackEditMode (*main, false);

    // Three modes on four sides at two sizes make 24 layouts per preset.
    for (const auto mode : { PadPanelMode::Pads, PadPanelMode::HarmonyKeys, PadPanelMode::DrumMachine })
        for (const auto side : { PadSplit::Bottom, PadSplit::Right, PadSplit::Top, PadSplit::Left })
            for (const auto [w, h] : sizesOf (preset))
            {
                Access::setPadPanel (*main, true, side, 0.4f, mode);
                main->setSize (w, h);
                // Setting a size the component already has triggers no layout, which happens when
                // the preset's own size is the minimum. The explicit call makes the new panel
                // count in that case as well.
                main->resized();
                expectClean (*main, preset.name + " panel " + juce::String ((int) mode) + " side " + Access::padSplitName (side));
            }
}

// The range leaves out its end, so 8 presets give the indices 0 to 7.
INSTANTIATE_TEST_SUITE_P (EveryPreset, MainComponentLayoutCheckPreset, ::testing::Range (0, kPresetCount));

TEST (MainComponentLayoutCheck, HalosOnlyForRingsInTheGridsView)
{
    const bramble::test::ScopedBrambleLookAndFeel lookAndFeel;

    for (const auto& scene : bramble::screenshot::defaultPresets())
    {
        auto main = staged (scene);
        // These bounds are relative to the viewport's parent, while the ring centres below are in
        // the main component's coordinates. The comparison needs both to have the same origin.
        const auto view = Access::viewport (*main).getBounds();
        const auto circles = main->collectShaderCircles();
        size_t inView = 0;

        // A ring counts by its centre, so one cut by the view's edge still has a halo as long as
        // its middle is inside.
        for (auto& tile : Access::tiles (*main))
            inView += view.contains (main->getLocalArea (tile.get(), tile->getRingArea()).getCentre()) ? 1u : 0u;

        EXPECT_EQ (circles.size(), inView) << scene.name;

        // The count alone would accept a halo outside the view standing in for one missing inside,
        // so the positions are checked as well.
        for (const auto& circle : circles)
            EXPECT_TRUE (view.toFloat().contains (circle.x, circle.y)) << scene.name << " " << circle.x << "," << circle.y;

        // The add-track tile shows whole where the grid nearly fits.
        if (scene.name == "desktop-4k")
        {
            auto& addTrack = Access::addTrackTile (*main);
            EXPECT_TRUE (view.contains (main->getLocalArea (&addTrack, addTrack.getLocalBounds()))) << addTrack.getBounds().toString();
        }
    }
}

//==============================================================================
TEST (MainComponentLayoutCheck, OutOfRangeSettingsAreBroughtIntoRangeAndLayOutCleanly)
{
    const bramble::test::ScopedBrambleLookAndFeel lookAndFeel;

    struct Case
    {
        // Kept as text because some of the values aren't numbers a typed setting could hold.
        const char *rowHeight, *tracksPerRow, *tracksPerRowCompact, *padSplitFraction;
    };

    // The first two cases push each setting past one end of its range and then the other. The
    // third has words, nan, inf and 1e40, which is too large for a float or an int.
    const Case cases[] = { { "5", "99", "1000000", "9" }, { "100000", "-3", "-7", "-1" }, { "nan", "many", "1e40", "inf" } };

    for (const auto& c : cases)
    {
        auto& settings = AppSettings::get();
        // Removes what the previous case stored, so each case starts from empty settings.
        settings.clear();
        settings.setValue ("rowHeight", c.rowHeight);
        settings.setValue ("tracksPerRow", c.tracksPerRow);
        settings.setValue ("tracksPerRowCompact", c.tracksPerRowCompact);
        settings.setValue ("padSplitFraction", c.padSplitFraction);
        // Makes the split fraction matter to the layout. The component is built after all the
        // values are stored, so it meets them at its start.
        settings.setValue ("padGridVisible", true);
        bramble::test::HostedMain h;

        for (const auto [w, h2] : { Size { 980, 760 }, Size { 1920, 1080 }, Size { bramble::kMinWindowWidth, bramble::kMinWindowHeight } })
        {
            h.main->setSize (w, h2);
            EXPECT_GE (Access::rowHeight (*h), 230);
            EXPECT_LE (Access::rowHeight (*h), 600);
            EXPECT_GE (Access::tracksPerRow (*h), 1);
            EXPECT_LE (Access::tracksPerRow (*h), 12);
            // A nan that got through would fail here too, because comparisons with nan are false.
            EXPECT_GE (Access::padSplitFraction (*h), 0.15f);
            EXPECT_LE (Access::padSplitFraction (*h), 0.85f);
            expectClean (*h, juce::String ("settings ") + c.rowHeight + " " + c.tracksPerRow + " " + c.tracksPerRowCompact + " " + c.padSplitFraction);
        }
    }

    // The settings outlive this test, and other tests would otherwise start with the last case's
    // values.
    AppSettings::get().clear();
}

TEST (MainComponentLayoutCheck, LongNamesAreCutInsideTheirBoxes)
{
    const bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    // The phrase has 14 characters, so 15 copies make 210 and the cut leaves exactly 200.
    const auto longName = juce::String::repeatedString ("Overlong name ", 15).substring (0, 200);
    ASSERT_EQ (longName.length(), 200);

    for (const auto& scene : bramble::screenshot::defaultPresets())
    {
        auto main = staged (scene);
        Access::projectLabel (*main).setText (longName, juce::dontSendNotification);

        for (auto& tile : Access::tiles (*main))
        {
            tile->setMidiInDevices ({ longName }, { "in" });
            tile->setMidiOutDevices ({ longName }, { "out" });
            tile->setSelectedMidiInDevice ("in", 1);
            tile->setSelectedMidiOutDevice ("out", 0);
            // Replaces the sources with a single overlong one. No notification is sent, so nothing
            // reacts as if the user had picked a source.
            tile->getSourceBox().clear (juce::dontSendNotification);
            tile->getSourceBox().addItem (longName, 1);
            tile->getSourceBox().setSelectedId (1, juce::dontSendNotification);
        }

        main->resized();
        expectClean (*main, scene.name + " with long names");

        // Cutting is a matter of drawing: the label must still hold the whole name.
        EXPECT_EQ (Access::projectLabel (*main).getText(), longName);

        // Each name is drawn on one line inside its box, ending in an ellipsis.
        std::vector<juce::Component*> boxes { &Access::projectLabel (*main) };

        // Boxes that aren't shown are passed over, as they may have no area for a text to be drawn
        // in.
        for (auto& tile : Access::tiles (*main))
            for (auto* box : { &tile->getSourceBox(), &tile->getMidiInBox(), &tile->getMidiOutBox() })
                if (isShownIn (*main, *box))
                    boxes.push_back (box);

        for (auto* box : boxes)
        {
            const auto runs = bramble::test::probeTexts (*box, juce::Colours::black, 1.0f);
            // Must stop the test, since front() and back() on an empty list are undefined.
            ASSERT_FALSE (runs.empty()) << scene.name << " " << box->getName();
            EXPECT_EQ (runs.back().trailingDots, 3) << scene.name << " " << runs.back().describe();
            // The union of the first and last run spans the text from its start to the ellipsis,
            // so it shows a name that sticks out on either side.
            EXPECT_TRUE (box->getLocalBounds().contains (runs.front().area.getUnion (runs.back().area))) << scene.name << " " << runs.back().describe();
        }
    }
}

TEST (MainComponentLayoutCheck, AWindowMadeSmallerThanItsMinimumIsLaidOutAsAtItAndCutAtItsEdges)
{
    const bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    const auto& presets = bramble::screenshot::defaultPresets();
    auto main = staged (presets.front());

    // Every component's bounds, in the order the tree is walked.
    const auto boundsOf = [&main] {
        // Walks the tree with a parent before its children. The main component's own bounds are
        // left out, because they differ between the two layouts compared. The std::function is
        // there so the lambda can call itself.
        std::vector<juce::Rectangle<int>> all;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                all.push_back (child->getBounds());
                walk (*child);
            }
        };
        walk (*main);
        return all;
    };

    // As a window manager that ignores the size limits would leave it.
    for (const auto [w, h] : { Size { 360, 300 }, Size { 200, 600 }, Size { 900, 100 }, Size { 0, 0 } })
    {
        // Each side is raised to the minimum on its own, so a window that is too small in one
        // direction keeps its size in the other. That layout is the reference, and the real size
        // is set afterwards.
        main->setSize (juce::jmax (w, bramble::kMinWindowWidth), juce::jmax (h, bramble::kMinWindowHeight));
        const auto atTheMinimum = boundsOf();
        main->setSize (w, h);
        EXPECT_EQ (boundsOf(), atTheMinimum) << w << " x " << h;
    }
}

TEST (MainComponentLayoutCheck, TheMainWindowKeepsItsMinimumSizeWhateverFrameItIsToldOf)
{
    // The last argument keeps the window off the desktop, so no native window or window manager
    // takes part.
    juce::DocumentWindow window ("Brambletune", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    window.setResizable (true, true);
    bramble::MainWindowConstrainer constrainer;
    bramble::limitToMainWindowMinimum (window, constrainer);

    // A border lists top, left, bottom and right, so the second frame is 25 high at the top and 1
    // on the other sides.
    for (const auto frame : { juce::BorderSize<int>(), juce::BorderSize<int> (25, 1, 1, 1) })
    {
        constrainer.setFrame (frame, 1.0);

        for (const auto [w, h] : { Size { 360, 300 }, Size { 100, 900 }, Size { 900, 100 }, Size { 0, 0 } })
        {
            // Goes through the constrainer, which a plain setBounds would bypass.
            window.setBoundsConstrained ({ 0, 0, w, h });
            EXPECT_EQ (window.getWidth(), juce::jmax (w, bramble::kMinWindowWidth)) << w << " x " << h;
            EXPECT_EQ (window.getHeight(), juce::jmax (h, bramble::kMinWindowHeight)) << w << " x " << h;
        }

        // A size above the minimum must come through unchanged, which a constrainer that forced
        // one fixed size would fail.
        window.setBoundsConstrained ({ 0, 0, 1200, 900 });
        EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 1200, 900));
    }
}

TEST (MainComponentLayoutCheck, TheWindowManagerIsToldTheMinimumTheLayoutNeedsAtEveryScale)
{
    // What the framework announces as the smallest client area on X11: the constrainer's minimum
    // at the display's scale, less the native frame in logical pixels.
    const auto announced = [] (int minimum, int frame, double scale) { return juce::jmax (1, (int) (scale * minimum) - frame); };

    for (const auto scale : { 1.0, 1.25, 1.5, 1.75, 2.0, 3.0 })
    {
        for (const auto frame : { juce::BorderSize<int>(), juce::BorderSize<int> (25, 1, 1, 1), juce::BorderSize<int> (13, 1, 2, 1) })
        {
            SCOPED_TRACE (juce::String (scale) + " with a frame of " + juce::String (frame.getLeftAndRight()) + " x "
                          + juce::String (frame.getTopAndBottom()));
            bramble::MainWindowConstrainer constrainer;
            constrainer.setFrame (frame, scale);

            const auto width = announced (constrainer.getMinimumWidth(), frame.getLeftAndRight(), scale);
            const auto height = announced (constrainer.getMinimumHeight(), frame.getTopAndBottom(), scale);
            // Rounded up, because a fraction of a pixel too little would already put the layout
            // below its minimum.
            const auto neededWidth = (int) std::ceil (scale * bramble::kMinWindowWidth);
            const auto neededHeight = (int) std::ceil (scale * bramble::kMinWindowHeight);

            // Whole logical pixels leave at most one physical pixel over at fractional scales.
            EXPECT_GE (width, neededWidth);
            // The minimum moves in steps of one logical pixel, which is worth the scale in
            // physical ones. At scale 3 with a frame 2 wide, a minimum of m needs m + 1, announced
            // as 3m + 3 - 2 = 3m + 1: one pixel over, where the bound allows two. At scale 1 the
            // bound is 0, so the fit must be exact.
            EXPECT_LE (width, neededWidth + (int) std::ceil (scale) - 1);
            EXPECT_GE (height, neededHeight);
            EXPECT_LE (height, neededHeight + (int) std::ceil (scale) - 1);
        }
    }

    bramble::MainWindowConstrainer constrainer;
    // The result tells whether the frame or scale changed, and a new constrainer already stands at
    // no frame and scale 1.
    EXPECT_FALSE (constrainer.setFrame ({}, 1.0)) << "the same frame again changes nothing";
    EXPECT_TRUE (constrainer.setFrame (juce::BorderSize<int> (25, 1, 1, 1), 1.0));
    // At scale 1 the frame is simply added: 1 + 1 on the sides makes 2, and 25 + 1 at top and
    // bottom makes 26.
    EXPECT_EQ (constrainer.getMinimumWidth(), bramble::kMinWindowWidth + 2);
    EXPECT_EQ (constrainer.getMinimumHeight(), bramble::kMinWindowHeight + 26);
}

} // namespace
