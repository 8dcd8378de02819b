/*
 * Fills the popup's controls from a settings record and hands every change back as a whole record.
 * Each control's handler reads its own new value and passes edit() a small change; edit() first
 * takes in the settings as they are now, then applies that one field, redraws and reports. The
 * timer runs the same following step, so changes made elsewhere show up within about a tenth of a
 * second. Programmatic updates go out without notification, which keeps a redraw from being taken
 * for a user's edit.
 */
#include "panels/HarmonizerPopupContent.h"

#include "engine/LoopEngine.h"
#include "panels/PopupSliderText.h"

#include <cmath>

namespace
{
// The row height includes the gap below it, so a control is 38 - 6 = 32 pixels high.
constexpr int kRowHeight = 38;
constexpr int kRowGap = 6;
constexpr int kCaptionWidth = 86;
// Room for what is not a row: 2 * 12 of margin and 38 for the status line leave 44 for the hint.
constexpr int kExtraHeight = 106;
constexpr int kMargin = 12;
// The reach slider's top position, standing for no limit. The settings store that as 0, so the
// value is converted in both directions.
constexpr int kReachAny = 25;

/** value clamped into low..high; low when it is not finite. */
double shownValue (double value, double low, double high)
{
    // Positive infinity goes to low as well, not to high: an infinite level is shown as 0, not 2.
    return std::isfinite (value) ? juce::jlimit (low, high, value) : low;
}

// The range has to be set before the value, because the slider limits a value to the range it has
// at that moment.
void setUpSlider (juce::Slider& slider, double low, double high, double step, double value)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setRange (low, high, step);
    slider.setValue (shownValue (value, low, high), juce::dontSendNotification);
}

void setUpEditableSlider (juce::Slider& slider, double low, double high, double step, double value)
{
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 60, 24);
    setUpSlider (slider, low, high, step, value);
    bramble::keepValueWhenTextHasNoNumber (slider);
}

// The skew gives half the slider's travel to 1..150 ms and the other half to 150..1000 ms. It is
// worked out from the current range, so it has to follow the range setup.
void setUpTimeSlider (juce::Slider& slider, float ms)
{
    slider.setTextValueSuffix (" ms");
    setUpEditableSlider (slider, 1.0, 1000.0, 1.0, ms);
    slider.setSkewFactorFromMidPoint (150.0);
}

/** Reach reads "Any" at the top of its range, else whole semitones; typed "Any" reads back as
    the top, other text as for the other boxes. */
void setUpReachText (juce::Slider& slider)
{
    slider.textFromValueFunction = [] (double value) {
        return value >= kReachAny ? juce::String ("Any") : juce::String (juce::roundToInt (value)) + " st";
    };

    bramble::keepValueWhenTextHasNoNumber (slider);
    // The capture copies the parser in place before this assignment replaces it, so other text
    // goes to that earlier parser and not back into this lambda.
    slider.valueFromTextFunction = [numberFromText = slider.valueFromTextFunction] (const juce::String& text) {
        return text.trim().equalsIgnoreCase ("Any") ? (double) kReachAny : numberFromText (text);
    };
}

// Turns a slider position into the stored reach: 24 stays 24, while 25 becomes 0.
int storedReach (double value)
{
    const auto reach = juce::roundToInt (value);
    return reach >= kReachAny ? 0 : reach;
}

void setUpDimLabel (juce::Label& label)
{
    label.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.7f));
    label.setMinimumHorizontalScale (0.7f);
}
} // namespace

