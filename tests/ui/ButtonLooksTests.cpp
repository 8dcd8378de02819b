/*
 * Checks how the buttons and the modal scrim look by painting them into images and reading single
 * pixels or counting them in small areas. Paintable opens up a button's paintButton, so paint()
 * can ask for a hovered or pressed look directly, without mouse events. Toggle and enabled state
 * are set on the button itself beforehand. The images are also saved as snapshots, and ButtonSheet
 * gathers the kinds of button in one component to be drawn at two scales. Expected colours come
 * mostly from the look and feel that each test creates first.
 */
#include "Snapshot.h"

#include "ui/HoldButton.h"
#include "ui/IconButton.h"
#include "ui/ModalScrim.h"
#include "ui/ModeMenuButton.h"
#include "ui/PadFaceButton.h"
#include "ui/PadPanelStyle.h"
#include "ui/ProjectPanel.h"

#include <gtest/gtest.h>

namespace
{

using bramble::test::countPixels;
using bramble::test::pixelIs;

// JUCE declares paintButton protected; the using-declaration makes it public here. Inheriting the
// constructors lets a test build the wrapper with the same arguments as the button itself.
template <typename Button>
struct Paintable : public Button
{
    using Button::Button;
    using Button::paintButton;
};

// The button needs its size before this call, because the image takes its width and height from
// it.
template <typename Button>
juce::Image paint (Button& button, bool highlighted = false, bool down = false)
{
    return bramble::test::drawToImage (button.getWidth(), button.getHeight(),
                                       [&] (juce::Graphics& g) { button.paintButton (g, highlighted, down); });
}

// Sum of the channels, 0 to 765; alpha is ignored.
int brightness (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

//==============================================================================
TEST (ProjectPanel, ChevronIsCentredInTheRightmost30PxOrTheWholeNarrowWidth)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    const auto arrow = look.lookAndFeel.findColour (juce::ComboBox::arrowColourId);
    const auto body = look.lookAndFeel.findColour (juce::ComboBox::backgroundColourId);

    struct Case
    {
        int width;
        float chevronCentre;
    };

    // A slot of min(width, 30) sits at the right end and the chevron in its middle: width 20 gives
    // 10, 30 gives 15 and 200 gives 200 - 15 = 185.
    for (const auto c : { Case { 20, 10.0f }, Case { 30, 15.0f }, Case { 200, 185.0f } })
    {
        SCOPED_TRACE (c.width);
        Paintable<ProjectPanel> panel;
        EXPECT_EQ (panel.getName(), "Loop menu");
        panel.setSize (c.width, 30);

        const auto image = paint (panel);
        bramble::test::saveSnapshot (image, "project-panel-" + juce::String (c.width));

        // The V's bottom point lies on the centre line, 2.5 px below the middle.
        const auto x = juce::roundToInt (c.chevronCentre - 0.5f);
        // The centre line falls between two pixel columns, 184 and 185 for width 200, so the half
        // pixel taken off picks a column touching it. The wide tolerance allows for the
        // anti-aliased stroke. The next two points, above the V and to its left, must be pure body
        // colour, which catches a chevron that is shifted or too large.
        EXPECT_TRUE (pixelIs (image, x, 16, arrow, 40));
        EXPECT_TRUE (pixelIs (image, x, 10, body, 0));
        EXPECT_TRUE (pixelIs (image, x - 7, 15, body, 0));
    }
}

TEST (ProjectPanel, BodyDarkensWhenDownAndBrightensWhenHovered)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    const auto body = look.lookAndFeel.findColour (juce::ComboBox::backgroundColourId);
    Paintable<ProjectPanel> panel;
    panel.setSize (120, 30);

    EXPECT_TRUE (pixelIs (paint (panel, false, false), 40, 15, body));
    EXPECT_TRUE (pixelIs (paint (panel, true, false), 40, 15, body.brighter (0.06f)));
    // With both flags set, pressed wins over hovered: the body gets darker, not brighter.
    EXPECT_TRUE (pixelIs (paint (panel, true, true), 40, 15, body.darker (0.12f)));
}

//==============================================================================
TEST (ModeMenuButton, LongTextStaysClearOfTheChevron)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    const auto background = look.lookAndFeel.findColour (juce::TextButton::buttonColourId);

    // The short text shows the normal layout; the long one cannot fit in the 68 px text box and
    // would run into the chevron if it were not held back.
    for (const juce::String text : { "Pads", "Drum machine with a very long name indeed" })
    {
        SCOPED_TRACE (text);
        Paintable<ModeMenuButton> button (text);
        button.setSize (90, 28);

        const auto image = paint (button);
        bramble::test::saveSnapshot (image, "mode-menu-button-" + juce::String (text.length()));

        // Between the text box (ends at 73) and the chevron slot (76..85, its rounded cap
        // reaching into 75) only the background.
        const juce::Rectangle<int> gap (73, 4, 2, 20);
        // The comparison is exact, so even a faint anti-aliased trace of text in the gap fails.
        EXPECT_EQ (countPixels (
                       image, [&] (juce::Colour c) { return c != background; }, gap),
                   0);
        // The chevron is drawn in the slot, the text left of it.
        EXPECT_GT (countPixels (image, [] (juce::Colour c) { return c.getBrightness() > 0.6f; }, { 76, 10, 9, 8 }), 0);
        EXPECT_GT (countPixels (image, [] (juce::Colour c) { return c.getBrightness() > 0.6f; }, { 5, 4, 68, 20 }), 0);
    }
}

