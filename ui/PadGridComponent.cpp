/*
 * Runs a grid of drum pads under an optional header of buttons. buildPads creates the pads, and
 * each one asks velocityForTap how hard a tap was and reports its hit through onPadHit. The header
 * buttons pass their clicks to callbacks the owner sets, except that the velocity button steps its
 * mode here and the kit button opens a menu built from the owner's queries. A change of grid size
 * or header calls resized to place things again. The panel itself paints the pads' halos, since
 * they reach past the pads' bounds.
 */
#include "ui/PadGridComponent.h"

#include "ui/BrambleLookAndFeel.h"
#include "ui/PadGridPad.h"
#include "ui/PadPanelBackground.h"
#include "ui/PadPanelStyle.h"

#include <cmath>

namespace
{
constexpr float kDefaultVelocity = 0.9f;
constexpr float kEdgeVelocity = 0.15f;
constexpr float kPositionDrop = 0.85f;
constexpr float kPositionExponent = 1.5f;

constexpr int kMarginX = 12;
constexpr int kMarginY = 10;
constexpr int kMinPlacedWidth = 24;
constexpr int kMinPlacedHeight = 20;
constexpr int kHeaderHeight = 30;
constexpr int kWideHeaderFrom = 424;
constexpr int kModeWidthWide = 92;
constexpr int kModeWidthNarrow = 84;
constexpr int kVelocityWidthWide = 76;
constexpr int kVelocityWidthNarrow = 66;
constexpr int kHeaderGapWide = 8;
constexpr int kHeaderGapNarrow = 4;
constexpr int kHeaderBelowGap = 8;
constexpr int kPadGap = 8;

constexpr float kPadRadius = 12.0f;
constexpr float kGlowAlpha = 0.8f;
constexpr float kGlowMaxAlpha = 0.85f;
constexpr float kGlowRadius = 22.0f;
constexpr float kGlowSpread = 2.0f;
/** Past the blur's reach a pad's halo leaves a repainted area untouched. */
constexpr int kHaloReach = 48;
constexpr juce::uint32 kSplitIconTint = 0xffd7d8e2;

struct VelocityModeLook
{
    const char* text;
    const char* tooltip;
};

// Indexed by the velocity mode's value, so the order must follow the enum, and the length must
// match the 3 in setVelocityMode and stepVelocityMode.
const VelocityModeLook kVelocityModeLooks[] = {
    { "Touch", "Pad velocity: how hard you tap (where the screen can tell). Tap to change." },
    { "Position", "Pad velocity: where you tap. Centre is loud, the edge is soft. Tap to change." },
    { "Full", "Pad velocity: every tap at full strength. Tap to change." },
};

juce::String padLabelFor (int row, int column)
{
    // Row 1, column 2 gives "B3".
    return juce::String::charToString ((juce::juce_wchar) ('A' + row)) + juce::String (column + 1);
}
} // namespace

//==============================================================================
PadGridComponent::PadGridComponent()
    : glowShadow ({ { juce::Colour (kHitColour), kGlowRadius, {}, kGlowSpread, false } })
{
    modeButton.setTooltip ("Switch between the drum pads, the harmonizer's keys and the drum machine");
    kitButton.setTooltip ("Pick a drum kit");
    previousKitButton.setTooltip ("Previous drum kit");
    nextKitButton.setTooltip ("Next drum kit");
    splitVerticalButton.setTooltip ("Stack pads vertically (swap top / bottom)");
    splitSideBySideButton.setTooltip ("Place pads side by side (swap left / right)");

    // Added without being shown; setKitSwitcherEnabled and updateModeButtonVisibility set their
    // visibility later.
    for (auto* button : std::initializer_list<juce::Component*> { &modeButton, &velocityButton, &kitButton, &previousKitButton,
                                                                  &nextKitButton, &splitVerticalButton, &splitSideBySideButton })
        addChildComponent (button);

    kitButton.onClick = [this] { showKitMenu(); };
    // Callbacks are tested at the click, so the owner may set them after construction or leave
    // them empty.
    previousKitButton.onClick = [this] {
        if (onKitStep != nullptr)
            onKitStep (-1);
    };
    nextKitButton.onClick = [this] {
        if (onKitStep != nullptr)
            onKitStep (1);
    };
    splitVerticalButton.onClick = [this] {
        if (onSplitVertical != nullptr)
            onSplitVertical();
    };
    splitSideBySideButton.onClick = [this] {
        if (onSplitSideBySide != nullptr)
            onSplitSideBySide();
    };
    velocityButton.onClick = [this] { stepVelocityMode(); };
    modeButton.onClick = [this] {
        if (onModeMenu != nullptr)
            onModeMenu();
    };

    setVelocityMode (touch);
    buildPads();
}

