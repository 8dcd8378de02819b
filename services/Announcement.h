#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace bramble
{

//==============================================================================
/** One news item meant for this program. url is empty or a safe https address. */
struct Announcement
{
    juce::String id;
    juce::String title;
    juce::String message;
    juce::String url;
};

/** A news item whose id is longer than this is skipped: seen ids are stored in the settings. */
static constexpr int kMaxAnnouncementIdLength = 64;

/** The most seen ids that are remembered. */
static constexpr int kMaxSeenAnnouncements = 100;

/** The items of a news file meant for this platform, version and channel, in file order.
    Text that fails the untrusted-JSON check (bramble::UntrustedJson) or holds no
    "announcements" array gives an empty list. Items whose id holds a line break or is longer
    than kMaxAnnouncementIdLength are skipped: seen ids are stored one a line. Items with an
    id, title, message, url or version that is an object or an array are skipped too, and
    counted in skippedOfWrongType when it is given. Pure; any thread.
*/
std::vector<Announcement> parseAnnouncements (const juce::String& json,
                                              const juce::String& platform,
                                              const juce::String& appVersion,
                                              const juce::String& channel,
                                              int* skippedOfWrongType = nullptr);

/** The ids to remember as seen once the items were shown: those of the first
    kMaxSeenAnnouncements items, the news listing its newest first; older ones are dropped.
*/
juce::StringArray seenAnnouncementIds (const std::vector<Announcement>& items);

/** The number of items whose id is not in seenIds (case-sensitive), among the items whose ids
    seenAnnouncementIds keeps: those after them can never be remembered as seen.
*/
int countUnseenAnnouncements (const std::vector<Announcement>& items, const juce::StringArray& seenIds);

} // namespace bramble
