/*
 * Shows the drum machine's state and turns clicks into callbacks, without keeping a state of its
 * own beyond the last snapshot. While the panel is visible a timer runs refresh, which fetches a
 * snapshot, updates the buttons, compares it with the previous one and repaints only what changed.
 * Painting reads that stored snapshot, so it must be replaced before a repaint is carried out but
 * after the comparisons. Layout is separate and computes the button rectangles and the beat strip,
 * which painting uses as well.
 */
#include "panels/GroovePanel.h"

#include "drums/GrooveStyle.h"
#include "ui/BrambleLookAndFeel.h"
#include "ui/PadPanelBackground.h"
#include "ui/PadPanelStyle.h"

#include <cmath>

namespace
{
// One poll every 50 ms bounds how late a beat dot can light; at 120 beats a minute a beat lasts
// 500 ms, or ten polls.
constexpr int kPollHz = 20;

constexpr int kSideInset = 12;
constexpr int kTopInset = 10;
constexpr int kHeaderHeight = 30;
// The comparison is strict: a panel exactly this wide still gets the narrow gaps and the smaller
// mode button.
constexpr int kWideWidth = 423;
constexpr int kRowGap = 8;
constexpr int kBeatRowHeight = 10;
constexpr int kFxWidth = 44;
constexpr int kPortraitStyleGap = 6;
constexpr int kPortraitStyleHeight = 30;
// These three are upper limits; on a small panel the level area shrinks in proportion to the
// height instead.
constexpr int kMaxLevelHeight = 56;
constexpr int kMaxLevelLabelHeight = 22;
constexpr int kMaxSliderHeight = 40;

constexpr float kDotRadius = 3.0f;
constexpr float kUnlitDotAlpha = 0.08f;
constexpr float kResumeDotAlpha = 0.22f;
constexpr float kOffBeatDotAlpha = 0.55f;

constexpr juce::uint32 kNoticeFill = 0xff0f1320;
constexpr float kNoticeAlpha = 0.92f;
constexpr float kNoticeRadius = 10.0f;
constexpr float kNoticeFontHeight = 14.0f;
constexpr int kNoticeMaxLines = 4;
constexpr float kNoticeMinScale = 0.8f;

constexpr const char* kNoTempoNotice =
    "Your loops have no tempo yet. Set one on the Tempo tile, or tag a loop with its bars, and the drum "
    "machine will play in time with them.";

constexpr juce::uint32 kLabelText = 0xffd7d8e2;
constexpr juce::uint32 kEffectsOnText = 0xffffb86b;
constexpr float kLevelTrackAlpha = 0.55f;
constexpr float kLevelBackgroundAlpha = 0.06f;

constexpr const char* kModeTooltip = "Switch between the drum pads, the harmonizer's keys and the drum machine";

/** Takes up to amount px off the top of area, never a negative height. */
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int amount)
{
    return area.removeFromTop (juce::jlimit (0, area.getHeight(), amount));
}

// Takes up to amount px off the left: asking for 100 of 60 gives 60 and leaves an area of width 0,
// and a negative amount gives an empty piece.
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int amount)
{
    return area.removeFromLeft (juce::jlimit (0, area.getWidth(), amount));
}

// The same limits as takeLeft, cutting from the right edge.
juce::Rectangle<int> takeRight (juce::Rectangle<int>& area, int amount)
{
    return area.removeFromRight (juce::jlimit (0, area.getWidth(), amount));
}

/** The style's name, and its tempo when there is a real one. */
juce::String styleText (const juce::String& name, double bpm)
{
    // A tempo of 0, a negative one or one that is not finite shows the name alone; 119.6 shows as
    // 120.
    if (! std::isfinite (bpm) || bpm <= 0.0)
        return name;

    return name + "  " + juce::String (juce::roundToInt (bpm));
}

/** The level's label names it with the slider's value, in per cent. */
void showLevel (juce::Label& label, const juce::Slider& slider)
{
    label.setText ("Level " + juce::String (juce::roundToInt (slider.getValue() * 100.0)) + "%", juce::dontSendNotification);
}

/** The level the slider shows: clamped to its range, the default for a NaN. */
double sliderLevel (float level)
{
    // Tested first because a not-a-number value fails both comparisons of a clamp and would reach
    // the slider. The default comes from a fresh State, so it is defined in one place.
    if (std::isnan (level))
        return (double) GroovePanel::State().level;

    return juce::jlimit (0.0, 1.5, (double) level);
}

