#pragma once

#include "services/ActiveRequestRegistry.h"
#include "services/Announcement.h"
#include "services/WebService.h"

#include <atomic>
#include <functional>
#include <juce_events/juce_events.h>

namespace bramble
{

//==============================================================================
/**
    Fetches the news file and parses it on its own worker. Call on the message thread; the list
    comes back there, and only when the fetch succeeded, so a failure leaves the caller's list;
    a failure is told there too.
    The destructor cancels a running fetch, waiting at most the options' shutdownWaitMs.
*/
class AnnouncementsClient
{
public:
    explicit AnnouncementsClient (WebRequestOptions options = WebService::defaultOptions());
    ~AnnouncementsClient();

    /** onLoaded (may be empty) gets the items meant for this program, possibly none; onFailed
        (may be empty) runs instead when the file could not be fetched. */
    void fetch (std::function<void (std::vector<Announcement>)> onLoaded, std::function<void()> onFailed = {});

private:
    WebRequestOptions options;
    juce::ThreadPool pool { 1 };
    std::shared_ptr<ActiveRequestRegistry> registry = std::make_shared<ActiveRequestRegistry>();

    /** The number of items of the wrong type the last fetch skipped, shared with the worker. */
    std::shared_ptr<std::atomic<int>> lastWrongTypeCount = std::make_shared<std::atomic<int>> (0);

    JUCE_DECLARE_NON_COPYABLE (AnnouncementsClient)
};

} // namespace bramble
