/*
 * Queues pad hits as MIDI notes, decodes kits into pads for the voice engine, and renders both
 * together block by block. A kit change stores the choice first, decodes without the lock, and
 * reaches the engine only if its generation is still the latest. Triggering writes to the
 * collector alone and leaves the engine untouched; the audio callback drains the collector and
 * splits the block at the hits. A rate above 0 must come from prepare before setKit or requestKit
 * decodes anything.
 */
#include "drums/DrumSampler.h"

#include "drums/DrumSampleLoader.h"
#include "drums/ParallelFor.h"
#include "resources/BrambleResources.h"

namespace
{
constexpr int kNumPads = DrumSampler::kNumPads;

struct KitPadDef
{
    const char* label;
    int gmNote;
};

// Recipe for one pad: numLayers times numRoundRobins recordings are looked up under names derived
// from stem.
struct LayeredPadDef
{
    const char* stem;
    int numLayers;
    int numRoundRobins;
    int chokeGroup;
    // When true, the pad's own ringing voice is meant to give way to its next hit, independently
    // of chokeGroup.
    bool selfChoke;
};

struct KitDef
{
    const char* name;
    KitPadDef pads[kNumPads];
    // Points at kNumPads entries in the same order as pads, so that entry i holds the sound behind
    // label i; reordering one list means reordering the other.
    const LayeredPadDef* layeredPads;
};

//==============================================================================
// Dry 70s
constexpr LayeredPadDef kDry70sPads[kNumPads] = {
    { "pb_crash", 3, 3, 0, false },
    { "pb_ride", 3, 3, 0, false },
    { "pb_bell", 3, 3, 0, false },
    { "tk_hf", 3, 3, 1, false },
    { "tk_th", 4, 3, 0, false },
    { "tk_tm", 4, 3, 0, false },
    { "tk_tl", 4, 3, 0, false },
    { "tk_ho", 4, 3, 1, false },
    { "tk_ss", 4, 3, 0, false },
    { "tk_se", 4, 3, 0, false },
    { "tk_hl", 4, 3, 1, false },
    { "tk_hh", 4, 3, 1, false },
    { "tk_ks", 4, 3, 0, false },
    { "tk_sc", 4, 3, 0, false },
    { "tk_hc", 4, 3, 1, false },
    { "tk_ht", 4, 3, 1, false },
};

// Jazz
constexpr LayeredPadDef kJazzPads[kNumPads] = {
    { "pb_crash", 3, 3, 0, false },
    { "pb_ride", 3, 3, 0, false },
    { "pb_bell", 3, 3, 0, false },
    { "pb_hp", 3, 3, 1, false },
    { "pb_htom", 4, 3, 0, false },
    { "pb_ltom", 4, 3, 0, false },
    { "pb_ltm", 4, 3, 0, false },
    { "pb_ho", 4, 3, 1, false },
    { "pb_xst", 4, 3, 0, false },
    { "pb_rim", 4, 3, 0, false },
    { "pb_snm", 4, 3, 0, false },
    { "pb_hh", 4, 3, 1, false },
    { "pb_kick", 4, 3, 0, false },
    { "pb_sno", 4, 3, 0, false },
    { "pb_hc", 4, 3, 1, false },
    { "pb_h34", 4, 3, 1, false },
};

// Hard Trap
constexpr LayeredPadDef kHardTrapPads[kNumPads] = {
    { "ht_cym", 1, 1, 0, false },
    { "ht_cow", 1, 1, 0, false },
    { "ht_mar", 1, 1, 0, false },
    { "ht_oh", 1, 1, 1, false },
    { "ht_tomh", 1, 1, 0, false },
    { "ht_toml", 1, 1, 0, false },
    { "ht_rim", 1, 1, 0, false },
    { "ht_hat", 1, 1, 1, false },
    { "ht_clap", 1, 1, 0, false },
    { "ht_snv", 1, 1, 0, false },
    { "ht_snt", 1, 1, 0, false },
    { "ht_kickt", 1, 1, 0, false },
    { "ht_kick", 1, 1, 0, false },
    { "ht_snare", 1, 1, 0, false },
    { "ht_808", 1, 1, 0, true },
    { "ht_808p", 1, 1, 0, true },
};

// Brushes
constexpr LayeredPadDef kBrushesPads[kNumPads] = {
    { "sw_crash", 3, 3, 0, false },
    { "sw_ride", 3, 3, 0, false },
    { "sw_splash", 3, 3, 0, false },
    { "sw_hf", 3, 3, 1, false },
    { "sw_th", 4, 3, 0, false },
    { "sw_tm", 4, 3, 0, false },
    { "sw_tl", 4, 3, 0, false },
    { "sw_ho", 3, 3, 1, false },
    { "sw_swirl", 3, 3, 0, false },
    { "sw_edge", 4, 3, 0, false },
    { "sw_dig", 4, 3, 0, false },
    { "sw_hh", 3, 3, 1, false },
    { "sw_kick", 4, 3, 0, false },
    { "sw_tap", 4, 3, 0, false },
    { "sw_hc", 4, 3, 1, false },
    { "sw_ht", 4, 3, 1, false },
};

// The row number is the kit number used by setKit, requestKit and kitName. A row left out would be
// zero-initialised, and decodeKit would then index a null layeredPads. Several pads of a kit may
// share a gmNote, as the three pads on 46 in the first row do, so a note does not identify a pad.
constexpr KitDef kKits[DrumSampler::kNumKits] = {
    { "Dry 70s",
      {
          { "Crash", 49 },
          { "Ride", 51 },
          { "Ride Bell", 53 },
          { "Hat Foot", 44 },
          { "Hi Tom", 50 },
          { "Mid Tom", 47 },
          { "Lo Tom", 45 },
          { "Open Hat", 46 },
          { "Side Stick", 37 },
          { "Snare Edge", 40 },
          { "Loose Hat", 46 },
          { "Half Hat", 46 },
          { "Kick", 36 },
          { "Snare", 38 },
          { "Hat", 42 },
          { "Tight Hat", 42 },
      },
      kDry70sPads },
    { "Jazz",
      {
          { "Crash", 49 },
          { "Ride", 51 },
          { "Ride Bell", 53 },
          { "Hat Foot", 44 },
          { "Hi Tom", 50 },
          { "Lo Tom", 45 },
          { "Dead Tom", 43 },
          { "Open Hat", 46 },
          { "Side Stick", 37 },
          { "Rimshot", 40 },
          { "Dead Snare", 38 },
          { "Half Hat", 46 },
          { "Kick", 36 },
          { "Snare", 38 },
          { "Hat", 42 },
          { "Loose Hat", 46 },
      },
      kJazzPads },
    { "Hard Trap",
      {
          { "Cymbal", 49 },
          { "Cowbell", 56 },
          { "Maraca", 70 },
          { "Open Hat", 46 },
          { "Hi Tom", 50 },
          { "Low Tom", 45 },
          { "Rim", 37 },
          { "Hat", 42 },
          { "Clap", 39 },
          { "Soft Snare", 38 },
          { "Tight Snare", 40 },
          { "Tight Kick", 36 },
          { "Kick", 36 },
          { "Snare", 38 },
          { "808", 35 },
          { "808 Punch", 35 },
      },
      kHardTrapPads },
    { "Brushes",
      {
          { "Crash", 49 },
          { "Ride", 51 },
          { "Splash", 55 },
          { "Hat Foot", 44 },
          { "Hi Tom", 50 },
          { "Mid Tom", 47 },
          { "Floor Tom", 43 },
          { "Open Hat", 46 },
          { "Swirl", 40 },
          { "Snare Edge", 38 },
          { "Dig", 38 },
          { "Half Hat", 46 },
          { "Kick", 36 },
          { "Tap", 38 },
          { "Hat", 42 },
          { "Tight Hat", 42 },
      },
      kBrushesPads },
};

//==============================================================================
DrumEngine::Pad buildLayeredPad (const LayeredPadDef& def, double sampleRate)
{
    DrumEngine::Pad pad;

    // A null stem gives a pad without layers.
    if (def.stem == nullptr)
        return pad;

    pad.chokeGroup = def.chokeGroup;
    pad.selfChoke = def.selfChoke;
    pad.gain = 1.0f;

    for (int i = 1; i <= def.numLayers; ++i)
    {
        DrumEngine::Layer layer;
        // Upper bounds run evenly from 0.3 to 1: four layers get 0.3, 0.533, 0.767 and 1, three
        // get 0.3, 0.65 and 1. The single-layer case is separate because the formula would divide
        // by zero. Counting i upwards also yields the ascending order that DrumEngine::Pad
        // requires.
        layer.maxVelocity = def.numLayers == 1 ? 1.0f : 0.3f + 0.7f * (float) (i - 1) / (float) (def.numLayers - 1);
        layer.gainRef = 1.0f;
        layer.brightnessRef = layer.maxVelocity;

        for (int r = 1; r <= def.numRoundRobins; ++r)
        {
            // Layers and takes count from 1: stem "tk_ks", layer 2, take 3 becomes
            // "tk_ks_l2_r3_ogg".
            const auto name = juce::String (def.stem) + "_l" + juce::String (i) + "_r" + juce::String (r) + "_ogg";
            int size = 0;
            // Null data or a size of 0 needs no check here: the loader answers with an empty
            // buffer, and the take is skipped below.
            const char* data = bramble::resources::getNamedResource (name.toRawUTF8(), size);
            auto recording = bramble::loadDrumSample (data, size, sampleRate);

            if (recording.getNumSamples() > 0)
                layer.roundRobins.push_back (std::move (recording));
        }

        // A layer without recordings drops out; the others keep their bounds.
        if (! layer.roundRobins.empty())
            pad.layers.push_back (std::move (layer));
    }

    return pad;
}
} // namespace

