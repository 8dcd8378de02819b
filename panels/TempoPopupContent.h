#pragma once

#include "panels/TempoSettings.h"
#include "ui/UiClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

//==============================================================================
/**
    The call-out content of the main window's tempo button: whether the loops follow a tempo,
    the tempo (typed, stepped or tapped), beats per bar, a fixed loop length and the click. It
    edits a copy of the settings and reports the whole record after every change; nothing is
    reported at opening. While currentState is set it shows the settings and the loops' locks as
    they change elsewhere (keys, MIDI, the drum machine), and an edit starts from them. Message
    thread.
*/
class TempoPopupContent : public juce::Component,
                          private juce::Timer
{
public:
    /** The settings with what the project's loops decide: whether loops are recorded (they lock
        the tempo) and whether a loop's bars give the tempo. */
    struct State
    {
        bramble::TempoSettings settings;
        bool loopsRecorded = false;
        bool tempoFromLoops = false;
    };

    /** loopsRecorded locks the tempo and beats per bar; tempoFromLoops says a loop's bars give
        the tempo; outputPairs is the audio device's number of output pairs. Values out of range
        are shown clamped and kept in the record until their control changes. Taps read clock.
        Sets its size. */
    TempoPopupContent (bramble::TempoSettings settings, bool loopsRecorded, bool tempoFromLoops, int outputPairs,
                       std::function<void (const bramble::TempoSettings&)> onChange,
                       bramble::UiClock& clock = bramble::UiClock::framework());

    /** The loop lengths in bars that the loop length box offers, 0 meaning free. */
    static constexpr std::array<int, 6> kBarChoices { 0, 1, 2, 4, 8, 16 };

    /** The most output pairs the click output box lists, whatever the device or the setting says. */
    static constexpr int kMaxOutputPairs = 64;

    static constexpr int kWidth = 330;
    static constexpr int kRowHeight = 38;

    void resized() override;

    /** Reads the state as it is now, several times a second and before each edit; nullopt once
        the project it belongs to is gone, and from then on the popup reports nothing. */
    std::function<std::optional<State>()> currentState;

    /** Takes in currentState now; false when the project is gone. */
    bool followCurrentState();

    bramble::TempoSettings settings;
    bool loopsRecorded;
    bool tempoFromLoops;
    const bool showOutputs;
    juce::ToggleButton tempoToggle { "Set a tempo" };
    juce::ToggleButton clickToggle { "Click" };
    juce::ToggleButton countInToggle { "Count in one bar" };
    juce::Slider bpmSlider;
    juce::Slider beatsSlider;
    juce::Slider clickVolumeSlider;
    juce::TextButton tapButton { "Tap" };
    std::vector<double> tapTimes;
    juce::ComboBox loopLengthBox;
    juce::ComboBox clickOutputBox;
    juce::Label noteLabel;
    std::vector<std::pair<std::unique_ptr<juce::Label>, juce::Component*>> rows;
    std::function<void (const bramble::TempoSettings&)> onChange;

private:
    void addRow (const char* label, juce::Component& control);
    void updateEnablement();
    void updateNote();
    void refreshControls();
    void edit (const std::function<void (bramble::TempoSettings&)>& change);
    void changed();
    void tap();
    void timerCallback() override;

    bramble::UiClock& clock;
    bool projectGone = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoPopupContent)
};
