/*
 * Draws a menu row with a dot that follows a yes-or-no query instead of change messages. Gaining a
 * parent takes a first answer and starts the timer; each tick asks again and repaints on a
 * difference. paint reads the stored answer for the dot, while the tick mark is queried at every
 * paint.
 */
#include "ui/MidiActivityMenuItem.h"

#include "ui/InputActivityStrip.h"

namespace
{
constexpr int kDotWidthAllowance = 24;
constexpr float kDotFromRight = 19.5f;
constexpr int kSignalState = 2;
constexpr int kSilentState = 0;
} // namespace

//==============================================================================
MidiActivityMenuItem::MidiActivityMenuItem (juce::String itemText, std::function<bool()> isSelectedToUse,
                                            std::function<bool()> isActiveToUse)
    : text (std::move (itemText)),
      isSelected (std::move (isSelectedToUse)),
      isActive (std::move (isActiveToUse))
{
}

MidiActivityMenuItem::~MidiActivityMenuItem()
{
    // Ends the callbacks before the queries they use are destroyed.
    stopTimer();
}

bool MidiActivityMenuItem::showsTick() const
{
    return isSelected != nullptr && isSelected();
}

bool MidiActivityMenuItem::poll() const
{
    return isActive != nullptr && isActive();
}

void MidiActivityMenuItem::getIdealSize (int& width, int& height)
{
    getLookAndFeel().getIdealPopupMenuItemSize (text, false, 0, width, height);
    // Widens the row beyond what the look-and-feel asks for its text, to make room for the dot.
    width += kDotWidthAllowance;
}

void MidiActivityMenuItem::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    getLookAndFeel().drawPopupMenuItem (g, bounds, false, true, isItemHighlighted(), showsTick(), false, text, {},
                                        nullptr, nullptr);

    const auto size = InputActivityStrip::kDotSize;
    const juce::Rectangle<float> dot ((float) bounds.getRight() - kDotFromRight,
                                      (float) bounds.getY() + ((float) bounds.getHeight() - size) * 0.5f, size, size);
    InputActivityStrip::paintDot (g, dot, lastActive ? kSignalState : kSilentState);
}

void MidiActivityMenuItem::parentHierarchyChanged()
{
    if (getParentComponent() != nullptr)
    {
        // Polled before the timer starts, so the first paint is already right and needs no tick.
        lastActive = poll();
        startTimerHz (kPollHz);
    }
    else
    {
        stopTimer();
    }
}

void MidiActivityMenuItem::timerCallback()
{
    const auto active = poll();

    if (active != lastActive)
    {
        lastActive = active;
        repaint();
    }
}
