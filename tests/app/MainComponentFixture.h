#pragma once

#include "FakeAudioBackend.h"
#include "MainComponentTestAccess.h"

#include "core/DevLog.h"

#include <memory>

namespace bramble::test
{

//==============================================================================
/** The log lines written since construction, without their time stamps. */
class LogMark
{
public:
    LogMark()
    {
        const juce::ScopedLock sl (DevLog::getLock());
        start = DevLog::getEntriesWritten();
    }

    juce::StringArray lines() const
    {
        const juce::ScopedLock sl (DevLog::getLock());
        const auto& entries = DevLog::getEntries();
        juce::StringArray result;

        // The list drops its oldest lines past its limit, so count back from the end.
        const auto sinceMark = (int) juce::jmin ((juce::int64) entries.size(), DevLog::getEntriesWritten() - start);

        for (int i = entries.size() - sinceMark; i < entries.size(); ++i)
            result.add (entries[i].fromFirstOccurrenceOf ("  ", false, false));

        return result;
    }

    bool contains (const juce::String& line) const { return lines().contains (line); }

    /** True when a line since the mark holds part. */
    bool containsPart (const juce::String& part) const
    {
        for (const auto& line : lines())
            if (line.contains (part))
                return true;

        return false;
    }

    /** True when every one of expected appears, in this order (other lines may lie between). */
    bool containsInOrder (const juce::StringArray& expected) const
    {
        const auto all = lines();
        int next = 0;

        for (const auto& line : all)
            if (next < expected.size() && line == expected[next])
                ++next;

        return next == expected.size();
    }

private:
    juce::int64 start = 0;
};

//==============================================================================
/** A main component over a test's own engine and a fake backend. */
struct HostedMain
{
    explicit HostedMain (bool screenshotMode = true) { make (screenshotMode); }

    /** Warnings are recorded by title rather than shown: a prompt window needs a display. */
    void make (bool screenshotMode = true)
    {
        main = std::make_unique<MainComponent> (engine, backend, calibrator, screenshotMode);
        MainComponentTestAccess::warningPresenter (*main) = [this] (const juce::String& title, const juce::String& message) {
            warnings.add (title);
            warningMessages.add (message);
        };
    }

    /** Warnings show as prompt windows again, for tests on a display. */
    void showRealWarnings() { MainComponentTestAccess::warningPresenter (*main) = {}; }

    MainComponent& operator*() { return *main; }

    /** The titles of the warnings shown, in order, and their messages. */
    juce::StringArray warnings;
    juce::StringArray warningMessages;

    LoopEngine engine;
    LatencyCalibrator calibrator;
    FakeAudioBackend backend;
    std::unique_ptr<MainComponent> main;
};

} // namespace bramble::test
