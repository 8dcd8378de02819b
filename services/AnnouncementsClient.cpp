#include "services/AnnouncementsClient.h"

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

void AnnouncementsClient::fetch (std::function<void (std::vector<Announcement>)> onLoaded)
{
    pool.addJob ([reg = registry, opts = options, onLoaded] {
        const auto outcome = WebRequest::perform (reg, opts.baseAddress + "/announcements.json", false, {},
                                                  WebService::kMaxNewsBytes, opts);

        if (! outcome.succeeded())
            return;

        auto items = parseAnnouncements (outcome.response, WebService::kPlatform, WebService::kAppVersion,
                                         WebService::kChannel);

        if (onLoaded)
            juce::MessageManager::callAsync ([onLoaded, list = std::move (items)] { onLoaded (list); });
    });
}

} // namespace bramble
