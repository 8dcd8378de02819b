#pragma once

#include "ui/UiClock.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace bramble::test
{

/** A UiClock that stands still until a test advances it; delayed calls run as their time
    passes, in time order. */
class ManualUiClock : public UiClock
{
public:
    double nowMs() const override { return now; }

    void callAfterDelay (int delayMs, std::function<void()> callback) override
    {
        pending.push_back ({ now + delayMs, order++, std::move (callback), {} });
    }

    std::unique_ptr<PendingCall> callAfterDelayOwned (int delayMs, std::function<void()> callback) override
    {
        auto handle = std::make_unique<Handle>();
        pending.push_back ({ now + delayMs, order++, std::move (callback), handle->cancelled });
        return handle;
    }

    /** Moves the time on by ms, running every delayed call that falls due on the way. */
    void advance (double ms)
    {
        const auto end = now + ms;

        for (;;)
        {
            dropCancelled();
            const auto next = std::min_element (pending.begin(), pending.end(), [] (const auto& a, const auto& b) {
                return a.due < b.due || (a.due == b.due && a.order < b.order);
            });

            if (next == pending.end() || next->due > end)
                break;

            now = next->due;
            auto callback = std::move (next->callback);
            pending.erase (next);
            callback();
        }

        now = end;
    }

    /** The calls still to run: an owned call whose holder has gone is not counted. */
    int pendingCalls() const
    {
        return (int) std::count_if (pending.begin(), pending.end(), [] (const Call& c) { return c.cancelled == nullptr || ! *c.cancelled; });
    }

private:
    struct Handle : public PendingCall
    {
        ~Handle() override { *cancelled = true; }

        std::shared_ptr<bool> cancelled = std::make_shared<bool> (false);
    };

    struct Call
    {
        double due;
        int order;
        std::function<void()> callback;
        std::shared_ptr<bool> cancelled; // null for a call nobody holds
    };

    void dropCancelled()
    {
        pending.erase (std::remove_if (pending.begin(), pending.end(), [] (const Call& c) { return c.cancelled != nullptr && *c.cancelled; }),
                       pending.end());
    }

    double now = 1000.0;
    int order = 0;
    std::vector<Call> pending;
};

} // namespace bramble::test
