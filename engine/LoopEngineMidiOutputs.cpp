#include "engine/LoopEngine.h"

#include "core/DevLog.h"

// The audio thread takes midiOutputsLock for every push: nothing below allocates or frees
// memory while it holds the lock. Map nodes are made before it and destroyed after it.

namespace
{
bool isListed (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& identifier) noexcept
{
    for (const auto& device : devices)
        if (device.identifier == identifier)
            return true;

    return false;
}
} // namespace

//==============================================================================
void LoopEngine::ensureMidiOutput (const juce::String& identifier)
{
    if (identifier.isEmpty())
        return;

    {
        const juce::ScopedLock sl (midiOutputsLock);

        if (midiOutputs.find (identifier) != midiOutputs.end())
            return;
    }

    std::shared_ptr<MidiOutputChannel> channel;

    if (listMidiOutputDevices != nullptr && openMidiOutputDevice != nullptr && isListed (listMidiOutputDevices(), identifier))
    {
        if (auto output = openMidiOutputDevice (identifier))
        {
            channel = std::make_shared<MidiOutputChannel>();
            channel->output = std::move (output);
            channel->key = LoopTrack::outputKeyOf (identifier);
        }
    }

    if (channel == nullptr)
        DevLog::write ("Could not open MIDI output: " + identifier);

    decltype (midiOutputs) staging;
    staging.emplace (identifier, channel);
    auto node = staging.extract (staging.begin());
    decltype (midiOutputs)::node_type refused;

    {
        const juce::ScopedLock sl (midiOutputsLock);
        auto result = midiOutputs.insert (std::move (node));

        if (! result.inserted)
        {
            if (result.position->second == nullptr && channel != nullptr)
                result.position->second = channel;

            refused = std::move (result.node);
        }
    }

    // A refused node, and a channel that another call beat, are destroyed here.
}

void LoopEngine::dropStaleMidiOutputs()
{
    const auto devices = listMidiOutputDevices != nullptr ? listMidiOutputDevices() : juce::Array<juce::MidiDeviceInfo>();

    // Only the message thread changes the table, so its size can be read here without the lock.
    std::vector<decltype (midiOutputs)::node_type> stale;
    stale.reserve (midiOutputs.size());

    {
        const juce::ScopedLock sl (midiOutputsLock);

        for (auto it = midiOutputs.begin(); it != midiOutputs.end();)
        {
            const auto next = std::next (it);
            const auto* channel = it->second.get();

            if (channel == nullptr || channel->output == nullptr || ! isListed (devices, it->first)
                || channel->output->getIdentifier() != it->first)
            {
                stale.push_back (midiOutputs.extract (it));
            }

            it = next;
        }
    }

    // Channels whose last reference these were close now; one the sender holds dies after its drain.
}

void LoopEngine::closeMidiOutputs()
{
    decltype (midiOutputs) closing;

    {
        const juce::ScopedLock sl (midiOutputsLock);
        closing.swap (midiOutputs);
    }

    for (auto& entry : closing)
        if (entry.second != nullptr && entry.second->output != nullptr)
            entry.second->output->stopBackgroundThread();
}

//==============================================================================
void LoopEngine::drainMidiOutputs()
{
    drainList.clear();

    // Copy the table; grow the list outside the lock until it holds every entry.
    for (;;)
    {
        size_t needed = 0;

        {
            const juce::ScopedLock sl (midiOutputsLock);
            needed = midiOutputs.size();

            if (drainList.capacity() >= needed)
            {
                for (const auto& entry : midiOutputs)
                    if (entry.second != nullptr)
                        drainList.push_back (entry.second);

                break;
            }
        }

        drainList.reserve (needed);
    }

    int total = 0;

    for (const auto& channel : drainList)
    {
        auto* output = channel->output.get();

        channel->fifo.popBlocks ([output] (const juce::MidiBuffer& block, double pushTimeMs, double rate) {
            if (output != nullptr && rate > 0.0 && ! block.isEmpty())
                output->sendBlock (block, pushTimeMs, rate);
        });

        total += channel->fifo.getDroppedBlocks();
    }

    drainList.clear();

    const int previous = lastDroppedTotal.exchange (total);

    if (total > previous)
        DevLog::write ("MIDI out: dropped " + juce::String (total - previous) + " block(s) (sender FIFO full)");
}

void LoopEngine::MidiSenderThread::run()
{
    while (! threadShouldExit())
    {
        engine.midiSendSignal.wait (kMidiSenderWaitMs);
        engine.drainMidiOutputs();
    }

    engine.drainMidiOutputs();
}
