#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace bramble::test
{

//==============================================================================
/** A run of glyphs one component drew in one colour, and the worst contrast they have with what
    was painted under them. */
struct ProbedText
{
    /** The component drawn over where the run starts, with its name or text. */
    juce::String owner;
    /** The text's colour laid over the face at its worst pixel, and that face. */
    juce::Colour text, face;
    float ratio = 21.0f;
    /** The run's box in the root component's coordinates. */
    juce::Rectangle<int> area;
    int glyphs = 0;
    /** The dots that end the run: 3 where a text was shortened with an ellipsis. */
    int trailingDots = 0;
    /** False for a disabled control, whose text may be dimmed. */
    bool enabled = true;

    juce::String describe() const;
};

/**
    Paints root and its children as they show, through a renderer that draws everything but the
    glyphs and reads, for each glyph, the face painted under it before it was drawn, at the pixels
    the glyph covers. So the colours checked are the ones the painting code sets, on the faces it
    paints. What shows below root is underneath, with backdrop (when set) painted over it in
    root's coordinates.
*/
std::vector<ProbedText> probeTexts (juce::Component& root, juce::Colour underneath, float scale = 2.0f,
                                    const std::function<void (juce::Graphics&)>& backdrop = {});

/** Sets every button of root's tree to state, as the mouse would. */
void setButtonStates (juce::Component& root, juce::Button::ButtonState state);

/** The runs of probeTexts (root, ...) of enabled controls below minRatio, one line each, with the
    buttons at rest and with each button hovered. */
juce::StringArray textsBelow (juce::Component& root, juce::Colour underneath, float minRatio, float scale = 2.0f,
                              const std::function<void (juce::Graphics&)>& backdrop = {});

} // namespace bramble::test
