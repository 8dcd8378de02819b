#pragma once

#include "services/ActiveRequestRegistry.h"
#include "services/WebService.h"

#include <juce_events/juce_events.h>

namespace bramble
{

//==============================================================================
/**
    Anonymous usage events, sent only after the user chose to send them. The choice and the
    install id live in the settings file (AppSettings::get() unless a store is given). Call on
    the message thread; events are posted one after another on its own worker, fire and forget.
*/
class Analytics
{
public:
    explicit Analytics (WebRequestOptions options = WebService::defaultOptions());
    ~Analytics();

    bool isEnabled() const { return enabled; }
    bool isConsentChosen() const { return consentChosen; }

    /** Records the user's choice and saves it; turning events on makes sure an install id exists. */
    void setEnabled (bool on);

    /** The install id, made and stored on first use. */
    juce::String ensureInstallId();

    void logEvent (const juce::String& name);
    void logEvent (const juce::String& name, double value);

    /** Builds and posts one event, only when the user chose and said yes. */
    void dispatch (const juce::String& name, bool hasValue, double value);

    /** Queues one POST of a ready payload; a blank one sends nothing. */
    void post (const juce::String& json);

private:
    WebRequestOptions options;
    juce::ThreadPool pool { 1 };
    std::shared_ptr<ActiveRequestRegistry> registry = std::make_shared<ActiveRequestRegistry>();
    bool enabled = false;
    bool consentChosen = false;
    juce::String installId;

    JUCE_DECLARE_NON_COPYABLE (Analytics)
};

} // namespace bramble
