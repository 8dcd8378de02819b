/*
 * Draws the parts of the bramble look into images and checks them by single pixels, by counts of
 * matching pixels and by the centre of what was drawn. Many tests call the drawing methods
 * directly on a bare image; combo boxes, tab bars and alert windows are built under a
 * ScopedBrambleLookAndFeel and painted as components. The alert window tests need a display and
 * skip themselves without one. Pictures are also saved under names starting with "lnf-", but no
 * check here reads them back.
 */
#include "ui/BrambleLookAndFeel.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

using bramble::test::countPixels;
using bramble::test::drawToImage;
using bramble::test::pixelIs;
using bramble::test::saveSnapshot;

namespace
{
// Expected in three places: the question and info icons, the first button of an alert (darkened)
// and the underline of the front tab.
const juce::Colour kAccent (0xff4a8cff);

// Any alpha at all counts as drawn, which works because drawToImage starts from a transparent
// image.
bool drawn (juce::Colour c)
{
    return c.getAlpha() > 0;
}

// Uses countPixels only as a way to visit the pixels: the predicate notes the highest alpha and
// returns false, and the count is dropped. The empty default area stands for the whole image.
int maxAlpha (const juce::Image& image, juce::Rectangle<int> area = {})
{
    int best = 0;
    countPixels (
        image, [&best] (juce::Colour c) { best = std::max (best, (int) c.getAlpha()); return false; }, area);
    return best;
}

/** Horizontal centre of the drawn pixels of area. */
double inkCentreX (const juce::Image& image, juce::Rectangle<int> area)
{
    // Weights each pixel's centre, x + 0.5, by its alpha. Two equally strong pixels at 276 and 277
    // give 277.0. An area with nothing drawn gives 0 / 0, a NaN that fails any EXPECT_NEAR, so
    // callers first check that something is there.
    double sum = 0.0, weighted = 0.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto a = image.getPixelAt (x, y).getAlpha();
            sum += a;
            weighted += a * (x + 0.5);
        }

    return weighted / sum;
}

// The defaults describe an ordinary active row, so a test sets only the flag it is about.
struct MenuItem
{
    bool separator = false, active = true, highlighted = false, ticked = false, subMenu = false;
    juce::String text = "Save loop", shortcut;
};

juce::Image drawMenuItem (BrambleLookAndFeel& lnf, const MenuItem& item, int width = 300, int height = 36)
{
    // The two null pointers mean no icon and no text colour of the item's own, so the text colours
    // come from the look.
    return drawToImage (width, height, [&] (juce::Graphics& g) {
        lnf.drawPopupMenuItem (g, { 0, 0, width, height }, item.separator, item.active, item.highlighted, item.ticked,
                               item.subMenu, item.text, item.shortcut, nullptr, nullptr);
    });
}
} // namespace

