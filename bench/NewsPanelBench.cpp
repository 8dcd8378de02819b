#include "services/AnnouncementsPanel.h"
#include "ui/BrambleLookAndFeel.h"

#include <benchmark/benchmark.h>

// A news fetch hands the open news page its list on the message thread: the text and the
// buttons must be rebuilt and laid out within a frame budget, for large lists too.

namespace
{
std::vector<bramble::Announcement> makeItems (int count)
{
    std::vector<bramble::Announcement> items;

    for (int i = 0; i < count; ++i)
        items.push_back ({ "item-" + juce::String (i), "Version 0." + juce::String (400 + i) + " is out",
                           "Loops now keep their MIDI beside the audio, and the drum machine follows the tempo.",
                           i % 2 == 0 ? "https://example.com/news/" + juce::String (i) : juce::String() });

    return items;
}

void NewsPanelSetAnnouncements (benchmark::State& state)
{
    BrambleLookAndFeel lnf;
    const auto items = makeItems ((int) state.range (0));
    AnnouncementsPanel panel;
    panel.setLookAndFeel (&lnf);
    panel.setSize (484, 470);

    for (auto _ : state)
    {
        panel.setAnnouncements (items);
        benchmark::DoNotOptimize (panel.body.getTextHeight());
    }

    panel.setLookAndFeel (nullptr);
}
} // namespace

BENCHMARK (NewsPanelSetAnnouncements)->Arg (10)->Arg (500)->Arg (2000)->Unit (benchmark::kMillisecond);
