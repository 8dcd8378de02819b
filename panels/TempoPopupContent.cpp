/*
 * Keeps a local copy of a tempo record in step with the controls, the caller's record and the taps
 * on a button. A control's handler reads its own value and passes a small change to edit, which
 * follows currentState, applies the change, redraws the controls and hands the whole record to
 * onChange. A 10 Hz timer runs the same follow step between edits. Once currentState returns
 * nullopt, the timer stops and later edits end without a report. Redraws set the controls without
 * notification, so they don't come back as edits.
 */
#include "panels/TempoPopupContent.h"

#include "panels/PopupSliderText.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kMargin = 12;
constexpr int kRowGap = 6;
constexpr int kCaptionWidth = 100;
constexpr int kTapWidth = 64;
constexpr int kTapGap = 8;
constexpr double kMinBpm = 40.0;
constexpr double kMaxBpm = 240.0;
constexpr double kTapResetMs = 2000.0;
constexpr size_t kMaxTaps = 6;
constexpr int kFollowHz = 10;

// Limits only what a control shows; the record keeps its own value. NaN needs the isfinite test,
// since it fails every comparison and would pass through the clamp.
double shownWithin (double value, double low, double high)
{
    return std::isfinite (value) ? juce::jlimit (low, high, value) : low;
}

void setUpCounter (juce::Slider& slider, double low, double high, double value)
{
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_Vertical);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 56, 26);
    slider.setRange (low, high, 1.0);
    slider.setNumDecimalPlacesToDisplay (0);
    slider.setValue (shownWithin (value, low, high), juce::dontSendNotification);
    bramble::keepValueWhenTextHasNoNumber (slider);
}

// As many pairs as the device has or the stored pair needs, within the cap; a damaged setting
// can hold any int, so the sum is taken in 64 bits.
int outputPairItems (int devicePairs, int storedPair)
{
    // A stored pair is zero-based, so pair 5 needs 6 items even on a device with 2; a negative one
    // leaves the device's count to decide.
    const auto wanted = std::max<juce::int64> (devicePairs, (juce::int64) storedPair + 1);
    return (int) juce::jlimit<juce::int64> (0, TempoPopupContent::kMaxOutputPairs, wanted);
}

juce::String outputPairText (int id)
{
    if (id == 1)
        return "Main outputs";

    // Ids start at 1 and each stands for two outputs: id 3 gives "Outputs 5/6".
    return "Outputs " + juce::String (2 * id - 1) + "/" + juce::String (2 * id);
}

juce::String loopLengthText (int bars)
{
    if (bars == 0)
        return "Free";

    return juce::String (bars) + (bars == 1 ? " bar" : " bars");
}
} // namespace

