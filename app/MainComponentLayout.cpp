/*
 * Turns the window size and the view state into bounds and visibility for the child components.
 * resized() runs the whole pass over one shrinking rectangle: first the chrome takes its bars,
 * then the pad panel its side, and the tracks get the rest. Setters such as setPadPanelMode()
 * change a member, store it and run resized() again. Dragging the splitter works the same way,
 * with the panel's size kept as a fraction of the area.
 */
#include "app/MainComponent.h"
#include "app/MainWindowLimits.h"

#include "core/AppSettings.h"
#include "ui/TouchStrength.h"

namespace
{
constexpr int kCompactMaxWidth = 779;
constexpr int kMinTracksPerRow = 1;
constexpr int kMaxTracksPerRow = 12;
constexpr int kMinRowHeight = 230;
constexpr int kMaxRowHeight = 600;
constexpr int kBannerHeight = 34;
constexpr int kDevLogHeight = 220;
constexpr int kToneWidth = 120;
constexpr int kToneHeight = 36;
constexpr int kDevLogLabelGap = 4;
constexpr int kDevLogLabelHeight = 24;
constexpr int kStripInset = 10;
constexpr int kLoopPanelHeight = 34;
constexpr int kLoopLabelInset = 12;
constexpr int kLoopChevronRoom = 18;
constexpr int kButtonGap = 8;
constexpr int kHarmonizerWideWidth = 52;
constexpr int kMinSidePadPanel = 260;
constexpr int kMinStackedPadPanel = 180;
constexpr int kMinTracksBesidePanel = 132;
constexpr int kSplitterThickness = 12;
constexpr juce::uint32 kHeaderIconTint = IconButton::kDefaultTint;

/** The sizes that differ between the wide and the compact layout. */
struct Metrics
{
    int margin, headerHeight, headerTop, logoX, transportHeight, gap, iconStep;
};

// The values follow the member order of Metrics. iconStep is larger than headerHeight by 6 here
// and by 4 in the compact set; that is the space between the square header icons.
constexpr Metrics kWide { 12, 44, 12, 22, 56, 8, 50 };
constexpr Metrics kCompact { 8, 40, 8, 18, 52, 6, 44 };

/** Places component in bounds, negative sizes counting as 0. */
void place (juce::Component& component, juce::Rectangle<int> bounds)
{
    component.setBounds (bounds.withWidth (juce::jmax (0, bounds.getWidth())).withHeight (juce::jmax (0, bounds.getHeight())));
}

/** The part of the remaining area the pad panel takes, as the drag and the defaults allow: not
    less than its faces need side by side or stacked. */
int padPanelSize (int splitDimension, float fraction, bool sideBySide)
{
    const auto smallest = sideBySide ? kMinSidePadPanel : kMinStackedPadPanel;
    const auto wanted = juce::roundToInt ((float) splitDimension * fraction);

    // The smallest size wins even where it leaves the tracks less than kMinTracksBesidePanel.
    if (wanted < smallest)
        return smallest;

    // Leaves the tracks 132, of which the splitter takes 12. Side by side in 600 with fraction
    // 0.9, wanted is 540 and the result 468. In 300, wanted is 270 but only 168 would be left for
    // the panel, so it gets its smallest size, 260.
    return juce::jmin (wanted, juce::jmax (smallest, splitDimension - kMinTracksBesidePanel));
}

/** The side the panel takes in area: a side too narrow for the panel beside the tracks puts
    it below (for Right) or above (for Left) them instead; the chosen side stays stored. */
template <typename Split>
Split shownPadSplit (Split split, juce::Rectangle<int> area)
{
    // The limit is 260 + 12 + 132 = 404: at a width of 403 a panel stored as Right is shown at the
    // bottom. Top and Bottom pass through unchanged.
    if (area.getWidth() >= kMinSidePadPanel + kSplitterThickness + kMinTracksBesidePanel)
        return split;

    return split == Split::Right ? Split::Bottom : split == Split::Left ? Split::Top
                                                                        : split;
}
} // namespace

//==============================================================================
bool MainComponent::isCompactLayout() const
{
    return getWidth() <= kCompactMaxWidth;
}

