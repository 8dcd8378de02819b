/*
 * Gives JUCE's standard widgets a dark look with a blue accent, on top of LookAndFeel_V4. The
 * constructor sets the colours, and most of the drawing methods look them up by id, so a colour
 * set there reaches buttons, menus and combo boxes alike. Sizes and drawing come in pairs that
 * must agree, such as the ideal size and the drawing of a menu item, or the combo box's arrow and
 * its text. The last methods give panels their gradient and shadow and meters their scale.
 */
#include "ui/BrambleLookAndFeel.h"

#include <cmath>

namespace
{
// The same value stands as a literal in the colour scheme in the constructor; change both
// together.
const juce::Colour kAccent (0xff4a8cff);
// The accented button's colour: dark enough for its white text, hovered too.
constexpr float kAccentButtonBrightness = 0.755f;
// An alert icon's glyph, lighter than its disc's colour so that it reads on the disc.
constexpr float kIconGlyphLift = 0.3f;
constexpr float kPanelCornerRadius = 18.0f;
} // namespace

//==============================================================================
BrambleLookAndFeel::BrambleLookAndFeel()
{
    // Comes first, because setting a scheme renews the standard colour ids and would overwrite the
    // single colours set below.
    setColourScheme ({ 0xff141926, 0xff1e2430, 0xff232a39, 0xff3a4356, 0xffd7d8e2,
                       0xff4a8cff, 0xffffffff, 0xff34405a, 0xffd7d8e2 });

    setColour (panelColourId, juce::Colour (0xff161b27));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1e2430));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2c3547));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffd7d8e2));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff1e2430));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffc9ced8));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff8d96a7));
    // Slightly see-through; drawCallOutBoxBackground() uses the same colour but makes it opaque.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xfa232a39));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffd7d8e2));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff8d96a7));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff34405a));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
}

BrambleLookAndFeel::~BrambleLookAndFeel() = default;

//==============================================================================
void BrambleLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& backgroundColour,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (button.getWidth() <= 0 || button.getHeight() <= 0)
        return;

    auto colour = backgroundColour;

    // Down is tested first, so a pressed button turns darker although the mouse is also over it.
    if (shouldDrawButtonAsDown)
        colour = colour.darker (0.18f);
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (0.08f);

    g.setColour (colour);
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 6.0f);
}

juce::AlertWindow* BrambleLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& button1, const juce::String& button2,
                                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                                          int numButtons, juce::Component* associatedComponent)
{
    // The base class creates the window with its buttons, so the accent can only be applied
    // afterwards.
    auto* window = LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons,
                                                      associatedComponent);
    accentFirstButton (*window);
    return window;
}

// Accents the first text button in child order and leaves the later ones in the normal colours; a
// window without one stays as it is. The colours are set on the button itself and so win over
// those of the look and feel.
void BrambleLookAndFeel::accentFirstButton (juce::AlertWindow& window)
{
    for (auto* child : window.getChildren())
    {
        // The children can also be other components, such as text fields, which the cast passes
        // over.
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            button->setColour (juce::TextButton::buttonColourId, kAccent.withMultipliedBrightness (kAccentButtonBrightness));
            button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
            break;
        }
    }
}

// Menus and call-out boxes ask this at each drawing to decide whether their corners need an opaque
// ground.
bool BrambleLookAndFeel::windowsCanBeSeeThrough() const
{
    return juce::Desktop::canUseSemiTransparentWindows();
}

void BrambleLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window,
                                       const juce::Rectangle<int>&, juce::TextLayout& layout)
{
    const auto bounds = window.getLocalBounds().toFloat();

    g.setColour (juce::Colour (0xff1a2030));
    g.fillRect (bounds);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawRect (bounds, 1.0f);

    const auto iconType = window.getAlertType();
    // Without an icon the text area starts at the left edge. With one it starts at 80, which
    // leaves 16 pixels after the disc that ends at 64.
    auto textLeft = 0;

    if (iconType != juce::MessageBoxIconType::NoIcon)
    {
        // Only a warning gets the amber; the other icons share the accent.
        const auto colour = iconType == juce::MessageBoxIconType::WarningIcon ? juce::Colour (0xffffb86b) : kAccent;
        const juce::Rectangle<float> disc (26.0f, 28.0f, 38.0f, 38.0f);
        const auto glyph = iconType == juce::MessageBoxIconType::WarningIcon ? "!"
                           : iconType == juce::MessageBoxIconType::InfoIcon  ? "i"
                                                                             : "?";

        g.setColour (colour.withAlpha (0.18f));
        g.fillEllipse (disc);
        g.setColour (colour.interpolatedWith (juce::Colours::white, kIconGlyphLift));
        g.setFont (juce::Font (22.0f, juce::Font::bold));
        g.drawText (glyph, disc, juce::Justification::centred, false);
        textLeft = 80;
    }

    g.setColour (window.findColour (juce::AlertWindow::textColourId));
    // The text starts 30 pixels down and ends 20 above the space kept for the buttons; together
    // these make the 50 taken off the height.
    layout.draw (g, juce::Rectangle<int> (textLeft, 30, window.getWidth(),
                                          window.getHeight() - getAlertWindowButtonHeight() - 50)
                        .toFloat());
}

void BrambleLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Without a compositor the menu's window is opaque: its corners take the window's colour.
    if (! windowsCanBeSeeThrough())
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId).withAlpha (1.0f));

    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 10.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    // The half-pixel inset puts the 1-pixel line exactly on the outermost pixels instead of
    // spreading it over two. The lower limit of 0 keeps the size from turning negative in an empty
    // menu.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), 10.0f,
                            1.0f);
}

// Draws from the outside in: the highlight first, then r is narrowed by the padding, the icon
// column and the submenu arrow, and the text gets what is left. Each cut is limited to the width
// still there, so a very narrow row ends with an empty rectangle and not a negative one.
void BrambleLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    const auto a = area.toFloat();

    if (isSeparator)
    {
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        // Centres a 1-pixel line: in a separator 11 high it lies 5 pixels down. It stops 16 pixels
        // short of both sides.
        g.fillRect (a.getX() + 16.0f, a.getY() + (juce::jmax (a.getHeight(), 0.0f) - 1.0f) / 2.0f,
                    juce::jmax (a.getWidth() - 32.0f, 0.0f), 1.0f);
        return;
    }

    // The highlight keeps 1 pixel free above and below, so those of neighbouring rows would never
    // touch.
    auto r = juce::Rectangle<float> (a.getX() + 4.0f, a.getY() + 1.0f, juce::jmax (a.getWidth() - 8.0f, 0.0f),
                                     juce::jmax (a.getHeight() - 2.0f, 0.0f));
    // A disabled row is not lit, even with the mouse on it.
    const auto lit = isHighlighted && isActive;

    if (lit)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (r, 6.0f);
    }

    // A colour given for the item comes before the highlighted one, so such an item keeps its
    // colour when lit.
    auto colour = textColour != nullptr ? *textColour
                  : lit                 ? findColour (juce::PopupMenu::highlightedTextColourId)
                                        : findColour (juce::PopupMenu::textColourId);

    // Applied last, so a disabled item fades whichever colour was chosen; the tick, the arrow and
    // the shortcut fade with it.
    if (! isActive)
        colour = colour.withMultipliedAlpha (0.38f);

    g.setColour (colour);

    r = { r.getX() + 12.0f, r.getY(), juce::jmax (r.getWidth() - 24.0f, 0.0f), r.getHeight() };

    // A row 36 high leaves 34 here and an icon of 15.3; higher rows stop at 16.
    const auto iconSide = juce::jmin (r.getHeight() * 0.45f, 16.0f);
    // The column is cut off even for an item with neither icon nor tick, which keeps the texts of
    // rows of equal height in line.
    const auto strip = r.removeFromLeft (juce::jmin (iconSide, r.getWidth()));
    const auto iconArea = juce::Rectangle<float> (iconSide, iconSide).withCentre (strip.getCentre());
    r.removeFromLeft (juce::jmin (10.0f, r.getWidth()));

    if (icon != nullptr)
    {
        // Keeps the icon's own colours, and only shrinks it, so a small icon is not blown up.
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    }
    else if (isTicked)
    {
        // Reached only without an icon, as both would use the same square. The tick takes the text
        // colour set above.
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        const auto zone = r.removeFromRight (juce::jmin (14.0f, r.getWidth()));
        // Centres a chevron 5 wide and 9 high: in the full 14-pixel zone it starts 4.5 pixels in.
        const auto ax = zone.getX() + (zone.getWidth() - 5.0f) / 2.0f;
        const auto ay = r.getY() + (r.getHeight() - 9.0f) / 2.0f;

        juce::Path chevron;
        chevron.startNewSubPath (ax, ay);
        chevron.lineTo (ax + 5.0f, ay + 4.5f);
        chevron.lineTo (ax, ay + 9.0f);
        g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    auto font = getPopupMenuFont();
    g.setFont (font);
    g.drawFittedText (text, r.toNearestInt(), juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // Four fifths of the item's font, so 12 for a font of 15.
        font.setHeight (font.getHeight() * 0.8f);
        g.setFont (font);
        g.setColour (colour.withMultipliedAlpha (0.6f));
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font BrambleLookAndFeel::getPopupMenuFont()
{
    // Both the drawing and the measuring of items use this font, so a new size widens the menus by
    // itself.
    return juce::Font (15.0f);
}

void BrambleLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // The height belongs to the separator line, which is centred in it.
        idealWidth = 50;
        idealHeight = 11;
        return;
    }

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (getPopupMenuFont(), text, 0.0f, 0.0f);

    // The standard height can make rows higher than 36 but not lower.
    idealHeight = juce::jmax (standardMenuItemHeight, 36);
    // The 80 covers what drawPopupMenuItem() takes from the width: 8 around the highlight, 24 of
    // padding, up to 16 for the icon, 10 after it and 14 for the arrow. That makes 72 and leaves 8
    // to spare. Rounding up keeps a fraction of a pixel from cutting the text.
    idealWidth = (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth()) + 80;
}

