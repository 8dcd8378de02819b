/*
 * Follows a drum hit through the engine: velocity picks a layer, the pad's counter picks a take,
 * and a voice plays it with a gain, a low-pass and perhaps a fade. The helpers build pads from
 * constant-valued takes, so that rendered samples can be predicted by hand, and they find a
 * voice's take by the address of its recording. Pads are set before any hit, since setPads frees
 * all voices and restarts the counters. Hits only start voices or fade them; render moves them on,
 * adds them to the output and frees them when they end.
 */
#include "AllocationCounter.h"
#include "drums/DrumEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

//==============================================================================
/** A take whose every frame holds value (and -value / 2 on a second channel). */
juce::AudioBuffer<float> makeTake (float value, int frames = 1000, int channels = 1)
{
    // A constant signal leaves only gain, fade and filter visible in the output, with no waveform
    // to allow for.
    juce::AudioBuffer<float> take (channels, frames);

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (take.getWritePointer (c), c == 0 ? value : -value / 2.0f, frames);

    return take;
}

// Take r holds (r + 1) * 0.1, so takes can be told apart by ear level: 0.1, 0.2, 0.3. With the
// brightness reference at the layer's own top, a hit at that velocity has brightness 1 and plays
// unfiltered. Zero takes give an empty layer.
DrumEngine::Layer makeLayer (float maxVelocity, int numTakes, int frames = 1000)
{
    DrumEngine::Layer layer;
    layer.maxVelocity = maxVelocity;
    layer.brightnessRef = maxVelocity;

    for (int r = 0; r < numTakes; ++r)
        layer.roundRobins.push_back (makeTake ((float) (r + 1) * 0.1f, frames));

    return layer;
}

/** Layer bounds as the kit builder computes them. */
float layerBound (int i, int numLayers)
{
    // i counts from 1. Four layers give 0.3, 0.533, 0.767 and 1.0. A single layer needs its own
    // branch, as numLayers - 1 would be a division by zero.
    return numLayers == 1 ? 1.0f : 0.3f + 0.7f * (float) (i - 1) / (float) (numLayers - 1);
}

// Layers go in by rising bound. The engine plays the lowest layer whose bound reaches the
// velocity.
DrumEngine::Pad makePad (int numLayers, int numTakes, int chokeGroup = 0, bool selfChoke = false, int frames = 1000)
{
    DrumEngine::Pad pad;
    pad.chokeGroup = chokeGroup;
    pad.selfChoke = selfChoke;

    for (int i = 1; i <= numLayers; ++i)
        pad.layers.push_back (makeLayer (layerBound (i, numLayers), numTakes, frames));

    return pad;
}

/** An engine (on the heap: it is large) at rate with the given pads, the rest empty. */
std::unique_ptr<DrumEngine> makeEngine (std::vector<std::pair<int, DrumEngine::Pad>> padsAt, double rate = 48000.0)
{
    auto engine = std::make_unique<DrumEngine>();
    engine->setSampleRate (rate);

    auto pads = std::make_unique<DrumEngine::PadSet>();

    // The index is not checked, so callers must keep it within the pad set.
    for (auto& [index, pad] : padsAt)
        (*pads)[(size_t) index] = std::move (pad);

    engine->setPads (std::move (*pads));
    return engine;
}

/** The voice started last, or null. */
const DrumEngine::Voice* newestVoice (const DrumEngine& engine)
{
    const DrumEngine::Voice* newest = nullptr;

    for (int i = 0; i < DrumEngine::kNumVoices; ++i)
    {
        const auto& v = engine.getVoice (i);

        // A null sample marks a free voice, whatever serial it still carries. Serials grow with
        // each started voice, so the largest one belongs to the latest.
        if (v.sample != nullptr && (newest == nullptr || v.startSerial > newest->startSerial))
            newest = &v;
    }

    return newest;
}

/** Layer and take of the newest voice's recording on pad, or {-1, -1}. */
std::pair<int, int> newestTake (const DrumEngine& engine, int pad)
{
    // A voice points straight at the recording inside its pad, so comparing addresses identifies
    // layer and take. This depends on the engine not moving its pads while they sound.
    if (const auto* v = newestVoice (engine))
    {
        const auto& layers = engine.getPad (pad).layers;

        for (size_t l = 0; l < layers.size(); ++l)
            for (size_t r = 0; r < layers[l].roundRobins.size(); ++r)
                if (&layers[l].roundRobins[r] == v->sample)
                    return { (int) l, (int) r };
    }

    return { -1, -1 };
}