//==============================================================================
DrumSampler::DrumSampler()
{
    // The collector must know a rate before its first use; prepare sets the real one.
    noteCollector.reset (DrumEngine::kDefaultSampleRate);
    // Storage is reserved up front so that queuing and draining notes need not allocate while the
    // audio thread is involved.
    noteCollector.ensureStorageAllocated (kNoteStorageBytes);
    blockNotes.ensureSize (kNoteStorageBytes);
}

DrumSampler::~DrumSampler() = default;

void DrumSampler::prepare (double newSampleRate)
{
    // Written as a negated comparison so that NaN is rejected along with zero and negative rates.
    if (! (newSampleRate > 0.0))
        return;

    // Kept before the overwrite, since the test at the end needs the old rate to tell whether the
    // loaded recordings still fit.
    const double previousRate = sampleRate;
    sampleRate = newSampleRate;
    noteCollector.reset (newSampleRate);
    noteCollector.ensureStorageAllocated (kNoteStorageBytes);
    blockNotes.ensureSize (kNoteStorageBytes);

    // Recordings are resampled to the device rate while decoding, so a new rate makes the loaded
    // pads unusable; at an unchanged rate the expensive decode is skipped.
    if (! juce::approximatelyEqual (newSampleRate, previousRate) || ! kitLoaded.load())
        rebuildKit();
}

