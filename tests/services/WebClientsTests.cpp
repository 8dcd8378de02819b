/*
 * Runs the feedback, announcements and analytics clients against a local HTTP server and checks
 * both what arrives there and what the callbacks report. A test first sets the server's answer for
 * a path, then starts a request and pumps messages until the outcome or the request shows up,
 * because callbacks do not run inside the call that starts them. Server records pile up over a
 * test, so indexes and counts depend on the order of sending. Clients are declared after their
 * server and so are destroyed before it. The analytics tests also share the AppSettings store.
 */
#include "LoopbackServer.h"

#include "core/AppSettings.h"
#include "services/Analytics.h"
#include "services/AnnouncementsClient.h"
#include "services/FeedbackClient.h"
#include "services/UsagePayloads.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{

using bramble::test::LoopbackServer;
using bramble::test::object;
using bramble::test::pumpUntil;

constexpr const char* kNewsPath = "/announcements.json";
constexpr const char* kFeedbackPath = "/v1/feedback";
constexpr const char* kEventsPath = "/v1/events";

/** Short limits, so that requests the server holds end quickly. */
bramble::WebRequestOptions shortLimits (const juce::String& address)
{
    return { address, 1000, 2000, 4000 };
}

// Holds the two arguments of a feedback callback. It is wrapped in std::optional where used, so
// "no callback yet" differs from "the send failed".
struct Result
{
    bool ok = false;
    juce::String text;
};

/** Sends one payload and waits for its outcome. */
std::optional<Result> sendFeedback (bramble::FeedbackClient& client, const juce::String& payload)
{
    // Stays empty if the callback does not run within the wait, while a failed send gives a value
    // with ok set to false.
    std::optional<Result> result;
    client.send (payload, [&result] (bool ok, juce::String text) { result = Result { ok, text }; });
    pumpUntil ([&] { return result.has_value(); }, 15000);
    return result;
}

/** A news file with one item for this program, padded with blanks to at least size bytes. */
juce::String newsFile (const juce::String& id, int size = 0)
{
    const auto text = R"({"announcements": [{"id": ")" + id + R"(", "title": "t", "message": "m"}]})";
    // Blanks after the closing brace are valid JSON, so the size can grow without a change to the
    // content. With the default size of 0 the difference is negative, and jmax turns it into no
    // padding.
    return text + juce::String::repeatedString (" ", juce::jmax (0, size - text.length()));
}

// Builds a list of answers for one path, which the server gives out one per request, in order.
juce::var sequence (std::initializer_list<juce::var> answers)
{
    juce::Array<juce::var> list;

    for (const auto& a : answers)
        list.add (a);

    return list;
}

//==============================================================================
TEST (WebClients, FeedbackOutcomesFollowTheStatus)
{
    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());
    bramble::FeedbackClient client (shortLimits (server.getAddress()));

    struct Case
    {
        int status;
        bool ok;
        juce::String text;
    };

    // 204 shows that success is not limited to 200, and 300 is the first status above the
    // successful range. For 199 the text is left empty, which means that only the failure is
    // checked and not its wording.
    const Case cases[] = {
        { 200, true, bramble::FeedbackClient::kSentText },
        { 204, true, bramble::FeedbackClient::kSentText },
        { 300, false, "Could not send your feedback (server returned 300). Please try again later." },
        { 404, false, "Could not send your feedback (server returned 404). Please try again later." },
        { 199, false, {} },
    };

    for (const auto& c : cases)
    {
        server.answer (kFeedbackPath, object ({ { "status", c.status } }));
        const auto result = sendFeedback (client, R"({"message": "hi"})");
        ASSERT_TRUE (result.has_value()) << c.status;
        EXPECT_EQ (result->ok, c.ok) << c.status;

        if (c.text.isNotEmpty())
        {
            EXPECT_EQ (result->text, c.text);
        }
    }
}