float expectedCoeff (float brightness, double rate)
{
    // The coefficient of a one-pole low-pass, 1 - e^(-2 pi f / rate). Brightness 0.5 means 6486
    // Hz, which at 48000 Hz gives about 0.572.
    return (float) (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * DrumEngine::brightnessToCutoffHz (brightness) / rate));
}

//==============================================================================
TEST (DrumEngine, LawsAtTheirNamedPoints)
{
    // The curve is v^1.5 with v held between 0 and 1: 0.25 gives 0.125, and 2 gives the same 1 as
    // full velocity.
    const std::pair<float, float> gains[] = { { -1.0f, 0.0f }, { 0.0f, 0.0f }, { 0.25f, 0.125f }, { 0.5f, 0.353553f }, { 1.0f, 1.0f }, { 2.0f, 1.0f } };

    for (const auto& [v, gain] : gains)
        EXPECT_NEAR (DrumEngine::velocityToGain (v), gain, 1.0e-5f) << v;

    // Brightness outside 0 to 1 takes the value at the nearer end, so anything above 1 stays at
    // 20000 Hz.
    const std::pair<float, float> cutoffs[] = { { -1.0f, 1250.0f }, { 0.0f, 1250.0f }, { 0.5f, 6486.0f }, { 0.75f, 12660.0f }, { 1.0f, 20000.0f }, { 3.0f, 20000.0f } };

    for (const auto& [b, hz] : cutoffs)
        EXPECT_NEAR (DrumEngine::brightnessToCutoffHz (b), hz, 5.0f) << b;
}

TEST (DrumEngine, VelocityPicksLayerGainAndBrightness)
{
    struct Case
    {
        float velocity;
        int layer;
        float brightness; // above 0.919 plays unfiltered
    };

    const float top2 = layerBound (2, 4);
    // Brightness is the velocity divided by the top of its layer. The 0.7 case comes close to the
    // threshold: it falls in layer index 2, whose top is 0.767, so its brightness is 0.913 and it
    // is still filtered.
    const Case cases[] = {
        { 0.3f, 0, 1.0f }, // the top of layer 1: unchanged
        { 0.31f, 1, 0.31f / top2 }, // just above: layer 2, darker (b about 0.58)
        { 0.05f, 0, 0.05f / 0.3f }, // very soft
        { 0.7f, 2, 0.7f / layerBound (3, 4) },
        { 0.9f, 3, 0.9f }, // below the unfiltered threshold
        { 0.95f, 3, 1.0f }, // above it
        { 1.0f, 3, 1.0f },
        { 5.0f, 3, 1.0f }, // clamped to 1: unfiltered at exactly the pad gain
    };

    EXPECT_NEAR (0.31f / top2, 0.58f, 0.005f);

    for (const auto& c : cases)
    {
        auto pad = makePad (4, 1);
        pad.gain = 0.8f;
        auto engine = makeEngine ({ { 5, std::move (pad) } });
        engine->hit (5, c.velocity);

        ASSERT_EQ (engine->getNumActiveVoices(), 1) << c.velocity;
        EXPECT_EQ (newestTake (*engine, 5).first, c.layer) << c.velocity;

        const auto& v = *newestVoice (*engine);
        const float v1 = std::min (c.velocity, 1.0f);
        EXPECT_FLOAT_EQ (v.gain, 0.8f * std::pow (v1, 1.5f)) << c.velocity;

        // A coefficient of exactly 1 makes each filter step land on the input itself, so the take
        // passes unchanged.
        if (c.brightness >= 0.92f)
        {
            EXPECT_EQ (v.filterCoeff, 1.0f) << c.velocity;
        }
        else
        {
            EXPECT_FLOAT_EQ (v.filterCoeff, expectedCoeff (c.brightness, 48000.0)) << c.velocity;
        }
    }

    // No layer reaches the velocity: the last one plays.
    DrumEngine::Pad low;
    low.layers.push_back (makeLayer (0.3f, 1));
    low.layers.push_back (makeLayer (0.5f, 1));
    auto engine = makeEngine ({ { 0, std::move (low) } });
    engine->hit (0, 0.9f);
    EXPECT_EQ (newestTake (*engine, 0).first, 1);
    // 0.9 / 0.5 = 1.8 is above the threshold, so the fallback layer plays unfiltered instead of
    // being pushed past its range.
    EXPECT_EQ (newestVoice (*engine)->filterCoeff, 1.0f);
}

