/*
 * Builds the effects popup's controls and keeps them in step with one settings record. A change to
 * a level, a switch or the delay time first takes in the chain's current settings, then writes its
 * own field and hands the whole record to onChange. A timer takes in the same settings between
 * edits, so changes made elsewhere show up. While a control is being learned, its gesture picks a
 * mapping target and the control goes back to its stored value. Code that sets controls does so
 * without notification, so a refresh never counts as an edit.
 */
#include "panels/TrackEffectsPopupContent.h"

#include "panels/PopupSliderText.h"

#include <cmath>

namespace
{
constexpr int kFollowHz = 10;
constexpr int kMargin = 12;
constexpr int kHeaderHeight = 32;
constexpr int kAllOffWidth = 72;
constexpr int kLearnWidth = 64;
constexpr int kButtonGap = 6;
constexpr int kRowsTop = 8;
constexpr int kRowHeight = 34;
constexpr int kRowGap = 6;
constexpr int kSwitchWidth = 108;
constexpr int kLabelIndent = 30;
constexpr int kTextBoxWidth = 64;
constexpr int kTextBoxHeight = 26;
constexpr double kStep = 0.01;
// Levels move in steps of 0.01, so -0.01, 0 and 0.01 read "None" and 0.02 is the first to read
// "High 2%".
constexpr float kFilterCentre = 0.02f;

juce::String percentText (double value)
{
    return juce::String (juce::roundToInt (value * 100.0)) + "%";
}

// The sign picks the word and the magnitude gives the percent: -0.35 reads "Low 35%".
juce::String filterText (double value)
{
    const auto magnitude = std::abs (value);

    if (magnitude < (double) kFilterCentre)
        return "None";

    return juce::String (value < 0.0 ? "Low " : "High ") + percentText (magnitude);
}

/** Reads a percent with or without "%"; text without a number leaves the value as it is. */
void readPercentText (juce::Slider& slider)
{
    // Must come first: the next line captures the function this installs and falls back on it when
    // the text has no number.
    bramble::keepValueWhenTextHasNoNumber (slider);
    slider.valueFromTextFunction = [&slider, keep = slider.valueFromTextFunction] (const juce::String& text) {
        if (const auto percent = bramble::leadingNumber (text))
            return *percent / 100.0;

        return keep (text);
    };
}

/** Reads "None", "Low n%", "High n%" or a signed percent. */
void readFilterText (juce::Slider& slider)
{
    // Installs the percent reader, which the next line captures and wraps, so the words are
    // handled first and plain numbers after.
    readPercentText (slider);
    slider.valueFromTextFunction = [percent = slider.valueFromTextFunction] (const juce::String& text) {
        const auto t = text.trim();

        if (t.startsWithIgnoreCase ("none"))
            return 0.0;

        // "Low 35%" leaves " 35%", read as 0.35 and returned as -0.35. The word decides the sign,
        // so "Low -35%" gives the same.
        for (const auto sign : { -1.0, 1.0 })
        {
            const juce::String word (sign < 0.0 ? "low" : "high");

            if (t.startsWithIgnoreCase (word))
            {
                const auto rest = t.substring (word.length());

                // Without a number the reader returns the value as it stands. Applying the sign to
                // that would turn a filter at 0.3 into -0.3 when only "low" is typed.
                if (! bramble::leadingNumber (rest).has_value())
                    return percent (rest);

                return sign * std::abs (percent (rest));
            }
        }

        return percent (t);
    };
}

/** What a control shows for a field passed in: clamped, the low end when not finite. */
double shown (float value, double min, double max)
{
    // jlimit would pass NaN through, since every comparison with it is false.
    if (! std::isfinite (value))
        return min;

    return juce::jlimit (min, max, (double) value);
}
} // namespace