// Follows the main section, not the playing one, so the button stays lit while a fill plays. A
// start that is still pending lights it as well.
bool isSectionButtonOn (const GroovePanel::State& s, bool active, bramble::GrooveSection section)
{
    return active && s.mainSection == (int) section;
}

/** A section button's text: marked while a fill leads back into that main section. */
const juce::String& sectionText (const GroovePanel::State& s, bramble::GrooveSection section)
{
    // Built once and returned by reference, so polling creates no new strings for these texts.
    static const juce::String plain[] = { "A", "B", "Lite" };
    static const juce::String marked[] = { "> A", "> B", "> Lite" };
    // Whatever is neither A nor B ends up at the third text, so this is meant for the three main
    // sections only.
    const auto index = section == bramble::GrooveSection::A ? 0 : section == bramble::GrooveSection::B ? 1
                                                                                                       : 2;
    const auto filling = s.running && s.playingSection == (int) bramble::GrooveSection::Fill;
    return filling && s.mainSection == (int) section ? marked[index] : plain[index];
}

/** Whether anything the beat dots show differs between a and b. */
bool dotsDiffer (const GroovePanel::State& a, const GroovePanel::State& b)
{
    // These are the four fields that paint uses for the dots. A further field used there has to be
    // added here, or its change will not trigger a repaint.
    return a.running != b.running || a.beat != b.beat || a.resumeOnPlayAll != b.resumeOnPlayAll
           || a.startPending != b.startPending;
}
} // namespace

//==============================================================================
GroovePanel::GroovePanel()
{
    modeButton.setTooltip (kModeTooltip);
    modeButton.onClick = [this] {
        if (onModeMenu)
            onModeMenu();
    };

    styleButton.setComponentID ("style");
    styleButton.setTooltip ("Pick a style");
    styleButton.onClick = [this] { showStyleMenu(); };

    // Makes a click handler for one section. The handler holds its own copy of the section, so it
    // stays valid after this local helper is gone.
    const auto sectionClick = [this] (bramble::GrooveSection section) {
        return [this, section] {
            if (onSection)
                onSection (section);

            // Shows the result at once instead of waiting up to 50 ms for the next poll.
            refresh();
        };
    };

    aButton.setComponentID ("a");
    aButton.setTooltip ("Main groove A");
    aButton.onClick = sectionClick (bramble::GrooveSection::A);

    bButton.setComponentID ("b");
    bButton.setTooltip ("Main groove B. Changing between A and B plays a fill first.");
    bButton.onClick = sectionClick (bramble::GrooveSection::B);

    liteButton.setComponentID ("lite");
    liteButton.setTooltip ("A stripped-back groove: just the hats, a click or the odd snare. No fill on the way in.");
    liteButton.onClick = sectionClick (bramble::GrooveSection::Lite);

    fillButton.setComponentID ("fill");
    fillButton.setTooltip ("Play a fill and carry on");
    // No refresh here: the button lights when a poll finds the fill section playing, not on the
    // click itself.
    fillButton.onClick = [this] {
        if (onFill)
            onFill();
    };

    startButton.setComponentID ("start");
    startButton.setTooltip ("Start with the intro, or stop");
    startButton.onClick = [this] {
        if (onStartStop)
            onStartStop();

        refresh();
    };

    endingButton.setComponentID ("ending");
    endingButton.setTooltip ("Play the ending and stop");
    endingButton.onClick = [this] {
        if (onEnding)
            onEnding();
    };

    fxButton.setTooltip ("Drum machine effects: drive, filter, delay, reverb");
    fxButton.setColour (juce::TextButton::textColourOffId, juce::Colour (kLabelText));
    fxButton.onClick = [this] {
        if (onEffects)
            onEffects();
    };

    levelSlider.setComponentID ("level");
    levelSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    levelSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // From silence to 150 per cent, in steps of one per cent; sliderLevel clamps to the same
    // limits, so the two have to change together.
    levelSlider.setRange (0.0, 1.5, 0.01);
    // Set without notification and before the handler exists, so building the panel reports no
    // level.
    levelSlider.setValue (sliderLevel (shown.level), juce::dontSendNotification);
    levelSlider.setTooltip ("Drum machine level");
    levelSlider.setColour (juce::Slider::trackColourId, PadPanelStyle::warm.withAlpha (kLevelTrackAlpha));
    levelSlider.setColour (juce::Slider::backgroundColourId, juce::Colours::white.withAlpha (kLevelBackgroundAlpha));
    levelSlider.setColour (juce::Slider::thumbColourId, PadPanelStyle::warm);
    levelSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    // While this is set, refresh leaves the slider alone; the end of the drag hands it back to the
    // polled state.
    levelSlider.onDragStart = [this] { levelDragging = true; };
    levelSlider.onDragEnd = [this] { levelDragging = false; };
    // Runs for the user's changes. Values set by refresh are silent and do not come here, which
    // keeps a polled level from being reported back as a new one.
    levelSlider.onValueChange = [this] {
        showLevel (levelLabel, levelSlider);

        if (onLevelChanged)
            onLevelChanged ((float) levelSlider.getValue());
    };

    levelLabel.setComponentID ("levelLabel");
    showLevel (levelLabel, levelSlider);
    levelLabel.setJustificationType (juce::Justification::centred);
    levelLabel.setColour (juce::Label::textColourId, juce::Colour (kLabelText));
    // The label only shows text, so clicks on it fall through to the panel.
    levelLabel.setInterceptsMouseClicks (false, false);

    // The look of a default state: nothing to fill or end while stopped.
    fillButton.setEnabled (false);
    endingButton.setEnabled (false);

    // The list holds base pointers because the children are of different classes.
    for (auto* child : std::initializer_list<juce::Component*> { &modeButton, &styleButton, &aButton, &bButton,
                                                                 &liteButton, &fillButton, &startButton,
                                                                 &endingButton, &levelSlider, &levelLabel, &fxButton })
        addAndMakeVisible (child);
}