int MainComponent::getTracksPerRow() const
{
    const auto perRow = isCompactLayout() ? tracksPerRowCompact : (int) tracksPerRowSlider.getValue();
    // Both sources go through the same limits, so a stored or typed number outside 1 to 12 cannot
    // reach the layout.
    return juce::jlimit (kMinTracksPerRow, kMaxTracksPerRow, perRow);
}

int MainComponent::getRowHeight() const
{
    return juce::jlimit (kMinRowHeight, kMaxRowHeight, (int) rowHeightSlider.getValue());
}

juce::String MainComponent::padSplitName (PadSplit split)
{
    switch (split)
    {
        case PadSplit::Right:
            return "Right";
        case PadSplit::Top:
            return "Top";
        case PadSplit::Left:
            return "Left";
        // Leaves the switch for the return below, which also serves a number that matches no side.
        case PadSplit::Bottom:
            break;
    }

    return "Bottom";
}

//==============================================================================
void MainComponent::resized()
{
    const auto compact = isCompactLayout();
    const auto& m = compact ? kCompact : kWide;

    // A window that the window manager makes smaller than its minimum is laid out at the minimum
    // and cut at its edges: nothing overlaps.
    const auto local = getLocalBounds().withSize (juce::jmax (getWidth(), bramble::kMinWindowWidth), juce::jmax (getHeight(), bramble::kMinWindowHeight));

    // Overlays.
    fpsOverlay.setBounds (8, 8, 78, 24);
    // Later toFront() calls land higher, so their order in this method is the stacking order.
    // Passing false leaves the keyboard focus where it is.
    fpsOverlay.toFront (false);

    if (padTouchCalibration != nullptr)
        padTouchCalibration->setBounds (local);

    modalScrim.setBounds (local);

    if (modalScrim.isVisible())
        modalScrim.toFront (false);

    auto area = local.reduced (m.margin);
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));

    // layoutChrome() shrinks area through its reference and so has to run before the two calls
    // below. hideChrome() leaves area whole, which gives the panel and the tracks the full window
    // inside the margin.
    if (immersiveMode)
        hideChrome();
    else
        layoutChrome (area, compact);

    layoutPadPanel (area);
    layoutTracksArea (area);

    // The header icons, in window coordinates; in immersive mode two of them float over the grid.
    const auto x = local.getWidth() - m.headerTop - m.headerHeight;
    // headerTop serves as the right inset too. Wide, with a local width of 1000, x is 1000 - 12 -
    // 44 = 944, and the next two icons to the left start at 894 and 844.
    const auto size = m.headerHeight;

    fullscreenButton.setBounds (x, m.headerTop, size, size);
    fullscreenButton.toFront (false);
    layoutButton.setBounds (x - m.iconStep, m.headerTop, size, size);
    layoutButton.toFront (false);

    // hideChrome() has hidden the cog, so it needs no place in immersive mode.
    if (! immersiveMode)
    {
        cogButton.setBounds (x - 2 * m.iconStep, m.headerTop, size, size);
        cogButton.toFront (false);
    }
}

