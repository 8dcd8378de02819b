/*
 * Tests that the compiled-in SVG icons can be loaded and tinted, and that IconButton lays out,
 * paints and flashes as expected. One table of icon names drives the resource checks; the button
 * tests set public fields such as flat, badgeCount and showChevron, then read the layout or paint
 * into an image and probe its pixels. Painting takes hover and press as arguments, so no mouse
 * input is simulated. The log checks compare the shared log before and after one call, so nothing
 * else may log in between. The flash tests step a manual clock, except where the framework's own
 * timing is under test.
 */
#include "ManualUiClock.h"
#include "Snapshot.h"

#include "core/DevLog.h"
#include "resources/BrambleResources.h"
#include "ui/IconButton.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

using bramble::test::countPixels;
using bramble::test::pixelIs;

/** Opens the protected painting to the tests. */
struct PaintableIconButton : public IconButton
{
    using IconButton::IconButton;
    using IconButton::paintButton;
};

// Calls the button's paint method directly, so highlighted and down come from the caller and not
// from the button's state. The image takes its size from the button, so setSize has to come first.
juce::Image paintButton (PaintableIconButton& button, bool highlighted, bool down, float scale = 1.0f)
{
    return bramble::test::drawToImage (
        button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) { button.paintButton (g, highlighted, down); },
        scale);
}

int logLines()
{
    // The count is worked out before the lock is released, and the caller gets a plain number with
    // no reference into the shared list.
    const juce::ScopedLock lock (DevLog::getLock());
    return DevLog::getEntries().size();
}

juce::String lastLogLine()
{
    const juce::ScopedLock lock (DevLog::getLock());
    // With an empty log this is an empty string, since juce::Array::getLast then returns a default
    // element.
    return DevLog::getEntries().strings.getLast();
}

const juce::Colour kRed { 0xffff0000 };

// Leaves room for blended edges, but alpha must be above 200: the red of a disabled icon, at about
// 128, does not count here.
bool isRedish (juce::Colour c)
{
    return c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60;
}

//==============================================================================
struct IconCase
{
    const char* name;
    // Picks the expectations: true means #000000 shapes in a 228 x 192 view box, false means
    // #1f1f1f shapes in a 960 x 960 one whose y runs from -960 to 0.
    bool midiGlyph;
};

// Both icon tests use this list. A new icon needs a row here and a wider sheet in the first test,
// which has room for 16 cells.
const IconCase kIcons[] = {
    { "speaker_svg", false },
    { "speaker_muted_svg", false },
    { "undo_svg", false },
    { "stop_svg", false },
    { "clear_svg", false },
    { "midi_in_svg", true },
    { "midi_out_svg", true },
    { "splitv_svg", false },
    { "splith_svg", false },
    { "settings_svg", false },
    { "pads_svg", false },
    { "fullscreen_svg", false },
    { "fullscreen_exit_svg", false },
    { "grid_svg", false },
    { "play_svg", false },
    { "metronome_svg", false },
};

TEST (Icons, EachExistsParsesHoldsTheColourToReplaceAndItsViewBox)
{
    // One row of 16 cells, 52 px each, so 832 px wide. A seventeenth icon would be drawn outside
    // the image.
    juce::Image sheet (juce::Image::ARGB, 16 * 52, 52, true);
    juce::Graphics sheetGraphics (sheet);
    int column = 0;

    for (const auto& icon : kIcons)
    {
        SCOPED_TRACE (icon.name);
        int size = 0;
        const auto* data = bramble::resources::getNamedResource (icon.name, size);
        // ASSERT ends the whole test and not just this round, so the icons after a missing one go
        // unchecked and no sheet is saved.
        ASSERT_NE (data, nullptr);
        ASSERT_GT (size, 0);

        const juce::String text (juce::CharPointer_UTF8 (data), (size_t) size);
        const auto colour = icon.midiGlyph ? juce::Colours::black : juce::Colour (IconButton::kIconColour);
        // The search is case-sensitive and looks at the raw SVG text, so the colour must be
        // written with all six digits in lower case.
        EXPECT_TRUE (text.contains (icon.midiGlyph ? "#000000" : "#1f1f1f"));

        auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
        ASSERT_NE (drawable, nullptr);
        // JUCE turns an SVG into a DrawableComposite whose content area is the view box. A bitmap
        // would give another Drawable type and fail here.
        auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get());
        ASSERT_NE (composite, nullptr);
        EXPECT_EQ (composite->getContentArea(), icon.midiGlyph ? juce::Rectangle<float> (0, 0, 228, 192)
                                                               : juce::Rectangle<float> (0, -960, 960, 960));

        // Every shape is in the colour to replace: once replaced, nothing of it is left.
        EXPECT_TRUE (drawable->replaceColour (colour, kRed));
        EXPECT_FALSE (drawable->replaceColour (colour, kRed));

        // The icon is placed by its view box, so a shape reaching outside it would spill over the
        // edge of its cell.
        const auto area = composite->getContentArea();
        EXPECT_TRUE (area.contains (drawable->getDrawableBounds())) << drawable->getDrawableBounds().toString();

        // Leaves 2 px around a 48 px square: column 2 gives x = 2 * 52 + 2 = 106, up to 154.
        const juce::Rectangle<float> cell ((float) column++ * 52.0f + 2.0f, 2.0f, 48.0f, 48.0f);
        drawable->draw (sheetGraphics, 1.0f,
                        juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (area, cell));
    }

    bramble::test::saveSnapshot (sheet, "icons");
}

