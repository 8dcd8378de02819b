/*
 * Checks how MainComponent brings audio up, from the microphone question through opening the
 * device to registering the callback, on a HostedMain whose backend records the calls made to it.
 * The start tests first replace the microphone request, then run startAudioInitialisation and
 * compare log lines, backend calls and widgets with what that outcome should give. The last test
 * goes the other way: the backend asks the component for a latency kept in AppSettings.
 */
#include "MainComponentFixture.h"

#include "core/AppSettings.h"

#include <gtest/gtest.h>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;
using bramble::test::LogMark;

// Answers the request at once, inside the call that asks. The whole start therefore runs before
// startAudioInitialisation returns, and a test can check its results straight afterwards without
// pumping messages.
void answerMicrophone (MainComponent& main, bool granted)
{
    Access::microphoneRequest (main) = [granted] (std::function<void (bool)> answer) { answer (granted); };
}

//==============================================================================
TEST (MainComponentAudioStart, LogLinesAndDeviceCallsOfEachOutcome)
{
    struct Case
    {
        const char* name;
        bool granted;
        juce::String openError;
        juce::StringArray lines;
        juce::StringArray calls;
    };

    // Denial still opens the device, with 0 inputs instead of 32. A failed open skips the setup
    // logging and the MIDI setup but still registers the callback.
    const std::vector<Case> cases {
        { "opened",
          true,
          {},
          { "Requesting microphone permission", "Microphone permission granted",
            "Initialising audio device manager with 32 input channel(s) and 2 output channel(s)", "Audio device manager initialised",
            "Audio settings populated: drivers ALSA, JACK", "Output selector populated: system", "Input selector populated: (none)",
            "New scratch loop", "Audio callback registered" },
          { "setNumOutputChannels 2", "openAudioDevice 32", "logCurrentSetup", "logAvailableDeviceTypes", "setupMidiInputs", "registerCallback" } },
        { "permission denied",
          false,
          {},
          { "Requesting microphone permission", "Microphone permission denied; opening output-only audio",
            "Initialising audio device manager with 0 input channel(s) and 2 output channel(s)", "Audio device manager initialised",
            "Audio callback registered" },
          { "setNumOutputChannels 2", "openAudioDevice 0", "logCurrentSetup", "logAvailableDeviceTypes", "setupMidiInputs", "registerCallback" } },
        { "failed to open",
          true,
          "no audio device",
          { "Requesting microphone permission", "Microphone permission granted",
            "Initialising audio device manager with 32 input channel(s) and 2 output channel(s)", "Audio init failed: no audio device",
            "Audio callback registered" },
          { "setNumOutputChannels 2", "openAudioDevice 32", "registerCallback" } },
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        h.backend.openError = c.openError;
        answerMicrophone (*h, c.granted);
        const LogMark mark;
        int done = 0;

        h.main->startAudioInitialisation ([&done] { ++done; });

        EXPECT_TRUE (mark.containsInOrder (c.lines)) << c.name << ":\n"
                                                     << mark.lines().joinIntoString ("\n");
        EXPECT_EQ (h.backend.calls, c.calls) << c.name;
        EXPECT_EQ (done, 1) << c.name;
        // The MIDI watcher goes with setupMidiInputs: both are missing when the device failed to
        // open.
        EXPECT_EQ (Access::midiWatcher (*h).isInstalled(), c.openError.isEmpty()) << c.name;

        if (c.openError.isNotEmpty())
        {
            EXPECT_EQ (Access::statusLabel (*h).getText(), "Audio init failed: no audio device");
            EXPECT_FALSE (mark.contains ("Audio device manager initialised"));
            EXPECT_FALSE (mark.contains ("New scratch loop"));
        }
    }
}

TEST (MainComponentAudioStart, AnAnswerArrivingAfterTheComponentWentRunsNothing)
{
    HostedMain h;
    std::function<void (bool)> pendingAnswer;
    // Keeps the answer instead of giving it, which leaves the start waiting while the component is
    // destroyed.
    Access::microphoneRequest (*h) = [&pendingAnswer] (std::function<void (bool)> answer) { pendingAnswer = std::move (answer); };
    int done = 0;

    h.main->startAudioInitialisation ([&done] { ++done; });
    h.main = nullptr;
    // Drops the calls made up to and including the destruction, so that anything recorded later
    // was caused by the late answer.
    h.backend.calls.clear();
    pendingAnswer (true);

    EXPECT_EQ (done, 0);
    EXPECT_TRUE (h.backend.calls.isEmpty());
}

TEST (MainComponentAudioStart, TheClickOnTheThirdPairAsksForSixOutputs)
{
    HostedMain h;
    // Pairs count from zero: pair 2 is outputs 5 and 6, so (2 + 1) * 2 = 6 channels are needed.
    // The log line still names 2.
    h.engine.clickOutputPair = 2;
    answerMicrophone (*h, true);
    const LogMark mark;

    h.main->startAudioInitialisation ({});

    EXPECT_EQ (h.backend.requestedOutputs, 6);
    EXPECT_TRUE (mark.contains ("Initialising audio device manager with 32 input channel(s) and 2 output channel(s)"));
}

TEST (MainComponentAudioStart, TheBufferBoxOffersTheSixSizesAndShowsTheOneInUse)
{
    HostedMain h;
    answerMicrophone (*h, true);
    h.main->startAudioInitialisation ({});

    auto& box = Access::bufferBox (*h);
    juce::StringArray items;

    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i));

    EXPECT_EQ (items, juce::StringArray ({ "64", "128", "256", "480", "512", "1024" }));
    // The size in use is not among the six items, so the box shows it as plain text with no item
    // selected, which JUCE reports as id 0.
    EXPECT_EQ (box.getText(), "1000");
    EXPECT_EQ (box.getSelectedId(), 0);

    EXPECT_EQ (MainComponent::formatList ({}), "(none)");
    EXPECT_EQ (MainComponent::formatList ({ "a", "b c" }), "a, b c");
}

TEST (MainComponentAudioStart, TheBackendLooksCalibratedLatenciesUpThroughTheComponent)
{
    struct Case
    {
        juce::var stored;
        int samples;
    };

    // 10 ms at 44100 Hz is 10 * 44100 / 1000 = 441 samples, whether stored as a number or as text.
    // Words, negative or non-finite values and an empty var all give 0.
    const std::vector<Case> cases {
        { 10.0, 441 },
        { "10", 441 },
        { "ten", 0 },
        { -5.0, 0 },
        { "nan", 0 },
        { "inf", 0 },
        { juce::var(), 0 },
    };

    HostedMain h;

    for (const auto& c : cases)
    {
        AppSettings::get().setValue ("latencyCalMs_Card", c.stored);
        EXPECT_EQ (h.backend.calibratedLatencySamples ("Card", 44100.0), c.samples) << c.stored.toString();
    }

    EXPECT_EQ (h.backend.calibratedLatencySamples ("Other", 44100.0), 0);
}

} // namespace
