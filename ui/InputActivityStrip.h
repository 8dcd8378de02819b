#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

//==============================================================================
/**
    A grid of level dots, one per shown audio input, that tells which inputs carry a signal and
    which clip. The UI loop hands it the input peaks on every tick; menu rows that mirror an input
    listen to its change messages. Message thread only.
*/
class InputActivityStrip : public juce::Component,
                           public juce::ChangeBroadcaster
{
public:
    /** The most inputs the strip shows (the engine's input maximum); setLevels ignores the rest. */
    static constexpr int kMaxInputs = 32;

    static constexpr int kCellWidth = 17;
    static constexpr int kCellHeight = 14;
    static constexpr float kDotSize = 9.0f;

    InputActivityStrip();

    /** Takes the latest linear peaks, one per input (null or a negative count means no inputs).
        Repaints and sends a change message only when a state or the number of inputs changed.
        Returns true when the number of inputs differs from the previous call.
    */
    bool setLevels (const float* peaks, int count);

    /** The level state of a linear peak: 0 silent, 1 faint, 2 signal, 3 clip. */
    static int stateForPeak (float peak);

    /** Draws one level dot filling area; states other than 1, 2 and 3 draw the silent outline. */
    static void paintDot (juce::Graphics& g, juce::Rectangle<float> area, int state);

    int columnsForWidth (int width) const;
    int numShown() const;

    /** The height the shown inputs need at width; 0 when none is shown. */
    int getHeightForWidth (int width) const;

    /** Takes the hidden-input mask over (channels beyond it count as shown). Returns whether the
        number of shown inputs changed.
    */
    bool setHiddenInputs (std::vector<bool> hidden);

    /** The hidden-input mask last set. */
    const std::vector<bool>& getHiddenInputs() const noexcept { return hiddenInputs; }

    /** The level states, index = input channel. */
    const std::vector<int>& getStates() const noexcept { return states; }

    void paint (juce::Graphics& g) override;

private:
    bool isHidden (size_t channel) const;

    std::vector<int> states;
    std::vector<bool> hiddenInputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputActivityStrip)
};
