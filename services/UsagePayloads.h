#pragma once

#include "services/AnalyticsEvent.h"

namespace bramble
{

/** Pure builders of the JSON bodies the web clients post; any thread. Each returns one line of
    JSON, or an empty string when there is nothing to send.
*/

/** The usage event; empty when the trimmed event name is empty. Texts are cut to 120 characters. */
juce::String buildAnalyticsPayload (const AnalyticsEvent& event);

/** The feedback form; empty when the trimmed message is empty. The address goes out only with consent. */
juce::String buildFeedbackPayload (const juce::String& message,
                                   const juce::String& appVersion,
                                   const juce::String& platform,
                                   const juce::String& email,
                                   bool consent);

/** A fresh random install id: 36 characters, lower-case hexadecimal digits in groups of 8-4-4-4-12. */
juce::String newInstallId();

} // namespace bramble
