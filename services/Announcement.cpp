/*
 * Filters a downloaded news file down to the items that concern this program, and works out which
 * of them are new to the user. Parsing goes from cheap shape checks to required fields, link,
 * platform and channel lists and finally the build range; an item failing a check is dropped
 * without ending the loop, except that a bad link is only blanked. The two functions for seen ids
 * apply the same limit and must keep doing so.
 */
#include "services/Announcement.h"

#include "core/UntrustedJson.h"

namespace bramble
{

namespace
{

// Takes the number after the last dot: "1.4.27" gives 27, "27" gives 27 and "1.4.x" gives 0. The
// earlier parts are not compared, so the last number has to keep rising across releases for the
// version range to work.
int buildNumber (const juce::String& version)
{
    const auto dot = version.lastIndexOfChar ('.');
    return (dot < 0 ? version : version.substring (dot + 1)).getIntValue();
}

/** An https address without blanks, quotes, control characters or "$(". */
bool isSafeLink (const juce::String& url)
{
    if (! url.startsWith ("https://") || url.contains ("$("))
        return false;

    // Walks whole characters, not bytes. The upper range, 0x7f to 0x9f, covers delete and the
    // second block of control characters.
    for (auto p = url.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (juce::CharacterFunctions::isWhitespace (c) || c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == '"'
            || c == '\'' || c == '`')
            return false;
    }

    return true;
}

/** True when list is not a non-empty array, or holds wanted ignoring case. */
bool passesListFilter (const juce::var& list, const juce::String& wanted)
{
    const auto* entries = list.getArray();

    if (entries == nullptr || entries->isEmpty())
        return true;

    for (const auto& entry : *entries)
        if (entry.toString().equalsIgnoreCase (wanted))
            return true;

    return false;
}

/** True when a member read as text is absent or has a text form: not an object or array. */
bool isTextOrAbsent (const juce::var& item, const char* name)
{
    const auto& value = item.getProperty (name, {});
    return ! value.isObject() && ! value.isArray();
}

} // namespace

std::vector<Announcement> parseAnnouncements (const juce::String& json,
                                              const juce::String& platform,
                                              const juce::String& appVersion,
                                              const juce::String& channel,
                                              int* skippedOfWrongType)
{
    if (skippedOfWrongType != nullptr)
        *skippedOfWrongType = 0;

    std::vector<Announcement> result;
    juce::var root;

    if (UntrustedJson::parse (json, root).failed())
        return result;

    // The pointer comes from a temporary var but stays valid: a var shares its array by reference
    // count, and root still holds this one.
    const auto* items = root.getProperty ("announcements", {}).getArray();

    if (items == nullptr)
        return result;

    const auto ownBuild = buildNumber (appVersion);

    for (const auto& item : *items)
    {
        if (! item.isObject())
            continue;

        // Checked before the fields are read, because toString() gives objects and arrays some
        // text too, which would pass the test for empty fields. A number is accepted: an id of 42
        // becomes "42".
        if (! isTextOrAbsent (item, "id") || ! isTextOrAbsent (item, "title") || ! isTextOrAbsent (item, "message")
            || ! isTextOrAbsent (item, "url") || ! isTextOrAbsent (item, "minVersion") || ! isTextOrAbsent (item, "maxVersion"))
        {
            if (skippedOfWrongType != nullptr)
                ++*skippedOfWrongType;

            continue;
        }

        Announcement a { item.getProperty ("id", {}).toString().trim(),
                         item.getProperty ("title", {}).toString().trim(),
                         item.getProperty ("message", {}).toString().trim(),
                         item.getProperty ("url", {}).toString().trim() };

        // Runs on trimmed text, so a title of blanks counts as missing, while a line break at the
        // end of an id has already been cut off.
        if (a.id.isEmpty() || a.title.isEmpty() || a.message.isEmpty() || a.id.containsAnyOf ("\r\n")
            || a.id.length() > kMaxAnnouncementIdLength)
            continue;

        // The item stays and only loses its link, so the message still reaches the user.
        if (! isSafeLink (a.url))
            a.url = {};

        if (! passesListFilter (item.getProperty ("platforms", {}), platform)
            || ! passesListFilter (item.getProperty ("channels", {}), channel))
            continue;

        const auto minVersion = item.getProperty ("minVersion", {}).toString();
        const auto maxVersion = item.getProperty ("maxVersion", {}).toString();

        // Both ends of the range are inclusive: with minVersion "1.4.27" and maxVersion "1.4.30",
        // builds 27 to 30 pass and 26 and 31 do not. An empty bound is no bound.
        if (minVersion.isNotEmpty() && ownBuild < buildNumber (minVersion))
            continue;

        if (maxVersion.isNotEmpty() && ownBuild > buildNumber (maxVersion))
            continue;

        result.push_back (std::move (a));
    }

    return result;
}

juce::StringArray seenAnnouncementIds (const std::vector<Announcement>& items)
{
    juce::StringArray ids;

    for (size_t i = 0; i < items.size() && i < (size_t) kMaxSeenAnnouncements; ++i)
        ids.add (items[i].id);

    return ids;
}

int countUnseenAnnouncements (const std::vector<Announcement>& items, const juce::StringArray& seenIds)
{
    int unseen = 0;

    // Uses the limit of seenAnnouncementIds: with 130 items only 100 ids are remembered, and
    // counting the rest would keep the result at 30 or more for good.
    for (size_t i = 0; i < items.size() && i < (size_t) kMaxSeenAnnouncements; ++i)
        if (! seenIds.contains (items[i].id))
            ++unseen;

    return unseen;
}

} // namespace bramble
