#pragma once

#include "services/WebRequestOptions.h"

namespace bramble
{

//==============================================================================
/**
    The address of the maker's web service and the identity values the clients send.

    There is no server yet: the address lies in the reserved ".invalid" domain, so no request
    reaches a real host. The environment variable kAddressVariable may point the program at a
    local server, but only in the form http://127.0.0.1:PORT; any other value is logged and
    ignored. Any thread.
*/
class WebService
{
public:
    WebService() = delete;

    static constexpr const char* kDefaultBaseAddress = "https://api.brambletune.invalid";
    static constexpr const char* kAddressVariable = "BRAMBLETUNE_SERVICE_ADDRESS";

    static constexpr const char* kPlatform = "linux";
    static constexpr const char* kAppVersion = "0.488";
    static constexpr const char* kChannel = "direct";

    /** Larger news files are refused. */
    static constexpr size_t kMaxNewsBytes = 256 * 1024;

    /** Larger answers to the other requests are refused. */
    static constexpr size_t kMaxResponseBytes = 64 * 1024;

    /** The base address for a value of kAddressVariable (empty when unset). */
    static juce::String resolveBaseAddress (const juce::String& overrideValue);

    /** resolveBaseAddress of the process's environment. */
    static juce::String getBaseAddress();

    /** The options with getBaseAddress() and the default limits. */
    static WebRequestOptions defaultOptions();
};

} // namespace bramble