void DrumSampler::setKit (int newKit)
{
    newKit = juce::jlimit (0, kNumKits - 1, newKit);

    // An equal kit number is not enough to return: kit changes as soon as a request is made, while
    // the pads may still be the previous ones.
    if (newKit == kit.load() && kitLoaded.load() && ! kitLoader.isBusy())
        return;

    kit.store (newKit);

    if (sampleRate > 0.0)
        rebuildKit();
}

void DrumSampler::requestKit (int newKit)
{
    newKit = juce::jlimit (0, kNumKits - 1, newKit);

    // A kit still decoding is superseded even by a request for the one that plays.
    if (newKit == kit.load() && kitLoaded.load() && ! kitLoader.isBusy())
        return;

    kit.store (newKit);

    if (! (sampleRate > 0.0))
        return; // the first prepare builds it

    // The job gets its own copy of the rate, because prepare may write sampleRate while the loader
    // thread runs.
    const double rate = sampleRate;
    kitLoader.post ([this, newKit, rate] (uint64_t generation) {
        // Saves the whole decode when a newer request arrived while this one waited; installKit
        // checks again for requests that arrive during the decode.
        if (! kitLoader.isLatest (generation))
            return;

        installKit (decodeKit (newKit, rate), newKit, rate, generation);
    });
}

DrumEngine::PadSet DrumSampler::decodeKit (int kitIndex, double rate)
{
    // Each index writes only its own element, so the parallel jobs need no lock between them.
    DrumEngine::PadSet pads;
    const auto& def = kKits[kitIndex];

    // Each pad decodes on its own core: a kit is over a hundred recordings.
    bramble::parallelFor (kNumPads, [&] (int i) { pads[(size_t) i] = buildLayeredPad (def.layeredPads[i], rate); });
    return pads;
}

void DrumSampler::rebuildKit()
{
    // Decoding takes time: it happens before the lock, which only guards the swap. A kit the loader
    // still decodes is superseded by this one.
    const auto generation = kitLoader.supersede();
    // Read once, so that the decoded kit and the number stored in loadedKit agree even if kit
    // changes meanwhile.
    const int chosen = kit.load();
    installKit (decodeKit (chosen, sampleRate), chosen, sampleRate, generation);
}