PadGridComponent::~PadGridComponent() = default;

//==============================================================================
void PadGridComponent::setGridSize (int newRows, int newCols)
{
    newRows = juce::jlimit (1, kMaxGridSide, newRows);
    newCols = juce::jlimit (1, kMaxGridSide, newCols);

    // An unchanged size keeps the existing pads along with their labels and glow.
    if (newRows == rows && newCols == cols)
        return;

    rows = newRows;
    cols = newCols;
    // This destroys every pad, so pointers from getPad dangle and labels given to setPadLabels
    // must be set again. The new pads have no bounds until resized runs.
    buildPads();
    resized();
}

PadGridComponent::Pad* PadGridComponent::getPad (int index) const noexcept
{
    // The grid keeps ownership; an index out of range gives null.
    return juce::isPositiveAndBelow (index, (int) pads.size()) ? pads[(size_t) index].get() : nullptr;
}

void PadGridComponent::setPadLabels (const juce::StringArray& labels)
{
    // Surplus labels are ignored, and an empty one leaves that pad's label as it was.
    const auto count = juce::jmin (labels.size(), (int) pads.size());

    for (int i = 0; i < count; ++i)
        if (labels[i].isNotEmpty())
            pads[(size_t) i]->setLabel (labels[i]);
}

void PadGridComponent::flashPad (int index, float strength)
{
    if (auto* pad = getPad (index))
        pad->strike (strength);
}

void PadGridComponent::setPadDisplayState (int index, float glow, bool hovered)
{
    if (auto* pad = getPad (index))
    {
        pad->setDisplayState (glow, hovered);
        // Repaints the whole panel, because the halo is drawn by the panel's paint and not by the
        // pad.
        repaint();
    }
}

void PadGridComponent::setKitName (const juce::String& name)
{
    kitButton.setButtonText (name);
}

void PadGridComponent::setKitSwitcherEnabled (bool enabled)
{
    if (enabled == kitSwitcherEnabled)
        return;

    kitSwitcherEnabled = enabled;
    kitButton.setVisible (enabled);
    velocityButton.setVisible (enabled);

    for (auto* hidden : { &previousKitButton, &nextKitButton })
        hidden->setVisible (false);

    for (auto* hidden : { &splitVerticalButton, &splitSideBySideButton })
        hidden->setVisible (false);

    // The mode button depends on this flag too, and resized must follow because the header takes
    // height from the pads.
    updateModeButtonVisibility();
    resized();
}

void PadGridComponent::setKeysButtonVisible (bool visible)
{
    keysButtonVisible = visible;
    updateModeButtonVisibility();
    resized();
}

void PadGridComponent::updateModeButtonVisibility()
{
    // Needs both flags, as the button sits in the header that resized lays out only with the kit
    // switcher on. Both setters call this, so their order doesn't matter.
    modeButton.setVisible (keysButtonVisible && kitSwitcherEnabled);
}

void PadGridComponent::setSplitIcons (const void* verticalData, int verticalSize, const void* sideBySideData,
                                      int sideBySideSize)
{
    splitVerticalButton.setIcon (verticalData, verticalSize, juce::Colour (kSplitIconTint));
    splitSideBySideButton.setIcon (sideBySideData, sideBySideSize, juce::Colour (kSplitIconTint));
}

void PadGridComponent::setVelocityMode (VelocityMode mode)
{
    // An out-of-range value falls back to touch, which keeps the table index below valid.
    velocityMode = juce::isPositiveAndBelow ((int) mode, 3) ? mode : touch;
    const auto& look = kVelocityModeLooks[(size_t) velocityMode];
    velocityButton.setButtonText (look.text);
    velocityButton.setTooltip (look.tooltip);
}