TEST (WebClients, OnlyThePostsCarryOneJsonContentType)
{
    // Events are sent only when both settings are true, so without these two lines the wait for
    // the second request would fail.
    AppSettings::get().setValue ("analyticsEnabled", true);
    AppSettings::get().setValue ("analyticsConsentChosen", true);

    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());
    server.answer (kNewsPath, object ({ { "body", newsFile ("a") } }));

    {
        // The inner block destroys all three clients before the requests are read, so nothing can
        // be added to the list afterwards.
        bramble::FeedbackClient feedback (shortLimits (server.getAddress()));
        bramble::AnnouncementsClient news (shortLimits (server.getAddress()));
        bramble::Analytics analytics (shortLimits (server.getAddress()));

        // Longer than 1 KiB, so that curl first asks whether it may send the body.
        ASSERT_TRUE (sendFeedback (feedback, bramble::buildFeedbackPayload (juce::String::repeatedString ("x", 4000), "0.488", "linux", {}, false))->ok);

        analytics.logEvent ("app_open");
        // Waits for the event before the fetch starts. The clients work independently, and the
        // indexes 0, 1 and 2 below need a fixed order of arrival.
        ASSERT_TRUE (pumpUntil ([&] { return server.requests().size() == 2; }));

        std::optional<std::vector<bramble::Announcement>> items;
        news.fetch ([&] (auto list) { items = list; });
        ASSERT_TRUE (pumpUntil ([&] { return items.has_value(); }));
        EXPECT_EQ (items->size(), 1u);
    }

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 3);

    for (const auto& r : requests)
    {
        const auto post = r["method"].toString() == "POST";
        // The first count takes the header with any value and the second only the JSON type. Both
        // being 1 rules out a second, different Content-Type on a post, and both being 0 shows
        // that the GET has none.
        EXPECT_EQ (LoopbackServer::countHeader (r, "Content-Type"), post ? 1 : 0) << r["path"].toString();
        EXPECT_EQ (LoopbackServer::countHeader (r, "Content-Type", "application/json"), post ? 1 : 0);
    }

    EXPECT_EQ (requests[0]["path"].toString(), kFeedbackPath);
    EXPECT_EQ (requests[0]["json"]["message"].toString().length(), 4000);
    EXPECT_EQ (requests[1]["path"].toString(), kEventsPath);
    EXPECT_EQ (requests[1]["json"]["event"].toString(), "app_open");
    // The id on the wire must be the one kept in the settings, not one made for this request
    // alone.
    EXPECT_EQ (requests[1]["json"]["installId"].toString(), AppSettings::get().getValue ("analyticsInstallId"));
    EXPECT_EQ (requests[2]["method"].toString(), "GET");
    EXPECT_EQ (requests[2]["path"].toString(), kNewsPath);
}

TEST (WebClients, TextSurvivesTheTripAndCutsCountCharacters)
{
    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());

    // Mixes characters of two, three and four UTF-8 bytes with quotes, a backslash and control
    // characters, which JSON must escape. An error in either the encoding or the escaping changes
    // the text that the server reads.
    const auto message = juce::String::fromUTF8 ("caf\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x98\x80 \"q\" \\ \x01\x1f tab\there\nline");
    // Each of these characters takes four bytes in UTF-8 and two units in UTF-16. A limit of 120
    // would therefore leave 30 of them if it counted bytes and 60 if it counted UTF-16 units.
    const auto emoji121 = juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x98\x80"), 121);

    {
        bramble::FeedbackClient feedback (shortLimits (server.getAddress()));
        bramble::Analytics analytics (shortLimits (server.getAddress()));
        ASSERT_TRUE (sendFeedback (feedback, bramble::buildFeedbackPayload (message, "0.488", "linux", {}, false))->ok);
        // Hands over a finished payload, because logEvent() is given just a name and offers no way
        // to choose the platform text.
        analytics.post (bramble::buildAnalyticsPayload ({ "id", emoji121, "0.488", "app_open", false, 0.0 }));
        ASSERT_TRUE (pumpUntil ([&] { return server.requests().size() == 2; }));
    }

    const auto requests = server.requests();
    EXPECT_EQ (requests[0]["json"]["message"].toString(), message);
    EXPECT_EQ (requests[1]["json"]["platform"].toString(), emoji121.substring (0, 120));
}

