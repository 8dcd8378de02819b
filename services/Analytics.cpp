/*
 * Turns named events into JSON posts, gated by a stored consent. The constructor loads the choice
 * and install id from the settings, setEnabled() changes and saves them, and both logEvent() forms
 * go through dispatch(), which checks the consent, fills in the event and hands the payload to
 * post() for the worker.
 */
#include "services/Analytics.h"

#include "core/AppSettings.h"
#include "services/UsagePayloads.h"
#include "services/WebRequest.h"

namespace bramble
{

namespace
{

constexpr const char* kEnabledKey = "analyticsEnabled";
constexpr const char* kChosenKey = "analyticsConsentChosen";
constexpr const char* kInstallIdKey = "analyticsInstallId";

} // namespace

Analytics::Analytics (WebRequestOptions optionsToUse) : options (std::move (optionsToUse))
{
    auto& store = AppSettings::get();
    enabled = store.getBoolValue (kEnabledKey, false);
    consentChosen = store.getBoolValue (kChosenKey, false);
    installId = store.getValue (kInstallIdKey);
}

Analytics::~Analytics()
{
    // Cancelling comes first, so that a request in progress can end within the wait that follows.
    // Jobs hold their own reference to the registry, so the reset drops only this one.
    registry->shutDown();
    pool.removeAllJobs (true, options.shutdownWaitMs);
    registry.reset();
    installId = {};
}

void Analytics::setEnabled (bool on)
{
    auto& store = AppSettings::get();
    enabled = on;
    consentChosen = true;
    store.setValue (kEnabledKey, on);
    store.setValue (kChosenKey, true);

    if (on)
        ensureInstallId();

    store.saveIfNeeded();
}

juce::String Analytics::ensureInstallId()
{
    if (installId.isEmpty())
    {
        installId = newInstallId();
        auto& store = AppSettings::get();
        store.setValue (kInstallIdKey, installId);
        store.saveIfNeeded();
    }

    return installId;
}

void Analytics::logEvent (const juce::String& name)
{
    dispatch (name, false, 0.0);
}

void Analytics::logEvent (const juce::String& name, double value)
{
    dispatch (name, true, value);
}

// hasValue keeps a logged value of 0.0 apart from an event logged without a value.
void Analytics::dispatch (const juce::String& name, bool hasValue, double value)
{
    // A stored yes counts only once the question was answered: until then it is still showing.
    if (! enabled || ! consentChosen)
        return;

    AnalyticsEvent event;
    event.installId = ensureInstallId();
    event.platform = WebService::kPlatform;
    event.appVersion = WebService::kAppVersion;
    event.event = name;
    event.hasValue = hasValue;
    event.value = value;
    post (buildAnalyticsPayload (event));
}

void Analytics::post (const juce::String& json)
{
    if (json.trim().isEmpty())
        return;

    // The job captures copies and a shared registry, not this, so it does not touch the object's
    // members if it outlasts the wait in the destructor.
    pool.addJob ([reg = registry, opts = options, body = json] { WebRequest::perform (reg, opts.baseAddress + "/v1/events", true, body, WebService::kMaxResponseBytes, opts); });
}

} // namespace bramble
