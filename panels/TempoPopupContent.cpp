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
    const auto wanted = std::max<juce::int64> (devicePairs, (juce::int64) storedPair + 1);
    return (int) juce::jlimit<juce::int64> (0, TempoPopupContent::kMaxOutputPairs, wanted);
}

juce::String outputPairText (int id)
{
    if (id == 1)
        return "Main outputs";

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
    tempoToggle.setToggleState (settings.tempoOn, juce::dontSendNotification);
    tempoToggle.onClick = [this] {
        settings.tempoOn = tempoToggle.getToggleState();
        changed();
    };

    setUpCounter (bpmSlider, kMinBpm, kMaxBpm, settings.bpm);
    bpmSlider.onValueChange = [this] {
        settings.bpm = bpmSlider.getValue();
        changed();
    };

    tapButton.setTriggeredOnMouseDown (true);
    tapButton.setTooltip ("Tap in time, four or more times, to set the tempo");
    tapButton.onClick = [this] { tap(); };
    tapTimes.reserve (kMaxTaps + 1);

    setUpCounter (beatsSlider, 1.0, 12.0, (double) settings.beatsPerBar);
    beatsSlider.onValueChange = [this] {
        settings.beatsPerBar = (int) beatsSlider.getValue();
        changed();
    };

    for (size_t i = 0; i < kBarChoices.size(); ++i)
        loopLengthBox.addItem (loopLengthText (kBarChoices[i]), (int) i + 1);

    const auto bars = std::find (kBarChoices.begin(), kBarChoices.end(), settings.loopBars);
    loopLengthBox.setSelectedId (bars == kBarChoices.end() ? 1 : (int) (bars - kBarChoices.begin()) + 1,
                                 juce::dontSendNotification);
    loopLengthBox.onChange = [this] {
        const auto id = loopLengthBox.getSelectedId();

        if (id >= 1 && id <= (int) kBarChoices.size())
        {
            settings.loopBars = kBarChoices[(size_t) id - 1];
            changed();
        }
    };

    clickToggle.setToggleState (settings.clickOn, juce::dontSendNotification);
    clickToggle.onClick = [this] {
        settings.clickOn = clickToggle.getToggleState();
        changed();
    };

    countInToggle.setToggleState (settings.countIn, juce::dontSendNotification);
    countInToggle.onClick = [this] {
        settings.countIn = countInToggle.getToggleState();
        changed();
    };

    clickVolumeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    clickVolumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    clickVolumeSlider.setRange (0.0, 1.0, 0.01);
    clickVolumeSlider.setValue (shownWithin (settings.clickVolume, 0.0, 1.0), juce::dontSendNotification);
    clickVolumeSlider.onValueChange = [this] {
        settings.clickVolume = (float) clickVolumeSlider.getValue();
        changed();
    };

    const auto pairItems = outputPairItems (outputPairs, settings.clickOutputPair);

    for (int id = 1; id <= pairItems; ++id)
        clickOutputBox.addItem (outputPairText (id), id);

    if (settings.clickOutputPair >= 0 && settings.clickOutputPair < pairItems)
        clickOutputBox.setSelectedId (settings.clickOutputPair + 1, juce::dontSendNotification);

    clickOutputBox.onChange = [this] {
        const auto id = clickOutputBox.getSelectedId();

        if (id >= 1)
        {
            settings.clickOutputPair = id - 1;
            changed();
        }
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

    addAndMakeVisible (tapButton);

    if (loopsRecorded)
    {
        noteLabel.setText (tempoFromLoops     ? "Tempo from your loop's bars."
                           : settings.tempoOn ? "Clear all loops to change the tempo."
                                              : "Tap a loop's bars badge to give it a tempo.",
                           juce::dontSendNotification);
        noteLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.6f));
        addAndMakeVisible (noteLabel);
    }

    updateEnablement();
    setSize (kWidth, kRowHeight * (int) rows.size() + 2 * kMargin + (loopsRecorded ? kRowHeight : 0));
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
    rows.emplace_back (std::move (caption), &control);
}

void TempoPopupContent::updateEnablement()
{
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

void TempoPopupContent::changed()
{
    updateEnablement();

    if (onChange)
        onChange (settings);
}

void TempoPopupContent::tap()
{
    const auto now = clock.nowMs();

    if (! tapTimes.empty() && now - tapTimes.back() > kTapResetMs)
        tapTimes.clear();

    tapTimes.push_back (now);

    if (tapTimes.size() > kMaxTaps)
        tapTimes.erase (tapTimes.begin());

    if (tapTimes.size() < 2)
        return;

    // Clamped before rounding: taps at one instant give an infinite tempo.
    const auto meanInterval = (tapTimes.back() - tapTimes.front()) / (double) (tapTimes.size() - 1);
    const auto bpm = std::round (juce::jlimit (kMinBpm, kMaxBpm, 60000.0 / meanInterval));

    settings.tempoOn = true;
    settings.bpm = bpm;
    tempoToggle.setToggleState (true, juce::dontSendNotification);
    bpmSlider.setValue (bpm, juce::dontSendNotification);
    changed();
}

//==============================================================================
void TempoPopupContent::resized()
{
    auto inner = getLocalBounds().reduced (kMargin);

    for (auto& [caption, control] : rows)
    {
        auto row = inner.removeFromTop (kRowHeight);
        auto part = row.withHeight (juce::jmax (0, row.getHeight() - kRowGap));

        if (caption != nullptr)
            caption->setBounds (part.removeFromLeft (kCaptionWidth));

        if (control == &bpmSlider)
        {
            tapButton.setBounds (part.removeFromRight (kTapWidth));
            part.removeFromRight (kTapGap);
        }

        control->setBounds (part);
    }

    noteLabel.setBounds (inner.removeFromTop (kRowHeight));
}