int BrambleLookAndFeel::getPopupMenuBorderSize()
{
    return 5;
}

// The button area passed in is ignored; the arrow's place is worked out from the width alone.
void BrambleLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int,
                                       int, juce::ComboBox& box)
{
    if (width <= 0 || height <= 0)
        return;

    auto fill = box.findColour (juce::ComboBox::backgroundColourId);

    if (isButtonDown)
        fill = fill.darker (0.12f);
    else if (box.isMouseOver (false))
        fill = fill.brighter (0.06f);

    g.setColour (fill);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 6.0f);

    // At a width of 100 the arrow zone starts at 82, and the arrow, 9 wide, runs from 86.5 to
    // 95.5.
    const auto zoneWidth = (float) juce::jmin (width, 18);
    const auto ax = (float) width - zoneWidth + (zoneWidth - 9.0f) / 2.0f;
    const auto ay = ((float) height - 5.0f) / 2.0f;

    juce::Path chevron;
    chevron.startNewSubPath (ax, ay);
    chevron.lineTo (ax + 4.5f, ay + 5.0f);
    chevron.lineTo (ax + 9.0f, ay);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void BrambleLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Of the 40 pixels taken off, 22 are on the left and 18 on the right, the width of the arrow
    // zone in drawComboBox(). A wider zone there needs a narrower label here.
    label.setBounds (22, 1, box.getWidth() - 40, box.getHeight() - 2);
    label.setFont (juce::Font (15.0f));
    label.setJustificationType (juce::Justification::centredLeft);
}

void BrambleLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box,
                                                              juce::Label& label)
{
    // Uses the label's bounds and the same font size as positionComboBoxText(), so the faded hint
    // sits where a chosen text would.
    g.setColour (box.findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.7f));
    g.setFont (juce::Font (15.0f));
    g.drawText (box.getTextWhenNothingSelected(), label.getBounds(), juce::Justification::centredLeft, true);
}

int BrambleLookAndFeel::getTabButtonOverlap (int)
{
    return 0;
}

int BrambleLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
{
    const auto font = getTabButtonFont (button, (float) tabDepth);
    // Measures the trimmed text, as drawTabButton() draws it, and adds 24 pixels of space.
    return (int) std::ceil (font.getStringWidthFloat (button.getButtonText().trim())) + 24;
}

void BrambleLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                                        bool isMouseDown)
{
    const auto area = button.getActiveArea();
    juce::Colour textColour;

    if (button.isFrontTab())
    {
        g.setColour (kAccent);
        // The front tab's mark fills the lowest 3 pixels and stops 8 short of each side: 84 wide
        // under a tab of 100. The limit keeps a tab narrower than 16 from giving a negative width.
        g.fillRoundedRectangle ((float) area.getX() + 8.0f, (float) area.getBottom() - 3.0f,
                                (float) juce::jmax (area.getWidth() - 16, 0), 3.0f, 1.5f);
        textColour = juce::Colours::white;
    }
    else
    {
        // Hovering and pressing look the same, and only tabs at the back react.
        textColour = juce::Colour (isMouseOver || isMouseDown ? 0xffd7d8e2 : 0xff8d96a7);
    }

    g.setColour (textColour);
    g.setFont (getTabButtonFont (button, (float) area.getHeight()));
    g.drawFittedText (button.getButtonText().trim(), area, juce::Justification::centred, 1);
}

juce::Font BrambleLookAndFeel::getTabButtonFont (juce::TabBarButton&, float height)
{
    // Half the tab's height, up to 14.5: a tab 20 high gets 10, and from 29 on the size stays the
    // same.
    return juce::Font (juce::jmin (height * 0.5f, 14.5f), juce::Font::bold);
}

// Paints nothing, so what lies behind the bar stays visible.
void BrambleLookAndFeel::drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics&) {}

void BrambleLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics& g, int width,
                                                       int height)
{
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    // A faint line on the lowest row of pixels: y is 29 at a height of 30.
    g.fillRect (0, height - 1, width, 1);
}

void BrambleLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g,
                                                   const juce::Path& outline, juce::Image& cachedImage)
{
    // Without a compositor the box's window is opaque: its margin takes the window's colour.
    if (! windowsCanBeSeeThrough())
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId).withAlpha (1.0f));

    // The shadow is drawn into the caller's image once and reused while that image is valid, as
    // blurring it at each repaint would be costly. A box without a size gets no image.
    if (! cachedImage.isValid() && box.getWidth() > 0 && box.getHeight() > 0)
    {
        // The true clears the image, so what lies outside the shadow stays transparent.
        cachedImage = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadowGraphics (cachedImage);
        juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 10, { 0, 3 }).drawForPath (shadowGraphics, outline);
    }

    if (cachedImage.isValid())
    {
        // An image is drawn with the opacity of the current colour, so a solid one is set to show
        // the shadow at full strength.
        g.setColour (juce::Colours::black);
        g.drawImageAt (cachedImage, 0, 0);
    }

    // Made opaque because the outline is filled over the shadow, which would otherwise show
    // through.
    g.setColour (findColour (juce::PopupMenu::backgroundColourId).withAlpha (1.0f));
    g.fillPath (outline);

    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

//==============================================================================
void BrambleLookAndFeel::drawPanelBackground (juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    // Both points share their x, so the gradient runs straight down, from the colour at 0 to the
    // colour at 1.
    g.setGradientFill (juce::ColourGradient (panelColourAt (0.0f), area.getX(), area.getY(),
                                             panelColourAt (1.0f), area.getX(), area.getBottom(), false));
    g.fillRoundedRectangle (area, kPanelCornerRadius);
}

// The panel's colour at a height from 0 at the top to 1 at the bottom, limited to that range. It
// goes from slightly brighter to slightly darker than the base colour.
juce::Colour BrambleLookAndFeel::panelColourAt (float t) const
{
    const auto base = findColour (panelColourId);
    return base.brighter (0.08f).interpolatedWith (base.darker (0.1f), juce::jlimit (0.0f, 1.0f, t));
}

juce::DropShadow BrambleLookAndFeel::panelShadow()
{
    return juce::DropShadow (juce::Colours::black.withAlpha (0.32f), 10, { 0, 2 });
}

// Maps a linear level to a meter position on a scale from -60 dB to 0 dB: 1.0 gives 1, 0.1 is -20
// dB and gives about 0.67, and 0.001 gives 0. Higher and lower levels are held at the ends.
float BrambleLookAndFeel::linearToMeterLevel (float linear)
{
    // Written as a negated test so that NaN also gives 0, since a comparison with it is false.
    // Zero and negative levels stop here too, before the logarithm.
    if (! (linear > 0.00001f))
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, (20.0f * std::log10 (linear) + 60.0f) / 60.0f);
}
