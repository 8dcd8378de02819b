/*
 * Feeds a calibration component with touch readings and logs what it reports back. The component
 * asks rawTouchProvider for a reading, which comes from the platform or the slider as the toggle
 * stands at that moment, so a switch counts from the next reading on. Its play, response and done
 * callbacks all end in log.
 */
#include "PadCalibrationPage.h"

#include "ui/TouchStrength.h"

namespace
{
constexpr int kLogLines = 200;
}

PadCalibrationPage::PadCalibrationPage()
{
    calibration.rawTouchProvider = [this] (const juce::MouseEvent&) {
        return platformToggle.getToggleState() ? bramble::lastTouchStrength() : (float) readingSlider.getValue();
    };
    calibration.onPlay = [this] (float velocity) { log ("play " + juce::String (velocity, 3)); };
    calibration.onResponseChanged = [this] (const bramble::PadTouchResponse& r) {
        log ("response low " + juce::String (r.low, 3) + ", high " + juce::String (r.high, 3) + ", curve "
             + juce::String (r.curve) + (r.isCalibrated() ? "" : " (not calibrated)"));
    };
    calibration.onDone = [this] { log ("done"); };
    addAndMakeVisible (calibration);

    readingSlider.setRange (0.0, 3.5, 0.01);
    readingSlider.setValue (0.4, juce::dontSendNotification);
    addAndMakeVisible (readingTitle);
    addAndMakeVisible (readingSlider);
    addAndMakeVisible (platformToggle);

    logView.setMultiLine (true);
    logView.setReadOnly (true);
    logView.setCaretVisible (false);
    addAndMakeVisible (logTitle);
    addAndMakeVisible (logView);
}

void PadCalibrationPage::log (const juce::String& line)
{
    auto lines = juce::StringArray::fromLines (logView.getText());
    lines.removeEmptyStrings();
    lines.add (line);
    // Drops the oldest lines: 201 lines lose 1. Below the limit the count is negative and
    // removeRange removes nothing.
    lines.removeRange (0, lines.size() - kLogLines);
    logView.setText (lines.joinIntoString ("\n"), false);
    // setText replaced the whole text, so the caret is moved to bring the newest line into view.
    logView.moveCaretToEnd();
}

void PadCalibrationPage::resized()
{
    auto area = getLocalBounds().reduced (12);
    auto side = area.removeFromRight (juce::jmin (360, area.getWidth() / 3));
    area.removeFromRight (12);
    calibration.setBounds (area);

    readingTitle.setBounds (side.removeFromTop (28));
    readingSlider.setBounds (side.removeFromTop (32));
    platformToggle.setBounds (side.removeFromTop (28));
    side.removeFromTop (12);
    logTitle.setBounds (side.removeFromTop (28));
    logView.setBounds (side);
}
