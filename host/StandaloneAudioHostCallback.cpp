/*
 * Links the audio device to the loop engine. A device start prepares the engine, applies a stored
 * latency if there is one and resets the input check and the tone; the callback then handles each
 * block, and a stop is passed on and logged. A block goes either to the latency measurement or to
 * the engine followed by the tone, as decided by the calibrator's atomic state. The plain counters
 * and the tone phase are reset at device start and advanced by the callback, so a start has to
 * come before the blocks that use them. What the callback has to report goes through the mailbox.
 */
#include "host/StandaloneAudioHost.h"

#include "engine/LoopEngine.h"

#include <juce_events/juce_events.h>

#include <cmath>

//==============================================================================
void StandaloneAudioHost::flushAudioThreadLog()
{
    // Taking the lines also removes them from the mailbox, so a line is written once however often
    // this runs.
    for (const auto& line : logMailbox.takeLines())
        log (line);
}

void StandaloneAudioHost::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // Lines of the previous start come first.
    if (juce::MessageManager::existsAndIsCurrentThread())
        flushAudioThreadLog();

    // The engine is prepared first: a calibrated latency set further down then replaces whatever
    // it holds by that time, and the log line reads block size and latency back from it.
    loopEngine.deviceAboutToStart (device);
    // Re-arms the one-time report: the next callback finds false here, posts its line and leaves
    // true behind.
    firstCallbackLogged.exchange (false);

    // A missing device counts as rate 0, and the divisions by the rate below are guarded against
    // that value.
    const double rate = device != nullptr ? device->getCurrentSampleRate() : 0.0;

    inputCheckDifferences = 0;
    inputEnergy1 = 0.0;
    inputEnergy2 = 0.0;
    inputCheckSamples = 0;
    // Two seconds of samples, for example 88200 at 44100 Hz; with no known rate it falls back to
    // 96000, which is two seconds at 48 kHz.
    inputCheckTarget = rate > 0.0 ? (juce::int64) (2.0 * rate) : 96000;
    // Set last: a callback that reads true here also sees the counters and the target written
    // above.
    inputCheckActive.exchange (true);

    // The lookup is optional, and an answer of 0 or less leaves the engine's own latency in place.
    if (calibratedLatencySamples != nullptr)
    {
        const int calibrated = calibratedLatencySamples (device != nullptr ? device->getName() : juce::String(), rate);

        if (calibrated > 0)
            loopEngine.setRecordLatencySamples (calibrated);
    }

    tonePhase = 0.0;
    // The phase step in radians per sample: at 48000 Hz it is 1382.3 / 48000, about 0.0288, so a
    // full turn takes about 218 samples, which is 220 Hz. Without a rate the step is 0, which
    // keeps the tone silent.
    tonePhaseIncrement = rate > 0.0 ? kTonePhaseStepTimesRate / rate : 0.0;

    // Read back from the engine, so the line shows the latency in force; 480 samples at 48000 Hz
    // print as 10.0 ms.
    const int latency = loopEngine.getRecordLatencySamples();
    log ("Audio device starting: " + (device != nullptr ? device->getName() : juce::String ("none")) + ", " + formatRate (rate)
         + " Hz, block " + juce::String (loopEngine.getBlockSize()) + ", round-trip latency " + juce::String (latency)
         + " samples (" + (rate > 0.0 ? juce::String ((double) latency * 1000.0 / rate, 1) : juce::String ("?")) + " ms)");

    // The channel lists below can only be asked of a real device.
    if (device == nullptr)
        return;

    const auto inputNames = device->getInputChannelNames();
    const auto outputNames = device->getOutputChannelNames();

    log ("Device inputs: " + juce::String (device->getActiveInputChannels().countNumberOfSetBits()) + " active of "
         + juce::String (inputNames.size()) + " (" + joinNames (inputNames) + ")");
    log ("Device outputs: " + juce::String (device->getActiveOutputChannels().countNumberOfSetBits()) + " active of "
         + juce::String (outputNames.size()) + " (" + joinNames (outputNames) + ")");
}

void StandaloneAudioHost::audioDeviceStopped()
{
    loopEngine.deviceStopped();

    // A driver that loses its server stops the device on a thread of its own.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Only posted here; the line is written at a later flush on the message thread.
        logMailbox.postDeviceStopped();
        return;
    }

    // Lines still waiting from the callback are written first, so the log keeps the order of
    // events.
    flushAudioThreadLog();
    log (HostLogMailbox::kDeviceStoppedLine);
}