void PadGridComponent::stepVelocityMode()
{
    setVelocityMode ((VelocityMode) (((int) velocityMode + 1) % 3));

    // Only a step by click reports the mode; setVelocityMode stays silent, so an owner can set a
    // mode without being called back.
    if (onVelocityModeChanged != nullptr)
        onVelocityModeChanged (velocityMode);
}

void PadGridComponent::setClock (bramble::UiClock& newClock)
{
    // Kept as a pointer for pads built later, so the clock must outlive the grid or be replaced
    // first.
    clock = &newClock;

    for (auto& pad : pads)
        pad->setClock (newClock);
}

//==============================================================================
float PadGridComponent::velocityForTap (const juce::MouseEvent& event, juce::Rectangle<float> padBounds) const
{
    if (velocityMode == position)
        return positionToVelocity (event.position, padBounds);

    if (velocityMode == full)
        return 1.0f;

    // With neither event pressure nor a provider there is nothing to read.
    if (! event.isPressureValid() && rawTouchProvider == nullptr)
        return kDefaultVelocity;

    const auto reading = rawTouchFor (event);

    // Catches the -1 that rawTouchFor returns for no reading, and NaN as well.
    if (! (reading >= 0.0f))
        return kDefaultVelocity;

    return touchResponse.velocityFor (reading);
}

float PadGridComponent::positionToVelocity (juce::Point<float> p, juce::Rectangle<float> r)
{
    if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return kDefaultVelocity;

    // The larger of the two axis distances, 0 at the centre and 1 on any edge, so points of equal
    // loudness form rectangles. On a 100 by 100 pad, a tap 25 right of centre has d = 0.5 and
    // gives 1 - 0.85 * 0.354, about 0.70.
    const auto d = juce::jmax (0.0f, std::abs (p.x - r.getCentreX()) / (r.getWidth() * 0.5f),
                               std::abs (p.y - r.getCentreY()) / (r.getHeight() * 0.5f));

    // Outside the pad the velocity stays at the value the curve reaches at the edge, 1 - 0.85 =
    // 0.15.
    if (! (d <= 1.0f))
        return kEdgeVelocity;

    return juce::jlimit (kEdgeVelocity, 1.0f, 1.0f - kPositionDrop * std::pow (d, kPositionExponent));
}

float PadGridComponent::rawTouchFor (const juce::MouseEvent& event) const
{
    // The event's own pressure wins; the provider is asked only when there is none.
    if (event.isPressureValid())
        return event.pressure;

    return rawTouchProvider != nullptr ? rawTouchProvider() : -1.0f;
}

//==============================================================================
PadGridComponent::KitMenu PadGridComponent::buildKitMenu()
{
    KitMenu kit;
    // The menu answers later, when the panel may be gone, hence the SafePointer. Result 0 means
    // dismissed, so item IDs start at 1: picking the third kit returns 3 and reports index 2.
    kit.handleResult = [panel = juce::Component::SafePointer<PadGridComponent> (this)] (int result) {
        if (result > 0 && panel != nullptr && panel->onKitChosen != nullptr)
            panel->onKitChosen (result - 1);
    };

    if (getKitNames == nullptr)
        return kit;

    const auto names = getKitNames();
    // -1 matches no item, so nothing is ticked.
    const auto current = getCurrentKit != nullptr ? getCurrentKit() : -1;

    for (int i = 0; i < names.size(); ++i)
        kit.menu.addItem (juce::PopupMenu::Item (names[i]).setID (i + 1).setEnabled (true).setTicked (i == current));

    return kit;
}

void PadGridComponent::showKitMenu()
{
    auto kit = buildKitMenu();

    if (kit.menu.getNumItems() == 0)
        return;

    // The handler is moved out because the local kit ends before the menu answers.
    kit.menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&kitButton), std::move (kit.handleResult));
}

