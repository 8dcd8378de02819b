/*
 * Hands a target to xdg-open in a separate process and reports whether that process started, not
 * whether the target opened. A launcher that has been set takes the place of startAndReap, which
 * finds the program on PATH, starts it and leaves the waiting to a background thread. The launcher
 * is shared between threads, so it is read and written under launcherLock.
 */
#include "core/DesktopOpener.h"

#include "core/DevLog.h"

#include <memory>
#include <mutex>
#include <unistd.h>

namespace bramble
{
namespace
{
std::mutex launcherLock;
std::function<bool (const juce::StringArray&)> launcherOverride;

// The first executable "xdg-open" on PATH: the framework forks before it looks, so a missing
// program would otherwise count as started.
juce::File findOnPath (const juce::String& name)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
    {
        // Empty and relative entries depend on the working directory, so they are skipped.
        if (! juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = juce::File (folder).getChildFile (name);

        if (candidate.existsAsFile() && candidate.hasReadAccess() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }

    return {};
}

bool startAndReap (juce::StringArray arguments)
{
    const auto program = findOnPath (arguments[0]);

    if (program == juce::File())
        return false;

    // The full path makes the child run the very file that was found, without a second search.
    arguments.set (0, program.getFullPathName());

    // Shared ownership lets the thread's copy keep the process object alive after this function
    // has returned.
    auto process = std::make_shared<juce::ChildProcess>();

    if (! process->start (arguments, 0))
        return false;

    // xdg-open hands the target on and ends; waiting here keeps it from lingering as a zombie.
    juce::Thread::launch ([process] {
        if (! process->waitForProcessToFinish (DesktopOpener::kReapTimeoutMs))
            process->kill();
    });
    return true;
}
} // namespace

bool DesktopOpener::open (const juce::String& target)
{
    if (target.isEmpty())
        return false;

    const juce::StringArray arguments { "xdg-open", target };
    std::function<bool (const juce::StringArray&)> launcher;

    {
        // The launcher is copied under the lock but called outside it, so a slow one blocks nobody
        // and one that calls setLauncherForTesting cannot deadlock.
        const std::lock_guard<std::mutex> hold (launcherLock);
        launcher = launcherOverride;
    }

    const auto started = launcher != nullptr ? launcher (arguments) : startAndReap (arguments);

    if (! started)
        DevLog::write ("Could not start xdg-open to open " + target);

    return started;
}

void DesktopOpener::setLauncherForTesting (std::function<bool (const juce::StringArray&)> launcher)
{
    const std::lock_guard<std::mutex> hold (launcherLock);
    launcherOverride = std::move (launcher);
}

} // namespace bramble