// Takes the header and the bands from the top of area, the log and the transport bar from its
// bottom, and leaves in area what the pad panel and the tracks share.
void MainComponent::layoutChrome (juce::Rectangle<int>& area, bool compact)
{
    const auto& m = compact ? kCompact : kWide;
    const auto hasDeviceControls = backend.hasDeviceControls();

    // hideChrome() hides these, and nothing later in the pass would bring them back.
    for (auto* c : std::initializer_list<juce::Component*> { &logo, &padsButton, &cogButton, &stopAllButton, &playAllButton })
        c->setVisible (true);

    editTracksButton.setVisible (false);
    // layoutTransportBar() reads these two flags back with isVisible() to divide its row, so they
    // are set before it runs.
    tempoButton.setVisible (hasDeviceControls);
    harmonizerButton.setVisible (hasDeviceControls);

    // Header row.
    area.removeFromTop (m.headerHeight);

    if (compact)
    {
        logo.setMode (LogoComponent::iconOnly);
        logo.setBounds (18, 14, 48, 28);
    }
    else
    {
        logo.setMode (LogoComponent::fullLogo);
        logo.setBounds (22, 12, 280, 44);
    }

    area.removeFromTop (m.gap);

    // Bands under the header.
    for (auto [band, shown] : { std::pair<juce::Component*, bool> { &learnBanner, learnModeActive },
                                std::pair<juce::Component*, bool> { &audioWarningButton, audioWarningVisible } })
    {
        band->setVisible (shown);

        // A hidden band takes no height and the next one moves up. A shown one costs its 34 plus
        // the gap, 42 in the wide layout.
        if (shown)
        {
            band->setBounds (area.removeFromTop (kBannerHeight));
            area.removeFromTop (m.gap);
        }
    }

    // The on-screen log at the bottom.
    if (devLogButton.getToggleState())
    {
        // The 220 are used from the top: 36 for the tone button, 4 of gap and 24 for the label
        // leave 156 for the log view. In a shorter area the block is cut and the view loses height
        // first.
        auto block = area.removeFromBottom (kDevLogHeight);
        toneButton.setBounds (block.removeFromTop (kToneHeight).withWidth (juce::jmin (block.getWidth(), kToneWidth)));
        block.removeFromTop (kDevLogLabelGap);
        devLogLabel.setBounds (block.removeFromTop (kDevLogLabelHeight));
        devLogView.setBounds (block);
        toneButton.setVisible (true);
        area.removeFromBottom (m.gap);
    }
    else
    {
        toneButton.setVisible (false);
    }

    // Runs after the log has taken its block, so the bar sits above the log and not below it.
    layoutTransportBar (area, compact);
}

// Cuts the bar from the bottom of area, puts the input strip on top of it and divides the bar
// between the button row at the left and the loop panel at the right.
void MainComponent::layoutTransportBar (juce::Rectangle<int>& area, bool compact)
{
    const auto& m = compact ? kCompact : kWide;
    const auto bar = area.removeFromBottom (m.transportHeight);
    const auto barHeight = bar.getHeight();
    const auto width = area.getWidth();

    // The input dots directly above the bar.
    const auto stripWidth = juce::jmax (0, width - 2 * kStripInset);
    const auto stripHeight = inputStrip.getHeightForWidth (stripWidth);
    // A height of 0 means there is nothing to show; the strip then takes no room.
    const auto stripShown = stripHeight > 0;
    inputStrip.setVisible (stripShown);

    if (stripShown)
    {
        const auto shownHeight = juce::jmin (stripHeight, area.getHeight());
        inputStrip.setBounds (area.getX() + kStripInset, bar.getY() - shownHeight, stripWidth, shownHeight);
        area.removeFromBottom (stripHeight + m.gap);
    }

    // The loop panel at the right, the buttons at the left.
    const auto tempoShown = tempoButton.isVisible();
    const auto harmonizerShown = harmonizerButton.isVisible();
    int buttonsWidth = 0, panelWidth = 0;

    if (compact)
    {
        // Two fifths of the width, at most 200: a width of 400 gives the panel 160 and the buttons
        // 240.
        panelWidth = juce::jmin (2 * width / 5, 200, width);
        buttonsWidth = width - panelWidth;
    }
    else
    {
        // The buttons are served first. With the tempo button shown, a width of 756 leaves the
        // panel 196; from 840 on it stays at 280 and the spare room falls between the two.
        buttonsWidth = juce::jmin (width, tempoShown ? 560 : 380);
        panelWidth = juce::jmin (width - buttonsWidth, 280);
    }

    loopMenuButton.setVisible (true);
    projectLabel.setVisible (true);

    const auto panelHeight = juce::jmin (kLoopPanelHeight, barHeight);
    const juce::Rectangle<int> panel (area.getRight() - panelWidth, bar.getY() + (barHeight - panelHeight) / 2, panelWidth, panelHeight);
    loopMenuButton.setBounds (panel);
    // The label lies on top of the menu button, clear of its right end: a panel of 280 leaves 280
    // - 24 - 18 = 238. In a very narrow panel the result is negative, hence place().
    place (projectLabel,
           { panel.getX() + kLoopLabelInset, panel.getY(), juce::jmax (0, panelWidth - 2 * kLoopLabelInset) - kLoopChevronRoom, panelHeight });

    stopAllButton.setButtonText (compact ? "" : "Stop All");
    playAllButton.setButtonText (compact ? "" : "Play All");
    padsButton.setButtonText (compact ? "" : "Panel");

    // The button row.
    const auto available = juce::jmax (0, buttonsWidth - kButtonGap);
    // Counts the equal buttons without the harmonizer's, which is sized separately in the wide
    // layout.
    const auto n = tempoShown ? 4 : 3;
    const auto widest = compact ? 52 : 110;
    int buttonWidth = 0;

    // Compact, the harmonizer is one more equal button: with 232 available and n = 4, (232 - 32) /
    // 5 = 40. Wide, it has a fixed width and 60 is set aside for it: with 552 available, (552 - 60
    // - 24) / 4 = 117, cut to 110.
    if (compact && harmonizerShown)
        buttonWidth = juce::jmin (widest, (available - kButtonGap * n) / (n + 1));
    else if (harmonizerShown)
        buttonWidth = juce::jmin (widest, (available - 60 - kButtonGap * (n - 1)) / n);
    else
        buttonWidth = juce::jmin (widest, (available - kButtonGap * (n - 1)) / n);

    // In a very narrow window the gaps alone exceed the room and the division goes below 0.
    buttonWidth = juce::jmax (0, buttonWidth);

    auto row = juce::Rectangle<int> (area.getX() + 4, bar.getY() + 6, available, juce::jmax (0, barHeight - 12));

    // Each call cuts its button and a gap from the captured row, so the order of the calls is the
    // order on screen from left to right.
    const auto placeNext = [&row] (juce::Component& button, int wanted) {
        button.setBounds (row.removeFromLeft (wanted));
        row.removeFromLeft (kButtonGap);
    };

    placeNext (stopAllButton, buttonWidth);
    placeNext (playAllButton, buttonWidth);
    placeNext (padsButton, buttonWidth);

    if (tempoShown)
    {
        placeNext (tempoButton, buttonWidth);
        updateTempoButton();
    }

    // kHarmonizerWideWidth plus one kButtonGap is the 60 set aside above; the three change
    // together.
    if (harmonizerShown)
        placeNext (harmonizerButton, compact ? buttonWidth : kHarmonizerWideWidth);

    // Without the strip one gap separates the bar from the content above. With it, this gap, the
    // one removed along with the strip and the one below add up to three, 24 in the wide layout.
    area.removeFromBottom (m.gap);

    if (stripShown)
        area.removeFromBottom (m.gap);
}

