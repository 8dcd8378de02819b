/*
 * Checks the functions that turn an analytics event or a feedback form into JSON text, and the one
 * that makes install ids. Payloads are parsed back with read(), and memberNames() then tells which
 * members an object has, so an extra, missing or moved member fails a test. An empty string from a
 * builder means that there is nothing to send.
 */
#include "services/UsagePayloads.h"

#include <gtest/gtest.h>

namespace
{

juce::var read (const juce::String& json)
{
    return juce::JSON::parse (json);
}

// Keeps the order in which the object holds its members, so a comparison with a StringArray checks
// the order too. A value that is not an object gives an empty list.
juce::StringArray memberNames (const juce::var& object)
{
    juce::StringArray names;

    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            names.add (p.name.toString());

    return names;
}

bramble::AnalyticsEvent event (const juce::String& name)
{
    return { "id", "linux", "0.488", name, false, 0.0 };
}

TEST (UsagePayloads, EventNamesAreTrimmedAndBlankOnesSendNothing)
{
    EXPECT_EQ (bramble::buildAnalyticsPayload (event (" \t\n ")), "");
    EXPECT_EQ (bramble::buildAnalyticsPayload (event ("")), "");

    const auto json = bramble::buildAnalyticsPayload (event ("  app_open \n"));
    EXPECT_FALSE (json.containsAnyOf ("\r\n"));
    EXPECT_EQ (memberNames (read (json)), juce::StringArray ({ "installId", "platform", "appVersion", "event" }));
    EXPECT_EQ (read (json)["event"].toString(), "app_open");
}

TEST (UsagePayloads, EventTextsAreCutTo120Characters)
{
    // The repeated character takes two bytes in UTF-8, so a limit that counted bytes would leave
    // 60 characters instead of 120.
    const auto long121 = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 121);
    const auto exactly120 = long121.substring (1);

    for (const auto& [text, expected] : { std::pair { long121, exactly120 }, std::pair { exactly120, exactly120 },
                                          std::pair { juce::String ("short"), juce::String ("short") } })
    {
        const auto payload = read (bramble::buildAnalyticsPayload ({ text, text, text, text, false, 0.0 }));

        for (const auto* member : { "installId", "platform", "appVersion", "event" })
            EXPECT_EQ (payload[member].toString(), expected) << member;
    }
}

TEST (UsagePayloads, AValueIsAFifthMemberOnlyWhenAsked)
{
    auto withValue = event ("tempo");
    withValue.hasValue = true;
    // 0.125 has an exact binary form, so the trip through JSON text should not change it.
    withValue.value = 0.125;

    const auto payload = read (bramble::buildAnalyticsPayload (withValue));
    EXPECT_EQ (memberNames (payload).size(), 5);
    EXPECT_DOUBLE_EQ ((double) payload["value"], 0.125);
    EXPECT_FALSE (memberNames (read (bramble::buildAnalyticsPayload (event ("x")))).contains ("value"));
}

TEST (UsagePayloads, FeedbackCarriesTheAddressOnlyWithConsent)
{
    struct Case
    {
        const char* email;
        bool consent;
        const char* expected; // nullptr: no "email" member
    };

    const Case cases[] = {
        { "me@example.invalid", false, nullptr },
        { "   ", true, nullptr },
        { "", true, nullptr },
        { "  me@example.invalid \n", true, "me@example.invalid" },
        { "not an address", true, "not an address" },
    };

    for (const auto& c : cases)
    {
        const auto json = bramble::buildFeedbackPayload (" hello\n", "0.488", "linux", c.email, c.consent);
        const auto payload = read (json);
        EXPECT_FALSE (json.containsAnyOf ("\r\n"));
        EXPECT_EQ (payload["message"].toString(), "hello");
        EXPECT_EQ (memberNames (payload["context"]), juce::StringArray ({ "appVersion", "platform" }));
        EXPECT_EQ (payload["context"]["appVersion"].toString(), "0.488");
        EXPECT_EQ ((bool) payload["consent"], c.consent);

        // A blank address leaves the member out even with consent. A filled one is trimmed but not
        // checked for its form, so "not an address" goes out as it is.
        if (c.expected == nullptr)
            EXPECT_EQ (memberNames (payload), juce::StringArray ({ "message", "context", "consent" })) << c.email;
        else
            EXPECT_EQ (payload["email"].toString(), c.expected);
    }

    // A blank message gives no payload at all, even with an address and consent.
    EXPECT_EQ (bramble::buildFeedbackPayload (" \n\t", "0.488", "linux", "me@example.invalid", true), "");
}

TEST (UsagePayloads, InstallIdsAreFreshDashedLowerCaseUuids)
{
    const auto a = bramble::newInstallId();
    const auto b = bramble::newInstallId();
    EXPECT_NE (a, b);

    for (const auto& id : { a, b })
    {
        // A wrong length ends the test here, so the loop below indexes only characters that exist.
        ASSERT_EQ (id.length(), 36);

        for (int i = 0; i < 36; ++i)
        {
            // The groups have 8, 4, 4, 4 and 12 digits, which puts the dashes at 8, 13, 18 and 23.
            if (i == 8 || i == 13 || i == 18 || i == 23)
                EXPECT_EQ (id[i], '-') << id;
            else
                EXPECT_TRUE (juce::String ("0123456789abcdef").containsChar (id[i])) << id;
        }
    }
}

} // namespace
