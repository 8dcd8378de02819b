/*
 * Chooses the base address for the web clients: the built-in one, or a loopback address from the
 * environment. An override in another form is logged and ignored.
 */
#include "services/WebService.h"

#include "core/DevLog.h"

namespace bramble
{

namespace
{

bool isLoopbackAddress (const juce::String& value)
{
    const juce::String prefix ("http://127.0.0.1:");

    if (! value.startsWith (prefix))
        return false;

    const auto port = value.substring (prefix.length());

    // "8080" passes, while "08080" and "8080/" do not. At most five digits also keep getIntValue
    // within range; "99999" gets this far and fails the limit below.
    if (port.isEmpty() || port.length() > 5 || ! port.containsOnly ("0123456789") || port[0] == '0')
        return false;

    return port.getIntValue() <= 65535;
}

} // namespace

juce::String WebService::resolveBaseAddress (const juce::String& overrideValue)
{
    if (overrideValue.isEmpty())
        return kDefaultBaseAddress;

    if (isLoopbackAddress (overrideValue))
        return overrideValue;

    DevLog::write (juce::String ("Services: ignored ") + kAddressVariable + " (only http://127.0.0.1:PORT is honoured)");
    return kDefaultBaseAddress;
}

juce::String WebService::getBaseAddress()
{
    return resolveBaseAddress (juce::SystemStats::getEnvironmentVariable (kAddressVariable, {}));
}

WebRequestOptions WebService::defaultOptions()
{
    WebRequestOptions options;
    options.baseAddress = getBaseAddress();
    return options;
}

} // namespace bramble
