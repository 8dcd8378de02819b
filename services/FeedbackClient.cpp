/*
 * Posts feedback JSON from a one-thread pool and turns each outcome into a flag and a sentence for
 * the user. send() queues a job around WebRequest::perform, and the job posts its result to the
 * message thread. Client and jobs share the registry, through which the destructor reaches a
 * request in progress.
 */
#include "services/FeedbackClient.h"

#include "services/WebRequest.h"

namespace bramble
{

FeedbackClient::FeedbackClient (WebRequestOptions optionsToUse) : options (std::move (optionsToUse))
{
}

FeedbackClient::~FeedbackClient()
{
    // Comes before the wait, so that a blocked request can end early instead of using up
    // shutdownWaitMs.
    registry->shutDown();
    pool.removeAllJobs (true, options.shutdownWaitMs);
    registry.reset();
}

juce::String FeedbackClient::serverReturnedText (int status)
{
    return "Could not send your feedback (server returned " + juce::String (status) + "). Please try again later.";
}

void FeedbackClient::send (const juce::String& jsonPayload, std::function<void (bool, juce::String)> onResult)
{
    if (jsonPayload.trim().isEmpty())
    {
        if (onResult)
            juce::MessageManager::callAsync ([onResult] { onResult (false, kNothingText); });

        return;
    }

    // The job captures copies and not this, so it touches no member of the client.
    pool.addJob ([reg = registry, opts = options, body = jsonPayload, onResult] {
        const auto outcome = WebRequest::perform (reg, opts.baseAddress + "/v1/feedback", true, body,
                                                  WebService::kMaxResponseBytes, opts);
        const auto ok = outcome.succeeded();
        const auto text = ok ? juce::String (kSentText)
                             : (outcome.gotAnswer() ? serverReturnedText (outcome.status)
                                                    : juce::String (kUnreachableText));

        if (onResult)
            juce::MessageManager::callAsync ([onResult, ok, text] { onResult (ok, text); });
    });
}

} // namespace bramble
