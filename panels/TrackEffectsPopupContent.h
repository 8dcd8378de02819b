#pragma once

#include "engine/TrackEffects.h"
#include "panels/PopupLearn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

//==============================================================================
/**
    The call-out content that edits one effects chain, of a loop track or of the drum machine:
    drive, filter, delay and reverb with a switch and a level each, repeats, room size, the
    delay time, "All off", "Learn" and, for tracks, hearing the effects while recording.

    It edits its own copy of the settings and reports the whole record after every change; it
    never touches the engine. While currentSettings is set it shows the chain's settings as they
    change elsewhere (keys, MIDI), and an edit starts from them. Its key listener sits on its
    parent (the call-out box), so keys pressed while it is open reach the main window, Escape
    excepted. Message thread.
*/
class TrackEffectsPopupContent : public juce::Component,
                                 private juce::KeyListener,
                                 private juce::Timer
{
public:
    /** One level row: a switch (or, without one, a label) and a slider. */
    struct Row
    {
        juce::Label label;
        juce::ToggleButton toggle;
        juce::Slider slider;
        bool* enabled = nullptr;
        juce::String actionName;
        bool learnArmed = false;
    };

    /** Opens at settings, shown clamped to the controls' ranges (a value that is not finite
        at the range's low end); a field keeps the value passed in until its control changes.
        The live-input row exists exactly when onLiveInputChange is set. Sets its size. */
    TrackEffectsPopupContent (const juce::String& title, TrackEffects::Settings settings,
                              std::function<void (const TrackEffects::Settings&)> onChange, bool liveInputEffects,
                              std::function<void (bool)> onLiveInputChange, PopupLearn learn);

    ~TrackEffectsPopupContent() override;

    static constexpr int kWidth = 350;
    static constexpr int kHeight = 380;
    static constexpr int kHeightWithoutLiveInput = 340;

    void parentHierarchyChanged() override;
    void resized() override;

    /** Escape stays with the call-out box (false); any other key goes to learn.forwardKey. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    /** Reads the chain's settings as they are now, several times a second and before each edit;
        nullopt once the chain is gone, and from then on the popup reports nothing. */
    std::function<std::optional<TrackEffects::Settings>()> currentSettings;

    /** Takes in currentSettings now; false when the chain is gone. */
    bool followCurrentSettings();

    TrackEffects::Settings settings;
    std::function<void (const TrackEffects::Settings&)> onChange;
    PopupLearn learn;
    juce::Component* keyListenerHost = nullptr;
    juce::Label titleLabel;
    juce::TextButton allOffButton { "All off" };
    juce::TextButton learnButton { "Learn" };
    Row driveRow, filterRow, delayRow, repeatsRow, reverbRow, roomSizeRow;
    juce::Label delayTimeLabel { {}, "Delay time" };
    juce::ComboBox delayTimeBox;
    juce::ToggleButton liveInputToggle;
    bool liveInputShown = false;

private:
    void addRow (Row& row, const juce::String& name, double min, double max, std::function<void (double)> setValue,
                 bool* enabled);
    void switchClicked (Row& row);
    void sliderMoved (Row& row, const std::function<void (double)>& setValue);
    void allOff();
    void refreshControls();
    void report();
    void timerCallback() override;

    bool chainGone = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackEffectsPopupContent)
};
