/*
 * Turns input peaks into a packed grid of coloured dots. setLevels sorts each peak into one of
 * four states through stateForPeak, stores it by channel, and announces a difference by repaint
 * and change message. Hidden channels keep their state but take no cell. getHeightForWidth and
 * paint both use columnsForWidth and skip the same hidden channels, so the reported height matches
 * the grid drawn.
 */
#include "ui/InputActivityStrip.h"

#include <cmath>

namespace
{
const juce::Colour kSignal { 0xff5ad19a };
const juce::Colour kClip { 0xffe5484d };
constexpr float kFaintAlpha = 0.4f;
constexpr float kOutlineAlpha = 0.22f;

constexpr float kFloorDb = -100.0f;
constexpr float kFaintDb = -50.0f;
constexpr float kSignalDb = -20.0f;
constexpr float kClipDb = -0.1f;
} // namespace

//==============================================================================
InputActivityStrip::InputActivityStrip()
{
    setInterceptsMouseClicks (false, false);
    states.reserve ((size_t) kMaxInputs);
}

bool InputActivityStrip::setLevels (const float* peaks, int count)
{
    // The loop below reads one peak per state, so the array must hold count values, or kMaxInputs
    // if count is larger.
    count = peaks == nullptr ? 0 : juce::jlimit (0, kMaxInputs, count);

    const auto countChanged = (size_t) count != states.size();
    auto changed = countChanged;

    if (countChanged)
        states.resize ((size_t) count, 0);

    for (size_t i = 0; i < states.size(); ++i)
    {
        const auto state = stateForPeak (peaks[i]);

        if (state != states[i])
        {
            states[i] = state;
            changed = true;
        }
    }

    // Announced once, after the loop, so a listener that reads getStates() sees the complete new
    // set.
    if (changed)
    {
        repaint();
        sendChangeMessage();
    }

    return countChanged;
}

int InputActivityStrip::stateForPeak (float peak)
{
    // The negated test also sends NaN to silent and keeps zero and negative values out of log10.
    if (! (peak > 0.0f))
        return 0;

    // A peak of 0.5 is about -6 dB and gives 2; 0.01 is -40 dB and gives 1; 0.001 is -60 dB and
    // gives 0.
    const auto db = 20.0f * std::log10 (peak);

    if (! (db > kFloorDb))
        return 0;

    if (db >= kClipDb)
        return 3;

    if (db >= kSignalDb)
        return 2;

    return db >= kFaintDb ? 1 : 0;
}

void InputActivityStrip::paintDot (juce::Graphics& g, juce::Rectangle<float> area, int state)
{
    switch (state)
    {
        case 1:
            g.setColour (kSignal.withAlpha (kFaintAlpha));
            g.fillEllipse (area);
            break;
        case 2:
            g.setColour (kSignal);
            g.fillEllipse (area);
            break;
        case 3:
            g.setColour (kClip);
            g.fillEllipse (area);
            break;
        default:
            g.setColour (juce::Colours::white.withAlpha (kOutlineAlpha));
            // The stroke is centred on its path, so the half-pixel inset keeps the 1-pixel outline
            // inside area.
            g.drawEllipse (area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (area.getWidth() - 1.0f, 0.0f),
                           juce::jmax (area.getHeight() - 1.0f, 0.0f), 1.0f);
            break;
    }
}

//==============================================================================
int InputActivityStrip::columnsForWidth (int width) const
{
    // At least one column, which also keeps callers from dividing by zero.
    return juce::jmax (1, width / kCellWidth);
}

bool InputActivityStrip::isHidden (size_t channel) const
{
    return channel < hiddenInputs.size() && hiddenInputs[channel];
}

int InputActivityStrip::numShown() const
{
    int shown = 0;

    for (size_t i = 0; i < states.size(); ++i)
        if (! isHidden (i))
            ++shown;

    return shown;
}

int InputActivityStrip::getHeightForWidth (int width) const
{
    const auto shown = numShown();

    if (shown == 0)
        return 0;

    const auto columns = columnsForWidth (width);
    // Rounds up to whole rows: 7 shown in 3 columns make (7 + 2) / 3 = 3 rows, 42 pixels.
    return (shown + columns - 1) / columns * kCellHeight;
}

bool InputActivityStrip::setHiddenInputs (std::vector<bool> hidden)
{
    // Counted before the mask is replaced. Hiding one input while showing another repaints but
    // returns false.
    const auto shownBefore = numShown();
    hiddenInputs = std::move (hidden);
    repaint();
    return numShown() != shownBefore;
}

void InputActivityStrip::paint (juce::Graphics& g)
{
    const auto columns = columnsForWidth (getWidth());
    const auto half = kDotSize * 0.5f;
    // Counts shown dots rather than channels, so hidden inputs leave no gap.
    int k = 0;

    for (size_t i = 0; i < states.size(); ++i)
    {
        if (isHidden (i))
            continue;

        const auto column = k % columns;
        const auto row = k / columns;
        const juce::Rectangle<float> area ((float) (column * kCellWidth) + 8.0f - half,
                                           (float) (row * kCellHeight) + 7.0f - half, kDotSize, kDotSize);
        paintDot (g, area, states[i]);
        ++k;
    }
}