TEST (Icons, OnlyTheSixteenNamedIconsAreCompiledIn)
{
    std::set<juce::String> expected, found;

    for (const auto& icon : kIcons)
        expected.insert (icon.name);

    // Names without the _svg ending are skipped, so other compiled-in resources do not matter.
    // Comparing whole sets catches a missing icon as well as an extra one.
    for (int i = 0; i < bramble::resources::getNumResources(); ++i)
        if (juce::String name (bramble::resources::getResourceName (i)); name.endsWith ("_svg"))
            found.insert (name);

    EXPECT_EQ (found, expected);
}

//==============================================================================
TEST (IconButton, SetIconWithNoDataKeepsThePreviousIcon)
{
    IconButton button;
    button.setIconResource ("stop_svg");
    // The address stands for the identity of the drawable: it has to survive both refused calls
    // and the rebuildIcon call.
    const auto* before = button.icon.get();
    ASSERT_NE (before, nullptr);

    int size = 0;
    const auto* play = bramble::resources::getNamedResource ("play_svg", size);

    // One bad argument at a time: null data with a real size, then real data with a size of 0.
    // Either alone has to be enough to leave the icon as it is.
    button.setIcon (nullptr, size);
    EXPECT_EQ (button.icon.get(), before);
    button.setIcon (play, 0);
    EXPECT_EQ (button.icon.get(), before);
    button.rebuildIcon();
    EXPECT_EQ (button.icon.get(), before);

    button.setIcon (play, size);
    EXPECT_NE (button.icon.get(), nullptr);
    EXPECT_NE (button.icon.get(), before);
}

TEST (IconButton, UnreadableOrMissingIconsLeaveATextButtonAndOneLogLine)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    // Static, so the lambdas in the table can use both texts without a capture. This one stops
    // inside an open tag, so it is not well-formed XML.
    static const char kNotAnIcon[] = "<svg viewBox='0 0 10 10'><path d='M0 0L10 10'";
    static const char kNotSvg[] = "plain text, no image at all";

    struct Case
    {
        const char* label;
        std::function<void (IconButton&)> set;
        // Part of the newest log line. A missing resource must be logged by its name, while a null
        // name gets a general message.
        const char* logged;
    };

    // The sizes are sizeof minus 1, which leaves out the closing zero of the string literal.
    const Case cases[] = {
        { "broken SVG", [] (IconButton& b) { b.setIcon (kNotAnIcon, (int) sizeof (kNotAnIcon) - 1); }, "Icon could not be read" },
        { "not an image", [] (IconButton& b) { b.setIcon (kNotSvg, (int) sizeof (kNotSvg) - 1); }, "Icon could not be read" },
        { "missing resource", [] (IconButton& b) { b.setIconResource ("trumpet_svg"); }, "trumpet_svg" },
        { "no resource name", [] (IconButton& b) { b.setIconResource (nullptr); }, "Icon resource missing" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PaintableIconButton button ("Stop");
        button.setSize (90, 30);
        // A valid icon goes in first, so the null icon after c.set shows that the failed call
        // dropped it. Null data or a size of 0 passed to setIcon keeps the old icon instead.
        button.setIconResource ("stop_svg");
        ASSERT_NE (button.icon, nullptr);

        const auto linesBefore = logLines();
        c.set (button);
        EXPECT_EQ (button.icon, nullptr);
        // Exactly one more line: a silent failure and a failure logged twice both break this.
        EXPECT_EQ (logLines(), linesBefore + 1);
        EXPECT_TRUE (lastLogLine().contains (c.logged)) << lastLogLine();

        // Drawn exactly as a plain text button with the same text.
        juce::TextButton plain ("Stop");
        plain.setSize (90, 30);
        const auto expected = bramble::test::snapshot (plain);
        const auto actual = paintButton (button, false, false);

        // Compares every third pixel both ways, 30 x 10 = 300 points, and stops at the first
        // difference.
        for (int y = 0; y < 30; y += 3)
            for (int x = 0; x < 90; x += 3)
                ASSERT_TRUE (pixelIs (actual, x, y, expected.getPixelAt (x, y))) << x << ", " << y;
    }
}