//==============================================================================
TEST (PadFaceButton, LightLevelAndTextColour)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    // The first flag decides alone: with it set the level is 0.9 whatever the second says. The
    // second by itself gives 0.62.
    EXPECT_EQ (PadFaceButton::lightLevel (false, false), 0.0f);
    EXPECT_EQ (PadFaceButton::lightLevel (false, true), 0.62f);
    EXPECT_EQ (PadFaceButton::lightLevel (true, false), 0.9f);
    EXPECT_EQ (PadFaceButton::lightLevel (true, true), 0.9f);

    // All buttons get the same bounds in this parent, so a look that depends on the place within
    // the parent is equal for the reference and for each case. It is declared before them and so
    // outlives them.
    juce::Component parent;
    parent.setSize (200, 200);

    struct Case
    {
        const char* label;
        bool on, down, enabled;
        bool litFace;
        // Separate from litFace because a disabled button that is on loses the lit face but keeps
        // the dark text.
        bool darkText;
    };

    const Case cases[] = {
        { "off", false, false, true, false, false },
        { "on", true, false, true, true, true },
        { "pressed", false, true, true, true, true },
        { "disabled on", true, false, false, false, true },
    };

    Paintable<PadFaceButton> offButton ("A");
    parent.addAndMakeVisible (offButton);
    offButton.setBounds (20, 100, 80, 60);
    // Reference face for the cases that must not be lit; it is compared at the same pixel, so a
    // gradient in the face does no harm.
    const auto unlit = paint (offButton);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Paintable<PadFaceButton> button ("A");
        parent.addAndMakeVisible (button);
        button.setBounds (20, 100, 80, 60);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);

        const auto image = paint (button, false, c.down);
        bramble::test::saveSnapshot (image, juce::String ("pad-face-button-") + c.label);

        // The face away from the text: warm when lit, the panel's own colour when not.
        const auto face = image.getPixelAt (10, 30);
        if (c.litFace)
            EXPECT_GT (face.getRed(), face.getBlue() + 60) << face.toDisplayString (true);
        else
            EXPECT_TRUE (pixelIs (image, 10, 30, unlit.getPixelAt (10, 30)));

        // The darkest text pixel tells the text colour: dark text on a lit face.
        juce::Colour darkest = juce::Colours::white;
        // Both start at the opposite extreme so that real pixels replace them. The area searched
        // is 30 x 30 around the middle of the 80 x 60 button, where the label is, and stays clear
        // of the face sample at x 10.
        juce::Colour brightest = juce::Colours::black;

        for (int y = 15; y < 45; ++y)
            for (int x = 25; x < 55; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                darkest = brightness (p) < brightness (darkest) ? p : darkest;
                brightest = brightness (p) > brightness (brightest) ? p : brightest;
            }

        // Light text is judged by the brightest pixel and dark text by the darkest, since
        // anti-aliased edges blend into the face and only the extremes come near the true text
        // colour.
        if (c.darkText && c.enabled)
            EXPECT_LT (brightness (darkest), 150) << darkest.toDisplayString (true);
        else if (c.darkText)
        {
            // Dark text at alpha 0.35: a little darker than the face, nowhere lighter.
            EXPECT_LT (brightness (darkest), brightness (face) - 2) << darkest.toDisplayString (true);
            EXPECT_LT (brightness (brightest), brightness (face) + 10) << brightest.toDisplayString (true);
        }
        else
            EXPECT_GT (brightness (brightest), brightness (face) + 200) << brightest.toDisplayString (true);
    }
}

TEST (PadPanelStyle, WarmIsOneSharedColour)
{
    EXPECT_EQ (PadPanelStyle::warm, juce::Colour (0xffe3a55f));
    EXPECT_EQ (&PadPanelStyle::warm, &PadPanelStyle::warm);
}

//==============================================================================
TEST (ModalScrim, StartsHiddenDimsAndSwallowsClicksOnItselfOnly)
{
    ModalScrim scrim;
    EXPECT_FALSE (scrim.isVisible());

    bool self = false, children = false;
    scrim.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_FALSE (children);

    scrim.setSize (50, 40);
    // The scrim is still hidden here; a component snapshot paints it regardless. The two points
    // read are the first and last pixel of 50 x 40, so the dimming must reach the corners.
    const auto image = bramble::test::snapshot (scrim);
    EXPECT_TRUE (pixelIs (image, 0, 0, juce::Colours::black.withAlpha (0.55f), 1));
    EXPECT_TRUE (pixelIs (image, 49, 39, juce::Colours::black.withAlpha (0.55f), 1));
}