//==============================================================================
void StandaloneAudioHost::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                            int numOutputs, int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    // The exchange returns the old value, so only the first block after a start posts the line.
    if (! firstCallbackLogged.exchange (true))
        logMailbox.postFirstCallback (numInputs, numOutputs, numSamples);

    // The check compares the first two inputs, so it needs both pointers; a device with one input
    // skips it and posts no result.
    if (numInputs > 1 && inputs != nullptr && inputs[0] != nullptr && inputs[1] != nullptr && inputCheckActive.load())
        runInputCheck (inputs, numSamples);

    // The measurement writes outputs only while its stimulus lasts, so without this clearing the
    // rest would be whatever the buffer held before.
    if (outputs != nullptr)
        for (int channel = 0; channel < numOutputs; ++channel)
            if (outputs[channel] != nullptr)
                juce::FloatVectorOperations::clear (outputs[channel], numSamples);

    // While measuring, the block ends here: neither the engine nor the tone runs, so neither can
    // sound over the stimulus.
    if (calibrator.measureState.load() == LatencyCalibrator::kMeasuring)
    {
        runLatencyCapture (inputs, numInputs, outputs, numOutputs, numSamples);
        return;
    }

    loopEngine.processAudioBlock (inputs, numInputs, outputs, numOutputs, numSamples);

    if (toneEnabled.load())
        addTestTone (outputs, numOutputs, numSamples);
}

// Compares the first two inputs sample by sample and sums their squares. Blocks are counted whole,
// so the total can pass the target: with blocks of 512 and a target of 96000 it ends after 188
// blocks, at 96256 samples.
void StandaloneAudioHost::runInputCheck (const float* const* inputs, int numSamples) noexcept
{
    const float* a = inputs[0];
    const float* b = inputs[1];

    for (int i = 0; i < numSamples; ++i)
    {
        // A comparison with a not-a-number value is never equal: it counts as a difference.
        if (! (a[i] == b[i]))
            ++inputCheckDifferences;

        inputEnergy1 += (double) a[i] * (double) a[i];
        inputEnergy2 += (double) b[i] * (double) b[i];
    }

    inputCheckSamples += std::max (0, numSamples);

    if (inputCheckSamples >= inputCheckTarget)
    {
        // Switched off before posting, so the result goes out once per device start.
        inputCheckActive.exchange (false);
        logMailbox.postInputCheck (inputCheckDifferences, inputCheckSamples, inputEnergy1, inputEnergy2);
    }
}

// Plays the stimulus and records the inputs in the same loop, one step of both positions per
// sample. That fixes the time relation between the two buffers, so the positions must not be
// advanced separately.
void StandaloneAudioHost::runLatencyCapture (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                             int numSamples) noexcept
{
    const int stimulusLength = calibrator.stimulus.getNumSamples();
    const int captureLength = calibrator.capture.getNumSamples();

    // With an empty buffer there is nothing to measure; ending at once keeps the state from
    // staying at measuring.
    if (stimulusLength <= 0 || captureLength <= 0 || calibrator.stimulus.getNumChannels() < 1
        || calibrator.capture.getNumChannels() < 1)
    {
        finishLatencyCapture();
        return;
    }

    const float* stimulus = calibrator.stimulus.getReadPointer (0);
    float* capture = calibrator.capture.getWritePointer (0);
    int stimulusPos = calibrator.stimulusPos;
    int capturePos = calibrator.capturePos.load();

    for (int i = 0; i < numSamples; ++i)
    {
        if (stimulusPos < stimulusLength)
        {
            const float value = stimulus[stimulusPos++];

            if (outputs != nullptr)
                for (int channel = 0; channel < numOutputs; ++channel)
                    if (outputs[channel] != nullptr)
                        outputs[channel][i] = value;
        }

        if (capturePos < captureLength)
        {
            // The inputs are summed, not averaged, so the signal is picked up whichever channel it
            // arrives on.
            float sum = 0.0f;

            if (inputs != nullptr)
                for (int channel = 0; channel < numInputs; ++channel)
                    if (inputs[channel] != nullptr)
                        sum += inputs[channel][i];

            capture[capturePos++] = sum;
        }
    }

    // The positions are carried to the next block. With a capture of 1000 samples and blocks of
    // 512, the first block stores 512 and the second the last 488.
    calibrator.stimulusPos = stimulusPos;
    calibrator.capturePos.exchange (capturePos);

    // The end depends on the capture alone, which can run on after the stimulus to catch its late
    // return.
    if (capturePos >= captureLength)
        finishLatencyCapture();
}

void StandaloneAudioHost::finishLatencyCapture() noexcept
{
    // The message thread may have abandoned the measurement meanwhile: only a running one ends.
    auto expected = LatencyCalibrator::kMeasuring;
    // The swap succeeds only if the state is still measuring; otherwise the state set by the other
    // thread stays.
    calibrator.measureState.compare_exchange_strong (expected, LatencyCalibrator::kCaptured);
}

void StandaloneAudioHost::addTestTone (float* const* outputs, int numOutputs, int numSamples) noexcept
{
    // Written as a negated comparison so that a not-a-number step is turned away along with 0.
    if (! (tonePhaseIncrement > 0.0) || numSamples < 1)
        return;

    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = (float) (std::sin (tonePhase) * (double) kToneLevel);
        tonePhase += tonePhaseIncrement;

        // Keeps the phase within one turn. It lives on between blocks, so the sine continues
        // without a jump at a block's edge.
        if (tonePhase >= twoPi)
            tonePhase -= twoPi;

        if (outputs != nullptr)
            for (int channel = 0; channel < numOutputs; ++channel)
                if (outputs[channel] != nullptr)
                    outputs[channel][i] = value;
    }
}