TEST (IconButton, TheTintReplacesTheIconColour)
{
    PaintableIconButton button;
    button.setSize (40, 40);
    // A flat button without hover, press or toggle draws no pill, so the pixels counted below come
    // from the icon.
    button.flat = true;
    button.setIconResource ("stop_svg", kRed);

    const auto image = paintButton (button, false, false);
    bramble::test::saveSnapshot (image, "icon-button-tinted-stop");
    EXPECT_GT (countPixels (image, isRedish), 50);
    // The icon's own colour, #1f1f1f, has a red value of 31. A visible pixel with red below 100
    // would be a part that the tint missed.
    EXPECT_EQ (countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0 && c.getRed() < 100; }), 0);
}

TEST (IconButton, IconFitsTheViewBoxOrTheDrawnBoundsAndFadesWhenDisabled)
{
    // stop_svg is a square over the middle half of its view box. In a 40 px button the icon box
    // is 19.84 px wide around the centre: the square spans 15..25 in the view box's fit and
    // 10..30 fitted to its drawn bounds.
    struct Case
    {
        bool fitToDrawnBounds;
        bool enabled;
        // x = 12 lies between the two left edges, 10 and 15, so this pixel tells the two fits
        // apart.
        bool redAt12;
        // A disabled icon is drawn at half opacity: 255 * 0.5 = 127.5, expected as 128 with a
        // tolerance of 1.
        int alphaAtCentre;
    };

    const Case cases[] = { { false, true, false, 255 }, { true, true, true, 255 }, { true, false, true, 128 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("drawn bounds ") + (c.fitToDrawnBounds ? "1" : "0") + " enabled " + (c.enabled ? "1" : "0"));
        PaintableIconButton button;
        button.setSize (40, 40);
        button.flat = true;
        button.fitToDrawnBounds = c.fitToDrawnBounds;
        button.setEnabled (c.enabled);
        button.setIconResource ("stop_svg", kRed);

        const auto image = paintButton (button, false, false);
        EXPECT_TRUE (pixelIs (image, 20, 20, kRed.withAlpha ((juce::uint8) c.alphaAtCentre), 1));
        EXPECT_TRUE (pixelIs (image, 16, 20, kRed.withAlpha ((juce::uint8) c.alphaAtCentre), 1));
        // The alpha test is for the disabled case, where the icon is there but too transparent for
        // isRedish.
        EXPECT_EQ (isRedish (image.getPixelAt (12, 20)) || image.getPixelAt (12, 20).getAlpha() > 100, c.redAt12);
        // x = 8 is left of the square in both fits, so it stays clear in all three cases.
        EXPECT_TRUE (pixelIs (image, 8, 20, juce::Colours::transparentBlack));
    }
}

//==============================================================================
TEST (IconButton, BadgeSizeAndText)
{
    struct Case
    {
        int height;
        int count;
        // The expected sizes fit 0.42 of the button's height, held between 12 and 18 px: 40 gives
        // 16.8, 20 would give 8.4 and is raised to 12, 60 would give 25.2 and is cut to 18. A
        // count of 0 or less has no badge at all.
        float diameter;
        const char* text;
    };

    const Case cases[] = {
        { 40, 3, 16.8f, "3" },
        { 40, 12, 16.8f, "9+" },
        { 40, 9, 16.8f, "9" },
        { 40, 10, 16.8f, "9+" },
        { 20, 1, 12.0f, "1" },
        { 60, 5, 18.0f, "5" },
        { 40, 0, 0.0f, "" },
        { 40, -4, 0.0f, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + " px, count " + juce::String (c.count));
        IconButton button;
        button.setSize (50, c.height);
        button.badgeCount = c.count;

        const auto badge = button.getIconOnlyLayout().badge;
        // 9 is the last count shown as a digit; from 10 on the text is 9+, so it never grows past
        // two characters.
        EXPECT_EQ (IconButton::badgeText (c.count), c.text);
        EXPECT_NEAR (badge.getWidth(), c.diameter, 1.0e-4f);
        EXPECT_NEAR (badge.getHeight(), c.diameter, 1.0e-4f);

        if (c.diameter > 0.0f)
        {
            // The badge sits 1 px from the right and top edges: with 16.8 px in a 50 px button, x
            // is 50 - 16.8 - 1 = 32.2.
            EXPECT_NEAR (badge.getX(), 50.0f - c.diameter - 1.0f, 1.0e-4f);
            EXPECT_EQ (badge.getY(), 1.0f);
        }
    }
}

