#pragma once

#include "ui/DrawnText.h"
#include "ui/PadGridComponent.h"

//==============================================================================
/**
    One pad of the grid: reports taps with their velocity, glows and fades on the clock's
    30 Hz ticks. The halo round it is painted by its panel. Message thread.
*/
class PadGridComponent::Pad : public juce::Component
{
public:
    using HitCallback = std::function<void (int index, float velocity)>;
    using VelocityFunction = std::function<float (const juce::MouseEvent&, juce::Rectangle<float>)>;

    Pad (int index, juce::String label, HitCallback onHit, VelocityFunction velocityFor);

    /** Glows at strength (0.4..1) and fades as after a tap. */
    void strike (float strength);

    /** Repaints the pad and the halo round it: the parent's area of the bounds grown by
        kGlowMargin (the pad itself when it has no parent). */
    void repaintWithGlow();

    /** The parent's area that repaintWithGlow repaints. */
    juce::Rectangle<int> getGlowArea() const;

    void setLabel (const juce::String& newLabel);
    const juce::String& getLabel() const noexcept { return label; }
    /** The label as paint draws it: a long name on a narrow pad in a smaller font, down to a
        floor below which its end is cut with an ellipsis. */
    DrawnText getLabelText() const;
    /** The face's colour behind the label (the middle of its gradient), as glow and hover make it. */
    juce::Colour getLabelFace() const;

    /** Sets the glow (0..1, not a number counting as 0) and hover look and stops any fade. */
    void setDisplayState (float newGlow, bool hovered);

    float getGlow() const noexcept { return glow; }
    bool isHovered() const noexcept { return hover; }
    bool isFading() const noexcept { return fading; }
    int getIndex() const noexcept { return index; }

    void setClock (bramble::UiClock& newClock) noexcept { clock = &newClock; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    std::pair<juce::Colour, juce::Colour> faceColours() const;
    void startFading();
    void scheduleFadeTick();
    void fadeTick();

    int index;
    juce::String label;
    HitCallback onHit;
    VelocityFunction velocityFor;
    float glow = 0.0f;
    bool hover = false;
    bool fading = false;
    /** Ticks scheduled before the latest start or stop see another generation and do nothing. */
    int fadeGeneration = 0;
    bramble::UiClock* clock = &bramble::UiClock::framework();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pad)
};