GroovePanel::~GroovePanel() = default;

//==============================================================================
void GroovePanel::refresh()
{
    // Without a state source the panel keeps the look it has.
    if (! getState)
        return;

    using Section = bramble::GrooveSection;
    // Fetched once, so everything below shows the same moment.
    const auto s = getState();
    // A start that is still waiting counts as active: the button already reads "Stop" and can take
    // the start back.
    const auto active = s.running || s.startPending;

    styleButton.setButtonText (styleText (s.styleName, s.bpm));

    // Static, so the two texts are not built again at each poll.
    static const juce::String startText ("Start"), stopText ("Stop");
    startButton.setButtonText (active ? stopText : startText);
    // Toggle states only display here; setting them silently keeps a poll from acting like a
    // click.
    startButton.setToggleState (active, juce::dontSendNotification);

    aButton.setButtonText (sectionText (s, Section::A));
    bButton.setButtonText (sectionText (s, Section::B));
    liteButton.setButtonText (sectionText (s, Section::Lite));

    aButton.setToggleState (isSectionButtonOn (s, active, Section::A), juce::dontSendNotification);
    bButton.setToggleState (isSectionButtonOn (s, active, Section::B), juce::dontSendNotification);
    liteButton.setToggleState (isSectionButtonOn (s, active, Section::Lite), juce::dontSendNotification);
    // Fill and ending follow the section that is playing, and only while running, so a section
    // number left over after a stop lights nothing.
    fillButton.setToggleState (s.running && s.playingSection == (int) Section::Fill, juce::dontSendNotification);
    endingButton.setToggleState (s.running && s.playingSection == (int) Section::Ending, juce::dontSendNotification);

    const auto ok = ! s.noTempo;
    aButton.setEnabled (ok);
    bButton.setEnabled (ok);
    liteButton.setEnabled (ok);
    // Stays usable while active even when the tempo is missing, so a running machine can still be
    // stopped.
    startButton.setEnabled (active || ok);
    // A pending start is not enough here: there must be a running groove to fill or to end.
    fillButton.setEnabled (ok && s.running);
    endingButton.setEnabled (ok && s.running);

    // Compared with the previous snapshot, so this has to stay above the assignment to shown. The
    // whole panel is repainted because the notice lies over the buttons, outside the beat strip.
    if (s.noTempo != shown.noTempo)
        repaint();

    if (s.effectsOn != shown.effectsOn)
        fxButton.setColour (juce::TextButton::textColourOffId, juce::Colour (s.effectsOn ? kEffectsOnText : kLabelText));

    // During a drag the polled level may lag behind the thumb and would pull it back under the
    // user's hand.
    if (! levelDragging)
    {
        levelSlider.setValue (sliderLevel (s.level), juce::dontSendNotification);
        // The silent setValue above does not run the change handler, so the label is updated here.
        showLevel (levelLabel, levelSlider);
    }

    // Worked out before shown is overwritten; afterwards both sides would be equal and the dots
    // would stand still.
    const auto dotsChanged = dotsDiffer (s, shown);
    shown = s;

    if (dotsChanged)
        repaint (beatArea);
}