//==============================================================================
TrackEffectsPopupContent::TrackEffectsPopupContent (const juce::String& title, TrackEffects::Settings initial,
                                                    std::function<void (const TrackEffects::Settings&)> changed,
                                                    bool liveInputEffects,
                                                    std::function<void (bool)> onLiveInputChange, PopupLearn popupLearn)
    : settings (initial), onChange (std::move (changed)), learn (std::move (popupLearn))
{
    learnButton.setTooltip ("Map a switch or level to a key or MIDI control: turn this on, touch the control, "
                            "then press the key or move the knob");
    learnButton.setClickingTogglesState (true);
    learnButton.setToggleState (learn.learnModeOn, juce::dontSendNotification);
    learnButton.onClick = [this] {
        if (learn.setLearnMode)
            learn.setLearnMode (learnButton.getToggleState());
    };
    addAndMakeVisible (learnButton);

    // Read before the callback is moved into the click handler below, which may leave it empty.
    liveInputShown = onLiveInputChange != nullptr;
    liveInputToggle.setButtonText ("Hear effects while recording (all tracks)");
    liveInputToggle.setTooltip ("Off avoids feedback when a speaker is near the microphone");
    liveInputToggle.setToggleState (liveInputEffects, juce::dontSendNotification);
    liveInputToggle.onClick = [this, callback = std::move (onLiveInputChange)] {
        if (callback)
            callback (liveInputToggle.getToggleState());
    };
    addChildComponent (liveInputToggle);
    liveInputToggle.setVisible (liveInputShown);

    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (juce::Font (16.0f, juce::Font::bold));
    addAndMakeVisible (titleLabel);

    allOffButton.onClick = [this] { allOff(); };
    addAndMakeVisible (allOffButton);

    // These names build the learn ids, such as "fx.drive" for the level and "fx.driveToggle" for
    // the switch. Repeats and room size keep an empty name, so they are never armed.
    driveRow.actionName = "drive";
    filterRow.actionName = "filter";
    delayRow.actionName = "delay";
    reverbRow.actionName = "reverb";

    // The row keeps a pointer to its switch field inside settings. It stays valid because settings
    // is a member that is assigned to, never replaced by another object.
    addRow (
        driveRow, "Drive", 0.0, 1.0, [this] (double v) { settings.drive = (float) v; }, &settings.driveOn);
    addRow (
        filterRow, "Filter", -1.0, 1.0, [this] (double v) { settings.filter = (float) v; }, &settings.filterOn);
    // These filter settings must follow addRow, which installs the plain percent functions on
    // every slider.
    filterRow.slider.setDoubleClickReturnValue (true, 0.0);
    filterRow.slider.textFromValueFunction = filterText;
    readFilterText (filterRow.slider);

    addRow (
        delayRow, "Delay", 0.0, 1.0, [this] (double v) { settings.delayMix = (float) v; }, &settings.delayOn);
    addRow (
        repeatsRow, "Repeats", 0.0, 0.9, [this] (double v) { settings.delayFeedback = (float) v; }, nullptr);

    addAndMakeVisible (delayTimeLabel);

    // ComboBox reserves id 0 for no selection, so ids are the delay time index plus one.
    for (int index = 0; index < TrackEffects::kNumDelayTimes; ++index)
        delayTimeBox.addItem (TrackEffects::delayTimeName (index), index + 1);

    delayTimeBox.onChange = [this] {
        // Read before followCurrentSettings, which may set the box back to the chain's present
        // delay time; the choice is then selected again below.
        const auto chosen = delayTimeBox.getSelectedId();

        if (! followCurrentSettings())
            return;

        settings.delayTime = chosen - 1;
        delayTimeBox.setSelectedId (chosen, juce::dontSendNotification);
        report();
    };
    addAndMakeVisible (delayTimeBox);

    addRow (
        reverbRow, "Reverb", 0.0, 1.0, [this] (double v) { settings.reverbMix = (float) v; }, &settings.reverbOn);
    addRow (
        roomSizeRow, "Room size", 0.0, 1.0, [this] (double v) { settings.reverbSize = (float) v; }, nullptr);

    refreshControls();
    // Triggers resized, which needs the rows already set up: their enabled pointers tell it
    // whether to place a switch or a label.
    setSize (kWidth, liveInputShown ? kHeight : kHeightWithoutLiveInput);
    startTimerHz (kFollowHz);
}

