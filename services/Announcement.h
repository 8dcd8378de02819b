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

/** The items of a news file meant for this platform, version and channel, in file order.
    Text that fails the untrusted-JSON check (bramble::UntrustedJson) or holds no
    "announcements" array gives an empty list. Items whose id holds a line break are skipped:
    seen ids are stored one a line. Pure; any thread.
*/
std::vector<Announcement> parseAnnouncements (const juce::String& json,
                                              const juce::String& platform,
                                              const juce::String& appVersion,
                                              const juce::String& channel);

/** The number of items whose id is not in seenIds (case-sensitive). */
int countUnseenAnnouncements (const std::vector<Announcement>& items, const juce::StringArray& seenIds);

} // namespace bramble