TEST (WebClients, TwoSendsArriveInOrderWithTheirOwnOutcomes)
{
    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());
    // The first answer is held back and the second is not. If the client ran both requests at
    // once, the second outcome would come first and the checks below would fail.
    server.answer (kFeedbackPath, sequence ({ object ({ { "status", 200 }, { "delay", 0.3 } }), object ({ { "status", 500 } }) }));
    bramble::FeedbackClient client (shortLimits (server.getAddress()));

    std::vector<std::pair<int, Result>> outcomes;
    client.send (R"({"message": "first"})", [&] (bool ok, juce::String text) { outcomes.push_back ({ 1, { ok, text } }); });
    client.send (R"({"message": "second"})", [&] (bool ok, juce::String text) { outcomes.push_back ({ 2, { ok, text } }); });
    ASSERT_TRUE (pumpUntil ([&] { return outcomes.size() == 2; }));

    EXPECT_EQ (outcomes[0].first, 1);
    EXPECT_TRUE (outcomes[0].second.ok);
    EXPECT_EQ (outcomes[1].first, 2);
    EXPECT_EQ (outcomes[1].second.text, bramble::FeedbackClient::serverReturnedText (500));

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 2);
    EXPECT_EQ (requests[0]["json"]["message"].toString(), "first");
    EXPECT_EQ (requests[1]["json"]["message"].toString(), "second");
}

TEST (WebClients, ABlankPayloadSendsNothingAndAnswersLater)
{
    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());
    bramble::FeedbackClient client (shortLimits (server.getAddress()));

    std::optional<Result> result;
    client.send (" \n\t ", [&] (bool ok, juce::String text) { result = Result { ok, text }; });
    // The callback must not run inside send(), even when there is nothing to wait for. Callers can
    // thus rely on the same order of events in both cases.
    EXPECT_FALSE (result.has_value());
    // An empty callback is allowed, so the client must test it before calling it.
    client.send ("", {});

    ASSERT_TRUE (pumpUntil ([&] { return result.has_value(); }));
    EXPECT_FALSE (result->ok);
    EXPECT_EQ (result->text, bramble::FeedbackClient::kNothingText);
    // Checked after the outcome has arrived, when a wrongly started request would have had some
    // time to reach the server.
    EXPECT_EQ (server.requests().size(), 0);
}

TEST (WebClients, EventsNeedAChosenYes)
{
    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());
    auto& store = AppSettings::get();

    struct Case
    {
        const char* enabled; // nullptr: key absent
        const char* chosen;
        bool sends;
    };

    // A missing key counts as no, and so does an enabled flag without a recorded choice. The
    // sending case has to stay last: it stores an install id that the loop does not remove, and
    // the cases before it expect no such key.
    const Case cases[] = {
        { nullptr, nullptr, false },
        { "1", nullptr, false },
        { "1", "0", false },
        { "0", "1", false },
        { "1", "1", true },
    };

    for (const auto& c : cases)
    {
        for (const auto& [key, value] : { std::pair { "analyticsEnabled", c.enabled }, std::pair { "analyticsConsentChosen", c.chosen } })
        {
            // Removes the key instead of writing a false value, since "never asked" and "said no"
            // are separate cases here.
            if (value == nullptr)
                store.removeValue (key);
            else
                store.setValue (key, value);
        }

        // The server is shared by all cases, so each one is judged by how many requests it adds.
        const auto before = server.requests().size();

        {
            bramble::Analytics analytics (shortLimits (server.getAddress()));
            analytics.logEvent ("app_open");
            // A blank name must add nothing even with consent. In the last case this makes the
            // expected growth 1 and not 2.
            analytics.logEvent ("   ");

            if (c.sends)
            {
                ASSERT_TRUE (pumpUntil ([&] { return server.requests().size() == before + 1; }));
            }
        }

        // Counted after the block has destroyed the client, so a request still under way at the
        // end of the block is not missed as easily.
        EXPECT_EQ (server.requests().size(), before + (c.sends ? 1 : 0)) << c.enabled << " " << c.chosen;

        if (! c.sends)
        {
            EXPECT_FALSE (store.containsKey ("analyticsInstallId"));
        }
    }
}

