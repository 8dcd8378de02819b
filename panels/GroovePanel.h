#pragma once

#include "drums/GrooveSection.h"
#include "ui/ModeMenuButton.h"
#include "ui/PadFaceButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    The pad panel's drum-machine face: the style with its tempo, start and stop, the main
    grooves A, B and Lite, fill and ending, the level, the effects button and the beat as four
    dots. It keeps no drum-machine state: while visible it pulls a State from its owner twenty
    times a second and brings its children in line with it, repainting only what changed;
    every action goes out through a callback. Message thread only.
*/
class GroovePanel : public juce::Component,
                    private juce::Timer
{
public:
    /** The drum machine as the panel shows it, filled by the owner from the engine's atomics. */
    struct State
    {
        juce::String styleName;
        int styleIndex = 0;
        /** The project tempo when above 0, else the style's own. */
        double bpm = 0.0;
        bool running = false;
        /** Not playing yet, but a start is posted or under way. */
        bool startPending = false;
        /** A bramble::GrooveSection value. */
        int playingSection = (int) bramble::GrooveSection::A;
        /** The main section chosen: A, B or Lite. */
        int mainSection = (int) bramble::GrooveSection::A;
        /** Beat within the bar, 0..3. */
        int beat = 0;
        /** 0..1.5. */
        float level = 0.8f;
        /** Loops exist but the project has no tempo to follow. */
        bool noTempo = false;
        /** Stopped, but starts again with the next play-all. */
        bool resumeOnPlayAll = false;
        /** An effect of the drum machine's bus is on and audible. */
        bool effectsOn = false;
    };

    /** The style menu and what to do with its result (the menu's item id, 0 when dismissed). The
        handler holds the panel weakly: once the panel is gone it does nothing. */
    struct StyleMenu
    {
        juce::PopupMenu menu;
        std::function<void (int)> handleResult;
    };

    GroovePanel();
    ~GroovePanel() override;

    //==============================================================================
    /** Pulls the state and applies it; nothing without getState. */
    void refresh();

    /** Builds the style menu: every built-in style with its tempo, the shown one ticked. */
    StyleMenu createStyleMenu();

    /** Shows the style menu asynchronously on the style button. */
    void showStyleMenu();

    /** Where the beat dots are drawn. */
    juce::Rectangle<int> getBeatArea() const noexcept { return beatArea; }

    /** True while the 20 Hz poll runs, which it does only while the panel is visible. */
    bool isPolling() const noexcept { return isTimerRunning(); }

    //==============================================================================
    std::function<State()> getState;
    std::function<void()> onModeMenu;
    std::function<void (int styleIndex)> onStyleChosen;
    std::function<void()> onStartStop;
    std::function<void (bramble::GrooveSection)> onSection;
    std::function<void()> onFill;
    std::function<void()> onEnding;
    std::function<void (float level)> onLevelChanged;
    std::function<void()> onEffects;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    /** The owner anchors the pad panel mode menu on it. */
    ModeMenuButton modeButton { "Rhythm" };

    /** The owner anchors the drum machine effects popup on it. */
    juce::TextButton fxButton { "FX" };

private:
    void timerCallback() override;
    void layOutLevel (juce::Rectangle<int> area);

    State shown;
    juce::Rectangle<int> beatArea;
    bool levelDragging = false;

    ModeMenuButton styleButton;
    PadFaceButton aButton { "A" }, bButton { "B" }, liteButton { "Lite" }, fillButton { "Fill" },
        startButton { "Start" }, endingButton { "Ending" };
    juce::Slider levelSlider;
    juce::Label levelLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroovePanel)
};
