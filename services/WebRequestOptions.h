#pragma once

#include <juce_core/juce_core.h>

namespace bramble
{

//==============================================================================
/** Where the web clients send their requests and how long each may take. Tests shorten the
    limits; the program keeps the defaults.
*/
struct WebRequestOptions
{
    /** The service's address without a trailing slash: WebService::getBaseAddress(). */
    juce::String baseAddress;

    /** The time allowed for opening the connection. */
    int connectTimeoutMs = 15000;

    /** The time allowed for the whole request, connecting included; the stream is cancelled then. */
    int deadlineMs = 30000;

    /** How long a client's destructor waits for a running request after cancelling it. */
    int shutdownWaitMs = 4000;
};

} // namespace bramble