TEST (DrumEngine, GainAndBrightnessReferencesAreClamped)
{
    struct Case
    {
        float gainRef, brightnessRef, expectedGain, expectedBrightness;
    };

    // Both references are held between 0.05 and 1. In the second case 0.4 / 0.05 = 8, so the gain
    // is 8^1.5, about 22.6; its 2.0 only has to exceed 1, which the check below takes as
    // unfiltered. In the third, 3.0 counts as 1 and leaves 0.4^1.5, about 0.253, while 0.4 / 0.8
    // gives brightness 0.5.
    const Case cases[] = {
        { 0.5f, 1.0f, std::pow (0.4f, 1.5f) / std::pow (0.5f, 1.5f), 0.4f },
        { 0.01f, 0.01f, std::pow (0.4f, 1.5f) / std::pow (0.05f, 1.5f), 2.0f }, // both clamped to 0.05
        { 3.0f, 0.8f, std::pow (0.4f, 1.5f), 0.5f },
    };

    for (const auto& c : cases)
    {
        DrumEngine::Pad pad;
        auto layer = makeLayer (1.0f, 1);
        layer.gainRef = c.gainRef;
        layer.brightnessRef = c.brightnessRef;
        pad.layers.push_back (std::move (layer));

        auto engine = makeEngine ({ { 0, std::move (pad) } }, 44100.0);
        engine->hit (0, 0.4f);
        const auto& v = *newestVoice (*engine);

        EXPECT_NEAR (v.gain, c.expectedGain, 1.0e-5f) << c.gainRef;

        if (c.expectedBrightness > 1.0f)
        {
            EXPECT_EQ (v.filterCoeff, 1.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ (v.filterCoeff, expectedCoeff (c.expectedBrightness, 44100.0));
        }
    }
}

//==============================================================================
TEST (DrumEngine, SilentHitsAndWhetherTheyAdvanceTheCounter)
{
    struct Case
    {
        const char* name;
        int pad;
        float velocity;
        int nextTake; // the take the following valid hit of pad 0 plays
    };

    // Pad 0: a soft layer without takes, a loud layer whose first take has no frames.
    // Pad 1: no layers.
    const Case cases[] = {
        { "velocity 0", 0, 0.0f, 0 },
        { "negative velocity", 0, -0.5f, 0 },
        { "pad -1", -1, 1.0f, 0 },
        { "pad 16", 16, 1.0f, 0 },
        { "pad without layers", 1, 1.0f, 0 },
        { "layer without takes", 0, 0.2f, 0 },
        { "take without frames", 0, 1.0f, 1 },
    };

    for (const auto& c : cases)
    {
        DrumEngine::Pad pad;
        pad.layers.push_back (makeLayer (0.5f, 0));
        auto loud = makeLayer (1.0f, 3);
        // Emptying take 0 makes the counter visible from outside: a full-velocity hit is silent
        // while the counter is at 0 and sounds once it is at 1. Only the case that reached this
        // take has already moved the counter.
        loud.roundRobins[0].setSize (1, 0);
        pad.layers.push_back (std::move (loud));

        auto engine = makeEngine ({ { 0, std::move (pad) } });
        engine->hit (c.pad, c.velocity);
        EXPECT_EQ (engine->getNumActiveVoices(), 0) << c.name;

        // Counter at 0 lands on the empty take again; at 1 it plays take 1.
        engine->hit (0, 1.0f);

        if (c.nextTake == 0)
        {
            EXPECT_EQ (engine->getNumActiveVoices(), 0) << c.name;
            // The silent hit just before moved the counter on, so this one must sound.
            engine->hit (0, 1.0f);
        }

        // Layer 1, take 1 in both branches; they differ only in how many hits it took to get
        // there.
        EXPECT_EQ (newestTake (*engine, 0), std::make_pair (1, 1)) << c.name;
    }

    // A recording without channels is silent too.
    DrumEngine::Pad noChannels;
    noChannels.layers.push_back (makeLayer (1.0f, 1));
    // Frames without channels: a check of the length alone would let this through.
    noChannels.layers[0].roundRobins[0].setSize (0, 100);
    auto engine = makeEngine ({ { 2, std::move (noChannels) } });
    engine->hit (2, 1.0f);
    EXPECT_EQ (engine->getNumActiveVoices(), 0);
}

TEST (DrumEngine, RoundRobinsCycleWithoutARepeatAcrossTheCounterWrap)
{
    struct Case
    {
        std::vector<int> takesPerLayer;
    };

    // 1024 is no multiple of 3, 5 or 6 (2 and 3 takes in one pad): the wrap must be.
    const Case cases[] = { { { 3, 3 } }, { { 5 } }, { { 2, 3 } }, { { 4, 4, 4 } }, { { 1 } } };

    for (const auto& c : cases)
    {
        DrumEngine::Pad pad;
        const auto numLayers = (int) c.takesPerLayer.size();

        for (int i = 1; i <= numLayers; ++i)
            pad.layers.push_back (makeLayer (layerBound (i, numLayers), c.takesPerLayer[(size_t) i - 1]));

        auto engine = makeEngine ({ { 3, std::move (pad) } });

        // Long enough to pass 1024 four times. If the counter wrapped there, a pad with 3 takes
        // would play 1023 % 3 = 0 and then 0 again, the repeat this test rules out.
        for (int i = 0; i < 4200; ++i)
        {
            // Layers in turn: the counter is the pad's, shared by its layers.
            const auto layerIndex = i % numLayers;
            // The exact top of a layer still belongs to that layer, so this velocity selects it.
            engine->hit (3, layerBound (layerIndex + 1, numLayers));
            const auto [layer, take] = newestTake (*engine, 3);
            // The expected take follows from all hits on the pad, not from those on this layer.
            // With { 2, 3 }, hit 3 goes to layer 1 and plays take 3 % 3 = 0.
            const auto numTakes = c.takesPerLayer[(size_t) layerIndex];

            ASSERT_EQ (layer, layerIndex) << i;
            // Every layer keeps its cycle, so no take follows itself.
            ASSERT_EQ (take, i % numTakes) << numTakes << " takes, hit " << i;
        }
    }
}

TEST (DrumEngine, SetPadsFreesVoicesAndRestartsCounters)
{
    auto engine = makeEngine ({ { 0, makePad (1, 3) } });
    engine->hit (0, 1.0f);
    engine->hit (0, 1.0f);
    ASSERT_EQ (engine->getNumActiveVoices(), 2);

    auto pads = std::make_unique<DrumEngine::PadSet>();
    (*pads)[0] = makePad (1, 3);
    engine->setPads (std::move (*pads));

    EXPECT_EQ (engine->getNumActiveVoices(), 0);
    // Two hits had brought the counter to 2, so without a restart this one would play take 2.
    engine->hit (0, 1.0f);
    EXPECT_EQ (newestTake (*engine, 0).second, 0);
}

//==============================================================================
/** Frames rendered (in 1-frame steps) until voice index ends; -1 when it outlives limit. */
int framesUntilFree (DrumEngine& engine, int voice, int limit)
{
    // Rendering one frame at a time gives the exact frame at which the voice is freed. Every other
    // voice of the engine moves on as well, so call this after the checks that depend on their
    // state.
    juce::AudioBuffer<float> out (2, 1);

    for (int frame = 1; frame <= limit; ++frame)
    {
        engine.render (out, 0, 1);

        if (engine.getVoice (voice).sample == nullptr)
            return frame;
    }

    return -1;
}

TEST (DrumEngine, ChokesFadeOtherVoicesOfTheGroupAndSelfChokingPads)
{
    struct Case
    {
        const char* name;
        int first, second;
        float fadeStep; // of the first voice after the second hit; 0 = untouched
        int framesToEnd;
    };

    // Pads 0 and 1: hats in group 1; pad 2: group 0; pad 3: self-choking; pad 4 group 1 too.
    const Case cases[] = {
        { "hat chokes the other hat", 0, 1, 1.0f / 576.0f, 576 },
        { "hat chokes itself", 0, 0, 1.0f / 576.0f, 576 },
        { "group 0 leaves a hat", 0, 2, 0.0f, 0 },
        { "hat leaves group 0", 2, 0, 0.0f, 0 },
        { "group 0 does not choke itself", 2, 2, 0.0f, 0 },
        { "self-choking pad", 3, 3, 1.0f / 384.0f, 384 },
        { "self-choking pad leaves others", 2, 3, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        // The takes last 48000 frames, far beyond the 1000 that are rendered, so a voice that ends
        // within them was ended by its fade.
        auto engine = makeEngine ({ { 0, makePad (1, 1, 1, false, 48000) },
                                    { 1, makePad (1, 1, 1, false, 48000) },
                                    { 2, makePad (1, 1, 0, false, 48000) },
                                    { 3, makePad (1, 1, 0, true, 48000) } });
        engine->hit (c.first, 1.0f);
        engine->hit (c.second, 1.0f);

        ASSERT_EQ (engine->getNumActiveVoices(), 2) << c.name;
        EXPECT_FLOAT_EQ (engine->getVoice (0).fadeStep, c.fadeStep) << c.name;
        // The new voice belongs to the same group or pad but must not be caught by the choke its
        // own hit sets off.
        EXPECT_EQ (engine->getVoice (1).fadeStep, 0.0f) << c.name;

        if (c.framesToEnd > 0)
        {
            // One frame of tolerance, since adding up 1/576 in float need not reach the end on the
            // exact frame.
            EXPECT_NEAR (framesUntilFree (*engine, 0, 1000), c.framesToEnd, 1) << c.name;
            EXPECT_NE (engine->getVoice (1).sample, nullptr) << c.name;
        }
        else
        {
            EXPECT_EQ (framesUntilFree (*engine, 0, 1000), -1) << c.name;
        }
    }
}

TEST (DrumEngine, ChokedVoiceFadesLinearlyWhileTheNewOneStarts)
{
    auto engine = makeEngine ({ { 0, makePad (1, 1, 1) }, { 1, makePad (1, 1, 1) } });
    engine->hit (0, 1.0f); // take value 0.1 at gain 1
    juce::AudioBuffer<float> out (1, 600);
    out.clear();
    engine->render (out, 0, 100);
    engine->hit (1, 0.5f); // 0.1 at gain 0.5^1.5, filtered
    // Renders 500 of the 576 fade frames, so the old voice can be heard under the new one in every
    // sample compared.
    engine->render (out, 100, 500);

    const float g2 = std::pow (0.5f, 1.5f);
    const float c2 = engine->getVoice (1).filterCoeff;
    float state = 0.0f;

    for (int j = 0; j < 500; ++j)
    {
        state += (0.1f - state) * c2;
        // The first frame after the choke still has full level: at j = 0 the factor is 1, and at j
        // = 288 it is one half.
        const float fading = j < 576 ? 0.1f * (1.0f - (float) j / 576.0f) : 0.0f;
        ASSERT_NEAR (out.getSample (0, 100 + j), fading + state * g2, 1.0e-4f) << j;
    }
}

TEST (DrumEngine, FadesOnlyEverGetFaster)
{
    struct Case
    {
        double first, second, expectedFrames;
    };

    const Case cases[] = {
        { 0.008, 0.012, 384.0 },
        { 0.012, 0.008, 384.0 },
        { 0.012, 0.012, 576.0 },
        { 0.0, 0.012, 1.0 },
        { 0.012, 0.0, 1.0 },
    };

    // No pads are needed: fadeOut works on the voice it is given and takes only the sample rate
    // from the engine.
    auto engine = makeEngine ({});

    for (const auto& c : cases)
    {
        DrumEngine::Voice v;
        engine->fadeOut (v, c.first);
        engine->fadeOut (v, c.second);
        // The larger step wins in either order: 8 ms then 12 ms stays at 1/384, and 12 ms then 8
        // ms rises to it. A time of zero counts as one frame, and a later, longer fade cannot undo
        // it.
        EXPECT_FLOAT_EQ (v.fadeStep, (float) (1.0 / c.expectedFrames)) << c.first << " " << c.second;
    }
}

TEST (DrumEngine, AtAVeryLowRateAChokedVoiceSoundsOneMoreFrame)
{
    // 100 Hz x 8 ms = 0.8 frames: the step is 1.
    auto engine = makeEngine ({ { 0, makePad (1, 2, 0, true) } }, 100.0);
    engine->hit (0, 1.0f); // take 0: 0.1
    engine->hit (0, 1.0f); // take 1: 0.2
    EXPECT_EQ (engine->getVoice (0).fadeStep, 1.0f);

    juce::AudioBuffer<float> out (1, 3);
    out.clear();
    engine->render (out, 0, 3);

    // The choked voice still gives one frame at full level, 0.1 + 0.2; from the next frame on only
    // the new take's 0.2 is left.
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.3f);
    EXPECT_FLOAT_EQ (out.getSample (0, 1), 0.2f);
    EXPECT_EQ (engine->getNumActiveVoices(), 1);
}

TEST (DrumEngine, The33rdHitTakesTheOldestVoiceEvenWhileItFades)
{
    for (const int chokeGroup : { 0, 1 })
    {
        auto engine = makeEngine ({ { 0, makePad (1, 1, chokeGroup) } });

        for (int i = 0; i < DrumEngine::kNumVoices; ++i)
            engine->hit (0, 1.0f);

        // Nothing is rendered between the hits, so the fades in group 1 make no progress and all
        // 32 voices stay taken.
        ASSERT_EQ (engine->getNumActiveVoices(), 32);
        EXPECT_EQ (engine->getVoice (0).fadeStep > 0.0f, chokeGroup != 0);

        engine->hit (0, 1.0f);
        EXPECT_EQ (engine->getNumActiveVoices(), 32);
        // Serials start at 1, so 33 shows that the 33rd hit took over voice 0. The fade and the
        // position must be reset with it, or the new take would start faded or partway in.
        EXPECT_EQ (engine->getVoice (0).startSerial, 33u);
        EXPECT_EQ (engine->getVoice (0).fadeStep, 0.0f);
        EXPECT_EQ (engine->getVoice (0).position, 0);

        engine->hit (0, 1.0f);
        EXPECT_EQ (engine->getVoice (1).startSerial, 34u);
    }

    // The first free voice in index order is taken before any stealing.
    auto engine = makeEngine ({ { 0, makePad (1, 1, 0, false, 10) }, { 1, makePad (1, 1, 0, false, 1000) } });
    engine->hit (0, 1.0f);
    engine->hit (1, 1.0f);
    juce::AudioBuffer<float> out (1, 20);
    // 20 frames outlast the 10-frame take on pad 0 but not the 1000-frame one, which frees voice 0
    // while voice 1 plays on.
    engine->render (out, 0, 20);
    ASSERT_EQ (engine->getVoice (0).sample, nullptr);
    engine->hit (1, 1.0f);
    EXPECT_EQ (engine->getVoice (0).startSerial, 3u);
}

//==============================================================================
TEST (DrumEngine, RendersMonoAndStereoTakesIntoAnyOutputWidth)
{
    struct Case
    {
        int takeChannels, outputChannels;
        float expectLeft, expectRight; // 0.4 on the left of the take, -0.2 on its right
    };

    // A mono take goes to both sides. On a mono output a stereo take gives only its left channel,
    // 0.4, and is not mixed down to an average. Outputs beyond the second are left alone.
    const Case cases[] = {
        { 1, 1, 0.4f, 0.0f },
        { 1, 2, 0.4f, 0.4f },
        { 2, 1, 0.4f, 0.0f },
        { 2, 2, 0.4f, -0.2f },
        { 2, 3, 0.4f, -0.2f },
    };

    for (const auto& c : cases)
    {
        DrumEngine::Pad pad;
        DrumEngine::Layer layer;
        layer.roundRobins.push_back (makeTake (0.4f, 100, c.takeChannels));
        pad.layers.push_back (std::move (layer));
        auto engine = makeEngine ({ { 7, std::move (pad) } });

        juce::AudioBuffer<float> out (c.outputChannels, 256);
        // Starting from 1 instead of silence tells adding apart from overwriting and shows any
        // write outside the range.
        for (int ch = 0; ch < c.outputChannels; ++ch)
            juce::FloatVectorOperations::fill (out.getWritePointer (ch), 1.0f, 256);

        engine->hit (7, 1.0f);
        engine->render (out, 10, 200);

        // Adds into frames 10 .. 109 (the take is 100 frames), touches nothing else.
        for (int j = 0; j < 256; ++j)
        {
            const bool inside = j >= 10 && j < 110;
            ASSERT_FLOAT_EQ (out.getSample (0, j), 1.0f + (inside ? c.expectLeft : 0.0f)) << j;

            if (c.outputChannels >= 2)
            {
                ASSERT_FLOAT_EQ (out.getSample (1, j), 1.0f + (inside ? c.expectRight : 0.0f)) << j;
            }

            if (c.outputChannels >= 3)
            {
                ASSERT_FLOAT_EQ (out.getSample (2, j), 1.0f) << j;
            }
        }

        // The take ran out mid-block and freed its voice.
        EXPECT_EQ (engine->getNumActiveVoices(), 0);
    }
}

TEST (DrumEngine, ContinuesAVoiceAcrossRendersThroughItsLowPass)
{
    auto engine = makeEngine ({ { 0, makePad (1, 1, 0, false, 300) } });
    engine->hit (0, 0.25f);
    const auto& v = engine->getVoice (0);
    // Copied before rendering, because the voice is freed once the take runs out and may no longer
    // hold these values.
    const float c = v.filterCoeff, g = v.gain;
    ASSERT_LT (c, 1.0f);

    juce::AudioBuffer<float> out (2, 400);
    out.clear();
    // Uneven blocks with borders at 64 and 128: a filter state or position lost between calls
    // would show there as a jump. The take ends at frame 300, inside the last block.
    engine->render (out, 0, 64);
    engine->render (out, 64, 64);
    engine->render (out, 128, 272);

    float state = 0.0f;

    for (int j = 0; j < 400; ++j)
    {
        if (j < 300)
            state += (0.1f - state) * c;

        // The output stops dead with the last frame of the take; the filter's remaining decay is
        // not played out.
        const float expected = j < 300 ? state * g : 0.0f;
        ASSERT_NEAR (out.getSample (0, j), expected, 1.0e-6f) << j;
        ASSERT_NEAR (out.getSample (1, j), expected, 1.0e-6f) << j; // a mono take plays on both sides
    }

    EXPECT_EQ (engine->getNumActiveVoices(), 0);
}

TEST (DrumEngine, RenderingNothingLeavesTheClearFlag)
{
    auto engine = makeEngine ({ { 0, makePad (1, 1) } });
    juce::AudioBuffer<float> out (2, 64);
    out.clear();

    // Asking a juce::AudioBuffer for a write pointer drops its cleared flag, so render must not
    // touch the buffer until it knows that it has something to add.
    engine->render (out, 0, 64); // nothing sounds
    EXPECT_TRUE (out.hasBeenCleared());

    engine->hit (0, 1.0f);
    engine->render (out, 0, 0);
    engine->render (out, 0, -5);
    EXPECT_TRUE (out.hasBeenCleared());

    juce::AudioBuffer<float> noChannels;
    // Without an output channel the voice must not move on, or part of the take would be lost
    // unheard.
    engine->render (noChannels, 0, 64);
    EXPECT_EQ (engine->getVoice (0).position, 0);

    engine->render (out, 0, 64);
    EXPECT_FALSE (out.hasBeenCleared());
    EXPECT_EQ (engine->getVoice (0).position, 64);
}

TEST (DrumEngine, HitsAndRenderingNeverAllocate)
{
    if (! bramble::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counter unavailable under sanitizers";

    auto engine = makeEngine ({ { 0, makePad (4, 3, 1) }, { 1, makePad (4, 3, 1) }, { 2, makePad (1, 1, 0, true) } });
    juce::AudioBuffer<float> out (2, 256);

    // Counts from here on, so the engine, its pads and the output buffer have to be built before
    // it.
    const bramble::test::ScopedAllocationCounter counter;

    for (int block = 0; block < 200; ++block)
    {
        // Velocities run through 0.1 to 1.0 in tenths, which reaches all four layers, filtered and
        // unfiltered, while the pads choke each other and themselves.
        for (int pad = 0; pad < 3; ++pad)
            engine->hit (pad, (float) ((block + pad) % 10 + 1) / 10.0f);

        out.clear();
        engine->render (out, 0, 256);
    }

    EXPECT_EQ (counter.count(), 0u);
}

} // namespace