TrackEffectsPopupContent::~TrackEffectsPopupContent()
{
    // The host holds a plain pointer to this listener, which must not outlive it.
    if (keyListenerHost != nullptr)
        keyListenerHost->removeKeyListener (this);
}

//==============================================================================
void TrackEffectsPopupContent::addRow (Row& row, const juce::String& name, double min, double max,
                                       std::function<void (double)> setValue, bool* enabled)
{
    row.enabled = enabled;

    if (enabled != nullptr)
    {
        row.toggle.setButtonText (name);
        row.toggle.onClick = [this, &row] { switchClicked (row); };
        addAndMakeVisible (row.toggle);
    }
    else
    {
        row.label.setText (name, juce::dontSendNotification);
        addAndMakeVisible (row.label);
    }

    auto& slider = row.slider;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, kTextBoxWidth, kTextBoxHeight);
    slider.setRange (min, max, kStep);
    slider.textFromValueFunction = percentText;
    readPercentText (slider);

    slider.onDragStart = [this, &row] {
        // Asked once per drag; a true answer makes the whole drag a learn gesture, and sliderMoved
        // then changes no setting.
        row.learnArmed = row.actionName.isNotEmpty() && learn.armLearn && learn.armLearn ("fx." + row.actionName);
    };
    slider.onDragEnd = [&row] { row.learnArmed = false; };
    slider.onValueChange = [this, &row, set = std::move (setValue)] { sliderMoved (row, set); };
    addAndMakeVisible (slider);
}

void TrackEffectsPopupContent::switchClicked (Row& row)
{
    if (learn.armLearn && learn.armLearn ("fx." + row.actionName + "Toggle"))
    {
        // The button has already flipped itself by the time onClick runs, so put it back to the
        // stored state.
        row.toggle.setToggleState (*row.enabled, juce::dontSendNotification);
        return;
    }

    // Taken before the current settings come in, because that refresh can overwrite the button.
    const auto on = row.toggle.getToggleState();

    if (! followCurrentSettings())
        return;

    *row.enabled = on;
    row.toggle.setToggleState (on, juce::dontSendNotification);
    report();
}

void TrackEffectsPopupContent::sliderMoved (Row& row, const std::function<void (double)>& setValue)
{
    if (row.learnArmed)
    {
        // Moves the slider back to the stored level while it is being learned.
        refreshControls();
        return;
    }

    const auto value = row.slider.getValue();

    if (! followCurrentSettings())
        return;

    setValue (value);
    row.slider.setValue (value, juce::dontSendNotification);

    // Moving a level switches its effect on. With drive off, a drag to 0.3 sets both drive and
    // driveOn, and one report carries both.
    if (row.enabled != nullptr && ! *row.enabled)
    {
        *row.enabled = true;
        row.toggle.setToggleState (true, juce::dontSendNotification);
    }

    report();
}

// Clears only the four switches; the levels stay for when an effect is switched on again.
void TrackEffectsPopupContent::allOff()
{
    if (! followCurrentSettings())
        return;

    settings.driveOn = false;
    settings.filterOn = false;
    settings.delayOn = false;
    settings.reverbOn = false;
    refreshControls();
    report();
}