//==============================================================================
TempoPopupContent::TempoPopupContent (bramble::TempoSettings initial, bool loops, bool fromLoops, int outputPairs,
                                      std::function<void (const bramble::TempoSettings&)> changeHandler,
                                      bramble::UiClock& uiClock)
    : settings (initial),
      loopsRecorded (loops),
      tempoFromLoops (fromLoops),
      showOutputs (outputPairs > 1 || initial.clickOutputPair > 0),
      onChange (std::move (changeHandler)),
      clock (uiClock)
{
    tempoToggle.onClick = [this] {
        // Read before edit runs, because edit follows the current state first and may set this
        // toggle back to the old value. The other handlers capture their values early for the same
        // reason.
        const auto on = tempoToggle.getToggleState();
        edit ([on] (auto& s) { s.tempoOn = on; });
    };

    setUpCounter (bpmSlider, kMinBpm, kMaxBpm, settings.bpm);
    bpmSlider.onValueChange = [this] {
        const auto bpm = bpmSlider.getValue();
        edit ([bpm] (auto& s) { s.bpm = bpm; });
    };

    // The tap's time is read in onClick, so it has to fire at the press and not at the release.
    tapButton.setTriggeredOnMouseDown (true);
    tapButton.setTooltip ("Tap in time, four or more times, to set the tempo");
    tapButton.onClick = [this] { tap(); };
    // One more than the cap, since tap adds the newest time before it drops the oldest.
    tapTimes.reserve (kMaxTaps + 1);

    setUpCounter (beatsSlider, 1.0, 12.0, (double) settings.beatsPerBar);
    beatsSlider.onValueChange = [this] {
        const auto beats = (int) beatsSlider.getValue();
        edit ([beats] (auto& s) { s.beatsPerBar = beats; });
    };

    // A combo box uses id 0 for no selection, so ids are the index plus one: id 4 stands for
    // kBarChoices[3], 4 bars.
    for (size_t i = 0; i < kBarChoices.size(); ++i)
        loopLengthBox.addItem (loopLengthText (kBarChoices[i]), (int) i + 1);

    loopLengthBox.onChange = [this] {
        const auto id = loopLengthBox.getSelectedId();

        if (id >= 1 && id <= (int) kBarChoices.size())
            edit ([bars = kBarChoices[(size_t) id - 1]] (auto& s) { s.loopBars = bars; });
    };

    clickToggle.onClick = [this] {
        const auto on = clickToggle.getToggleState();
        edit ([on] (auto& s) { s.clickOn = on; });
    };

    countInToggle.onClick = [this] {
        const auto on = countInToggle.getToggleState();
        edit ([on] (auto& s) { s.countIn = on; });
    };

    clickVolumeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    clickVolumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    clickVolumeSlider.setRange (0.0, 1.0, 0.01);
    clickVolumeSlider.onValueChange = [this] {
        const auto volume = (float) clickVolumeSlider.getValue();
        edit ([volume] (auto& s) { s.clickVolume = volume; });
    };

    const auto pairItems = outputPairItems (outputPairs, settings.clickOutputPair);

    for (int id = 1; id <= pairItems; ++id)
        clickOutputBox.addItem (outputPairText (id), id);

    clickOutputBox.onChange = [this] {
        const auto id = clickOutputBox.getSelectedId();

        if (id >= 1)
            edit ([id] (auto& s) { s.clickOutputPair = id - 1; });
    };

    addRow (nullptr, tempoToggle);
    addRow ("BPM", bpmSlider);
    addRow ("Beats/bar", beatsSlider);
    addRow ("Loop length", loopLengthBox);
    addRow (nullptr, clickToggle);
    addRow (nullptr, countInToggle);
    addRow ("Click volume", clickVolumeSlider);

    if (showOutputs)
        addRow ("Click to", clickOutputBox);

    // Has no row of its own; resized places it at the right end of the BPM row.
    addAndMakeVisible (tapButton);

    noteLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.6f));
    addChildComponent (noteLabel);

    // Must follow the addRow calls and the filling of the boxes: it selects among their items, and
    // updateNote computes the height from the number of rows.
    refreshControls();
    startTimerHz (kFollowHz);
}

void TempoPopupContent::addRow (const char* label, juce::Component& control)
{
    std::unique_ptr<juce::Label> caption;

    if (label != nullptr)
    {
        caption = std::make_unique<juce::Label> (juce::String(), label);
        addAndMakeVisible (*caption);
    }

    addAndMakeVisible (control);
    // The row owns its caption but only points at the control, which is a member of this class.
    rows.emplace_back (std::move (caption), &control);
}

void TempoPopupContent::updateEnablement()
{
    // The click needs a tempo from either source, while the loop length and the count-in below
    // depend on tempoOn alone and stay usable with loops recorded.
    const auto clickUsable = settings.tempoOn || tempoFromLoops;

    tapButton.setEnabled (! loopsRecorded);
    tempoToggle.setEnabled (! loopsRecorded);
    bpmSlider.setEnabled (! loopsRecorded && settings.tempoOn);
    beatsSlider.setEnabled (! loopsRecorded && settings.tempoOn);
    loopLengthBox.setEnabled (settings.tempoOn);
    countInToggle.setEnabled (settings.tempoOn);
    clickToggle.setEnabled (clickUsable);
    clickVolumeSlider.setEnabled (clickUsable);
    clickOutputBox.setEnabled (clickUsable);
}

void TempoPopupContent::updateNote()
{
    noteLabel.setText (! loopsRecorded    ? juce::String()
                       : tempoFromLoops   ? "Tempo from your loop's bars."
                       : settings.tempoOn ? "Clear all loops to change the tempo."
                                          : "Tap a loop's bars badge to give it a tempo.",
                       juce::dontSendNotification);
    noteLabel.setVisible (loopsRecorded);
    // Seven rows give 38 * 7 + 2 * 12 = 290, and the note adds another 38, so the popup changes
    // height when loops appear or are cleared.
    setSize (kWidth, kRowHeight * (int) rows.size() + 2 * kMargin + (loopsRecorded ? kRowHeight : 0));
}

