/*
 * Wraps one JUCE MIDI output: open() makes the device and starts its thread before a sink exists,
 * and the sink then owns the device and passes its calls straight on.
 */
#include "engine/JuceMidiOutputSink.h"

juce::Array<juce::MidiDeviceInfo> JuceMidiOutputSink::listDevices()
{
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiOutputSink> JuceMidiOutputSink::open (const juce::String& identifier)
{
    auto output = juce::MidiOutput::openDevice (identifier);

    if (output == nullptr)
        return {};

    // Blocks handed to sendBlockOfMessages are only queued, so without this running thread they
    // would not go out.
    output->startBackgroundThread(); // at high priority
    return std::make_unique<JuceMidiOutputSink> (std::move (output));
}

JuceMidiOutputSink::JuceMidiOutputSink (std::unique_ptr<juce::MidiOutput> o)
    : output (std::move (o))
{
}

void JuceMidiOutputSink::sendBlock (const juce::MidiBuffer& block, double startMs, double sampleRate)
{
    output->sendBlockOfMessages (block, startMs, sampleRate);
}

void JuceMidiOutputSink::stopBackgroundThread()
{
    output->stopBackgroundThread();
}

juce::String JuceMidiOutputSink::getIdentifier() const
{
    return output->getIdentifier();
}