TEST (IconButton, BadgeIsDrawnOnlyOnAnIconOnlyButton)
{
    bramble::test::ScopedBrambleLookAndFeel look;

    for (const bool withText : { false, true })
    {
        SCOPED_TRACE (withText ? "with text" : "icon only");
        // The text alone decides between the two forms; the badge count is 3 in both rounds.
        PaintableIconButton button (withText ? "Stop All" : "");
        button.setSize (withText ? 120 : 40, 40);
        button.flat = true;
        button.showChevron = true;
        button.badgeCount = 3;
        button.setIconResource ("stop_svg");

        const auto image = paintButton (button, false, false);
        bramble::test::saveSnapshot (image, withText ? "icon-button-badge-with-text" : "icon-button-badge");

        // Left of the digit, inside the 16.8 px disc at its top right.
        const auto badge = button.getIconOnlyLayout().badge;
        // 6 px left of the centre is still 2.4 px inside the disc, whose radius is 8.4 px.
        const auto probe = badge.getCentre().translated (-6.0f, 0.0f).roundToInt();
        const auto isBadgeRed = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 100 && c.getAlpha() > 200; };

        // With text there is no place where a badge is expected, so the whole image is searched
        // for its red. The icon-only button needs just the one pixel.
        if (withText)
            EXPECT_EQ (countPixels (image, isBadgeRed), 0);
        else
            EXPECT_TRUE (pixelIs (image, probe.x, probe.y, juce::Colour (IconButton::kBadgeColour), 2));
    }
}

TEST (IconButton, ChevronStripAndIconPlacement)
{
    IconButton button;
    button.setSize (36, 30);
    button.showChevron = true;

    const auto layout = button.getIconOnlyLayout();
    // The insets are 4 px a side, so 36 x 30 leaves 28 x 22. The strip takes 0.28 of that width,
    // 7.84 px, and the icon is centred in the 20.16 px to its left.
    EXPECT_EQ (layout.inner, juce::Rectangle<float> (4, 4, 28, 22));
    EXPECT_NEAR (layout.chevronStrip.getWidth(), 7.84f, 1.0e-4f);
    EXPECT_NEAR (layout.chevronStrip.getRight(), 32.0f, 1.0e-4f);
    EXPECT_NEAR (layout.chevronHalfWidth, 3.92f, 1.0e-4f);
    EXPECT_NEAR (layout.iconBox.getCentreX(), 4.0f + 20.16f * 0.5f, 1.0e-4f);
    // 0.62 of the inner height of 22 is 13.64 px. The strip moves the icon but does not shrink it
    // here.
    EXPECT_NEAR (layout.iconBox.getWidth(), 0.62f * 22.0f, 1.0e-4f);
    EXPECT_NEAR (layout.iconBox.getCentreY(), 15.0f, 1.0e-4f);

    // A wide button caps the strip at 12 px and the half-width at 4.5.
    button.setSize (200, 30);
    // The inner width is 192 px, so 0.28 of it would be 53.76. Half of the capped strip would be
    // 6, which is why the half-width has its own cap.
    EXPECT_NEAR (button.getIconOnlyLayout().chevronStrip.getWidth(), 12.0f, 1.0e-4f);
    EXPECT_NEAR (button.getIconOnlyLayout().chevronHalfWidth, 4.5f, 1.0e-4f);

    // Smaller than its insets: nothing negative.
    button.setSize (5, 5);
    const auto tiny = button.getIconOnlyLayout();
    // 5 px less two insets of 4 would be -3, so the inner width is held at 0 and the sizes taken
    // from it follow.
    EXPECT_EQ (tiny.inner.getWidth(), 0.0f);
    EXPECT_EQ (tiny.iconBox.getWidth(), 0.0f);
    EXPECT_EQ (tiny.chevronStrip.getWidth(), 0.0f);
}