//==============================================================================
/** Every kind of button in every state, side by side, for the snapshots. */
class ButtonSheet : public juce::Component
{
public:
    // The order of the add calls is the layout: resized() gives the n-th button the n-th cell.
    ButtonSheet()
    {
        const char* icons[] = { "speaker_svg", "stop_svg", "undo_svg", "settings_svg" };

        for (int i = 0; i < 4; ++i)
        {
            // One property varies per icon: the first is toggled on, the second has a badge of 3,
            // the third is disabled with a two-digit badge, and the fourth has a chevron and does
            // not fit its icon to the drawn bounds.
            auto& b = add (std::make_unique<IconButton>());
            b.flat = true;
            b.fitToDrawnBounds = i < 3;
            b.setIconResource (icons[i]);
            b.showChevron = i == 3;
            b.badgeCount = i == 1 ? 3 : i == 2 ? 12
                                               : 0;
            b.setToggleState (i == 0, juce::dontSendNotification);
            b.setEnabled (i != 2);
        }

        auto& withText = add (std::make_unique<IconButton> ("Play All"));
        withText.flat = true;
        withText.setIconResource ("play_svg", juce::Colour (0xffa8c0d8));

        auto& solid = add (std::make_unique<IconButton> ("Panel"));
        solid.setIconResource ("pads_svg");
        solid.setToggleState (true, juce::dontSendNotification);

        auto& hold = add (std::make_unique<HoldButton>());
        hold.flat = true;
        hold.setIconResource ("clear_svg");
        // Set directly, so the picture shows a hold part way through without a press or a timer.
        hold.progress = 0.4f;

        add (std::make_unique<ModeMenuButton> ("Pads"));
        add (std::make_unique<ModeMenuButton> ("A rather long kit name"));

        for (const auto* text : { "A", "Fill", "Ending" })
        {
            auto& pad = add (std::make_unique<PadFaceButton> (text));
            pad.setToggleState (juce::String (text) == "Fill", juce::dontSendNotification);
            pad.setEnabled (juce::String (text) != "Ending");
        }

        add (std::make_unique<ProjectPanel>());
        // Must come last: it triggers resized(), which places only the buttons already added.
        setSize (560, 180);
    }

    void resized() override
    {
        // Thirteen cells for thirteen buttons. A button added in the constructor needs a cell at
        // the same position in this list, as the loop runs over the buttons and not over the
        // cells.
        const juce::Rectangle<int> cells[] = { { 10, 10, 40, 40 }, { 60, 10, 40, 40 }, { 110, 10, 40, 40 }, { 160, 10, 52, 40 }, { 220, 10, 120, 40 }, { 350, 10, 100, 40 }, { 460, 10, 40, 40 }, { 10, 60, 90, 28 }, { 110, 60, 110, 28 }, { 10, 100, 80, 60 }, { 100, 100, 80, 60 }, { 190, 100, 80, 60 }, { 290, 110, 200, 30 } };

        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->setBounds (cells[i]);
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }

private:
    // Owns the buttons; the component's child list only refers to them. As a member it is
    // destroyed before the Component base, so the buttons go while their parent still exists.
    juce::OwnedArray<juce::Component> buttons;

    template <typename Button>
    Button& add (std::unique_ptr<Button> b)
    {
        // The array stores plain components, so the cast restores the concrete type the caller
        // needs for setting fields. It is valid because the pointer came from this very
        // unique_ptr.
        addAndMakeVisible (*b);
        return *static_cast<Button*> (buttons.add (b.release()));
    }
};

TEST (ButtonSnapshots, EveryKindAndStateAtScaleOneAndTwo)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    ButtonSheet sheet;

    const auto one = bramble::test::snapshotAndSave (sheet, "buttons", 1.0f);
    const auto two = bramble::test::snapshotAndSave (sheet, "buttons", 2.0f);

    EXPECT_EQ (one.getWidth(), 560);
    EXPECT_EQ (two.getWidth(), 1120);
    EXPECT_EQ (two.getHeight(), 360);

    // The badge of the second button: the same place at both scales.
    EXPECT_TRUE (pixelIs (one, 60 + 40 - 9 - 6, 10 + 1 + 8, juce::Colour (IconButton::kBadgeColour), 3));
    // The second button's cell is x 60 to 100 and y 10 to 50, so the point is (85, 19) at scale 1
    // and (170, 38) at scale 2.
    EXPECT_TRUE (pixelIs (two, 2 * (60 + 40 - 9 - 6), 2 * (10 + 1 + 8), juce::Colour (IconButton::kBadgeColour), 3));
}

} // namespace