//==============================================================================
HarmonizerPopupContent::HarmonizerPopupContent (Settings initial,
                                                juce::StringArray inputChannelNames,
                                                juce::StringArray hiddenInputNames,
                                                juce::StringArray midiInputNames,
                                                juce::StringArray midiInputIds,
                                                std::function<void (const Settings&)> changeHandler,
                                                std::function<juce::String()> statusFunction)
    : onChange (std::move (changeHandler)),
      statusText (std::move (statusFunction)),
      settings (std::move (initial)),
      midiDeviceIds (std::move (midiInputIds))
{
    harmonizerToggle.onClick = [this] {
        // The state is read before edit() is called, since edit() may first redraw this control
        // from newer settings. The other handlers copy their value for the same reason.
        const auto on = harmonizerToggle.getToggleState();
        edit ([on] (auto& s) { s.on = on; });
    };

    fillVoiceBox (inputChannelNames, hiddenInputNames);
    voiceBox.onChange = [this] {
        const auto id = voiceBox.getSelectedId();

        // Id 0 means that nothing is selected; the stored input is left alone.
        if (id == 0)
            return;

        // Item ids are the index in voiceSources plus one, so id 3 reads voiceSources[2].
        const auto source = juce::isPositiveAndBelow (id - 1, voiceSources.size()) ? voiceSources[id - 1] : 0;
        edit ([source] (auto& s) { s.voiceInput = source; });
    };

    fillKeyboardBox (midiInputNames);
    keyboardBox.onChange = [this] {
        const auto id = keyboardBox.getSelectedId();
        // Id 1 is the "any" item and gives an empty identifier; devices start at id 2, which maps
        // to midiDeviceIds[0].
        const auto device = id < 2 ? juce::String() : midiDeviceIds[id - 2];
        edit ([device] (auto& s) { s.midiDevice = device; });
    };

    setUpSlider (levelSlider, 0.0, 2.0, 0.01, settings.level);
    levelSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setUpTimeSlider (attackSlider, settings.attackMs);
    setUpTimeSlider (releaseSlider, settings.releaseMs);
    naturalSlider.setTextValueSuffix (" %");
    // The setting is a fraction and the slider a percentage: 0.4 is shown as 40 and divided by 100
    // again on the way back.
    setUpEditableSlider (naturalSlider, 0.0, 100.0, 1.0, settings.natural * 100.0);

    levelSlider.onValueChange = [this] {
        const auto level = (float) levelSlider.getValue();
        edit ([level] (auto& s) { s.level = level; });
    };
    attackSlider.onValueChange = [this] {
        const auto ms = (float) attackSlider.getValue();
        edit ([ms] (auto& s) { s.attackMs = ms; });
    };
    releaseSlider.onValueChange = [this] {
        const auto ms = (float) releaseSlider.getValue();
        edit ([ms] (auto& s) { s.releaseMs = ms; });
    };
    naturalSlider.onValueChange = [this] {
        const auto natural = (float) (naturalSlider.getValue() / 100.0);
        edit ([natural] (auto& s) { s.natural = natural; });
    };

    addRow (nullptr, harmonizerToggle);
    addRow ("Voice", voiceBox);
    addRow ("Keyboard", keyboardBox);
    addRow ("Level", levelSlider);
    addRow ("Attack", attackSlider);
    addRow ("Release", releaseSlider);

    setUpEditableSlider (reachSlider, 1.0, kReachAny, 1.0, settings.reach <= 0 ? kReachAny : settings.reach);
    setUpReachText (reachSlider);
    // The value was set before the text function was replaced, so the box has to be rendered again
    // to show "Any" or the semitone unit.
    reachSlider.updateText();
    reachSlider.setTooltip ("Notes further than this from the note you are singing are left out");
    reachSlider.onValueChange = [this] {
        const auto reach = storedReach (reachSlider.getValue());
        edit ([reach] (auto& s) { s.reach = reach; });
    };

    addRow ("Natural", naturalSlider);
    addRow ("Reach", reachSlider);

    setUpDimLabel (statusLabel);
    setUpDimLabel (hintLabel);
    hintLabel.setText ("To record the harmonies, set a track's input to Harmonizer.", juce::dontSendNotification);
    hintLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (statusLabel);
    addAndMakeVisible (hintLabel);

    // With the eight rows added above this is 8 * 38 + 106 = 410 pixels high. The rows must all be
    // added before the size is set, as the layout runs from it.
    setSize (kWidth, kRowHeight * (int) rows.size() + kExtraHeight);
    // This is where the on switch gets its first state; the other controls already have their
    // values.
    refreshControls();
    refreshStatus();
    startTimerHz (10);
}

// Keeps voiceSources and the box in step: the item with id n stands for voiceSources[n - 1].
void HarmonizerPopupContent::fillVoiceBox (const juce::StringArray& channelNames, const juce::StringArray& hiddenNames)
{
    const auto addItem = [&] (const juce::String& text, int source) {
        // A hidden input is still listed while it is the chosen one, so that the current choice
        // can be shown.
        if (hiddenNames.contains (text) && source != settings.voiceInput)
            return;

        voiceSources.add (source);
        voiceBox.addItem (text, voiceSources.size());
    };

    for (int channel = 0; channel < channelNames.size(); ++channel)
        addItem (channelNames[channel], channel);

    // Pairs do not overlap and an odd last channel gets none: five channels give 1/2 and 3/4.
    for (int first = 0; first + 1 < channelNames.size(); first += 2)
        addItem ("Stereo " + juce::String (first + 1) + "/" + juce::String (first + 2),
                 LoopEngine::stereoPairSourceValue (first));

    // A source that is not listed gives index -1 and so id 0, which leaves the box without a
    // selection while the settings keep their value.
    const auto selected = voiceSources.indexOf (settings.voiceInput);
    voiceBox.setSelectedId (selected + 1, juce::dontSendNotification);
}