void TempoPopupContent::refreshControls()
{
    tempoToggle.setToggleState (settings.tempoOn, juce::dontSendNotification);
    bpmSlider.setValue (shownWithin (settings.bpm, kMinBpm, kMaxBpm), juce::dontSendNotification);
    beatsSlider.setValue (shownWithin ((double) settings.beatsPerBar, 1.0, 12.0), juce::dontSendNotification);

    // A length that isn't offered, such as 3, shows as "Free" while the record still holds 3.
    const auto bars = std::find (kBarChoices.begin(), kBarChoices.end(), settings.loopBars);
    loopLengthBox.setSelectedId (bars == kBarChoices.end() ? 1 : (int) (bars - kBarChoices.begin()) + 1,
                                 juce::dontSendNotification);

    clickToggle.setToggleState (settings.clickOn, juce::dontSendNotification);
    countInToggle.setToggleState (settings.countIn, juce::dontSendNotification);
    clickVolumeSlider.setValue (shownWithin (settings.clickVolume, 0.0, 1.0), juce::dontSendNotification);

    // A negative pair or one past the listed items selects nothing. Checking the range first also
    // keeps the + 1 from overflowing.
    if (settings.clickOutputPair >= 0 && settings.clickOutputPair < clickOutputBox.getNumItems())
        clickOutputBox.setSelectedId (settings.clickOutputPair + 1, juce::dontSendNotification);
    else
        clickOutputBox.setSelectedId (0, juce::dontSendNotification);

    updateEnablement();
    updateNote();
}

bool TempoPopupContent::followCurrentState()
{
    if (projectGone)
        return false;

    // With no source set, the popup works on its own copy, and edits go ahead.
    if (currentState == nullptr)
        return true;

    const auto now = currentState();

    if (! now.has_value())
    {
        // This is final: currentState isn't called again, and edit stops at the false result.
        projectGone = true;
        stopTimer();
        return false;
    }

    // The lock flags are compared too, since recording or clearing a loop can change them while
    // the settings stay equal.
    if (! (now->settings == settings) || now->loopsRecorded != loopsRecorded || now->tempoFromLoops != tempoFromLoops)
    {
        settings = now->settings;
        loopsRecorded = now->loopsRecorded;
        tempoFromLoops = now->tempoFromLoops;
        refreshControls();
    }

    return true;
}

void TempoPopupContent::timerCallback()
{
    followCurrentState();
}

void TempoPopupContent::edit (const std::function<void (bramble::TempoSettings&)>& change)
{
    // Following first matters because onChange gets the whole record: a field changed elsewhere
    // since the last timer tick would otherwise be reported with its old value.
    if (! followCurrentState())
        return;

    change (settings);

    // Following may have redrawn the control just used; it shows the edit again.
    refreshControls();
    changed();
}

void TempoPopupContent::changed()
{
    updateEnablement();

    // With currentState set, the owner should have stored the record by the next timer tick, or
    // following puts the old values back in the controls.
    if (onChange && ! projectGone)
        onChange (settings);
}

void TempoPopupContent::tap()
{
    const auto now = clock.nowMs();

    // A pause of more than two seconds starts a new count, so the gap between two attempts doesn't
    // enter the mean.
    if (! tapTimes.empty() && now - tapTimes.back() > kTapResetMs)
        tapTimes.clear();

    tapTimes.push_back (now);

    // Six times at most means the mean covers the last five intervals, so the tempo follows a
    // change of pace.
    if (tapTimes.size() > kMaxTaps)
        tapTimes.erase (tapTimes.begin());

    if (tapTimes.size() < 2)
        return;

    // Clamped before rounding: taps at one instant give an infinite tempo.
    const auto meanInterval = (tapTimes.back() - tapTimes.front()) / (double) (tapTimes.size() - 1);
    // Taps at 0, 500, 1000 and 1500 ms give 1500 / 3 = 500 and so 120 BPM; intervals of 2000 ms
    // give 30, which is raised to 40.
    const auto bpm = std::round (juce::jlimit (kMinBpm, kMaxBpm, 60000.0 / meanInterval));

    // Tapping also turns the tempo on, as the button works while the tempo is off and the BPM
    // counter doesn't.
    edit ([bpm] (auto& s) {
        s.tempoOn = true;
        s.bpm = bpm;
    });
}

//==============================================================================
void TempoPopupContent::resized()
{
    auto inner = getLocalBounds().reduced (kMargin);

    for (auto& [caption, control] : rows)
    {
        auto row = inner.removeFromTop (kRowHeight);
        // The gap comes out of the row's own height, leaving 32 of 38 for the controls, so
        // updateNote can count whole rows.
        auto part = row.withHeight (juce::jmax (0, row.getHeight() - kRowGap));

        if (caption != nullptr)
            caption->setBounds (part.removeFromLeft (kCaptionWidth));

        // The order of the cuts sets the layout: of 306 inside the margins, the caption takes 100,
        // the button 64 and the gap 8, which leaves 134 for the counter.
        if (control == &bpmSlider)
        {
            tapButton.setBounds (part.removeFromRight (kTapWidth));
            part.removeFromRight (kTapGap);
        }

        control->setBounds (part);
    }

    // Takes the extra row that updateNote adds with loops recorded; otherwise no height is left
    // and the label is hidden.
    noteLabel.setBounds (inner.removeFromTop (kRowHeight));
}
