/*
 * Parses SVG data into a tinted drawable and paints it alone or beside the button's text. Both
 * setters store the data and tint, then go through rebuildIcon; a null icon makes paintButton fall
 * back to the look-and-feel's text. Without text, getIconOnlyLayout places icon, chevron and badge
 * from the current size and fields, and paintIconOnly draws them from it. flashPressed runs apart
 * from this, changing only the button state through a delayed call.
 */
#include "ui/IconButton.h"

#include "core/DevLog.h"
#include "resources/BrambleResources.h"

namespace
{
constexpr float kPillInset = 3.0f;
constexpr float kInnerInset = 4.0f;
constexpr float kDisabledOpacity = 0.5f;
constexpr float kIconBesideTextScale = 0.65f;
constexpr float kTextGap = 6.0f;
constexpr float kChevronStripFraction = 0.28f;
constexpr float kChevronStripMax = 12.0f;
constexpr float kChevronHalfWidthMax = 4.5f;
constexpr float kChevronStroke = 1.6f;
constexpr float kBadgeHeightFraction = 0.42f;
constexpr float kBadgeMin = 12.0f;
constexpr float kBadgeMax = 18.0f;
constexpr float kBadgeFontFraction = 0.7f;
constexpr int kBadgeMaxCount = 9;
} // namespace

//==============================================================================
void IconButton::setIcon (const void* data, int size, juce::Colour newTint)
{
    svgData = data;
    svgSize = size;
    tint = newTint;
    // Clearing the name makes a parse failure log the byte count instead of an earlier resource's
    // name.
    iconName = {};
    rebuildIcon();
    repaint();
}

void IconButton::setIconResource (const char* resourceName, juce::Colour newTint)
{
    int size = 0;
    const auto* data = bramble::resources::getNamedResource (resourceName, size);

    if (data == nullptr || size <= 0)
    {
        DevLog::write ("Icon resource missing: " + juce::String (resourceName != nullptr ? resourceName : "(none)"));
        // With the data cleared too, a later rebuildIcon returns early and can't bring the
        // previous icon back.
        svgData = nullptr;
        svgSize = 0;
        tint = newTint;
        icon.reset();
        repaint();
        return;
    }

    svgData = data;
    svgSize = size;
    tint = newTint;
    iconName = resourceName;
    rebuildIcon();
    repaint();
}

void IconButton::rebuildIcon()
{
    if (svgData == nullptr || svgSize <= 0)
        return;

    // The old icon is replaced before the result is checked, so unreadable data ends with a null
    // icon and the button drawn as text.
    icon = juce::Drawable::createFromImageData (svgData, (size_t) svgSize);

    if (icon == nullptr)
    {
        DevLog::write ("Icon could not be read: " + (iconName.isNotEmpty() ? iconName : juce::String ("SVG data of ") + juce::String (svgSize) + " bytes"));
        return;
    }

    // Only exact matches of kIconColour change. A tinted drawable no longer holds that colour, so
    // a new tint needs a fresh parse, not a second replace.
    icon->replaceColour (juce::Colour (kIconColour), tint);
}

void IconButton::flashPressed()
{
    // The state is set before the check, so a repeated flash presses the button again without
    // extending the flash: calls at 0 and 100 ms both end at 120 ms.
    setState (buttonDown);

    if (flashShowing)
        return;

    // The button owns the call: one left pending when it goes is cancelled, not leaked.
    flashShowing = true;
    flashEnd = clock->callAfterDelayOwned (kFlashMs, [this] {
        flashShowing = false;

        // If the mouse holds the button by now, the pressed look stays and the release ends it.
        if (! isMouseButtonDown())
            setState (buttonNormal);
    });
}

juce::String IconButton::badgeText (int count)
{
    if (count < 1)
        return {};

    return count > kBadgeMaxCount ? juce::String (kBadgeMaxCount) + "+" : juce::String (count);
}

//==============================================================================
IconButton::Layout IconButton::getIconOnlyLayout() const
{
    Layout layout;
    layout.inner = getLocalBounds().toFloat().reduced (kInnerInset);

    auto space = layout.inner;

    if (showChevron)
    {
        // A 40 by 32 button has an inner area of 32 by 24, so the strip is 0.28 * 32 = 8.96 wide
        // and the chevron's half width 4.48. Taking the strip off the right moves the icon's
        // centre 4.48 to the left.
        const auto stripWidth = juce::jmin (kChevronStripFraction * layout.inner.getWidth(), kChevronStripMax,
                                            layout.inner.getWidth());
        layout.chevronStrip = space.removeFromRight (stripWidth);
        layout.chevronHalfWidth = juce::jmin (stripWidth * 0.5f, kChevronHalfWidthMax);
    }

    // The side follows the height alone: 0.62 * 24 = 14.88. A narrow button doesn't shrink the
    // icon.
    const auto side = iconScale * layout.inner.getHeight();
    layout.iconBox = juce::Rectangle<float> (side, side).withCentre (space.getCentre());

    if (badgeCount > 0)
    {
        // The diameter is clamped to 12 to 18: height 20 gives 8.4, raised to 12; height 32 gives
        // 13.44; height 50 gives 21, cut to 18. The badge sits one pixel in from the full bounds'
        // top right, outside the inner inset, so it may overlap the icon.
        const auto d = juce::jlimit (kBadgeMin, kBadgeMax, kBadgeHeightFraction * (float) getHeight());
        layout.badge = { (float) getWidth() - d - 1.0f, 1.0f, d, d };
    }

    return layout;
}

