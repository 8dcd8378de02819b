#pragma once

#include "services/ActiveRequestRegistry.h"
#include "services/WebService.h"

#include <functional>
#include <juce_events/juce_events.h>

namespace bramble
{

//==============================================================================
/**
    Sends the feedback form to the web service, one request after another on its own worker.
    Call everything on the message thread; the outcome comes back there.

    The destructor cancels a running request and waits at most the options' shutdownWaitMs;
    the cancelled request's outcome is still posted, so callbacks must guard their target.
*/
class FeedbackClient
{
public:
    explicit FeedbackClient (WebRequestOptions options = WebService::defaultOptions());
    ~FeedbackClient();

    static constexpr const char* kSentText = "Thanks - your feedback was sent.";
    static constexpr const char* kNothingText = "There was nothing to send.";
    static constexpr const char* kUnreachableText = "Could not reach the server. Check your connection and try again.";

    /** Posts the payload; onResult (may be empty) runs later on the message thread, once, with
        the outcome and a text for the user. A blank payload sends nothing and fails.
    */
    void send (const juce::String& jsonPayload, std::function<void (bool ok, juce::String message)> onResult);

    /** The text for a status outside 200..299. */
    static juce::String serverReturnedText (int status);

private:
    WebRequestOptions options;
    juce::ThreadPool pool { 1 };
    std::shared_ptr<ActiveRequestRegistry> registry = std::make_shared<ActiveRequestRegistry>();

    JUCE_DECLARE_NON_COPYABLE (FeedbackClient)
};

} // namespace bramble
