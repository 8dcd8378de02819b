#include "drums/GrooveMachine.h"

#include "drums/CompiledGroove.h"
#include "drums/DrumSampler.h"
#include "drums/GrooveInstrument.h"
#include "drums/GrooveStyle.h"
#include "drums/InsertionSort.h"
#include "drums/ParallelFor.h"

#include <algorithm>
#include <cmath>

namespace
{

bool isValidRate (double rate) noexcept
{
    return rate > 0.0 && std::isfinite (rate);
}

const bramble::GrooveStyle* styleAt (int index)
{
    const auto& styles = bramble::grooveStyles();
    return juce::isPositiveAndBelow (index, (int) styles.size()) ? &styles[(size_t) index] : nullptr;
}

} // namespace

//==============================================================================
GrooveMachine::GrooveMachine (PadLoader padLoader)
    : loaderIsBuiltIn (padLoader == nullptr),
      loadPad (padLoader ? std::move (padLoader) : PadLoader (&DrumSampler::loadLayeredPad))
{
    // Build the constant tables here, never first on the audio thread.
    bramble::grooveStyles();
    bramble::grooveInstruments();
}

GrooveMachine::~GrooveMachine() = default;

//==============================================================================
void GrooveMachine::prepare (double newSampleRate, int maxBlockSize)
{
    const int frames = std::max (1, maxBlockSize);

    if (workBuffer.getNumChannels() != 1 || workBuffer.getNumSamples() != frames)
        workBuffer.setSize (1, frames, false, false, true);

    // A NaN rate fails every comparison: it counts as no rate at all.
    if (! isValidRate (newSampleRate))
        return;

    if (styleLoaded.load() && newSampleRate == sampleRate)
        return;

    sampleRate = newSampleRate;
    loadStyle();
}

void GrooveMachine::setStyle (int index)
{
    index = juce::jlimit (0, std::max (0, getNumStyles() - 1), index);

    if (index == styleIndex && styleLoaded.load() && ! styleLoader.isBusy())
        return;

    styleIndex = index;

    if (isValidRate (sampleRate))
        loadStyle();
}

void GrooveMachine::requestStyle (int index)
{
    index = juce::jlimit (0, std::max (0, getNumStyles() - 1), index);

    // A style still loading is superseded even by a request for the one that plays.
    if (index == styleIndex && styleLoaded.load() && ! styleLoader.isBusy())
        return;

    styleIndex = index;

    if (! isValidRate (sampleRate))
        return; // the first prepare loads it

    const double rate = sampleRate;
    styleLoader.post ([this, index, rate] (uint64_t generation) {
        if (styleLoader.isLatest (generation))
            loadStyle (index, rate, generation);
    });
}

void GrooveMachine::loadStyle()
{
    // A style the loader still works on is superseded by this one.
    loadStyle (styleIndex, sampleRate, styleLoader.supersede());
}

void GrooveMachine::loadStyle (int index, double rate, uint64_t generation)
{
    const auto* style = styleAt (index);

    if (style == nullptr)
        return;

    // Everything that decodes, compiles or allocates happens before the lock.
    auto groove = bramble::compileGroove (*style);
    std::array<DrumEngine::Pad, kNumSlots> pads;
    std::array<int, kNumSlots> notes {};

    const auto& instruments = bramble::grooveInstruments();
    const auto numSlots = std::min (groove.slots.size(), (size_t) kNumSlots);

    const auto loadSlot = [&] (int slot) {
        const auto b = (size_t) slot;
        const auto& instrument = instruments[(size_t) groove.slots[b]];
        const auto* stem = style->altKit ? instrument.altStem : instrument.stem;
        const int layers = style->altKit ? instrument.altLayers : instrument.layers;

        pads[b] = loadPad (stem, layers, kRoundRobinsPerLayer, instrument.chokeGroup, rate);
        pads[b].gain = style->altKit ? instrument.altGain : instrument.gain;
        notes[b] = instrument.gmNote;
    };

    // The built-in loader decodes each slot on its own core; a loader handed in runs in order.
    if (loaderIsBuiltIn)
        bramble::parallelFor ((int) numSlots, loadSlot);
    else
        for (int b = 0; b < (int) numSlots; ++b)
            loadSlot (b);

    {
        const juce::SpinLock::ScopedLockType lock (styleLock);

        if (! styleLoader.isLatest (generation))
            return; // what was built is freed on the way out, after the lock

        engine.setSampleRate (rate);
        engine.exchangePads (pads);
        slotGmNotes = notes;
        sequencer.exchangeGroove (groove);
        loadedStyle.store (index);
        styleLoaded.store (true);
    }

    // The previous style's pads and groove, now in pads and groove, are released here.
}

