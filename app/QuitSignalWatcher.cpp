/*
 * A lock-free atomic int carries a signal's number from the handler to a timer, so the callback
 * runs as ordinary message-thread code. Installing clears the slot, sets the handlers and starts
 * the polling; destruction stops the polling before the default handling returns.
 */
#include "app/QuitSignalWatcher.h"

#include <atomic>
#include <csignal>

namespace bramble
{

namespace
{
std::atomic<int> pendingSignal { 0 };
// A lock inside the handler could deadlock against the very thread it interrupted.
static_assert (std::atomic<int>::is_always_lock_free);

extern "C" void storeQuitSignal (int signalNumber)
{
    pendingSignal.store (signalNumber);
}

void setHandler (int signalNumber, void (*handler) (int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (signalNumber, &action, nullptr);
}
} // namespace

QuitSignalWatcher::QuitSignalWatcher (std::function<void (const juce::String&)> callback)
    : onSignal (std::move (callback))
{
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    stopTimer();

    if (installed)
    {
        setHandler (SIGINT, SIG_DFL);
        setHandler (SIGTERM, SIG_DFL);
    }
}

void QuitSignalWatcher::install()
{
    pendingSignal.store (0);
    setHandler (SIGINT, storeQuitSignal);
    setHandler (SIGTERM, storeQuitSignal);
    installed = true;
    startTimer (kPollIntervalMs);
}

void QuitSignalWatcher::deliverPending()
{
    // Read and cleared in one step, so a stored signal is delivered once; of two within one poll
    // interval the later number remains.
    const auto signalNumber = pendingSignal.exchange (0);

    if (signalNumber == 0 || onSignal == nullptr)
        return;

    onSignal (signalNumber == SIGINT ? "SIGINT" : "SIGTERM");
}

} // namespace bramble