//==============================================================================
void PadGridComponent::buildPads()
{
    // Destroying a pad also removes it from this component's children.
    pads.clear();
    pads.reserve ((size_t) (rows * cols));

    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < cols; ++c)
        {
            // Pads are numbered row by row: with 4 columns, row 1 and column 2 give index 6. The
            // callbacks may capture this because the grid owns the pads. They read onPadHit and
            // the velocity mode at each tap, so later changes need no rebuild.
            auto pad = std::make_unique<Pad> (
                r * cols + c, padLabelFor (r, c),
                [this] (int index, float velocity) {
                    if (onPadHit != nullptr)
                        onPadHit (index, velocity);
                },
                [this] (const juce::MouseEvent& e, juce::Rectangle<float> bounds) { return velocityForTap (e, bounds); });
            pad->setClock (*clock);
            addAndMakeVisible (*pad);
            pads.push_back (std::move (pad));
        }
    }
}

void PadGridComponent::resized()
{
    // At or below these sizes the margins use up the whole area, so the children keep their
    // earlier bounds.
    if (pads.empty() || getHeight() <= kMinPlacedHeight || getWidth() <= kMinPlacedWidth)
        return;

    auto area = getLocalBounds().withTrimmedLeft (kMarginX).withTrimmedRight (kMarginX).withTrimmedTop (kMarginY).withTrimmedBottom (kMarginY);

    if (kitSwitcherEnabled)
    {
        // Mode is cut from the left and velocity from the right, then the kit button fills what
        // remains. At a width of 500 the header has 476: 92 + 8 and 76 + 8 go, leaving 292.
        auto header = area.removeFromTop (juce::jmin (kHeaderHeight, area.getHeight()));
        const auto wide = getWidth() >= kWideHeaderFrom;
        const auto gap = wide ? kHeaderGapWide : kHeaderGapNarrow;

        if (keysButtonVisible)
        {
            modeButton.setBounds (header.removeFromLeft (juce::jmin (wide ? kModeWidthWide : kModeWidthNarrow, header.getWidth())));
            header.removeFromLeft (juce::jmin (gap, header.getWidth()));
        }

        velocityButton.setBounds (header.removeFromRight (juce::jmin (wide ? kVelocityWidthWide : kVelocityWidthNarrow, header.getWidth())));
        header.removeFromRight (juce::jmin (gap, header.getWidth()));
        kitButton.setBounds (header);

        area.removeFromTop (juce::jmin (kHeaderBelowGap, area.getHeight()));

        if (area.getHeight() <= 0)
            return;
    }

    // Gaps come off before the division: 476 pixels in 4 columns give (476 - 24) / 4 = 113. Any
    // remainder stays unused at the right and bottom.
    const auto padWidth = (area.getWidth() - kPadGap * (cols - 1)) / cols;
    const auto padHeight = (area.getHeight() - kPadGap * (rows - 1)) / rows;

    if (padWidth <= 0 || padHeight <= 0)
        return;

    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            pads[(size_t) (r * cols + c)]->setBounds (area.getX() + c * (padWidth + kPadGap), area.getY() + r * (padHeight + kPadGap),
                                                      padWidth, padHeight);
}

//==============================================================================
void PadGridComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // A component paints before its children, so the background and halos lie beneath the pads.
    paintPadPanelBackground (g, bounds, getLookAndFeel());

    for (const auto& pad : pads)
    {
        const auto glow = juce::jmin (1.0f, pad->getGlow());

        // The test uses the bounds grown by the halo's reach, so a repaint beside a pad still
        // redraws the part of its halo that falls there.
        if (! (glow > 0.0f) || ! g.clipRegionIntersects (pad->getBounds().expanded (kHaloReach)))
            continue;

        juce::Graphics::ScopedSaveState state (g);
        juce::Path shape;
        shape.addRoundedRectangle (pad->getBounds().toFloat(), kPadRadius);
        // One shadow object serves all pads, so its colour is set anew before each render. A glow
        // of 0.5 gives alpha 0.4, and a full glow gives 0.8.
        glowShadow.setColour (0, juce::Colour (kHitColour).withAlpha (juce::jlimit (0.0f, kGlowMaxAlpha, kGlowAlpha * glow)));
        glowShadow.render (g, shape);
    }
}