void DrumSampler::installKit (DrumEngine::PadSet pads, int kitIndex, double rate, uint64_t generation)
{
    {
        const juce::SpinLock::ScopedLockType lock (kitLock);

        // Tested under the lock, together with the swap: a stale kit can't slip in after a newer
        // one has been installed. On this path loadedKit and the build count stay as they were.
        if (! kitLoader.isLatest (generation))
            return; // the pads are freed on the way out, after the lock

        // The rate goes in with the pads that were decoded for it, so no block sees one without
        // the other.
        engine.setSampleRate (rate);
        engine.exchangePads (pads);
        loadedKit.store (kitIndex);
        kitLoaded.store (true);
        numKitBuilds.fetch_add (1);
    }

    // The previous kit, now in pads, is released here.
}

// Leaves kit, loadedKit, kitLoaded and the build count alone and supersedes nothing, so a kit that
// is still decoding replaces these pads when it is installed.
void DrumSampler::swapInPads (DrumEngine::PadSet pads)
{
    {
        const juce::SpinLock::ScopedLockType lock (kitLock);
        engine.setSampleRate (sampleRate);
        engine.exchangePads (pads);
    }
}

DrumEngine::Pad DrumSampler::loadLayeredPad (const char* stem, int numLayers, int numRoundRobins, int chokeGroup, double sampleRate)
{
    return buildLayeredPad ({ stem, numLayers, numRoundRobins, chokeGroup, false }, sampleRate);
}

//==============================================================================
void DrumSampler::trigger (int pad, float velocity)
{
    // The collector places notes by comparing their stamps with this same clock, in seconds.
    trigger (pad, velocity, juce::Time::getMillisecondCounterHiRes() * 0.001);
}

void DrumSampler::trigger (int pad, float velocity, double timeStampSeconds)
{
    if (! juce::isPositiveAndBelow (pad, kNumPads))
        return;

    // The floor matters because a note-on with velocity 0 counts as a note-off and renderBlock
    // would ignore it. MIDI also rounds to 127 steps: 0.25 becomes 32/127, about 0.252.
    const float v = juce::jlimit (1.0f / 127.0f, 1.0f, velocity);
    // The note number is the pad index, not its General MIDI note; renderBlock hands it straight
    // back to the engine as the pad.
    auto note = juce::MidiMessage::noteOn (kPadNoteChannel, pad, v);
    note.setTimeStamp (timeStampSeconds);
    noteCollector.addMessageToQueue (note);
}

void DrumSampler::renderBlock (juce::AudioBuffer<float>& buffer, int numSamples)
{
    numSamples = std::min (numSamples, buffer.getNumSamples());

    if (numSamples <= 0)
        return;

    // Comes before the try-lock so that a skipped block is silent rather than stale, and because
    // the engine only adds to what is there.
    buffer.clear (0, numSamples);

    const juce::SpinLock::ScopedTryLockType lock (kitLock);

    // A kit is being swapped in: silent for this block, the hits wait for the next one.
    if (! lock.isLocked())
        return;

    // Draining only once the lock is held is what keeps hits queued through a swap.
    blockNotes.clear();
    noteCollector.removeNextBlockOfMessages (blockNotes, numSamples);

    int position = 0;

    for (const auto metadata : blockNotes)
    {
        // Renders up to the hit before starting it, so that its voice begins on the right frame.
        // With 512 frames and hits at 100 and 300, the pieces are 0 to 99, 100 to 299 and 300 to
        // 511. A second hit at the same position renders zero frames in between.
        if (metadata.samplePosition >= position)
        {
            const int end = std::min (metadata.samplePosition, numSamples);
            engine.render (buffer, position, end - position);
            position = end;
        }

        const auto message = metadata.getMessage();

        if (message.isNoteOn())
            engine.hit (message.getNoteNumber(), message.getFloatVelocity());
    }

    // Renders the tail after the last hit, or the whole block when there were no notes.
    engine.render (buffer, position, numSamples - position);
}

//==============================================================================
int DrumSampler::gmNoteForPad (int pad) const noexcept
{
    if (! juce::isPositiveAndBelow (pad, kNumPads))
        return 0;

    // Follows the chosen kit, which can run ahead of the one sounding while a request decodes. The
    // index needs no check, as both places that store kit clamp it first.
    return kKits[kit.load()].pads[pad].gmNote;
}

juce::String DrumSampler::labelForPad (int pad) const
{
    if (! juce::isPositiveAndBelow (pad, kNumPads))
        return {};

    return kKits[kit.load()].pads[pad].label;
}

juce::String DrumSampler::kitName (int kitIndex)
{
    if (! juce::isPositiveAndBelow (kitIndex, kNumKits))
        return {};

    return kKits[kitIndex].name;
}
