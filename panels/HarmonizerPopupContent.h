#pragma once

#include "panels/HarmonizerSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

//==============================================================================
/**
    The call-out content of the harmonizer: the on switch, the voice input, the MIDI keyboard
    and the shape of the harmony voices, with a status line refreshed ten times a second. It
    edits its own copy of the settings and reports the whole record after every change; the
    lists it shows are a snapshot taken at opening. While currentSettings is set it shows the
    settings as they change elsewhere (keys, MIDI, the harmony keys' switch), and an edit starts
    from them. Message thread.
*/
class HarmonizerPopupContent : public juce::Component,
                               private juce::Timer
{
public:
    using Settings = bramble::HarmonizerSettings;

    /** Builds the rows from settings (values out of range or not finite shown clamped, the
        record keeping them until their control changes), the input channels less the hidden
        names, and the MIDI inputs that have an identifier; starts the status timer. */
    HarmonizerPopupContent (Settings settings,
                            juce::StringArray inputChannelNames,
                            juce::StringArray hiddenInputNames,
                            juce::StringArray midiInputNames,
                            juce::StringArray midiInputIds,
                            std::function<void (const Settings&)> onChange,
                            std::function<juce::String()> statusText);

    static constexpr int kWidth = 320;

    void resized() override;

    /** Follows currentSettings and shows statusText's result in the status line; run by the
        content's own 10 Hz timer, public so that it can be driven without waiting for it. */
    void timerCallback() override;

    /** Reads the settings as they are now, ten times a second and before each edit; nullopt once
        the project they belong to is gone, and from then on the popup reports nothing. */
    std::function<std::optional<Settings>()> currentSettings;

    /** Takes in currentSettings now; false when the project is gone. */
    bool followCurrentSettings();

    juce::ToggleButton harmonizerToggle { "Harmonizer on" };
    juce::ComboBox voiceBox, keyboardBox;
    juce::Slider levelSlider, attackSlider, releaseSlider, naturalSlider, reachSlider;
    juce::Label statusLabel;
    juce::Label hintLabel;

    std::function<void (const Settings&)> onChange;
    std::function<juce::String()> statusText;

private:
    void addRow (const char* label, juce::Component& control);
    void fillVoiceBox (const juce::StringArray& channelNames, const juce::StringArray& hiddenNames);
    void fillKeyboardBox (const juce::StringArray& midiNames);
    void refreshControls();
    void edit (const std::function<void (Settings&)>& change);
    void changed();
    void refreshStatus();

    Settings settings;
    bool projectGone = false;
    juce::Array<int> voiceSources;
    juce::StringArray midiDeviceIds;
    std::vector<std::pair<std::unique_ptr<juce::Label>, juce::Component*>> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HarmonizerPopupContent)
};
