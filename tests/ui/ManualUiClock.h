#pragma once

#include "ui/UiClock.h"

#include <algorithm>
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
        pending.push_back ({ now + delayMs, order++, std::move (callback) });
    }

    /** Moves the time on by ms, running every delayed call that falls due on the way. */
    void advance (double ms)
    {
        const auto end = now + ms;

        for (;;)
        {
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

    int pendingCalls() const { return (int) pending.size(); }

private:
    struct Call
    {
        double due;
        int order;
        std::function<void()> callback;
    };

    double now = 1000.0;
    int order = 0;
    std::vector<Call> pending;
};

} // namespace bramble::test