TEST (IconButton, FlatPillFollowsHoverPressAndToggle)
{
    struct Case
    {
        // on is the toggle state. A pressed button looks the same with or without hover, and a
        // disabled one has no pill even when it is toggled on.
        bool on, highlighted, down, enabled;
        juce::Colour colour;
        float alpha;
    };

    const juce::Colour accent (IconButton::kAccent);
    const auto white = juce::Colours::white;

    const Case cases[] = {
        { false, false, false, true, {}, 0.0f },
        { false, true, false, true, white, 0.05f },
        { false, false, true, true, white, 0.10f },
        { true, false, false, true, accent, 0.22f },
        { true, true, false, true, accent, 0.28f },
        { true, true, true, true, accent, 0.34f },
        { true, false, false, false, {}, 0.0f },
        { false, true, true, false, {}, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("on ") + (c.on ? "1" : "0") + " highlighted " + (c.highlighted ? "1" : "0")
                      + " down " + (c.down ? "1" : "0") + " enabled " + (c.enabled ? "1" : "0"));
        PaintableIconButton button;
        // Neither an icon nor a text is set, so the pixel in the middle shows the pill alone.
        button.setSize (60, 30);
        button.flat = true;
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);

        const auto image = paintButton (button, c.highlighted, c.down);

        // Where no pill is expected, the whole image has to be empty and not just the probed
        // points.
        if (c.alpha == 0.0f)
        {
            EXPECT_EQ (countPixels (image, [] (juce::Colour p) { return p.getAlpha() > 0; }), 0);
            continue;
        }

        EXPECT_TRUE (pixelIs (image, 30, 15, c.colour.withAlpha (c.alpha), 2));
        // The pill is inset by 3 px.
        EXPECT_TRUE (pixelIs (image, 30, 1, juce::Colours::transparentBlack));
        // y = 4 is just inside the 3 px inset, while y = 1 above is outside it.
        EXPECT_TRUE (pixelIs (image, 30, 4, c.colour.withAlpha (c.alpha), 2));
    }
}

//==============================================================================
TEST (IconButton, FlashReturnsToNormalAfter120Ms)
{
    // Declared before the button and so destroyed after it: the button still refers to this clock
    // when it goes.
    bramble::test::ManualUiClock clock;
    IconButton button;
    button.setClock (clock);

    button.flashPressed();
    EXPECT_EQ (button.getState(), juce::Button::buttonDown);
    // 119 ms is the last whole millisecond before the end; one more reaches 120.
    clock.advance (119.0);
    EXPECT_EQ (button.getState(), juce::Button::buttonDown);
    clock.advance (1.0);
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);

    // A second flash during the first: the first delay to end returns the button to normal.
    button.flashPressed();
    clock.advance (60.0);
    button.flashPressed();
    EXPECT_EQ (button.getState(), juce::Button::buttonDown);
    // This is 120 ms after the first flash but only 60 ms after the second.
    clock.advance (60.0);
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
    // The second delay ends 180 ms after the first flash. By 220 ms it has run too, must have left
    // the state at normal, and nothing is waiting.
    clock.advance (100.0);
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
    EXPECT_EQ (clock.pendingCalls(), 0);
}

TEST (IconButton, FlashIsSafeWhenTheButtonIsDeleted)
{
    bramble::test::ManualUiClock clock;
    auto button = std::make_unique<IconButton>();
    button->setClock (clock);
    button->flashPressed();
    button.reset();
    EXPECT_EQ (clock.pendingCalls(), 0) << "the pending flash goes with its button";

    // Goes well past 120 ms, so a call left behind would come due after the button is gone.
    clock.advance (200.0);
    EXPECT_EQ (clock.pendingCalls(), 0);

    // The framework's clock too.
    auto real = std::make_unique<IconButton>();
    real->flashPressed();
    real.reset();
    // Runs real messages for longer than the flash lasts. No check follows: the test passes if no
    // late callback touches the deleted button.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
}

TEST (IconButton, FlashRunsOnTheFrameworkClockByDefault)
{
    IconButton button;
    button.flashPressed();
    EXPECT_EQ (button.getState(), juce::Button::buttonDown);

    // The limit of 5000 ms is far above 120, which leaves room for a slow machine. The state is
    // checked once more below because the result of the wait is not used.
    bramble::test::pumpMessagesUntil ([&button] { return button.getState() == juce::Button::buttonNormal; }, 5000);
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
}

} // namespace
