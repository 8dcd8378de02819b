/*
 * Times three costs of the harmony keyboard at one fixed size: painting into an image, rebuilding
 * the layout, and sliding a finger along the bottom row. Each benchmark builds its own Keyboard,
 * so held keys and the note count do not carry over.
 */
#include "panels/HarmonyKeysComponent.h"
#include "ui/BrambleLookAndFeel.h"

#include <benchmark/benchmark.h>

#include <vector>

// The software renderer into an Image stands in for the window's renderer.

namespace
{
constexpr int kWidth = 624;
constexpr int kHeight = 378; // keys area 600 x 320: four rows

struct Keyboard
{
    Keyboard()
    {
        keys.setLookAndFeel (&lnf);
        keys.setRange (24, 96);
        keys.setHarmonizerOn (true);
        keys.setBounds (0, 0, kWidth, kHeight);
        keys.onNoteOn = [this] (int) { ++notes; };
        keys.onNoteOff = [this] (int) { ++notes; };
    }

    ~Keyboard() { keys.setLookAndFeel (nullptr); }

    // Declared before the keys, so it is destroyed after them.
    BrambleLookAndFeel lnf;
    HarmonyKeysComponent keys;
    // Note-ons and note-offs together: a move that ends one note and starts another adds two.
    int notes = 0;
};

//==============================================================================
// Argument: 0 the keyboard's own paint, 1 with its buttons. Two keys sounding.
void HarmonyKeysPaintWholeRange (benchmark::State& state)
{
    Keyboard k;
    k.keys.pressComputerKey ('A', 60);
    k.keys.pressComputerKey ('S', 61);
    // Allocated once and painted over in each iteration, so its allocation is not timed.
    juce::Image image (juce::Image::ARGB, kWidth, kHeight, true);
    const auto withButtons = state.range (0) != 0;

    for (auto _ : state)
    {
        juce::Graphics g (image);

        if (withButtons)
            k.keys.paintEntireComponent (g, true);
        else
            k.keys.paint (g);

        benchmark::DoNotOptimize (image.getPixelData());
    }
}

BENCHMARK (HarmonyKeysPaintWholeRange)->ArgName ("buttons")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

//==============================================================================
void HarmonyKeysRebuildLayout (benchmark::State& state)
{
    Keyboard k;

    for (auto _ : state)
    {
        k.keys.rebuildLayout();
        benchmark::DoNotOptimize (k.keys.getKeys().data());
    }
}

BENCHMARK (HarmonyKeysRebuildLayout)->Unit (benchmark::kMicrosecond);

//==============================================================================
// One finger sliding to and fro along the bottom row, a new key on every move event.
void HarmonyKeysSlideMove (benchmark::State& state)
{
    Keyboard k;
    std::vector<juce::Point<float>> path;

    // White keys whose lower edge is that of the keys area form the bottom row; the finger touches
    // each 4 pixels above that edge.
    for (const auto& key : k.keys.getKeys())
        if (! key.isBlack && key.bounds.getBottom() == k.keys.getKeysArea().getBottom())
            path.push_back ({ key.bounds.getCentreX(), key.bounds.getBottom() - 4.0f });

    // Appends the inner points backwards, without either end: points 0 1 2 3 become 0 1 2 3 2 1,
    // so the wrap to 0 is also a move to another key.
    for (auto i = (int) path.size() - 2; i > 0; --i)
        path.push_back (path[(size_t) i]);

    // The finger lands on point 0, so the moves start at point 1; this relies on a row of at least
    // two white keys.
    k.keys.touchDown (0, path.front());
    size_t next = 1;

    for (auto _ : state)
    {
        k.keys.touchMove (0, path[next]);
        next = next + 1 == path.size() ? 0 : next + 1;
    }

    k.keys.touchUp (0, path[next]);
    state.counters["notes"] = benchmark::Counter ((double) k.notes, benchmark::Counter::kAvgIterations);
}

BENCHMARK (HarmonyKeysSlideMove)->Unit (benchmark::kMicrosecond);
} // namespace