//==============================================================================
void GrooveMachine::grooveHit (int slot, float velocity, int sampleOffset)
{
    if (numPendingHits >= kMaxPendingHits)
        return;

    const int note = juce::isPositiveAndBelow (slot, kNumSlots) ? slotGmNotes[(size_t) slot] : 0;
    pendingHits[(size_t) numPendingHits++] = { slot, velocity, sampleOffset, note };
}

int GrooveMachine::getBlockHitMidiNote (int i) const noexcept
{
    return juce::isPositiveAndBelow (i, numPendingHits) ? pendingHits[(size_t) i].gmNote : 0;
}

bool GrooveMachine::isActive() const noexcept
{
    return sequencer.playing.load() || sequencer.starting.load() || sequencer.pendingStart.load() >= 0;
}

void GrooveMachine::render (float* const* outputs, int numOutputs, int numSamples, bool hasTempo, long long transportPosition,
                            double samplesPerBeat) noexcept
{
    numPendingHits = 0;

    if (numSamples <= 0 || numSamples > workBuffer.getNumSamples())
        return;

    // One attempt: while a style is being swapped in, the block is skipped entirely.
    const juce::SpinLock::ScopedTryLockType lock (styleLock);

    if (! lock.isLocked() || ! styleLoaded)
        return;

    if (! hasTempo)
    {
        // While a start waits, the own clock's next bar line is this block's first frame.
        if (! sequencer.playing.load() && (sequencer.starting.load() || sequencer.pendingStart.load() >= 0))
            ownClock = 0;

        // A non-finite tempo counts as none: the sequencer then sees no valid bar.
        const double bpm = ownBpm.load();
        transportPosition = ownClock;
        samplesPerBeat = std::isfinite (bpm) ? 60.0 * sampleRate / juce::jlimit (kMinOwnBpm, kMaxOwnBpm, bpm) : 0.0;
    }

    ownClock += numSamples;

    numPendingHits = 0;
    sequencer.process (transportPosition, numSamples, samplesPerBeat, sampleRate, *this);

    if (numPendingHits == 0 && engine.getNumActiveVoices() == 0)
        return;

    // Stable and allocation-free: hits at one offset keep the sequencer's order.
    bramble::insertionSort (pendingHits.begin(), pendingHits.begin() + numPendingHits,
                            [] (const PendingHit& a, const PendingHit& b) { return a.sampleOffset < b.sampleOffset; });

    workBuffer.clear (0, numSamples);
    int position = 0;

    for (int i = 0; i < numPendingHits; ++i)
    {
        const auto& hit = pendingHits[(size_t) i];
        int offset = hit.sampleOffset;

        if (offset >= position)
        {
            offset = std::min (offset, numSamples - 1);

            if (offset > position)
                engine.render (workBuffer, position, offset - position);

            position = offset;
        }

        engine.hit (hit.slot, hit.velocity);
    }

    engine.render (workBuffer, position, numSamples - position);

    if (outputs == nullptr || workBuffer.hasBeenCleared())
        return;

    // Within the panel's range; a level that is not a number is silence.
    const float stored = level.load();
    const float gain = stored > 0.0f ? std::min (stored, kMaxLevel) : 0.0f;
    const float* mix = workBuffer.getReadPointer (0);

    for (int c = 0; c < numOutputs; ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::addWithMultiply (outputs[c], mix, gain, numSamples);
}

//==============================================================================
int GrooveMachine::getNumStyles()
{
    return (int) bramble::grooveStyles().size();
}

juce::String GrooveMachine::styleName (int index)
{
    const auto* style = styleAt (index);
    return style != nullptr ? juce::String (style->name) : juce::String();
}

juce::String GrooveMachine::styleId (int index)
{
    const auto* style = styleAt (index);
    return style != nullptr ? juce::String (style->id) : juce::String();
}

double GrooveMachine::styleBpm (int index)
{
    const auto* style = styleAt (index);
    return style != nullptr ? style->bpm : 120.0;
}

int GrooveMachine::findStyle (const juce::String& id)
{
    const auto& styles = bramble::grooveStyles();

    for (size_t i = 0; i < styles.size(); ++i)
        if (id == styles[i].id)
            return (int) i;

    return -1;
}