// Builds the menu and the function that handles its result without showing it, so both can be used
// without a menu on screen.
GroovePanel::StyleMenu GroovePanel::createStyleMenu()
{
    StyleMenu result;
    const auto& styles = bramble::grooveStyles();

    for (size_t i = 0; i < styles.size(); ++i)
    {
        const auto& style = styles[i];
        const auto text = juce::String (style.name) + "  (" + juce::String (juce::roundToInt (style.bpm)) + ")";
        // Item numbers start at 1 because the menu returns 0 when it is closed without a choice.
        // The tick follows the last snapshot, not a fresh one.
        result.menu.addItem ((int) i + 1, text, true, (int) i == shown.styleIndex);
    }

    // The menu answers later, when the panel may be gone; the safe pointer turns null in that
    // case.
    result.handleResult = [panel = juce::Component::SafePointer<GroovePanel> (this)] (int chosen) {
        if (panel == nullptr || chosen <= 0)
            return;

        if (panel->onStyleChosen)
            panel->onStyleChosen (chosen - 1);

        // The callback may have deleted the panel.
        if (panel != nullptr)
            panel->refresh();
    };

    return result;
}

void GroovePanel::showStyleMenu()
{
    auto styleMenu = createStyleMenu();
    // Returns at once; the result function is moved into the menu call and outlives this method.
    styleMenu.menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&styleButton),
                                  std::move (styleMenu.handleResult));
}

//==============================================================================
void GroovePanel::visibilityChanged()
{
    // A hidden panel does not poll. This looks at the panel's own flag only: hiding just a parent
    // leaves the timer running.
    if (isVisible())
    {
        // Refreshed before the timer starts, so the panel does not show the state from before it
        // was hidden until the first tick.
        refresh();
        startTimerHz (kPollHz);
    }
    else
    {
        stopTimer();
    }
}

void GroovePanel::timerCallback()
{
    refresh();
}

//==============================================================================
void GroovePanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    paintPadPanelBackground (g, bounds, getLookAndFeel());

    const auto area = beatArea.toFloat();
    const auto slot = area.getWidth() * 0.25f;
    const auto unlit = juce::Colours::white.withAlpha (kUnlitDotAlpha);

    for (int i = 0; i < 4; ++i)
    {
        auto colour = unlit;

        // While stopped, the four dots share one colour: a faint warm tone when the machine will
        // resume with play all, the unlit one otherwise and also while a start is pending.
        if (! shown.running)
        {
            if (shown.resumeOnPlayAll && ! shown.startPending)
                colour = PadPanelStyle::warm.withAlpha (kResumeDotAlpha);
        }
        else if (i == shown.beat)
        {
            colour = i == 0 ? PadPanelStyle::warm : PadPanelStyle::warm.withAlpha (kOffBeatDotAlpha);
        }

        g.setColour (colour);
        // A slot 60 wide gives a dot 54 wide, inset by 3 on both sides; a strip 10 high gives 6,
        // so the radius of 3 rounds the ends fully. The lower limits avoid negative sizes on a
        // tiny panel.
        g.fillRoundedRectangle (area.getX() + (float) i * slot + 3.0f, area.getY() + 2.0f,
                                juce::jmax (0.0f, slot - 6.0f), juce::jmax (0.0f, area.getHeight() - 4.0f),
                                kDotRadius);
    }
}

// Draws the notice after the children, since painting it in paint would put it behind the buttons.
// It is no component and blocks no clicks; refresh disables the covered buttons instead.
void GroovePanel::paintOverChildren (juce::Graphics& g)
{
    if (! shown.noTempo)
        return;

    // The union spans the four section and fill buttons in both layouts: one row in landscape, a
    // block of two by two in portrait. Start and ending stay uncovered. Moving A or Fill away from
    // its corner would change what is hidden.
    const auto area = aButton.getBounds().getUnion (fillButton.getBounds());
    const auto box = area.reduced (6, 4);

    g.setColour (juce::Colour (kNoticeFill).withAlpha (kNoticeAlpha));
    g.fillRoundedRectangle (box.toFloat(), kNoticeRadius);

    g.setColour (PadPanelStyle::warm);
    g.setFont (juce::Font (kNoticeFontHeight));
    g.drawFittedText (kNoTempoNotice, box.reduced (10, 4), juce::Justification::centred, kNoticeMaxLines,
                      kNoticeMinScale);
}