void MainComponent::layoutPadPanel (juce::Rectangle<int>& area)
{
    padSplitter.setVisible (padGridVisible);

    if (! padGridVisible)
    {
        for (auto* panel : std::initializer_list<juce::Component*> { &padGrid, &harmonyKeys, &groovePanel })
            panel->setVisible (false);

        return;
    }

    // Kept before the panel and the splitter are cut off, because dragPadSplitter() measures the
    // pointer against the whole shared area.
    padPanelArea = area;

    const auto split = shownPadSplit (padSplit, area);
    const auto sideBySide = split == PadSplit::Right || split == PadSplit::Left;
    const auto splitDimension = sideBySide ? area.getWidth() : area.getHeight();
    const auto size = padPanelSize (splitDimension, padSplitFraction, sideBySide);
    juce::Rectangle<int> panel, splitter;

    // The panel is cut off first and the splitter second, which puts the splitter between the
    // panel and the tracks on all four sides.
    switch (split)
    {
        case PadSplit::Right:
            panel = area.removeFromRight (size);
            splitter = area.removeFromRight (kSplitterThickness);
            break;
        case PadSplit::Top:
            panel = area.removeFromTop (size);
            splitter = area.removeFromTop (kSplitterThickness);
            break;
        case PadSplit::Left:
            panel = area.removeFromLeft (size);
            splitter = area.removeFromLeft (kSplitterThickness);
            break;
        case PadSplit::Bottom:
            panel = area.removeFromBottom (size);
            splitter = area.removeFromBottom (kSplitterThickness);
            break;
    }

    // A drag runs this at each step, so the cursor and the repaint are left alone until the
    // direction really flips.
    if (sideBySide != splitterSideBySide)
    {
        splitterSideBySide = sideBySide;
        padSplitter.vertical = sideBySide;
        padSplitter.setMouseCursor (sideBySide ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor);
        padSplitter.repaint();
    }

    padSplitter.setBounds (splitter);

    // The three faces share one place and padPanelMode picks the visible one, so changing the mode
    // moves nothing else.
    for (auto* panelComponent : std::initializer_list<juce::Component*> { &padGrid, &harmonyKeys, &groovePanel })
        panelComponent->setBounds (panel);

    padGrid.setVisible (padPanelMode == PadPanelMode::Pads);
    // keyPressed() asks for this visibility to decide whether letters play notes, so showing this
    // face also switches the computer keyboard over to it.
    harmonyKeys.setVisible (padPanelMode == PadPanelMode::HarmonyKeys);
    groovePanel.setVisible (padPanelMode == PadPanelMode::DrumMachine);
}