void HarmonizerPopupContent::fillKeyboardBox (const juce::StringArray& midiNames)
{
    // A name without an identifier could not be stored, and an identifier without a name is
    // not offered.
    const auto listed = juce::jmin (midiNames.size(), midiDeviceIds.size());
    // Cuts the identifiers to the listed length, so that each one left has an item: three names
    // and two identifiers give two devices, with ids 2 and 3.
    midiDeviceIds.removeRange (listed, midiDeviceIds.size() - listed);

    keyboardBox.addItem ("Any MIDI input", 1);

    for (int i = 0; i < listed; ++i)
        keyboardBox.addItem (midiNames[i], i + 2);

    // An identifier that is not listed gives -1 + 2 = 1, so the box shows the "any" item; the
    // settings keep the identifier until another item is picked.
    keyboardBox.setSelectedId (midiDeviceIds.indexOf (settings.midiDevice) + 2, juce::dontSendNotification);
}

// The row owns its caption but only points to the control, which is a member of the popup. Rows
// are laid out in the order they are added.
void HarmonizerPopupContent::addRow (const char* label, juce::Component& control)
{
    std::unique_ptr<juce::Label> caption;

    if (label != nullptr)
    {
        caption = std::make_unique<juce::Label> (juce::String(), label);
        addAndMakeVisible (*caption);
    }

    addAndMakeVisible (control);
    rows.emplace_back (std::move (caption), &control);
}

// Brings the controls in line with settings. Nothing is notified; otherwise each call would run
// the control's handler, and through edit() come back here.
void HarmonizerPopupContent::refreshControls()
{
    harmonizerToggle.setToggleState (settings.on, juce::dontSendNotification);
    voiceBox.setSelectedId (voiceSources.indexOf (settings.voiceInput) + 1, juce::dontSendNotification);
    keyboardBox.setSelectedId (midiDeviceIds.indexOf (settings.midiDevice) + 2, juce::dontSendNotification);
    levelSlider.setValue (shownValue (settings.level, 0.0, 2.0), juce::dontSendNotification);
    attackSlider.setValue (shownValue (settings.attackMs, 1.0, 1000.0), juce::dontSendNotification);
    releaseSlider.setValue (shownValue (settings.releaseMs, 1.0, 1000.0), juce::dontSendNotification);
    naturalSlider.setValue (shownValue (settings.natural * 100.0, 0.0, 100.0), juce::dontSendNotification);
    reachSlider.setValue (settings.reach <= 0 ? kReachAny : shownValue (settings.reach, 1.0, kReachAny),
                          juce::dontSendNotification);
}

bool HarmonizerPopupContent::followCurrentSettings()
{
    if (projectGone)
        return false;

    if (currentSettings == nullptr)
        return true;

    const auto now = currentSettings();

    if (! now.has_value())
    {
        // Stays set for the life of the popup, so currentSettings is not asked again.
        projectGone = true;
        return false;
    }

    // Redraws only on a real difference, so a quiet poll leaves the controls untouched.
    if (! (*now == settings))
    {
        settings = *now;
        refreshControls();
    }

    return true;
}

// Applies the change on top of the newest settings, so a field changed elsewhere is not reported
// back with an old value. If attack went to 50 ms elsewhere and the user then moves the level, the
// record sent out holds both.
void HarmonizerPopupContent::edit (const std::function<void (Settings&)>& change)
{
    if (! followCurrentSettings())
        return;

    change (settings);

    // Following may have redrawn the control just used; it shows the edit again.
    refreshControls();
    changed();
}

void HarmonizerPopupContent::changed()
{
    if (onChange && ! projectGone)
        onChange (settings);

    // The status is brought up to date at once instead of at the next tick.
    refreshStatus();
}

void HarmonizerPopupContent::refreshStatus()
{
    if (statusText)
        statusLabel.setText (statusText(), juce::dontSendNotification);
}

void HarmonizerPopupContent::timerCallback()
{
    // The result is not needed here: the status line goes on being refreshed after the project is
    // gone.
    followCurrentSettings();
    refreshStatus();
}

//==============================================================================
void HarmonizerPopupContent::resized()
{
    auto area = getLocalBounds().reduced (kMargin);

    for (auto& [caption, control] : rows)
    {
        auto row = area.removeFromTop (kRowHeight).withTrimmedBottom (kRowGap);

        // At a width of 320 a row is 296 wide, of which the caption takes 86 and the control 210.
        // Without a caption the control gets the full row.
        if (caption != nullptr)
            caption->setBounds (row.removeFromLeft (kCaptionWidth));

        control->setBounds (row);
    }

    statusLabel.setBounds (area.removeFromTop (kRowHeight));
    hintLabel.setBounds (area);
}
