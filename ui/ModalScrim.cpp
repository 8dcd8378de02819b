/*
 * Fills its bounds with partly transparent black, so what lies behind shows through dimmed.
 */
#include "ui/ModalScrim.h"

namespace
{
constexpr float kScrimAlpha = 0.55f;
}

ModalScrim::ModalScrim()
{
    setInterceptsMouseClicks (true, false);
    setVisible (false);
}

void ModalScrim::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (kScrimAlpha));
}
