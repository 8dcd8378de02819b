/*
 * Draws a menu row through the look-and-feel and lays a dot over its right end, coloured by the
 * loudest channel in its span. The strip's change messages lead to currentState, whose result is
 * kept in shownState; paint uses that stored value. Gaining a parent starts the listening and
 * losing it ends it.
 */
#include "ui/InputLevelMenuItem.h"

namespace
{
constexpr int kDotWidthAllowance = 24;
constexpr float kDotSlot = 30.0f;
constexpr float kDotInset = 10.5f;
} // namespace

//==============================================================================
InputLevelMenuItem::InputLevelMenuItem (juce::String nameToUse, std::function<bool()> isTickedToUse,
                                        InputActivityStrip& stripToMirror, int first, int count)
    : name (std::move (nameToUse)),
      isTicked (std::move (isTickedToUse)),
      strip (stripToMirror),
      firstChannel (first),
      channelCount (count)
{
}

InputLevelMenuItem::~InputLevelMenuItem()
{
    // The row can be destroyed while it still has a parent, and the strip would then keep a
    // dangling listener.
    strip.removeChangeListener (this);
}

int InputLevelMenuItem::currentState() const
{
    if (channelCount <= 0)
        return 0;

    const auto& states = strip.getStates();
    const auto first = juce::jmax ((juce::int64) firstChannel, (juce::int64) 0);
    // Summed in 64 bits so that a large first channel plus count can't overflow. With 32 states,
    // first 30 and count 4 read channels 30 and 31 only.
    const auto end = juce::jmin ((juce::int64) firstChannel + (juce::int64) channelCount, (juce::int64) states.size());
    int highest = 0;

    for (auto channel = first; channel < end; ++channel)
        highest = juce::jmax (highest, states[(size_t) channel]);

    return highest;
}

void InputLevelMenuItem::getIdealSize (int& width, int& height)
{
    getLookAndFeel().getIdealPopupMenuItemSize (name, false, 0, width, height);
    width += kDotWidthAllowance;
}

void InputLevelMenuItem::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto ticked = isTicked != nullptr && isTicked();
    getLookAndFeel().drawPopupMenuItem (g, bounds, false, true, isItemHighlighted(), ticked, false, name, {}, nullptr,
                                        nullptr);

    const auto dotSize = InputActivityStrip::kDotSize;
    // The dot's left edge lies 30 - 10.5 = 19.5 pixels from the right edge.
    const juce::Rectangle<float> dot ((float) bounds.getRight() - kDotSlot + kDotInset,
                                      (float) bounds.getY() + ((float) bounds.getHeight() - dotSize) * 0.5f, dotSize,
                                      dotSize);
    InputActivityStrip::paintDot (g, dot, shownState);
}

void InputLevelMenuItem::parentHierarchyChanged()
{
    if (getParentComponent() != nullptr)
    {
        // Read afresh, because changes sent while the row had no parent were not heard.
        shownState = currentState();
        strip.addChangeListener (this);
    }
    else
    {
        strip.removeChangeListener (this);
    }
}

void InputLevelMenuItem::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto state = currentState();

    // Changes in channels outside the span, or below its loudest, cause no repaint.
    if (state != shownState)
    {
        shownState = state;
        repaint();
    }
}
