/*
 * Feeds JSON texts to the announcement parser and checks which items survive, in what form, and
 * how many are reported as skipped. Most tests go through parse, which fixes the platform, version
 * and channel, so that only the JSON varies. The remaining checks cover the bookkeeping of seen
 * ids: which are kept, and how unseen items are counted against them.
 */
#include "services/Announcement.h"

#include <gtest/gtest.h>

namespace
{

using bramble::Announcement;

// Every filter case below is to be read against these values: linux, 0.488 and direct.
std::vector<Announcement> parse (const juce::String& json)
{
    return bramble::parseAnnouncements (json, "linux", "0.488", "direct");
}

/** A file with one item: id "n", title and message "t", plus the given members. */
juce::String oneItem (const juce::String& extraMembers)
{
    // The extra members are inserted as raw JSON, so a case can give a member any type. The comma
    // is added only when there are some, because JSON allows none before the closing brace.
    return R"({"announcements": [{"id": "n", "title": "t", "message": "m")"
           + (extraMembers.isEmpty() ? juce::String() : ", " + extraMembers) + "}]}";
}

juce::StringArray ids (const std::vector<Announcement>& items)
{
    juce::StringArray result;

    for (const auto& item : items)
        result.add (item.id);

    return result;
}

TEST (Announcements, TextThatIsNoNewsFileGivesAnEmptyList)
{
    // A hundred thousand nested arrays: the parser has to return an empty list and not run out of
    // stack.
    const juce::String deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);

    // Covers empty text, a wrong top level, an "announcements" member that is no array, deep
    // nesting, an id number too large for 64 bits and text after the closing brace. One such fault
    // empties the whole list.
    for (const auto& text : { juce::String(), juce::String ("[]"), juce::String ("{}"), juce::String ("not json"),
                              juce::String (R"({"announcements": {}})"), juce::String (R"({"announcements": "x"})"),
                              R"({"announcements": [)" + deep + "]}", deep,
                              juce::String (R"({"announcements": [{"id": 123456789012345678901234567890, "title": "t", "message": "m"}]})"),
                              oneItem ("") + " trailing" })
        EXPECT_TRUE (parse (text).empty()) << text.substring (0, 80);
}