void IconButton::drawIcon (juce::Graphics& g, juce::Rectangle<float> box, float opacity) const
{
    if (icon == nullptr || box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return;

    juce::Rectangle<float> source;

    // The content area keeps any margin the artwork has around its shapes, so icons from one set
    // stay at matching sizes; fitToDrawnBounds drops that margin and fills the box with the shapes
    // themselves.
    if (auto* composite = dynamic_cast<const juce::DrawableComposite*> (icon.get());
        composite != nullptr && ! fitToDrawnBounds)
        source = composite->getContentArea();

    if (source.isEmpty())
        source = icon->getDrawableBounds();

    // An empty source gives no scale to fit by, so nothing is drawn.
    if (source.isEmpty())
        return;

    // One scale serves both axes: a 24 by 12 source in a 12 by 12 box is drawn 12 by 6, centred.
    icon->draw (g, opacity, juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (source, box));
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    const auto on = getToggleState();

    if (flat)
    {
        // A flat button at rest, or a disabled one, paints no background, so whatever lies behind
        // it shows through.
        if (isEnabled() && (highlighted || down || on))
        {
            const auto pill = getLocalBounds().toFloat().reduced (kPillInset);
            const auto colour = on ? juce::Colour (kAccent).withAlpha (down ? 0.34f : highlighted ? 0.28f
                                                                                                  : 0.22f)
                                   : juce::Colours::white.withAlpha (down ? 0.10f : 0.05f);
            g.setColour (colour);
            g.fillRoundedRectangle (pill, pill.getHeight() * 0.5f);
        }
    }
    else
    {
        lf.drawButtonBackground (g, *this, findColour (on ? buttonOnColourId : buttonColourId), highlighted, down);
    }

    if (icon == nullptr)
    {
        // This return also leaves out the chevron and badge, which are drawn only for an icon
        // without text.
        lf.drawButtonText (g, *this, highlighted, down);
        return;
    }

    const auto opacity = isEnabled() ? 1.0f : kDisabledOpacity;

    if (getButtonText().isNotEmpty())
        paintIconAndText (g, getLocalBounds().toFloat().reduced (kInnerInset), opacity);
    else
        paintIconOnly (g, opacity);
}

void IconButton::paintIconAndText (juce::Graphics& g, juce::Rectangle<float> inner, float opacity)
{
    const auto font = getLookAndFeel().getTextButtonFont (*this, getHeight());
    const auto label = getButtonText();
    const auto textWidth = font.getStringWidthFloat (label);
    const auto side = kIconBesideTextScale * inner.getHeight();
    const auto groupWidth = side + kTextGap + textWidth;

    // Icon, gap and text are centred as one group. With an inner area of 100 by 24 and 40 of text,
    // the side is 15.6, the group 61.6 and the left margin 19.2. A group wider than the area
    // overhangs both sides equally.
    const juce::Rectangle<float> iconBox (inner.getX() + (inner.getWidth() - groupWidth) * 0.5f,
                                          inner.getCentreY() - side * 0.5f, side, side);
    drawIcon (g, iconBox, opacity);

    const auto colour = findColour (getToggleState() ? textColourOnId : textColourOffId);
    // Multiplying keeps the text colour's own alpha and dims it along with the icon when disabled.
    g.setColour (colour.withMultipliedAlpha (opacity));
    g.setFont (font);
    // The extra pixel of width leaves room for rounding in the measured text.
    g.drawText (label, juce::Rectangle<float> (iconBox.getRight() + kTextGap, inner.getY(), textWidth + 1.0f, inner.getHeight()),
                juce::Justification::centredLeft, false);
}

void IconButton::paintIconOnly (juce::Graphics& g, float opacity)
{
    const auto layout = getIconOnlyLayout();
    drawIcon (g, layout.iconBox, opacity);

    if (showChevron)
    {
        const auto a = layout.chevronHalfWidth;
        const auto cx = layout.chevronStrip.getCentreX();
        const auto cy = layout.inner.getCentreY();

        juce::Path chevron;
        // The V points down, twice as wide as it is high: a half width of 4 spans 8 across and 4
        // down, centred on the inner area's height.
        chevron.startNewSubPath (cx - a, cy - a * 0.5f);
        chevron.lineTo (cx, cy + a * 0.5f);
        chevron.lineTo (cx + a, cy - a * 0.5f);

        g.setColour (tint.withAlpha (isEnabled() ? 0.9f : 0.45f));
        g.strokePath (chevron, juce::PathStrokeType (kChevronStroke, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
    }

    // Drawn last so that the badge covers the icon and chevron where they meet.
    if (badgeCount > 0)
    {
        const auto badge = layout.badge;
        g.setColour (juce::Colour (kBadgeColour));
        g.fillEllipse (badge);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (kBadgeFontFraction * badge.getHeight(), juce::Font::bold));
        g.drawText (badgeText (badgeCount), badge, juce::Justification::centred, false);
    }
}
