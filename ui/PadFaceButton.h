#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A text button drawn as a pad that blends into its panel's gradient and lights up in the
    warm colour when pressed or on (the drum-machine panel's section buttons). Message thread.
*/
class PadFaceButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    static constexpr juce::uint32 kLitTextColour = 0xff1a1408;

    /** How lit the face is: 0.9 pressed, else 0.62 on, else 0. */
    static float lightLevel (bool down, bool on) noexcept;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
