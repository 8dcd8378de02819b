#pragma once

#include <juce_core/juce_core.h>

namespace bramble
{

//==============================================================================
/** One anonymous usage event, as bramble::buildAnalyticsPayload writes it. */
struct AnalyticsEvent
{
    juce::String installId;
    juce::String platform;
    juce::String appVersion;
    juce::String event;
    bool hasValue = false;
    double value = 0.0;
};

} // namespace bramble
