/*
 * Draws an animated background with one halo and one caption for each entry of kStates. resized()
 * places both from the same centre, and a timer on the message thread asks for the repaints that
 * move the animation on.
 */
#include "BackgroundPage.h"

#include "ui/TrackControlComponent.h"

namespace
{
constexpr int kFramesPerSecond = 10;
constexpr float kRingRadius = 70.0f;

constexpr LoopStateMachine::State kStates[] = {
    LoopStateMachine::State::Recording,
    LoopStateMachine::State::Overdub,
    LoopStateMachine::State::Playing,
    LoopStateMachine::State::Stopped,
};
} // namespace

BackgroundPage::BackgroundPage()
{
    // Captions are added in the order of kStates, since resized() uses one index for both.
    for (const auto state : kStates)
    {
        auto* caption = captions.add (std::make_unique<juce::Label> (juce::String(), TrackControlComponent::stateName (state)));
        caption->setJustificationType (juce::Justification::centred);
        caption->setColour (juce::Label::textColourId, TrackControlComponent::colourForState (state));
        addAndMakeVisible (caption);
    }

    background.attachTo (*this);
    startTimerHz (kFramesPerSecond);
}

BackgroundPage::~BackgroundPage()
{
    stopTimer();
}

void BackgroundPage::resized()
{
    const auto count = (int) std::size (kStates);
    const auto step = (float) getWidth() / (float) count;
    // At 800 by 400 the step is 200, the centres lie at x = 100, 300, 500 and 700 and y = 180, and
    // the captions start at 180 + 77 + 12 = 269.
    const auto y = (float) getHeight() * 0.45f;
    std::vector<ShaderBackground::Circle> circles;

    for (int i = 0; i < count; ++i)
    {
        const auto x = step * ((float) i + 0.5f);
        circles.push_back ({ x, y, kRingRadius, TrackControlComponent::colourForState (kStates[(size_t) i]) });
        captions[i]->setBounds (juce::roundToInt (x - step / 2), juce::roundToInt (y + kRingRadius * 1.1f + 12),
                                juce::roundToInt (step), 24);
    }

    background.setCircles (std::move (circles));
}

void BackgroundPage::timerCallback()
{
    background.triggerRepaint();
}