// Writes to the controls only, so a value outside a slider's range is shown clamped but stays
// unchanged in settings.
void TrackEffectsPopupContent::refreshControls()
{
    // The ranges must match those given to addRow.
    const std::tuple<Row&, float, double, double> rows[] = {
        { driveRow, settings.drive, 0.0, 1.0 },
        { filterRow, settings.filter, -1.0, 1.0 },
        { delayRow, settings.delayMix, 0.0, 1.0 },
        { repeatsRow, settings.delayFeedback, 0.0, 0.9 },
        { reverbRow, settings.reverbMix, 0.0, 1.0 },
        { roomSizeRow, settings.reverbSize, 0.0, 1.0 },
    };

    for (const auto& [row, value, min, max] : rows)
    {
        row.slider.setValue (shown (value, min, max), juce::dontSendNotification);
        // An unchanged value does not redraw its text, so a slider already at 0 needs this to show
        // its own format.
        row.slider.updateText();

        if (row.enabled != nullptr)
            row.toggle.setToggleState (*row.enabled, juce::dontSendNotification);
    }

    delayTimeBox.setSelectedId (juce::jlimit (0, TrackEffects::kNumDelayTimes - 1, settings.delayTime) + 1,
                                juce::dontSendNotification);
}

void TrackEffectsPopupContent::report()
{
    if (onChange && ! chainGone)
        onChange (settings);
}

bool TrackEffectsPopupContent::followCurrentSettings()
{
    if (chainGone)
        return false;

    // Without a source the popup works on its own copy, and edits go ahead.
    if (currentSettings == nullptr)
        return true;

    const auto now = currentSettings();

    if (! now.has_value())
    {
        // Stays set for good: later edits stop at the check above and report sends nothing.
        chainGone = true;
        stopTimer();
        return false;
    }

    // Controls are redrawn only when something differs, not on every timer tick.
    if (! (*now == settings))
    {
        settings = *now;
        refreshControls();
    }

    return true;
}

void TrackEffectsPopupContent::timerCallback()
{
    followCurrentSettings();
}

//==============================================================================
void TrackEffectsPopupContent::parentHierarchyChanged()
{
    // Leaves the old parent before joining the new one; with no parent, the listener sits nowhere.
    if (keyListenerHost != nullptr)
        keyListenerHost->removeKeyListener (this);

    keyListenerHost = getParentComponent();

    if (keyListenerHost != nullptr)
        keyListenerHost->addKeyListener (this);
}

// At height 380, margins and header leave 316 pixels; seven rows with gaps take 280, and the
// live-input row of 34 fits in the remaining 36. At height 340 the seventh row still fits, with 2
// pixels over.
void TrackEffectsPopupContent::resized()
{
    auto area = getLocalBounds().reduced (kMargin);

    auto header = area.removeFromTop (kHeaderHeight);
    allOffButton.setBounds (header.removeFromRight (kAllOffWidth));
    header.removeFromRight (kButtonGap);
    learnButton.setBounds (header.removeFromRight (kLearnWidth));
    titleLabel.setBounds (header);

    area.removeFromTop (kRowsTop);

    const auto layOutRow = [&area] (juce::Component* left, juce::Component& right, bool indented) {
        auto row = area.removeFromTop (kRowHeight);
        auto leftArea = row.removeFromLeft (kSwitchWidth);

        if (indented)
            leftArea.removeFromLeft (kLabelIndent);

        if (left != nullptr)
            left->setBounds (leftArea);

        right.setBounds (row);
        area.removeFromTop (kRowGap);
    };

    const auto layOut = [&layOutRow] (Row& row) {
        if (row.enabled != nullptr)
            layOutRow (&row.toggle, row.slider, false);
        else
            layOutRow (&row.label, row.slider, true);
    };

    layOut (driveRow);
    layOut (filterRow);
    layOut (delayRow);
    layOutRow (&delayTimeLabel, delayTimeBox, true);
    layOut (repeatsRow);
    layOut (reverbRow);
    layOut (roomSizeRow);

    liveInputToggle.setBounds (area.removeFromTop (kRowHeight));
}

bool TrackEffectsPopupContent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey || ! learn.forwardKey)
        return false;

    // The answer is passed back, so a key that forwardKey does not use travels on.
    return learn.forwardKey (key);
}
