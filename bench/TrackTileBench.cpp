#include "ui/BrambleLookAndFeel.h"
#include "ui/MidiActivityMenuItem.h"
#include "ui/TrackControlComponent.h"

#include <benchmark/benchmark.h>

#include <array>

// The software renderer into an Image stands in for the window's renderer.

namespace
{
constexpr int kTileWidth = 300;
constexpr int kTileHeight = 420;

struct Tile
{
    explicit Tile (juce::LookAndFeel& lnf)
    {
        tile.setLookAndFeel (&lnf);
        tile.setBounds (0, 0, kTileWidth, kTileHeight);
        tile.setShaderCutout (true);
    }

    ~Tile() { tile.setLookAndFeel (nullptr); }

    TrackControlComponent tile { 0, {}, {}, {}, {}, {}, {}, {} };
};

TrackViewState playingRecord()
{
    TrackViewState view;
    view.trackIndex = 3;
    view.state = LoopStateMachine::State::Playing;
    view.progress = 0.4f;
    view.timeSeconds = 12.0f;
    view.outputLevel = 0.6f;
    view.inputLevel = 0.1f;
    view.gain = 1.5f;
    view.loopBeats = 16;
    return view;
}

/** Paints the tile as a repaint of area would, into a device-pixel image at scale. */
void paintArea (TrackControlComponent& tile, juce::Image& image, juce::Rectangle<int> area, float scale)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (area);
    tile.paintEntireComponent (g, true);
}

//==============================================================================
// The UI loop hands every tile a record on every tick; most ticks change nothing.
void TrackTileUpdateUnchanged (benchmark::State& state)
{
    BrambleLookAndFeel lnf;
    Tile t (lnf);
    const auto view = playingRecord();
    t.tile.update (view);

    for (auto _ : state)
        t.tile.update (view);
}

BENCHMARK (TrackTileUpdateUnchanged)->Unit (benchmark::kMicrosecond);

//==============================================================================
// Arguments: scale, part (0 the ring, 1 one meter, 2 the whole tile). Chrome and meter images warm.
void TrackTileRepaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    BrambleLookAndFeel lnf;
    Tile t (lnf);
    t.tile.update (playingRecord());

    juce::Image image (juce::Image::ARGB, (int) ((float) kTileWidth * scale), (int) ((float) kTileHeight * scale),
                       true);
    const auto part = state.range (1);
    const auto area = part == 0 ? t.tile.getRingRepaintArea() : part == 1 ? t.tile.getOutputMeterArea()
                                                                          : t.tile.getLocalBounds();
    paintArea (t.tile, image, t.tile.getLocalBounds(), scale);

    for (auto _ : state)
    {
        paintArea (t.tile, image, area, scale);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

BENCHMARK (TrackTileRepaint)
    ->ArgNames ({ "scale", "part" })
    ->ArgsProduct ({ { 1, 2 }, { 0, 1, 2 } })
    ->Unit (benchmark::kMillisecond);

//==============================================================================
// A playing tile between two ticks: the head moves on (a 2 s loop at 30 ticks a second) and the
// window repaints what the tile asked for. Argument: scale.
void TrackTileHeadStep (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    BrambleLookAndFeel lnf;
    Tile t (lnf);
    auto view = playingRecord();
    view.gain = 1.0f;
    t.tile.update (view);

    juce::Image image (juce::Image::ARGB, (int) ((float) kTileWidth * scale), (int) ((float) kTileHeight * scale),
                       true);
    paintArea (t.tile, image, t.tile.getLocalBounds(), scale);
    int step = 0;

    for (auto _ : state)
    {
        const auto from = t.tile.getProgress();
        step = (step + 1) % 60;
        view.progress = (float) step / 60.0f;
        t.tile.update (view);
        paintArea (t.tile, image, t.tile.getHeadSweepArea (from, t.tile.getProgress()), scale);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

BENCHMARK (TrackTileHeadStep)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

//==============================================================================
// A tick in which eight tiles change state: eight chrome rebuilds (masks warm) and full paints.
void TrackTilesEightChangeState (benchmark::State& state)
{
    BrambleLookAndFeel lnf;
    std::array<std::unique_ptr<Tile>, 8> tiles;
    juce::Image image (juce::Image::ARGB, kTileWidth, kTileHeight, true);
    auto view = playingRecord();

    for (auto& t : tiles)
    {
        t = std::make_unique<Tile> (lnf);
        t->tile.update (view);
        paintArea (t->tile, image, t->tile.getLocalBounds(), 1.0f);
    }

    for (auto _ : state)
    {
        view.state = view.state == LoopStateMachine::State::Playing ? LoopStateMachine::State::Stopped
                                                                    : LoopStateMachine::State::Playing;

        for (auto& t : tiles)
        {
            t->tile.update (view);
            paintArea (t->tile, image, t->tile.getLocalBounds(), 1.0f);
        }

        benchmark::DoNotOptimize (image.getPixelData());
    }
}

BENCHMARK (TrackTilesEightChangeState)->Unit (benchmark::kMillisecond);

//==============================================================================
// One second of an open MIDI In menu of 10 ports: 170 activity rows, each polling 30 times a
// second through the tile's query. One port in ten blinks, so a few rows repaint (painted here
// into their own image, as the menu window would) on some polls.
void TrackTileMidiMenuSecond (benchmark::State& state)
{
    constexpr int kPorts = 10;
    BrambleLookAndFeel lnf;
    Tile t (lnf);
    juce::StringArray names, ids;

    for (int i = 0; i < kPorts; ++i)
    {
        names.add ("Port " + juce::String (i + 1));
        ids.add ("port-" + juce::String (i + 1));
    }

    int poll = 0;
    t.tile.isMidiInputActive = [&poll] (const juce::String& id, int channel) {
        return id == "port-1" && (channel == 0 || channel == 1) && (poll / 4) % 2 == 0;
    };
    t.tile.setMidiInDevices (names, ids);

    juce::Component menu;
    menu.setLookAndFeel (&lnf);
    menu.setSize (240, 36);
    std::vector<MidiActivityMenuItem*> rows;

    for (juce::PopupMenu::MenuItemIterator it (*t.tile.getMidiInBox().getRootMenu()); it.next();)
    {
        if (auto* row = dynamic_cast<MidiActivityMenuItem*> (it.getItem().customComponent.get()))
        {
            row->setBounds (0, 0, 240, 36);
            menu.addChildComponent (row);
            rows.push_back (row);
        }
    }

    juce::Image image (juce::Image::ARGB, 240, 36, true);

    for (auto _ : state)
    {
        for (int tick = 0; tick < MidiActivityMenuItem::kPollHz; ++tick, ++poll)
        {
            for (auto* row : rows)
            {
                const auto before = row->showsActive();
                row->timerCallback();

                if (row->showsActive() != before)
                {
                    juce::Graphics g (image);
                    row->paintEntireComponent (g, true);
                }
            }
        }

        benchmark::DoNotOptimize (image.getPixelData());
    }

    state.counters["rows"] = (double) rows.size();
    menu.removeAllChildren();
    menu.setLookAndFeel (nullptr);
}

BENCHMARK (TrackTileMidiMenuSecond)->Unit (benchmark::kMillisecond);
} // namespace
