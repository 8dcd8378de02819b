/*
 * Downloads the news on a worker thread and reports back on the message thread. A job either
 * queues the failure callback and stops, or parses the response and queues the list. Jobs share
 * the registry and the last count of skipped items with the client through shared pointers.
 */
#include "services/AnnouncementsClient.h"

#include "core/DevLog.h"
#include "services/WebRequest.h"

namespace bramble
{

AnnouncementsClient::AnnouncementsClient (WebRequestOptions optionsToUse) : options (std::move (optionsToUse))
{
}

AnnouncementsClient::~AnnouncementsClient()
{
    registry->shutDown();
    pool.removeAllJobs (true, options.shutdownWaitMs);
    registry.reset();
}

void AnnouncementsClient::fetch (std::function<void (std::vector<Announcement>)> onLoaded, std::function<void()> onFailed)
{
    // Captures no this, so the job does not depend on the client's lifetime. A callback already
    // queued can run after the client is gone, so whatever it captures must still be valid then.
    pool.addJob ([reg = registry, opts = options, onLoaded, onFailed, logged = lastWrongTypeCount] {
        const auto outcome = WebRequest::perform (reg, opts.baseAddress + "/announcements.json", false, {},
                                                  WebService::kMaxNewsBytes, opts);

        if (! outcome.succeeded())
        {
            if (onFailed)
                juce::MessageManager::callAsync (onFailed);

            return;
        }

        // The count is stored even when it is 0: fetches that skip 2, 2, 0 and 2 items log at the
        // first and the last.
        int wrongType = 0;
        auto items = parseAnnouncements (outcome.response, WebService::kPlatform, WebService::kAppVersion,
                                         WebService::kChannel, &wrongType);

        // Once, not at every fetch of the same file.
        if (logged->exchange (wrongType) != wrongType && wrongType > 0)
            DevLog::write ("News: skipped " + juce::String (wrongType) + " item(s) whose fields have the wrong type");

        if (onLoaded)
            juce::MessageManager::callAsync ([onLoaded, list = std::move (items)] { onLoaded (list); });
    });
}

} // namespace bramble
