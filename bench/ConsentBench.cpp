/*
 * Times the path from a button click in the consent window to an HTTP request counted by a
 * loopback server. An environment variable points the web service at that server for the whole
 * loop. Each iteration clears the stored answer, builds a new main component, brings up the
 * question and clicks, then runs the message loop until the count rises. The engine, calibrator
 * and backend are shared by the iterations and outlive each component.
 */
#include "app/MainComponent.h"
#include "core/AppSettings.h"
#include "services/WebService.h"
#include "tests/app/FakeAudioBackend.h"
#include "tests/app/MainComponentTestAccess.h"
#include "tests/services/LoopbackServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

// A click on "Sure, send stats" until the "app_open" it sends has reached the web service (a
// loopback server here). The question is a desktop window: the benchmark needs an X display.

namespace
{
// Matches on the path alone, so a request to that path counts whatever event it carries.
int countEvents (const bramble::test::LoopbackServer& server)
{
    int n = 0;

    for (const auto& request : server.requests())
        if (request["path"].toString() == "/v1/events")
            ++n;

    return n;
}

void ConsentClickToEventAtServer (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        state.SkipWithError ("no X display");
        return;
    }

    bramble::test::LoopbackServer server;

    if (! server.isRunning())
    {
        state.SkipWithError ("no loopback server");
        return;
    }

    setenv (bramble::WebService::kAddressVariable, server.getAddress().toRawUTF8(), 1);
    LoopEngine engine;
    LatencyCalibrator calibrator;
    bramble::test::FakeAudioBackend backend;

    for (auto _ : state)
    {
        for (const auto* key : { "analyticsEnabled", "analyticsConsentChosen" })
            AppSettings::get().removeValue (key);

        auto main = std::make_unique<MainComponent> (engine, backend, calibrator, true);
        main->maybeAskAnalyticsConsent();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        auto* prompt = MainComponentTestAccess::consentPrompt (*main);
        // The server keeps requests from earlier iterations, so arrival means exceeding this
        // baseline: with 3 before the click, the wait ends at 4.
        const auto before = countEvents (server);

        if (prompt == nullptr || prompt->getButtonFor (2) == nullptr)
        {
            state.SkipWithError ("the question did not show");
            break;
        }

        const auto start = std::chrono::steady_clock::now();
        // triggerClick only posts a message; the click is handled once the loop below is pumped.
        prompt->getButtonFor (2)->triggerClick();

        if (! bramble::test::pumpUntil ([&] { return countEvents (server) > before; }, 5000))
        {
            state.SkipWithError ("no event arrived");
            break;
        }

        // Only this span is reported, which leaves building the component and showing the question
        // out of the figure.
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }

    unsetenv (bramble::WebService::kAddressVariable);
}
BENCHMARK (ConsentClickToEventAtServer)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (10);

} // namespace
