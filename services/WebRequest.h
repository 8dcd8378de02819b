#pragma once

#include "services/ActiveRequestRegistry.h"
#include "services/WebRequestOptions.h"

#include <memory>

namespace bramble
{

//==============================================================================
/**
    One blocking HTTP request of a web client, run on the client's pool thread.

    The stream is entered in the registry while it connects and reads, so that the client's
    destructor can cancel it. Redirects are never followed (a POST would be sent again to
    wherever the answer points). The answer is read in chunks and refused once it passes
    maxResponseBytes, and a watchdog cancels the stream when the whole request outlasts the
    options' deadline.
*/
class WebRequest
{
public:
    WebRequest() = delete;

    struct Outcome
    {
        bool connected = false;
        bool streamError = false;
        bool tooLarge = false;
        bool timedOut = false;
        int status = 0;
        juce::String response;

        /** Connected, read in full within the limits, status 200..299. */
        bool succeeded() const;

        /** Connected and read without error, whatever the status. */
        bool gotAnswer() const;
    };

    /** GET when body is empty and post is false; a POST of body as JSON otherwise. */
    static Outcome perform (const std::shared_ptr<ActiveRequestRegistry>& registry,
                            const juce::String& address,
                            bool post,
                            const juce::String& body,
                            size_t maxResponseBytes,
                            const WebRequestOptions& options);
};

} // namespace bramble