TEST (WebClients, TheFirstEventAfterOptingInCarriesTheNewId)
{
    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());

    {
        bramble::Analytics analytics (shortLimits (server.getAddress()));
        EXPECT_FALSE (analytics.isConsentChosen());
        // This event comes before any choice, so it must be dropped and not kept for later. It
        // must not create an install id either.
        analytics.logEvent ("app_open");
        EXPECT_FALSE (AppSettings::get().containsKey ("analyticsInstallId"));

        // One call sets both the flag and the record that a choice was made, so callers do not
        // write the second setting themselves.
        analytics.setEnabled (true);
        EXPECT_TRUE (analytics.isEnabled() && analytics.isConsentChosen());
        analytics.logEvent ("app_open");
        ASSERT_TRUE (pumpUntil ([&] { return server.requests().size() == 1; }));

        analytics.setEnabled (false);
        // Opting out is also a choice, so the record stays. The id stays as well and is compared
        // with the sent one below.
        EXPECT_TRUE (analytics.isConsentChosen());
        EXPECT_TRUE (AppSettings::get().containsKey ("analyticsInstallId"));
    }

    const auto id = AppSettings::get().getValue ("analyticsInstallId");
    EXPECT_EQ (id.length(), 36);
    EXPECT_EQ (server.requests()[0]["json"]["installId"].toString(), id);
    // The default is true, so a false result proves that the setting was stored and is not just
    // absent.
    EXPECT_FALSE (AppSettings::get().getBoolValue ("analyticsEnabled", true));
}

TEST (WebClients, RedirectsAreNotFollowed)
{
    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());
    bramble::FeedbackClient client (shortLimits (server.getAddress()));

    // 307 and 308 ask a client to repeat the same method and body, so following them would pass
    // the message and the address on to the target.
    for (const auto status : { 301, 302, 307, 308 })
    {
        // The first target is on this server, where a followed redirect would show up as a request
        // for another path. The second is on another port, where following it would change the
        // outcome text.
        for (const auto& target : { server.getAddress() + "/elsewhere", juce::String ("http://127.0.0.1:9/elsewhere") })
        {
            server.answer (kFeedbackPath, object ({ { "status", status }, { "location", target } }));
            const auto result = sendFeedback (client, R"({"message": "hi", "email": "me@example.invalid"})");
            ASSERT_TRUE (result.has_value());
            EXPECT_EQ (result->text, bramble::FeedbackClient::serverReturnedText (status));
        }
    }

    for (const auto& r : server.requests())
        EXPECT_EQ (r["path"].toString(), kFeedbackPath);
}

TEST (WebClients, AnswersOverTheCapFail)
{
    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());

    {
        bramble::FeedbackClient client (shortLimits (server.getAddress()));

        // The cap for feedback answers is 64 KiB inclusive: 65536 bytes pass and 65537 fail. The
        // last size is far over the cap.
        for (const auto& [bytes, ok] : { std::pair { 64 * 1024, true }, std::pair { 64 * 1024 + 1, false }, std::pair { 50'000'000, false } })
        {
            server.answer (kFeedbackPath, object ({ { "bodyBytes", bytes } }));
            const auto result = sendFeedback (client, R"({"message": "hi"})");
            ASSERT_TRUE (result.has_value());
            EXPECT_EQ (result->ok, ok) << bytes;
        }
    }

    // A failed fetch posts nothing: only the second, valid file of each pair arrives.
    server.answer (kNewsPath, sequence ({ object ({ { "body", newsFile ("big", 256 * 1024 + 1) } }),
                                          object ({ { "body", newsFile ("fits", 256 * 1024) } }),
                                          object ({ { "bodyBytes", 50'000'000 } }),
                                          object ({ { "body", newsFile ("last") } }) }));
    bramble::AnnouncementsClient news (shortLimits (server.getAddress()));
    juce::StringArray arrived;

    // A callback with an empty list would add "(none)", so a failed fetch that reported anything
    // would spoil the comparison below. For news the cap is 256 KiB, again inclusive.
    for (int i = 0; i < 4; ++i)
        news.fetch ([&] (auto list) { arrived.add (list.empty() ? "(none)" : list[0].id); });

    ASSERT_TRUE (pumpUntil ([&] { return arrived.size() == 2; }));
    EXPECT_EQ (arrived, juce::StringArray ({ "fits", "last" }));
}

