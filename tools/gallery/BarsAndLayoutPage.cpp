/*
 * Registers four named popup openers with fixed inputs and logs what the popups report. Each
 * opener holds a factory that builds fresh popup content when called, and the content's callbacks
 * come back to this page's log. The buttons and open() both work through the same CallOutOpeners
 * member.
 */
#include "BarsAndLayoutPage.h"

#include "panels/BarsPopupContent.h"
#include "panels/GridDensityPopupContent.h"

#include <iostream>

namespace
{
// Indexed by the cell number, so 3 is "bottom"; the callback below clamps the number to 0 to 4
// before the lookup.
const char* const kCellNames[] = { "hidden", "left", "top", "bottom", "right" };
} // namespace

BarsAndLayoutPage::BarsAndLayoutPage()
{
    // The outer call fixes the inputs and returns the factory. The factory captures the values by
    // copy, because the parameters are gone by the time it runs.
    const auto bars = [this] (double barsIn, int beatsIn) {
        return [this, barsIn, beatsIn]() -> std::unique_ptr<juce::Component> {
            return std::make_unique<BarsPopupContent> (barsIn, beatsIn, [this] (double b, int beats) {
                log ("bars: apply " + juce::String (b, 1) + " bars, " + juce::String (beats) + " beats/bar");

                // The owner closes the box on Apply.
                if (auto* box = openers.getOpenBox())
                    box->dismiss();
            });
        };
    };

    const auto layout = [this] (int cell, int rowHeight, int perRow) {
        return [this, cell, rowHeight, perRow]() -> std::unique_ptr<juce::Component> {
            return std::make_unique<GridDensityPopupContent> (
                cell,
                [this] (int c) { log ("layout: panel " + juce::String (kCellNames[juce::jlimit (0, 4, c)])); },
                [this] {
                    // Logs the state of the box at the moment of the callback; a box that still
                    // exists but is no longer visible counts as gone.
                    const auto* box = openers.getOpenBox();
                    const auto gone = box == nullptr || ! box->isVisible();
                    log (juce::String ("layout: edit tracks, box ") + (gone ? "gone" : "still open"));
                },
                rowHeight, 230, 600, 10, perRow, 1, 12, true,
                [this] (int h) { log ("layout: row height " + juce::String (h)); },
                [this] (int n) { log ("layout: per row " + juce::String (n)); });
        };
    };

    // The first string is the name that open() looks up, the second the text for the user.
    const std::tuple<const char*, const char*, std::function<std::unique_ptr<juce::Component>()>> entries[] = {
        { "bars", "Bars: 2.5 bars, 3 beats/bar", bars (2.5, 3) },
        { "bars-clamped", "Bars: 0 bars, 0 beats/bar (opens at 1 and 4)", bars (0.0, 0) },
        { "layout", "Layout: bottom, rows 300, 4 per row", layout (3, 300, 4) },
        { "layout-clamped", "Layout: hidden, rows 100, 0 per row (opens at 230, 1)", layout (0, 100, 0) },
    };

    for (const auto& [name, text, make] : entries)
        openers.add (name, text, make);

    // Where the window tests click.
    openers.onLaunched = [] (juce::Component& content) {
        // The bars popup fails this cast, so only the layout popup prints a position.
        if (auto* grid = dynamic_cast<GridDensityPopupContent*> (&content))
        {
            const auto centre = grid->editTracksButton.getScreenBounds().getCentre();
            // std::endl flushes, so a program reading the output through a pipe gets the line at
            // once.
            std::cout << "gallery: edit tracks button at " << centre.x << " " << centre.y << std::endl;
        }
    };

    openers.setLogBeside (true);
    addAndMakeVisible (openers);
}

bool BarsAndLayoutPage::open (const juce::String& what)
{
    return openers.open (what);
}

void BarsAndLayoutPage::resized()
{
    openers.setBounds (getLocalBounds().reduced (12));
}
