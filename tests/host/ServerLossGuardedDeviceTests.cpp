/*
 * Tests the guard that sits between a real audio device and its user. Fake devices record what the
 * guard passes down, and a counting callback records what it passes up. The first test compares an
 * ordinary stop with one that arrives on a foreign thread, after which the guard must no longer
 * touch the wrapped device. The second makes the device call back in the middle of an open, when
 * the guard has to answer with silence instead of forwarding.
 */
#include "FakeAudioDevice.h"

#include "host/ServerLossGuardedDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{

using bramble::ServerLossGuardedDevice;

//==============================================================================
/** A device that counts what reaches it and tells when it is destroyed. */
struct CountingDevice : bramble::test::FakeAudioDevice
{
    // The flag lives in the test and is held by reference, so it can still be read once the device
    // is gone.
    explicit CountingDevice (bool& destroyedFlag) : destroyed (destroyedFlag) {}
    ~CountingDevice() override { destroyed = true; }

    void close() override
    {
        ++closes;
        FakeAudioDevice::close();
    }

    int closes = 0;
    bool& destroyed;
};

struct CountingCallback : juce::AudioIODeviceCallback
{
    void audioDeviceAboutToStart (juce::AudioIODevice* d) override
    {
        ++starts;
        device = d;
    }

    void audioDeviceStopped() override { ++stops; }

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        samples += numSamples;
    }

    int starts = 0, stops = 0, samples = 0;
    juce::AudioIODevice* device = nullptr;
};

TEST (ServerLossGuardedDevice, AStopOnTheDriversOwnThreadCutsTheDeviceOffForGood)
{
    for (const bool onDriverThread : { false, true })
    {
        SCOPED_TRACE (onDriverThread ? "stopped by the driver" : "stopped by the message thread");
        bool destroyed = false;
        auto inner = std::make_unique<CountingDevice> (destroyed);
        // The guard takes ownership in the next line; this reference stays usable for as long as
        // the guard, or the loss, keeps the device alive.
        auto& fake = *inner;
        auto guarded = std::make_unique<ServerLossGuardedDevice> (std::move (inner), nullptr);
        CountingCallback callback;

        // The channel sets are bit masks: 3 is binary 11, the first two channels.
        ASSERT_EQ (guarded->open (3, 3, 48000.0, 256), "");
        guarded->start (&callback);
        EXPECT_EQ (callback.starts, 1);
        EXPECT_EQ (callback.device, guarded.get());
        EXPECT_EQ (guarded->getName(), "Fake");
        EXPECT_EQ (guarded->getCurrentSampleRate(), 48000.0);

        // The driver's audio callback reaches the callback through the guard.
        float left[16] {}, right[16] {};
        float* outputs[] = { left, right };
        fake.callback->audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, 16, {});
        EXPECT_EQ (callback.samples, 16);

        // The thread decides the outcome. Joining at once keeps the test free of races while the
        // stop still comes from a thread other than the message thread.
        if (onDriverThread)
            std::thread ([&] { fake.stop(); }).join();
        else
            guarded->stop();

        EXPECT_EQ (callback.stops, 1);
        EXPECT_EQ (guarded->hasLostServer(), onDriverThread);
        EXPECT_EQ (guarded->getWrappedDevice() == nullptr, onDriverThread);

        guarded->close();
        guarded->stop();
        // After a loss the close must not reach the device, so its count stays 0; otherwise the
        // one close is passed on.
        EXPECT_EQ (fake.closes, onDriverThread ? 0 : 1);
        EXPECT_EQ (guarded->isOpen(), false);
        EXPECT_EQ (guarded->getCurrentSampleRate(), onDriverThread ? 0.0 : 48000.0);

        // A lost device is kept, never destroyed: its driver may still be inside it.
        guarded.reset();
        EXPECT_EQ (destroyed, ! onDriverThread);
        // Neither the later close and stop nor the guard's destruction may report a second stop.
        EXPECT_EQ (callback.stops, 1);
    }
}

//==============================================================================
/** A driver whose callback runs while its open still sets the device up, as a sound server's
    process thread does from the moment the open activates its client.
*/
struct CallbackDuringOpenDevice : bramble::test::FakeAudioDevice
{
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int block) override
    {
        // The null check lets the first open, made before any start, go straight through.
        if (callback != nullptr)
        {
            float* outputs[] = { left, right };
            // Filled with ones so that silence in the outputs proves that zeros were written.
            std::fill (std::begin (left), std::end (left), 1.0f);
            std::fill (std::begin (right), std::end (right), 1.0f);
            callback->audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, 16, {});
        }

        return FakeAudioDevice::open (ins, outs, rate, block);
    }

    float left[16] {}, right[16] {};
};

TEST (ServerLossGuardedDevice, HoldsTheCallbackOffUntilTheOpenIsComplete)
{
    auto inner = std::make_unique<CallbackDuringOpenDevice>();
    auto& fake = *inner;
    ServerLossGuardedDevice guarded (std::move (inner), nullptr);
    CountingCallback callback;

    ASSERT_EQ (guarded.open (3, 3, 48000.0, 256), "");
    guarded.start (&callback);

    // Reopened while the driver keeps calling: the callback sees none of it, the outputs are silent.
    ASSERT_EQ (guarded.open (3, 3, 48000.0, 256), "");
    EXPECT_EQ (callback.samples, 0);
    EXPECT_EQ (fake.left[3], 0.0f);
    EXPECT_EQ (fake.right[15], 0.0f);

    // Open again: the callback runs.
    float left[16] {}, right[16] {};
    float* outputs[] = { left, right };
    // No second start was needed: the guard kept the callback across the reopening.
    fake.callback->audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, 16, {});
    EXPECT_EQ (callback.samples, 16);

    guarded.close();
    // A late call after the close must be swallowed, so the count stays at 16.
    fake.callback->audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, 16, {});
    EXPECT_EQ (callback.samples, 16);
}

} // namespace