TEST (WebClients, SlowOrSilentServersMeetTheDeadline)
{
    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());
    bramble::FeedbackClient client (shortLimits (server.getAddress()));

    // One answer never comes and two trickle in. Steady trickling is not silence, so the client
    // also needs a limit on the whole request.
    for (const auto& answer : { object ({ { "hang", true } }), object ({ { "bodyBytes", 100000 }, { "rate", 100 } }),
                                object ({ { "bodyBytes", 100000 }, { "rate", 1000 } }) })
    {
        server.answer (kFeedbackPath, answer);
        const auto result = sendFeedback (client, R"({"message": "hi"})");
        ASSERT_TRUE (result.has_value()) << juce::JSON::toString (answer, true);
        EXPECT_EQ (result->text, bramble::FeedbackClient::kUnreachableText);
    }

    // The slow file is valid, so only its late arrival can keep it out of the list. The quick one
    // shows that the client goes on working after two failed fetches.
    server.answer (kNewsPath, sequence ({ object ({ { "body", newsFile ("slow") }, { "rate", 10 } }), object ({ { "hang", true } }),
                                          object ({ { "body", newsFile ("quick") } }) }));
    bramble::AnnouncementsClient news (shortLimits (server.getAddress()));
    juce::StringArray arrived;

    for (int i = 0; i < 3; ++i)
        news.fetch ([&] (auto list) { arrived.add (list[0].id); });

    ASSERT_TRUE (pumpUntil ([&] { return arrived.size() == 1; }));
    EXPECT_EQ (arrived, juce::StringArray ({ "quick" }));
}

TEST (WebClients, ShutdownCancelsAHeldRequestAndStillPostsItsOutcome)
{
    for (const auto& answer : { object ({ { "hang", true } }), object ({ { "bodyBytes", 100000 }, { "rate", 200 } }) })
    {
        LoopbackServer server;
        ASSERT_TRUE (server.isRunning());
        server.answer (kFeedbackPath, answer);

        // Stands for an object that the callback uses but does not own. Once it is gone, lock()
        // gives null and the write is skipped.
        auto target = std::make_shared<juce::String>();
        std::weak_ptr<juce::String> weakTarget = target;
        std::optional<Result> result;

        // The real deadline: only the destructor's cancel can end these requests in time.
        auto client = std::make_unique<bramble::FeedbackClient> (bramble::WebRequestOptions { server.getAddress() });
        client->send (R"({"message": "hi"})",
                      [&result, weakTarget] (bool ok, juce::String text) {
                          if (auto t = weakTarget.lock())
                              *t = text;

                          result = Result { ok, text };
                      });

        // The request must have reached the server before the client is destroyed, or the test
        // would cover a send that had not started.
        ASSERT_TRUE (pumpUntil ([&] { return server.requests().size() == 1; }));
        // Leaves time for the client to be waiting for the answer or reading it when the cancel
        // comes.
        juce::Thread::sleep (300);
        // Destroys the client before messages are pumped again, so the outcome has to be delivered
        // without it. The callback writes to result, which is declared earlier and is still alive.
        client.reset();
        target.reset();

        ASSERT_TRUE (pumpUntil ([&] { return result.has_value(); }, 5000));
        EXPECT_FALSE (result->ok);
        EXPECT_EQ (result->text, bramble::FeedbackClient::kUnreachableText);
    }
}

TEST (WebClients, ASelfSignedServerIsUnreachable)
{
    // createTempFile() only picks an unused name and creates nothing, so the name can serve for a
    // folder.
    const auto folder = juce::File::createTempFile ("tls");
    folder.createDirectory();
    const auto cert = folder.getChildFile ("cert.pem");
    const auto key = folder.getChildFile ("key.pem");

    juce::ChildProcess openssl;
    // Needs an openssl program that can be started by name. The arguments go in as a list, so
    // paths with blanks need no quoting.
    ASSERT_TRUE (openssl.start ({ "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                  "/CN=127.0.0.1", "-keyout", key.getFullPathName(), "-out", cert.getFullPathName() }));
    // Reading all the output waits until the program closes it, so the two files can be expected
    // afterwards.
    openssl.readAllProcessOutput();
    ASSERT_TRUE (cert.existsAsFile() && key.existsAsFile());

    {
        LoopbackServer server (juce::StringArray { cert.getFullPathName(), key.getFullPathName() });
        ASSERT_TRUE (server.isRunning());
        bramble::FeedbackClient client (shortLimits (server.getAddress ("https")));
        const auto result = sendFeedback (client, R"({"message": "hi"})");
        ASSERT_TRUE (result.has_value());
        EXPECT_EQ (result->text, bramble::FeedbackClient::kUnreachableText);
        // The certificate must be refused during the TLS handshake, before the message is sent. A
        // count of 0 shows that no request got through.
        EXPECT_EQ (server.requests().size(), 0);
    }

    // Comes after the block, when the server that uses the two files is gone.
    folder.deleteRecursively();
}

} // namespace