//==============================================================================
TEST (BrambleLookAndFeel, MeterLawSpansSixtyDecibels)
{
    // The level is the position between -60 dB at 0 and 0 dB at 1. An input of 0.1 is -20 dB,
    // which is 40 of the 60 dB and gives 2/3, while 0.001 is exactly -60 dB and gives 0. Louder
    // input stays at 1, and negative input and NaN end at 0 instead of reaching the meter.
    const std::pair<float, float> cases[] = {
        { 0.0f, 0.0f },
        { 0.00001f, 0.0f },
        { 0.001f, 0.0f },
        { 0.0005f, 0.0f },
        { 0.1f, 2.0f / 3.0f },
        { 1.0f, 1.0f },
        { 2.0f, 1.0f },
        { -1.0f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };

    for (const auto& [linear, level] : cases)
        EXPECT_NEAR (BrambleLookAndFeel::linearToMeterLevel (linear), level, 1e-6f) << linear;
}

TEST (BrambleLookAndFeel, SchemeAndColourIds)
{
    BrambleLookAndFeel lnf;

    // The popup menu's background is the one translucent entry, with alpha 0xfa. The others are
    // opaque.
    const std::pair<int, juce::uint32> ids[] = {
        { BrambleLookAndFeel::panelColourId, 0xff161b27 },
        { juce::TextButton::buttonColourId, 0xff1e2430 },
        { juce::TextButton::buttonOnColourId, 0xff2c3547 },
        { juce::TextButton::textColourOffId, 0xffd7d8e2 },
        { juce::TextButton::textColourOnId, 0xffffffff },
        { juce::ComboBox::backgroundColourId, 0xff1e2430 },
        { juce::ComboBox::textColourId, 0xffc9ced8 },
        { juce::ComboBox::arrowColourId, 0xff8d96a7 },
        { juce::PopupMenu::backgroundColourId, 0xfa232a39 },
        { juce::PopupMenu::textColourId, 0xffd7d8e2 },
        { juce::PopupMenu::headerTextColourId, 0xff8d96a7 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff34405a },
        { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
        { juce::ResizableWindow::backgroundColourId, 0xff141926 },
    };

    for (const auto& [id, argb] : ids)
        EXPECT_EQ (lnf.findColour (id).getARGB(), argb) << std::hex << id;
}

TEST (BrambleLookAndFeel, PanelGradientClampsAndFollowsThePanelColour)
{
    BrambleLookAndFeel lnf;
    const juce::Colour base (0xff161b27);

    // Positions outside 0 to 1 take the colour of the nearer end.
    EXPECT_EQ (lnf.panelColourAt (-0.5f), lnf.panelColourAt (0.0f));
    EXPECT_EQ (lnf.panelColourAt (1.5f), lnf.panelColourAt (1.0f));
    EXPECT_EQ (lnf.panelColourAt (0.0f), base.brighter (0.08f));
    EXPECT_EQ (lnf.panelColourAt (1.0f), base.darker (0.1f));

    const auto drawPanel = [&lnf] (juce::Rectangle<float> area) {
        return drawToImage (100, 120, [&] (juce::Graphics& g) { lnf.drawPanelBackground (g, area); });
    };

    const auto before = drawPanel ({ 0, 0, 100, 120 });
    // A pixel row takes the gradient at its middle, so row 0 of 120 stands at 0.5 / 120 and row
    // 119 at 119.5 / 120. The tolerance of 1 absorbs rounding.
    EXPECT_TRUE (pixelIs (before, 50, 0, lnf.panelColourAt (0.5f / 120.0f), 1));
    EXPECT_TRUE (pixelIs (before, 50, 119, lnf.panelColourAt (119.5f / 120.0f), 1));
    EXPECT_EQ (before.getPixelAt (0, 0).getAlpha(), 0); // rounded corner, radius 18
    // The corner's circle has its centre at (18, 18). The nearest point of pixel (4, 4) is 13 px
    // away on both axes, 18.4 in a straight line, so it is fully outside the radius. The farthest
    // point of pixel (6, 6) is 12 px away on both, 17.0 in a straight line, so it is fully
    // covered.
    EXPECT_EQ (before.getPixelAt (4, 4).getAlpha(), 0);
    EXPECT_EQ (before.getPixelAt (6, 6).getAlpha(), 255);

    // Changed after the first drawing, to show that the gradient is worked out from the current
    // colour each time and not kept from construction.
    lnf.setColour (BrambleLookAndFeel::panelColourId, juce::Colour (0xff803020));
    const auto after = drawPanel ({ 0, 0, 100, 120 });
    EXPECT_EQ (lnf.panelColourAt (0.0f), juce::Colour (0xff803020).brighter (0.08f));
    EXPECT_TRUE (pixelIs (after, 50, 60, lnf.panelColourAt (60.5f / 120.0f), 1));
    saveSnapshot (before, "lnf-panel-background");

    // An area without height, without width or with a negative height must leave the image
    // untouched.
    EXPECT_EQ (bramble::test::alphaSum (drawPanel ({ 0, 10, 100, 0 })), 0.0);
    EXPECT_EQ (bramble::test::alphaSum (drawPanel ({ 0, 10, 0, 50 })), 0.0);
    EXPECT_EQ (bramble::test::alphaSum (drawPanel ({ 0, 10, 100, -5 })), 0.0);

    const auto shadow = BrambleLookAndFeel::panelShadow();
    EXPECT_EQ (shadow.colour, juce::Colours::black.withAlpha (0.32f));
    EXPECT_EQ (shadow.radius, 10);
    EXPECT_EQ (shadow.offset, juce::Point<int> (0, 2));
}

TEST (BrambleLookAndFeel, ButtonBackgroundColours)
{
    BrambleLookAndFeel lnf;
    juce::TextButton button ("Play");
    button.setSize (100, 30);
    const juce::Colour base (0xff1e2430);

    struct Case
    {
        const char* name;
        bool highlighted, down;
        juce::Colour expected;
    };

    // The last row sets both flags, since a pressed button is normally under the mouse as well:
    // the darker shade has to win.
    const Case cases[] = {
        { "normal", false, false, base },
        { "highlighted", true, false, base.brighter (0.08f) },
        { "down", false, true, base.darker (0.18f) },
        { "down wins over highlighted", true, true, base.darker (0.18f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = drawToImage (100, 30, [&] (juce::Graphics& g) {
            lnf.drawButtonBackground (g, button, base, c.highlighted, c.down);
        });
        EXPECT_TRUE (pixelIs (image, 50, 15, c.expected));
        // With a radius of 6 the straight part of the top edge starts at x 6. An outline would
        // give this pixel another colour than the fill.
        EXPECT_TRUE (pixelIs (image, 6, 0, c.expected));
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // radius 6, no outline
        // Spaces become hyphens in the file name, so the last case is saved as
        // "lnf-button-down-wins-over-highlighted".
        saveSnapshot (image, juce::String ("lnf-button-") + juce::String (c.name).replaceCharacter (' ', '-'));
    }

    // A button without width must paint nothing, although the image around it has room.
    button.setSize (0, 30);
    const auto empty = drawToImage (100, 30, [&] (juce::Graphics& g) {
        lnf.drawButtonBackground (g, button, base, false, false);
    });
    EXPECT_EQ (bramble::test::alphaSum (empty), 0.0);
}

//==============================================================================
TEST (BrambleLookAndFeel, PopupMenuItems)
{
    BrambleLookAndFeel lnf;
    // Columns of a row 300 px wide: icon from 16 to 32, text from 42, submenu arrow from 270 to
    // 284. That leaves a margin of 16 px on both sides.
    const juce::Rectangle<int> iconArea (16, 0, 16, 36), textArea (42, 0, 200, 36), arrowZone (270, 0, 14, 36);

    const auto plain = drawMenuItem (lnf, {});
    EXPECT_EQ (plain.getPixelAt (10, 18).getAlpha(), 0);
    EXPECT_GT (countPixels (plain, drawn, textArea), 0);
    EXPECT_EQ (countPixels (plain, drawn, iconArea), 0);
    EXPECT_EQ (countPixels (plain, drawn, arrowZone), 0);
    // The text of an active row reaches full strength, which is what the dimmed rows below are
    // measured against.
    EXPECT_NEAR (maxAlpha (plain), 255, 1);

    MenuItem highlighted;
    highlighted.highlighted = true;
    const auto lit = drawMenuItem (lnf, highlighted);
    EXPECT_TRUE (pixelIs (lit, 10, 18, juce::Colour (0xff34405a)));
    EXPECT_TRUE (pixelIs (lit, 290, 18, juce::Colour (0xff34405a)));
    EXPECT_EQ (lit.getPixelAt (10, 0).getAlpha(), 0); // the row is inset by 1 px vertically
    EXPECT_EQ (lit.getPixelAt (2, 18).getAlpha(), 0); // and by 4 px horizontally
    saveSnapshot (lit, "lnf-menu-highlighted");

    // Copied from the highlighted row, so this shows that an inactive row gets no highlight even
    // under the mouse.
    MenuItem disabled = highlighted;
    disabled.active = false;
    const auto dim = drawMenuItem (lnf, disabled);
    EXPECT_EQ (dim.getPixelAt (10, 18).getAlpha(), 0);
    // Disabled text is drawn at 0.38 of full alpha, about 97 of 255.
    EXPECT_NEAR (maxAlpha (dim, textArea), 0.38 * 255, 2);
    saveSnapshot (dim, "lnf-menu-disabled");

    MenuItem ticked;
    ticked.ticked = true;
    const auto tick = drawMenuItem (lnf, ticked);
    EXPECT_GT (countPixels (tick, drawn, iconArea), 20);
    // The tick has to stay in the icon column and leave the left margin empty.
    EXPECT_EQ (countPixels (tick, drawn, { 0, 0, 16, 36 }), 0);
    saveSnapshot (tick, "lnf-menu-ticked");

    MenuItem sub;
    sub.subMenu = true;
    const auto arrow = drawMenuItem (lnf, sub);
    EXPECT_GT (countPixels (arrow, drawn, arrowZone), 10);
    // The arrow's column runs from 270 to 284, with its middle at 277. The half pixel and the
    // tolerance of 1 accept a centre from 276.5 to 278.5.
    EXPECT_NEAR (inkCentreX (arrow, arrowZone), 277.0 + 0.5, 1.0);
    saveSnapshot (arrow, "lnf-menu-submenu");

    MenuItem shortcut;
    shortcut.shortcut = "Ctrl+S";
    const auto keys = drawMenuItem (lnf, shortcut);
    // The shortcut is drawn at 0.6 of full alpha, 153 of 255. The strip starts at 240, past the
    // end of the short item text, whose full alpha would otherwise be the maximum found.
    EXPECT_NEAR (maxAlpha (keys, { 240, 0, 44, 36 }), 0.6 * 255, 3);
    EXPECT_EQ (countPixels (keys, drawn, { 284, 0, 16, 36 }), 0);
    saveSnapshot (keys, "lnf-menu-shortcut");

    // Highlighted as well, to show that a separator under the mouse gets no highlight behind its
    // line.
    MenuItem separator;
    separator.separator = true;
    separator.highlighted = true;
    const auto line = drawMenuItem (lnf, separator, 300, 11);
    EXPECT_TRUE (pixelIs (line, 150, 5, juce::Colours::white.withAlpha (0.09f), 1));
    // One row of pixels from x 16 to 283, 268 in all. The count also shows that nothing else is
    // drawn, and the two checks below pin down its ends.
    EXPECT_EQ (countPixels (line, drawn), 300 - 32);
    EXPECT_EQ (line.getPixelAt (15, 5).getAlpha(), 0);
    EXPECT_EQ (line.getPixelAt (284, 5).getAlpha(), 0);

    // Text and shortcut together are wider than the row. Both have to be fitted between the
    // margins instead of running over them.
    MenuItem longText;
    longText.text = "A very long name of a saved loop that goes on and on well past the width of any menu";
    longText.shortcut = "Ctrl+Shift+Alt+F12";
    const auto fitted = drawMenuItem (lnf, longText);
    EXPECT_GT (countPixels (fitted, drawn, textArea), 0);
    EXPECT_EQ (countPixels (fitted, drawn, { 0, 0, 16, 36 }), 0);
    EXPECT_EQ (countPixels (fitted, drawn, { 285, 0, 15, 36 }), 0);
    saveSnapshot (fitted, "lnf-menu-long");

    int w = 0, h = 0;
    // A separator ignores its text and the standard height of 24 and asks for a fixed 50 x 11.
    lnf.getIdealPopupMenuItemSize ("anything at all", true, 24, w, h);
    EXPECT_EQ (std::pair (w, h), std::pair (50, 11));
    // An empty text still asks for 80 px, and the standard height of 24 is raised to 36.
    lnf.getIdealPopupMenuItemSize ("", false, 24, w, h);
    EXPECT_EQ (std::pair (w, h), std::pair (80, 36));
    // A standard height above 36 is taken as it is, here 40.
    lnf.getIdealPopupMenuItemSize ("Save", false, 40, w, h);
    EXPECT_EQ (h, 40);
    EXPECT_GT (w, 90);
    EXPECT_EQ (lnf.getPopupMenuBorderSize(), 5);
}

/** The look with or without a compositor behind its popup windows. */
struct LookWithCompositor : BrambleLookAndFeel
{
    explicit LookWithCompositor (bool running) : compositor (running) {}
    // Answers in place of the running desktop, so that both ways of drawing can be tested on any
    // machine.
    bool windowsCanBeSeeThrough() const override { return compositor; }
    bool compositor;
};

TEST (BrambleLookAndFeel, PopupMenuBackground)
{
    LookWithCompositor lnf (true);
    const auto image = drawToImage (200, 100, [&] (juce::Graphics& g) { lnf.drawPopupMenuBackground (g, 200, 100); });

    // The tolerance of 1 is for the translucent fill, whose colour can shift by one step when it
    // is stored multiplied by its alpha.
    EXPECT_TRUE (pixelIs (image, 100, 50, juce::Colour (0xfa232a39), 1));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    // The fill's red is 0x23, so a higher value in the top row can only come from the rim drawn
    // over it.
    EXPECT_GT (image.getPixelAt (100, 0).getRed(), 0x23); // the faint white rim
    saveSnapshot (image, "lnf-menu-background");
}

TEST (BrambleLookAndFeel, WithoutACompositorMenuAndCallOutCornersTakeTheWindowColour)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    juce::Component parent, content;
    parent.setSize (400, 300);
    content.setSize (160, 80);
    // Given a parent, the box becomes its child instead of opening a desktop window, so this needs
    // no display. It is declared after parent and content, and so is destroyed before both.
    juce::CallOutBox box (content, { 180, 20, 40, 20 }, &parent);
    juce::Path outline;
    // Inset by 14 px on each side, so the image's corners lie outside the outline and show only
    // what is painted behind the box.
    outline.addRoundedRectangle (box.getLocalBounds().toFloat().reduced (14.0f), 8.0f);

    for (const auto compositor : { true, false })
    {
        LookWithCompositor lnf (compositor);
        // Made opaque, because a window that cannot be seen through has to fill its corners
        // completely.
        const auto window = lnf.findColour (juce::ResizableWindow::backgroundColourId).withAlpha (1.0f);
        const auto menu = drawToImage (200, 100, [&] (juce::Graphics& g) { lnf.drawPopupMenuBackground (g, 200, 100); });
        // A new image for each look. One kept from the first round would hand its finished shadow
        // to the second.
        juce::Image cached;
        const auto callOut = drawToImage (box.getWidth(), box.getHeight(), [&] (juce::Graphics& g) { lnf.drawCallOutBoxBackground (box, g, outline, cached); });

        for (const auto& [image, name] : { std::pair (menu, "menu"), std::pair (callOut, "call-out") })
        {
            for (const auto corner : { juce::Point<int> (0, 0), juce::Point<int> (image.getWidth() - 1, 0), juce::Point<int> (0, image.getHeight() - 1),
                                       juce::Point<int> (image.getWidth() - 1, image.getHeight() - 1) })
            {
                const auto pixel = image.getPixelAt (corner.x, corner.y);

                // With a compositor the corner must let something through. Without one it must
                // match the window colour, or the rounded shape would stand in a box of another
                // colour.
                if (compositor)
                    EXPECT_LT (pixel.getAlpha(), 0xff) << name << " " << corner.toString();
                else
                    EXPECT_TRUE (pixelIs (image, corner.x, corner.y, window, 1)) << name << " " << corner.toString() << ": " << pixel.toDisplayString (true);
            }
        }
    }
}

//==============================================================================
TEST (BrambleLookAndFeel, ComboBoxArrowAndText)
{
    bramble::test::ScopedBrambleLookAndFeel look;

    // The arrow is centred in the last 18 px, or in the whole box when that is narrower: 12 / 2 =
    // 6, 18 / 2 = 9, and 160 - 9 = 151.
    for (auto [width, arrowCentre] : { std::pair { 12, 6.0 }, std::pair { 18, 9.0 }, std::pair { 160, 151.0 } })
    {
        SCOPED_TRACE (width);
        juce::ComboBox box;
        box.setSize (width, 24);

        const auto image = bramble::test::snapshotAndSave (box, "lnf-combo-" + juce::String (width), 1.0f);
        const juce::Rectangle<int> zone (width - juce::jmin (width, 18), 0, juce::jmin (width, 18), 24);
        const auto arrow = countPixels (
            image, [] (juce::Colour c) { return c.getRed() > 0x50; }, zone);
        EXPECT_GT (arrow, 8);

        double sum = 0.0, weighted = 0.0;

        for (int y = 0; y < 24; ++y)
            for (int x = zone.getX(); x < zone.getRight(); ++x)
            {
                // The box is opaque, so alpha cannot tell the arrow from its background. The
                // weight is how far a pixel's red rises above the fill's 0x1e, which makes plain
                // background count as 0.
                const auto lift = juce::jmax (0, (int) image.getPixelAt (x, y).getRed() - 0x1e);
                sum += lift;
                weighted += lift * (x + 0.5);
            }

        EXPECT_NEAR (weighted / sum, arrowCentre, 0.3);
        EXPECT_TRUE (pixelIs (image, 3, 4, juce::Colour (0xff1e2430)));
    }

    juce::ComboBox box;
    box.setTextWhenNothingSelected ("Choose an input");
    box.setSize (180, 24);
    const auto image = bramble::test::snapshotAndSave (box, "lnf-combo-nothing-selected", 2.0f);
    // The picture is at scale 2, so these 44 pixels are the left 22 px of the box, which the text
    // must keep clear.
    EXPECT_EQ (countPixels (image, [] (juce::Colour c) { return c.getRed() > 0x40; }, { 0, 0, 44, 48 }), 0);
    EXPECT_GT (countPixels (image, [] (juce::Colour c) { return c.getRed() > 0x40; }, { 44, 0, 200, 48 }), 50);
    // Dimmed to 0.7 of the text colour (red 0xc9), no further, so that it still reads.
    EXPECT_LT (countPixels (image, [] (juce::Colour c) { return c.getRed() > 0xa0; }, { 44, 0, 244, 48 }), 1);
    // Over the fill's red of 30, text at 0.7 of 201 comes to about 150. That lies between the two
    // limits, 136 (0x88) and 160 (0xa0), so neither full nor much weaker text passes both checks.
    EXPECT_GT (countPixels (image, [] (juce::Colour c) { return c.getRed() > 0x88; }, { 44, 0, 244, 48 }), 10);

    box.addItem ("A very long input device name that does not fit", 1);
    box.setSelectedId (1);
    // Only the drawing is cut to the box. The text that callers read back keeps its full length.
    EXPECT_EQ (box.getText(), "A very long input device name that does not fit");
    bramble::test::snapshotAndSave (box, "lnf-combo-long", 1.0f);
}

//==============================================================================
TEST (BrambleLookAndFeelOnDisplay, AlertBoxFillIconAndButtons)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "alert windows need an X server";

    bramble::test::ScopedBrambleLookAndFeel look;
    auto& lnf = look.lookAndFeel;

    struct Case
    {
        juce::MessageBoxIconType icon;
        juce::Colour iconColour;
        const char* name;
    };

    const Case cases[] = {
        { juce::MessageBoxIconType::WarningIcon, juce::Colour (0xffffb86b), "warning" },
        { juce::MessageBoxIconType::QuestionIcon, kAccent, "question" },
        { juce::MessageBoxIconType::InfoIcon, kAccent, "info" },
        { juce::MessageBoxIconType::NoIcon, {}, "no-icon" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The look hands over a raw pointer that the caller owns, so it goes straight into a
        // unique_ptr. The third button text stays empty because only two buttons are asked for.
        std::unique_ptr<juce::AlertWindow> window (lnf.createAlertWindow (
            "Keep this loop?", "The loop you just recorded is kept unless you throw it away now.", "Keep", "Discard", {},
            c.icon, 2, nullptr));

        const auto image = bramble::test::snapshotAndSave (*window, juce::String ("lnf-alert-") + c.name, 1.0f);
        // Drawn a second time only for the saved picture. The checks use the image at scale 1,
        // where pixels and component coordinates agree.
        bramble::test::snapshotAndSave (*window, juce::String ("lnf-alert-") + c.name, 2.0f);
        const juce::Colour fill (0xff1a2030);
        EXPECT_TRUE (pixelIs (image, 8, 12, fill));
        EXPECT_TRUE (pixelIs (image, 20, 47, fill));

        // The strip below the icon's disc and above the buttons, as wide as the space left of the
        // message.
        const auto textRows = juce::Rectangle<int> (0, 68, 78, window->getHeight() - lnf.getAlertWindowButtonHeight() - 50 - 38);

        if (c.icon == juce::MessageBoxIconType::NoIcon)
        {
            // Without an icon there is no disc either, so the spot that is tinted in the other
            // cases shows the bare fill.
            EXPECT_TRUE (pixelIs (image, 30, 47, fill));
        }
        else
        {
            // The disc is the icon's colour at 0.18 over the fill. Its edge runs between x 20 and
            // 30 and between y 25 and 30, as the plain pixels on the far side show.
            EXPECT_TRUE (pixelIs (image, 30, 47, fill.overlaidWith (c.iconColour.withAlpha (0.18f)), 2));
            EXPECT_TRUE (pixelIs (image, 45, 30, fill.overlaidWith (c.iconColour.withAlpha (0.18f)), 2));
            EXPECT_TRUE (pixelIs (image, 45, 25, fill));
            // The glyph is the icon's colour lifted towards white, to read on the disc.
            const auto glyph = c.iconColour.interpolatedWith (juce::Colours::white, 0.3f);
            EXPECT_GT (countPixels (image, [&] (juce::Colour p) { return p == glyph; }, { 26, 28, 38, 38 }), 3);

            // The message starts at x 80, right of the icon.
            EXPECT_EQ (countPixels (
                           image, [&] (juce::Colour p) { return p != fill; }, textRows.withTrimmedLeft (2)),
                       0);
        }

        // The first button takes the accent at 0.755 brightness with white text; the second keeps the scheme's.
        std::vector<juce::TextButton*> buttons;

        // The children also include parts that are not buttons, so they are sorted out by type.
        // The buttons are expected in the order of their texts above.
        for (auto* child : window->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                buttons.push_back (b);

        ASSERT_EQ (buttons.size(), 2u);
        EXPECT_EQ (buttons[0]->getButtonText(), "Keep");
        EXPECT_EQ (buttons[0]->findColour (juce::TextButton::buttonColourId), kAccent.withMultipliedBrightness (0.755f));
        EXPECT_EQ (buttons[0]->findColour (juce::TextButton::textColourOffId), juce::Colours::white);
        // The second button has no colour set on itself, so the lookup below falls through to the
        // look's own value and would follow a change there.
        EXPECT_FALSE (buttons[1]->isColourSpecified (juce::TextButton::buttonColourId));
        EXPECT_EQ (buttons[1]->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1e2430));
    }

    // Without an icon the text's rectangle starts at the left edge and spans the box, so the
    // framework's centred message sits in the middle of the box.
    std::unique_ptr<juce::AlertWindow> plain (lnf.createAlertWindow ("", "Audio device not running", {}, {}, {},
                                                                     juce::MessageBoxIconType::NoIcon, 0, nullptr));

    // With a button count of 0 no button may be made, not even one without a text.
    for (auto* child : plain->getChildren())
        EXPECT_EQ (dynamic_cast<juce::TextButton*> (child), nullptr);

    const auto image = bramble::test::snapshotAndSave (*plain, "lnf-alert-no-buttons", 1.0f);
    // Leaves out the top 30 and the bottom 10 px, then counts the bright pixels. The text is far
    // above a red of 0x80 and the fill, at 0x1a, far below.
    const auto textBand = juce::Rectangle<int> (0, 30, image.getWidth(), image.getHeight() - 30 - 10);
    double sum = 0.0, weighted = 0.0;

    for (int y = textBand.getY(); y < textBand.getBottom(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getRed() > 0x80)
            {
                sum += 1.0;
                weighted += x + 0.5;
            }

    // Guards the division in the next check when no text was drawn at all.
    ASSERT_GT (sum, 0.0);
    EXPECT_NEAR (weighted / sum, image.getWidth() / 2.0, 3.0);
}

TEST (BrambleLookAndFeelOnDisplay, AlertWithLongTextStaysInsideTheBox)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "alert windows need an X server";

    bramble::test::ScopedBrambleLookAndFeel look;
    juce::String message;

    // The repeated sentences need many wrapped lines, and the long word after them has no place to
    // break. The two together test wrapping and overflow in one window.
    for (int i = 0; i < 12; ++i)
        message << "The project folder could not be written because the disk is full. ";

    message << "Averyveryverylongwordwithoutanyspacesinitatallthatcannotbewrappedanywhereeveninawidewindow";

    std::unique_ptr<juce::AlertWindow> window (look.lookAndFeel.createAlertWindow (
        "Couldn't save", message, "Quit without saving", "Cancel", {}, juce::MessageBoxIconType::WarningIcon, 2, nullptr));
    const auto image = bramble::test::snapshotAndSave (*window, "lnf-alert-long", 1.0f);

    // Nothing drawn in the right-hand 8 px but the box fill and its rim.
    const juce::Colour fill (0xff1a2030);
    // The area is 7 px wide and stops one pixel short of the right, top and bottom edges, which
    // belong to the rim.
    EXPECT_EQ (countPixels (image, [&] (juce::Colour p) { return p != fill; },
                            { image.getWidth() - 8, 1, 7, image.getHeight() - 2 }),
               0);
}

//==============================================================================
TEST (BrambleLookAndFeel, TabButtons)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.addTab ("  Audio ", juce::Colours::transparentBlack, -1);
    bar.addTab ("MIDI", juce::Colours::transparentBlack, -1);
    bar.addTab ("A tab with a very long name indeed", juce::Colours::transparentBlack, -1);
    bar.setCurrentTabIndex (0);
    bar.setSize (300, 40);

    const auto image = bramble::test::snapshotAndSave (bar, "lnf-tabs", 1.0f);
    bramble::test::snapshotAndSave (bar, "lnf-tabs", 2.0f);

    auto* front = bar.getTabButton (0);
    const auto frontArea = front->getBounds();
    // Two rows above the bottom edge, inside the front tab's underline. The tab behind shows only
    // a faint white line in the last row.
    EXPECT_TRUE (pixelIs (image, frontArea.getCentreX(), 40 - 2, kAccent));
    EXPECT_TRUE (pixelIs (image, bar.getTabButton (1)->getBounds().getCentreX(), 39,
                          juce::Colours::white.withAlpha (0.08f), 1));
    EXPECT_EQ (look.lookAndFeel.getTabButtonOverlap (40), 0);

    // The long tab's text stays inside its button.
    const auto longTab = bar.getTabButton (2)->getBounds();
    EXPECT_EQ (countPixels (image, [] (juce::Colour p) { return p.getRed() > 0x40; }, { longTab.getRight(), 0, 300, 36 }), 0);

    // An active area 16 px wide gets an underline of width 0, 18 px one of 2 px.
    const auto around = front->getWidth() - front->getActiveArea().getWidth();

    // The underline is inset by 8 px at each end, so 16 - 16 leaves nothing. The narrow tab must
    // then go without one.
    for (auto [active, underline] : { std::pair { 16, false }, std::pair { 18, true } })
    {
        const auto width = active + around;
        front->setSize (width, 40);
        ASSERT_EQ (front->getActiveArea().getWidth(), active);
        const auto tab = drawToImage (width, 40, [&] (juce::Graphics& g) {
            look.lookAndFeel.drawTabButton (*front, g, false, false);
        });
        // Matches the accent by high blue and low red. The light text has a high red as well and
        // is not counted.
        const auto accent = countPixels (tab, [] (juce::Colour p) { return p.getBlue() > 0xc0 && p.getRed() < 0x80; });
        EXPECT_EQ (accent > 0, underline) << active;
    }
}

//==============================================================================
TEST (BrambleLookAndFeel, CallOutBoxIsOpaqueAndBuildsItsShadowOnce)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    juce::Component parent, content;
    parent.setSize (400, 300);
    content.setSize (160, 80);

    juce::CallOutBox box (content, { 180, 20, 40, 20 }, &parent);
    ASSERT_GT (box.getWidth(), 0);

    juce::Path outline;
    outline.addRoundedRectangle (box.getLocalBounds().toFloat().reduced (14.0f), 8.0f);
    // Belongs to the caller and is passed by reference: the first drawing fills it and later ones
    // are expected to use it again.
    juce::Image cached;

    const auto paint = [&] {
        return drawToImage (box.getWidth(), box.getHeight(), [&] (juce::Graphics& g) {
            look.lookAndFeel.drawCallOutBoxBackground (box, g, outline, cached);
        });
    };

    const auto first = paint();
    ASSERT_TRUE (cached.isValid());
    const auto* pixels = cached.getPixelData();
    const auto second = paint();
    // The same pixel data means that the second drawing built no new shadow image. Comparing the
    // pictures alone would not show that.
    EXPECT_EQ (cached.getPixelData(), pixels);

    const auto centre = box.getLocalBounds().getCentre();
    EXPECT_TRUE (pixelIs (second, centre.x, centre.y, juce::Colour (0xff232a39)));
    // The outline ends 14 px above the bottom edge, so this row is just outside it and anything
    // drawn there is shadow.
    EXPECT_GT (first.getPixelAt (centre.x, box.getHeight() - 12).getAlpha(), 0); // the shadow below the outline
    // The cached shadow has to look the same as the freshly built one.
    EXPECT_EQ (first.getPixelAt (centre.x, box.getHeight() - 12), second.getPixelAt (centre.x, box.getHeight() - 12));
    saveSnapshot (second, "lnf-callout");
}