// The fullscreen and layout buttons are left out on purpose of the list: resized() keeps them over
// the grid. learnModeActive and audioWarningVisible stay as they are, so layoutChrome() can bring
// their bands back.
void MainComponent::hideChrome()
{
    for (auto* c : std::initializer_list<juce::Component*> { &logo, &padsButton, &cogButton, &editTracksButton, &learnBanner, &audioWarningButton,
                                                             &inputStrip, &stopAllButton, &playAllButton, &tempoButton, &harmonizerButton,
                                                             &loopMenuButton, &projectLabel, &toneButton, &devLogLabel, &devLogView })
        c->setVisible (false);
}

//==============================================================================
void MainComponent::storeLayoutSetting (const juce::String& key, const juce::var& value)
{
    // A screenshot run is not a person using the program: it changes nothing saved.
    if (! screenshotRun)
        AppSettings::get().setValue (key, value);
}

void MainComponent::setImmersiveMode (bool on)
{
    // Edit mode ends before the flag changes; its own resized() still lays out the old state, and
    // the call below lays out the new one.
    if (on)
        setTrackEditMode (false);

    immersiveMode = on;
    showImmersiveState();
    storeLayoutSetting ("immersiveMode", on);
    resized();

    // Escape arrives through keyPressed(), which needs the focus in this component or a child.
    // Focus can be taken only while the component is on screen.
    if (isShowing())
        grabKeyboardFocus();

    appendLog (on ? "Fullscreen on" : "Fullscreen off");
}

void MainComponent::showImmersiveState()
{
    // dontSendNotification keeps this from acting like a click on the button.
    fullscreenButton.setToggleState (immersiveMode, juce::dontSendNotification);
    fullscreenButton.setIconResource (immersiveMode ? "fullscreen_exit_svg" : "fullscreen_svg", juce::Colour (kHeaderIconTint));
    fullscreenButton.setTooltip (immersiveMode ? "Exit fullscreen (Esc)" : "Fullscreen: hide the header and transport bars");
}

void MainComponent::setTrackEditMode (bool on)
{
    if (on == trackEditMode)
        return;

    // Edit mode and learn mode exclude each other. Each setter calls the other with false alone,
    // and a call with false does not call back, so the two cannot loop.
    if (on)
        setLearnModeActive (false);

    trackEditMode = on;
    editTracksButton.setToggleState (on, juce::dontSendNotification);
    trackEditOverlay.setVisible (on);

    for (auto& tile : trackControls)
        tile->setRingTextsShown (! on);

    // In edit mode a drag must not scroll the tracks. Otherwise nonHover lets input without a
    // hover state, such as touch, scroll by dragging.
    tracksViewport.setScrollOnDragMode (on ? juce::Viewport::ScrollOnDragMode::never : juce::Viewport::ScrollOnDragMode::nonHover);
    resized();
    repaint();
    appendLog (on ? "Track edit mode on" : "Track edit mode off");
}

void MainComponent::setPadGridVisible (bool visible)
{
    // These two lines run even when nothing changes, so a button that toggled itself is brought
    // back in line. Storing and the new layout follow only on a change.
    padsButton.setToggleState (visible, juce::dontSendNotification);
    padGrid.setVisible (visible && padPanelMode == PadPanelMode::Pads);

    if (visible == padGridVisible)
        return;

    padGridVisible = visible;
    storeLayoutSetting ("padGridVisible", visible);

    if (visible)
        bramble::watchTouchStrength (*this);

    resized();
}