TEST (Announcements, ItemsPassTheRequiredMembersAndFilters)
{
    struct Case
    {
        const char* members;
        bool kept;
    };

    // Names match in any case, and an empty or non-array platform list does not filter. Both
    // version bounds are inclusive. The results fit a comparison of the number after the dot
    // alone: "1.0" counts as 0, so as a minimum it keeps the item and as a maximum it drops it,
    // while "490" counts as 490 and is above 488.
    const Case cases[] = {
        { "", true },
        { R"("platforms": ["Linux", "other"])", true },
        { R"("platforms": ["other"])", false },
        { R"("platforms": [])", true },
        { R"("platforms": "other")", true },
        { R"("channels": ["DIRECT"])", true },
        { R"("channels": ["store"])", false },
        { R"("minVersion": "0.488", "maxVersion": "0.488")", true },
        { R"("minVersion": "0.489")", false },
        { R"("maxVersion": "0.487")", false },
        { R"("minVersion": "1.0")", true },
        { R"("maxVersion": "1.0")", false },
        { R"("minVersion": "490")", false },
        { R"("minVersion": "")", true },
        { R"("minVersion": 487, "maxVersion": 0.489)", true },
        { R"("minVersion": 489)", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parse (oneItem (c.members)).size(), c.kept ? 1u : 0u) << c.members;
}

TEST (Announcements, RequiredTextsAndIdsAreChecked)
{
    struct Case
    {
        const char* item;
        const char* id; // nullptr: skipped
    };

    // Texts are trimmed before the check for emptiness, so a title of blanks is missing. A number
    // is accepted as an id and becomes text, but an id with a line break inside is refused.
    const Case cases[] = {
        { R"({"id": 7, "title": "t", "message": "m"})", "7" },
        { R"({"id": " a ", "title": " t ", "message": " m "})", "a" },
        { R"({"id": "a", "title": "   ", "message": "m"})", nullptr },
        { R"({"id": "a", "message": "m"})", nullptr },
        { R"({"id": "", "title": "t", "message": "m"})", nullptr },
        { R"({"id": "a\nb", "title": "t", "message": "m"})", nullptr },
        { R"({"id": "a\rb", "title": "t", "message": "m"})", nullptr },
        { R"("just text")", nullptr },
    };

    for (const auto& c : cases)
    {
        // The item is inserted whole, which also allows an entry that is no object, such as the
        // last case.
        const auto items = parse (juce::String (R"({"announcements": [)") + c.item + "]}");

        if (c.id == nullptr)
        {
            EXPECT_TRUE (items.empty()) << c.item;
        }
        else
        {
            ASSERT_EQ (items.size(), 1u) << c.item;
            EXPECT_EQ (items[0].id, c.id);
            EXPECT_EQ (items[0].title, "t");
            EXPECT_EQ (items[0].message, "m");
        }
    }
}

TEST (Announcements, OnlySafeHttpsLinksAreKept)
{
    struct Case
    {
        const char* url;
        const char* kept;
    };

    const Case cases[] = {
        { R"("https://example.invalid/a?b=c")", "https://example.invalid/a?b=c" },
        { R"("  https://example.invalid/x  ")", "https://example.invalid/x" },
        { R"("http://example.invalid/x")", "" },
        { R"("HTTPS://example.invalid/x")", "" },
        { R"x("javascript:alert(1)")x", "" },
        { R"("https://example.invalid/a b")", "" },
        { R"("https://example.invalid/a\"b")", "" },
        { R"("https://example.invalid/a'b")", "" },
        { R"("https://example.invalid/a`b")", "" },
        { R"("https://example.invalid/a\u0007b")", "" },
        { R"("https://example.invalid/a\tb")", "" },
        { R"("https://example.invalid/a\u0085b")", "" },
        { R"x("https://example.invalid/$(reboot)")x", "" },
        { "42", "" },
    };

    for (const auto& c : cases)
    {
        const auto items = parse (oneItem (juce::String ("\"url\": ") + c.url));
        // A refused link costs the item only its url; the item itself stays in the list.
        ASSERT_EQ (items.size(), 1u) << c.url;
        EXPECT_EQ (items[0].url, juce::String (c.kept)) << c.url;
    }
}

TEST (Announcements, ManyItemsKeepFileOrderWithoutGaps)
{
    juce::StringArray items;
    juce::StringArray expected;

    for (int i = 0; i < 2000; ++i)
    {
        // Multiples of 3 fail the platform filter and multiples of 5 the version filter, as 500 is
        // above 488. That leaves 1, 2, 4, 7, 8, 11, 13, 14 and so on, eight in every fifteen.
        const auto platform = i % 3 == 0 ? "other" : "linux";
        items.add ("{\"id\": " + juce::String (i) + ", \"title\": \"t\", \"message\": \"m\", \"platforms\": [\"" + platform
                   + "\"], \"minVersion\": " + juce::String (i % 5 == 0 ? 500 : 400) + "}");

        if (i % 3 != 0 && i % 5 != 0)
            expected.add (juce::String (i));
    }

    EXPECT_EQ (ids (parse ("{\"announcements\": [" + items.joinIntoString (",") + "]}")), expected);
}

TEST (Announcements, UnseenItemsAreCountedByExactId)
{
    const std::vector<Announcement> abc { { "a", "t", "m", {} }, { "b", "t", "m", {} }, { "c", "t", "m", {} } };

    EXPECT_EQ (bramble::countUnseenAnnouncements ({}, { "a" }), 0);
    EXPECT_EQ (bramble::countUnseenAnnouncements (abc, { "a", "b" }), 1);
    // "A" does not match the id "a", so all three still count as unseen.
    EXPECT_EQ (bramble::countUnseenAnnouncements (abc, { "A" }), 3);
    EXPECT_EQ (bramble::countUnseenAnnouncements (abc, {}), 3);
}

TEST (Announcements, ItemsWithFieldsOfTheWrongTypeAreSkippedAndCounted)
{
    struct Case
    {
        const char* item;
        bool kept;
    };

    // An object or array in a text, link or version field drops the item. A number or boolean is
    // turned into text, and a platforms member that is no array is ignored.
    const Case cases[] = {
        { R"({"id": "a", "title": {"x": 1}, "message": "m"})", false },
        { R"({"id": "a", "title": "t", "message": ["m"]})", false },
        { R"({"id": ["a"], "title": "t", "message": "m"})", false },
        { R"({"id": {}, "title": "t", "message": "m"})", false },
        { R"({"id": "a", "title": "t", "message": "m", "url": {"href": "https://example.invalid"}})", false },
        { R"({"id": "a", "title": "t", "message": "m", "minVersion": [1]})", false },
        { R"({"id": "a", "title": "t", "message": "m", "maxVersion": {}})", false },
        { R"({"id": "a", "title": 7, "message": true})", true },
        { R"({"id": "a", "title": "t", "message": "m", "platforms": "linux"})", true },
    };

    // Starts at -1, so a call that never writes the count fails even where 0 is expected.
    int skipped = -1;
    juce::StringArray items;

    for (const auto& c : cases)
    {
        items.add (c.item);
        EXPECT_EQ (bramble::parseAnnouncements (juce::String (R"({"announcements": [)") + c.item + "]}", "linux", "0.488", "direct", &skipped).size(),
                   c.kept ? 1u : 0u)
            << c.item;
        // The count is for this call alone: it returns to 0 on a good item after earlier bad ones.
        EXPECT_EQ (skipped, c.kept ? 0 : 1) << c.item;
    }

    const auto all = bramble::parseAnnouncements ("{\"announcements\": [" + items.joinIntoString (",") + "]}", "linux", "0.488", "direct", &skipped);
    // Both surviving items have the id "a", so equal ids are not merged.
    EXPECT_EQ (all.size(), 2u);
    EXPECT_EQ (skipped, 7);

    for (const auto& item : all)
        EXPECT_FALSE (item.title.contains ("Object") || item.message.contains ("[Array]")) << item.title << " " << item.message;
}

TEST (Announcements, IdsAreBoundedInLengthAndSeenIdsInNumber)
{
    const auto withId = [] (const juce::String& id) { return R"({"announcements": [{"id": ")" + id + R"(", "title": "t", "message": "m"}]})"; };

    // The limit itself is allowed and one character more is refused; an id that is too long drops
    // the item and is not shortened.
    EXPECT_EQ (ids (parse (withId (juce::String::repeatedString ("i", bramble::kMaxAnnouncementIdLength)))).size(), 1);
    EXPECT_TRUE (parse (withId (juce::String::repeatedString ("i", bramble::kMaxAnnouncementIdLength + 1))).empty());
    EXPECT_TRUE (parse (withId (juce::String::repeatedString ("&", 200000))).empty());

    // The news lists its newest first: the oldest are the ones left out.
    std::vector<Announcement> items;

    // Fifty more items than can be remembered, with 0 as the newest.
    for (int i = 0; i < bramble::kMaxSeenAnnouncements + 50; ++i)
        items.push_back ({ juce::String (i), "t", "m", {} });

    const auto seen = bramble::seenAnnouncementIds (items);
    ASSERT_EQ (seen.size(), bramble::kMaxSeenAnnouncements);
    EXPECT_EQ (seen[0], "0");
    EXPECT_EQ (seen[seen.size() - 1], juce::String (bramble::kMaxSeenAnnouncements - 1));
    // The last 50 ids are not in seen, yet the count is 0: only the first kMaxSeenAnnouncements
    // items are counted. Otherwise those 50 would stay unseen for good. With nothing seen, the
    // same bound caps the count in the next line.
    EXPECT_EQ (bramble::countUnseenAnnouncements (items, seen), 0);
    EXPECT_EQ (bramble::countUnseenAnnouncements (items, {}), bramble::kMaxSeenAnnouncements);
}

} // namespace
