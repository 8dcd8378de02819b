/*
 * Times feedback requests against a server on the loopback interface and the parsing of a large
 * announcements text. The two network benchmarks start their own server and pump until a callback
 * or a recorded request shows that the exchange has got far enough. The parsing benchmark needs no
 * server and builds its input once, before the timed loop.
 */
#include "services/Announcement.h"
#include "services/FeedbackClient.h"
#include "tests/services/LoopbackServer.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

using bramble::test::LoopbackServer;

/** One feedback POST to a loopback server, from send to the outcome on the message thread. */
void BM_FeedbackRequestOnLoopback (benchmark::State& state)
{
    LoopbackServer server;

    if (! server.isRunning())
    {
        state.SkipWithError ("no loopback server");
        return;
    }

    bramble::FeedbackClient client ({ server.getAddress() });

    for (auto _ : state)
    {
        bool done = false;
        client.send (R"({"message": "hi"})", [&done] (bool, juce::String) { done = true; });

        if (! bramble::test::pumpUntil ([&done] { return done; }, 5000))
            state.SkipWithError ("no outcome");
    }
}
// Wall-clock time is used because waiting for the answer costs this thread hardly any CPU time.
BENCHMARK (BM_FeedbackRequestOnLoopback)->Unit (benchmark::kMillisecond)->UseRealTime();

/** A client's destructor while its request waits for an answer that never comes. */
void BM_DestructorWhileRequestHangs (benchmark::State& state)
{
    LoopbackServer server;
    server.answer ("/v1/feedback", bramble::test::object ({ { "hang", true } }));

    for (auto _ : state)
    {
        auto client = std::make_unique<bramble::FeedbackClient> (bramble::WebRequestOptions { server.getAddress() });
        // Counted before the send, so that the wait below ends on this iteration's request and not
        // on an earlier one.
        const auto before = server.requests().size();
        client->send (R"({"message": "hi"})", {});
        bramble::test::pumpUntil ([&] { return server.requests().size() > before; }, 5000);

        // Only the destructor is timed; building the client and waiting for the request to arrive
        // stay out of the figure.
        const auto start = std::chrono::steady_clock::now();
        client.reset();
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK (BM_DestructorWhileRequestHangs)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);

/** A news file at the size cap holding 2,000 items. */
void BM_ParseAnnouncements256KiB (benchmark::State& state)
{
    juce::StringArray items;

    for (int i = 0; i < 2000; ++i)
        items.add ("{\"id\": \"i" + juce::String (i) + "\", \"title\": \"T" + juce::String (i)
                   + "\", \"message\": \"m\", \"url\": \"https://x.invalid/" + juce::String (i)
                   + "\", \"platforms\": [\"linux\"], \"minVersion\": \"0.4\"}");

    auto json = "{\"announcements\": [" + items.joinIntoString (",") + "]}";
    // Trailing spaces bring the text to exactly 262,144 bytes: the items take roughly 252,700, and
    // each space is one byte in UTF-8.
    json += juce::String::repeatedString (" ", juce::jmax (0, 256 * 1024 - (int) json.getNumBytesAsUTF8()));
    state.counters["bytes"] = (double) json.getNumBytesAsUTF8();
    state.counters["items"] = (double) bramble::parseAnnouncements (json, "linux", "0.488", "direct").size();

    for (auto _ : state)
        benchmark::DoNotOptimize (bramble::parseAnnouncements (json, "linux", "0.488", "direct"));
}
BENCHMARK (BM_ParseAnnouncements256KiB)->Unit (benchmark::kMillisecond);

} // namespace
