#pragma once

#include "drums/DrumEngine.h"

#include <juce_core/juce_core.h>

namespace bramble::test
{

/** Pads whose single take is an impulse of height pad + 1 at frame 0, then silence. */
inline DrumEngine::PadSet impulsePads (int frames)
{
    DrumEngine::PadSet pads;

    for (int p = 0; p < DrumEngine::kNumPads; ++p)
    {
        juce::AudioBuffer<float> take (1, frames);
        take.clear();
        take.setSample (0, 0, (float) (p + 1));

        DrumEngine::Layer layer;
        layer.brightnessRef = 0.05f; // unfiltered above velocity 0.05
        layer.roundRobins.push_back (std::move (take));
        pads[(size_t) p].layers.push_back (std::move (layer));
    }

    return pads;
}

/** The framework's high-resolution clock in seconds, the time base of pad hits. */
inline double nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

} // namespace bramble::test