//==============================================================================
void GroovePanel::resized()
{
    const auto wide = getWidth() > kWideWidth;
    const auto gap = wide ? 8 : 4;

    auto area = getLocalBounds().reduced (kSideInset, kTopInset);
    const auto innerWidth = area.getWidth();
    // Judged on the inner area, and a square one counts as landscape.
    const auto landscape = area.getWidth() >= area.getHeight();

    auto header = takeTop (area, kHeaderHeight);
    modeButton.setBounds (takeLeft (header, wide ? 92 : 84));
    // The effects button and its gap come off the right before the style button is placed, because
    // in landscape that one takes whatever is left between the two.
    fxButton.setBounds (takeRight (header, kFxWidth));
    takeRight (header, gap);

    if (landscape)
    {
        takeLeft (header, gap);
        styleButton.setBounds (header);
    }
    else
    {
        // Portrait has no room for the style in the header, so it gets a row of its own, and the
        // rows below have 36 px less to share.
        takeTop (area, kPortraitStyleGap);
        styleButton.setBounds (takeTop (area, kPortraitStyleHeight));
    }

    takeTop (area, kRowGap);
    beatArea = takeTop (area, kBeatRowHeight);
    takeTop (area, kRowGap);

    // Taken before further cuts, since the row heights are shares of this full height.
    const auto rest = area.getHeight();

    if (landscape)
    {
        // A panel of 500 x 200 has an inner area of 476 x 180 and 124 left here, so two rows of 58
        // with a gap of 8 fill it exactly.
        const auto rowHeight = juce::jmax (0, (rest - kRowGap) / 2);
        auto row1 = takeTop (area, rowHeight);
        takeTop (area, kRowGap);
        auto row2 = takeTop (area, rowHeight);

        // Four buttons and three gaps: 476 wide gives (476 - 24) / 4 = 113. A remainder of the
        // division stays free at the right.
        const auto quarter = juce::jmax (0, (innerWidth - 3 * kRowGap) / 4);

        for (auto* button : { &aButton, &bButton, &liteButton, &fillButton })
        {
            button->setBounds (takeLeft (row1, quarter));
            // The gap after the last button takes only what is left, so it needs no special case.
            takeLeft (row1, kRowGap);
        }

        // The second row has its own division, so its edges do not line up with the quarters
        // above: 476 wide gives 153.
        const auto third = juce::jmax (0, (innerWidth - 2 * kRowGap) / 3);
        startButton.setBounds (takeLeft (row2, third));
        takeLeft (row2, kRowGap);
        endingButton.setBounds (takeLeft (row2, third));
        takeLeft (row2, kRowGap);
        layOutLevel (takeLeft (row2, third));
    }
    else
    {
        // A fifth of the height, up to 56: a rest of 488 would give 97 and is held at 56.
        const auto levelHeight = juce::jmin (rest / 5, kMaxLevelHeight);
        // Cut from the bottom first, which pins the level area to the lower edge whatever the
        // division of the rows leaves over.
        layOutLevel (area.removeFromBottom (juce::jlimit (0, area.getHeight(), levelHeight)));
        area.removeFromBottom (juce::jlimit (0, area.getHeight(), kRowGap));

        // Takes off the level, the gap above it and the two gaps between rows: (488 - 56 - 8 - 16)
        // / 3 = 136.
        const auto rowHeight = juce::jmax (0, (rest - levelHeight - kRowGap - 2 * kRowGap) / 3);
        const auto half = juce::jmax (0, (innerWidth - kRowGap) / 2);
        PadFaceButton* rows[3][2] = { { &aButton, &bButton }, { &liteButton, &fillButton }, { &startButton, &endingButton } };

        for (auto& pair : rows)
        {
            auto row = takeTop (area, rowHeight);
            pair[0]->setBounds (takeLeft (row, half));
            takeLeft (row, kRowGap);
            pair[1]->setBounds (takeLeft (row, half));
            takeTop (area, kRowGap);
        }
    }
}

// Puts the label above the slider. A height of 56 gives the label 18 and the slider the other 38;
// a height of 100 gives 22 and 40, with the slider centred in the 78 that remain.
void GroovePanel::layOutLevel (juce::Rectangle<int> area)
{
    levelLabel.setBounds (takeTop (area, juce::jmin (area.getHeight() / 3, kMaxLevelLabelHeight)));
    // Measured after the label has been cut off, so the slider cannot reach into it.
    const auto sliderHeight = juce::jmin (kMaxSliderHeight, area.getHeight());
    levelSlider.setBounds (area.withSizeKeepingCentre (area.getWidth(), sliderHeight));
}