void MainComponent::setPadPanelMode (PadPanelMode mode)
{
    padPanelMode = mode;
    // Stored as the enum's number, so reordering PadPanelMode would give saved settings another
    // meaning. The same holds for PadSplit in finishPadSideChange().
    storeLayoutSetting ("padPanelMode", (int) mode);
    resized();
}

// Switches visibility alone. The room for the log comes from layoutChrome(), which goes by the
// toggle state of devLogButton at the next resized().
void MainComponent::setDevLogVisible (bool visible)
{
    devLogLabel.setVisible (visible);
    devLogView.setVisible (visible);
}

void MainComponent::finishPadSideChange()
{
    storeLayoutSetting ("padSplitOrientation", (int) padSplit);
    appendLog ("Pads: " + padSplitName (padSplit));
    resized();
}

// Takes position in this component's coordinates, like padPanelArea, and turns it into the panel's
// share of that area.
void MainComponent::dragPadSplitter (juce::Point<int> position)
{
    const auto a = padPanelArea.toFloat();

    // Nothing is divided by an empty area, for instance before the panel was first laid out.
    if (a.getWidth() <= 0.0f || a.getHeight() <= 0.0f)
        return;

    const auto p = position.toFloat();
    float fraction = 0.0f;

    // Goes by the side on screen, not the stored one: in an area too narrow for Right, the drag
    // has to count in height.
    switch (shownPadSplit (padSplit, padPanelArea))
    {
        case PadSplit::Right:
            // Measured from the far edge, where the panel sits: with x = 8, a width of 1000 and
            // the pointer at 708, (1000 + 8 - 708) / 1000 = 0.3.
            fraction = (a.getWidth() + a.getX() - p.x) / a.getWidth();
            break;
        case PadSplit::Top:
            fraction = (p.y - a.getY()) / a.getHeight();
            break;
        case PadSplit::Left:
            fraction = (p.x - a.getX()) / a.getWidth();
            break;
        case PadSplit::Bottom:
            fraction = (a.getHeight() + a.getY() - p.y) / a.getHeight();
            break;
    }

    // This limits the fraction only; padPanelSize() applies the pixel limits at each layout, so a
    // larger window can still use the full stored share.
    padSplitFraction = juce::jlimit (kMinPadSplitFraction, kMaxPadSplitFraction, fraction);
    storeLayoutSetting ("padSplitFraction", (double) padSplitFraction);
    resized();
}

float MainComponent::rawPadTouch (const juce::MouseEvent& event) const
{
    return padGrid.rawTouchFor (event);
}

// Ends one state per key press, edit mode before immersive mode. keyPressed() asks here first,
// even before learn mode; on false, Escape goes on like other keys.
bool MainComponent::handleEscapeKey()
{
    if (trackEditMode)
    {
        setTrackEditMode (false);
        return true;
    }

    if (immersiveMode)
    {
        setImmersiveMode (false);
        return true;
    }

    return false;
}

void MainComponent::initLayoutControls()
{
    // addChildComponent() adds without showing; layoutPadPanel() decides what is seen.
    addChildComponent (padSplitter);
    addChildComponent (padGrid);

    if (backend.hasDeviceControls())
    {
        addChildComponent (harmonyKeys);
        addChildComponent (groovePanel);
    }

    // layoutPadPanel() changes the cursor only when the direction differs from splitterSideBySide,
    // so this start value has to match that member's.
    padSplitter.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    padSplitter.onDrag = [this] (juce::Point<int> position) { dragPadSplitter (position); };

    // Bottom and Left go to Top, Top and Right go to Bottom, so repeated calls alternate between
    // Top and Bottom. The stored side counts, not the one shown in a narrow area.
    padGrid.onSplitVertical = [this] {
        padSplit = padSplit == PadSplit::Bottom || padSplit == PadSplit::Left ? PadSplit::Top : PadSplit::Bottom;
        finishPadSideChange();
    };
    // Bottom and Left go to Right, Top and Right go to Left, so repeated calls alternate between
    // the two sides.
    padGrid.onSplitSideBySide = [this] {
        padSplit = padSplit == PadSplit::Bottom || padSplit == PadSplit::Left ? PadSplit::Right : PadSplit::Left;
        finishPadSideChange();
    };
}
