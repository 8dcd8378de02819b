/*
 * Builds the JSON bodies for usage events and feedback, and makes install ids. Both builders trim
 * their required text first and return an empty string if nothing is left, before any object is
 * allocated. The finished object goes through writeOneLine, which also disposes of it.
 */
#include "services/UsagePayloads.h"

namespace bramble
{

namespace
{

constexpr int kMaxFieldCharacters = 120;
constexpr int kDecimalPlaces = 15;

juce::String cut (const juce::String& text)
{
    return text.substring (0, kMaxFieldCharacters);
}

juce::String writeOneLine (juce::DynamicObject* object)
{
    // The temporary var takes a reference to the object and frees it on release, so callers must
    // not use their pointer afterwards.
    return juce::JSON::toString (juce::var (object), true, kDecimalPlaces);
}

} // namespace

juce::String buildAnalyticsPayload (const AnalyticsEvent& event)
{
    const auto name = event.event.trim();

    if (name.isEmpty())
        return {};

    auto* object = new juce::DynamicObject();
    object->setProperty ("installId", cut (event.installId));
    object->setProperty ("platform", cut (event.platform));
    object->setProperty ("appVersion", cut (event.appVersion));
    object->setProperty ("event", cut (name));

    // An event without a value omits the property, which keeps it distinct from a value of 0.
    if (event.hasValue)
        object->setProperty ("value", event.value);

    return writeOneLine (object);
}

juce::String buildFeedbackPayload (const juce::String& message,
                                   const juce::String& appVersion,
                                   const juce::String& platform,
                                   const juce::String& email,
                                   bool consent)
{
    const auto text = message.trim();

    if (text.isEmpty())
        return {};

    auto* context = new juce::DynamicObject();
    context->setProperty ("appVersion", appVersion);
    context->setProperty ("platform", platform);

    auto* object = new juce::DynamicObject();
    object->setProperty ("message", text);
    // The outer object now holds the context and frees it along with itself.
    object->setProperty ("context", juce::var (context));
    object->setProperty ("consent", consent);

    if (const auto address = email.trim(); consent && address.isNotEmpty())
        object->setProperty ("email", address);

    return writeOneLine (object);
}

juce::String newInstallId()
{
    return juce::Uuid().toDashedString().toLowerCase();
}

} // namespace bramble
