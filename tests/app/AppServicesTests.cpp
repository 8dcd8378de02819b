/*
 * Tests four small application services: recognising a screenshot command line, reporting an
 * unusable X display, turning signals into quit requests and noticing changed MIDI device lists.
 * The watchers are driven by hand through deliverPending and poll, so the tests need no timer or
 * message loop. The display and signal tests act on the whole process, through its environment and
 * its signal handlers.
 */
#include "app/DisplayCheck.h"
#include "app/MidiDeviceListWatcher.h"
#include "app/QuitSignalWatcher.h"
#include "app/ScreenshotInvocation.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace
{

TEST (ScreenshotInvocation, TheFlagIsAWholeTokenOutsideQuotes)
{
    struct Case
    {
        const char* commandLine;
        bool screenshot;
    };

    // The cases rule out a plain substring search: a longer word, another letter case and a flag
    // inside quotes must not match, while a quoted argument before the flag must not hide it.
    for (const auto& c : { Case { "--screenshot", true },
                           Case { "--out-dir /tmp --screenshot --preset a", true },
                           Case { "", false },
                           Case { "--screenshots", false },
                           Case { "--Screenshot", false },
                           Case { "\"a --screenshot b\"", false },
                           Case { "--out-dir \"my shots\" --screenshot", true } })
        EXPECT_EQ (bramble::screenshot::isScreenshotInvocation (c.commandLine), c.screenshot) << c.commandLine;
}

TEST (DisplayCheck, ADisplayThatCannotBeOpenedIsNamed)
{
    const auto saved = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    // Kept apart from the saved text, which is empty both for an unset and for an empty DISPLAY.
    const bool hadDisplay = std::getenv ("DISPLAY") != nullptr;

    unsetenv ("DISPLAY");
    EXPECT_EQ (bramble::DisplayCheck::findProblem(), "Brambletune needs an X display (DISPLAY=)");

    // Relies on no X server running as display 977.
    setenv ("DISPLAY", ":977", 1);
    EXPECT_EQ (bramble::DisplayCheck::findProblem(), "Brambletune needs an X display (DISPLAY=:977)");

    if (hadDisplay)
        setenv ("DISPLAY", saved.toRawUTF8(), 1);
    else
        unsetenv ("DISPLAY");
}

TEST (QuitSignalWatcher, EachSignalBecomesOneRequestWithItsName)
{
    juce::StringArray received;
    bramble::QuitSignalWatcher watcher ([&received] (const juce::String& name) { received.add (name); });
    // Must come before std::raise, as the default action of SIGINT and SIGTERM ends the process.
    watcher.install();

    watcher.deliverPending();
    EXPECT_TRUE (received.isEmpty());

    std::raise (SIGINT);
    watcher.deliverPending();
    // The second delivery must add nothing: one signal makes one request.
    watcher.deliverPending();
    std::raise (SIGTERM);
    watcher.deliverPending();

    EXPECT_EQ (received, juce::StringArray ({ "SIGINT", "SIGTERM" }));
}

TEST (MidiDeviceListWatcher, OnlyAChangeOfEitherListRunsTheCallback)
{
    juce::Array<juce::MidiDeviceInfo> inputs, outputs;
    bramble::MidiDeviceListWatcher watcher;
    watcher.listInputs = [&inputs] { return inputs; };
    watcher.listOutputs = [&outputs] { return outputs; };
    int changes = 0;

    // A poll before install has no callback to run and must do no harm.
    watcher.poll();
    watcher.install ([&changes] { ++changes; });

    // Each number is the running total after the step, so a repeated total means that the callback
    // did not run. Changing only the identifier, from k1 to k2 under the same name, counts as a
    // change.
    const std::vector<std::pair<std::function<void()>, int>> steps {
        { [] {}, 0 },
        { [&inputs] { inputs.add ({ "Keys", "k1" }); }, 1 },
        { [] {}, 1 },
        { [&outputs] { outputs.add ({ "Synth", "s1" }); }, 2 },
        { [&inputs] { inputs.getReference (0).identifier = "k2"; }, 3 },
        { [&outputs] { outputs.clear(); }, 4 },
    };

    for (const auto& [change, expected] : steps)
    {
        change();
        watcher.poll();
        EXPECT_EQ (changes, expected);
    }

    // The inputs still hold one device here, so clearing them is a real change; after reset it
    // must leave the total at 4.
    watcher.reset();
    inputs.clear();
    watcher.poll();
    EXPECT_EQ (changes, 4);
}

} // namespace
