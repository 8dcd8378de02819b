#pragma once

#include "GalleryPage.h"
#include "SectionTitle.h"

#include "panels/PadTouchCalibration.h"

//==============================================================================
/** The pad touch calibration screen on a fake touch reading set by a slider (or on this
    platform's reading, which is none), with a log of the hits it plays and the responses it
    reports. Message thread. */
class PadCalibrationPage : public GalleryPage
{
public:
    PadCalibrationPage();

    void resized() override;

private:
    void log (const juce::String& line);

    PadTouchCalibration calibration { bramble::PadTouchResponse {} };
    SectionTitle readingTitle { "Fake touch reading" };
    juce::Slider readingSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::ToggleButton platformToggle { "This platform's reading (none)" };
    SectionTitle logTitle { "Reported" };
    juce::TextEditor logView;
};
