#pragma once

#include <juce_core/juce_core.h>

namespace bramble
{

//==============================================================================
/**
    The usage-event switch the main window shows: whether events may be sent and whether the
    user has answered the consent question, both kept in the settings. Sending is not built
    yet: logEvent sends nothing.

    Message thread.
*/
class Analytics
{
public:
    /** Reads "analyticsEnabled" and "analyticsConsentChosen" (both false when absent). */
    Analytics();

    bool isEnabled() const noexcept { return enabled; }
    bool hasConsentBeenChosen() const noexcept { return consentChosen; }

    /** Stores the choice under both keys: the user has now chosen. */
    void setEnabled (bool shouldBeEnabled);

    /** Sends nothing yet. */
    void logEvent (const juce::String& name);

private:
    bool enabled = false;
    bool consentChosen = false;

    JUCE_DECLARE_NON_COPYABLE (Analytics)
};

} // namespace bramble
