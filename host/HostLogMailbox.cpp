/*
 * Passes numbers from the posting threads to a reader that turns them into log text. Each kind of
 * line has its own flag, and its numbers are stored before the flag is raised and read after it is
 * taken. String building, which allocates, is left to the reading side. The level and verdict
 * helpers depend only on their arguments.
 */
#include "host/HostLogMailbox.h"

#include <cmath>

//==============================================================================
void HostLogMailbox::postFirstCallback (int numInputs, int numOutputs, int numSamples) noexcept
{
    firstInputs.store (numInputs, std::memory_order_relaxed);
    firstOutputs.store (numOutputs, std::memory_order_relaxed);
    firstSamples.store (numSamples, std::memory_order_relaxed);
    // Raised last: the exchange publishes the relaxed stores above it, so a reader that takes the
    // flag sees these numbers or newer ones. Raising it first could let the reader format stale
    // values.
    firstCallbackPending.exchange (true);
}

void HostLogMailbox::postInputCheck (juce::int64 differences, juce::int64 samples, double energy1, double energy2) noexcept
{
    checkDifferences.store (differences, std::memory_order_relaxed);
    checkSamples.store (samples, std::memory_order_relaxed);
    checkEnergy1.store (energy1, std::memory_order_relaxed);
    checkEnergy2.store (energy2, std::memory_order_relaxed);
    inputCheckPending.exchange (true);
}

void HostLogMailbox::postDeviceStopped() noexcept
{
    deviceStoppedPending.exchange (true);
}

bool HostLogMailbox::hasPendingLines() const noexcept
{
    // Only looks at the flags and clears none, so asking does not use up a line.
    return firstCallbackPending.load() || inputCheckPending.load() || deviceStoppedPending.load();
}

juce::StringArray HostLogMailbox::takeLines()
{
    juce::StringArray lines;

    // The flag is cleared before the numbers are read, so a post that arrives during the read
    // raises it again and is reported by the next call. Clearing it afterwards could lose that
    // post.
    if (firstCallbackPending.exchange (false))
        lines.add ("First audio callback: " + juce::String (firstInputs.load (std::memory_order_relaxed)) + " input ch, "
                   + juce::String (firstOutputs.load (std::memory_order_relaxed)) + " output ch, "
                   + juce::String (firstSamples.load (std::memory_order_relaxed)) + " samples/block");

    if (inputCheckPending.exchange (false))
        lines.add (formatInputCheck (checkDifferences.load (std::memory_order_relaxed),
                                     checkSamples.load (std::memory_order_relaxed),
                                     checkEnergy1.load (std::memory_order_relaxed),
                                     checkEnergy2.load (std::memory_order_relaxed)));

    if (deviceStoppedPending.exchange (false))
        lines.add (kDeviceStoppedLine);

    return lines;
}

//==============================================================================
double HostLogMailbox::levelDb (double energy, juce::int64 samples) noexcept
{
    // The energy is taken as a sum of squares: 480 over 48000 samples has a mean of 0.01 and a
    // root of 0.1, which is -20 dB. Zero samples skip the division.
    const double root = samples > 0 ? std::sqrt (energy / (double) samples) : 0.0;

    // Catches NaN as well as 0, so the logarithm below gets a positive value.
    if (! (root > 0.0))
        return -120.0;

    const double level = 20.0 * std::log10 (root);
    return level > -120.0 ? level : -120.0;
}

juce::String HostLogMailbox::formatInputCheck (juce::int64 differences, juce::int64 samples, double energy1, double energy2)
{
    // Silence is tested first, because two silent inputs also have no differences and would
    // otherwise be reported as identical.
    const juce::String verdict = energy1 + energy2 <= 0.0 ? "both silent, can't tell"
                                 : differences > 0        ? "different"
                                                          : "IDENTICAL (one signal copied to both)";

    return "Input 1/2 check: " + verdict + ", " + juce::String (differences) + " of " + juce::String (samples)
           + " samples differ, level 1 " + juce::String (levelDb (energy1, samples), 1) + " dB"
           + ", 2 " + juce::String (levelDb (energy2, samples), 1) + " dB";
}
