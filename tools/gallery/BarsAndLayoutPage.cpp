#include "BarsAndLayoutPage.h"

#include "panels/BarsPopupContent.h"
#include "panels/GridDensityPopupContent.h"

#include <iostream>

namespace
{
constexpr int kLogLines = 200;
const char* const kCellNames[] = { "hidden", "left", "top", "bottom", "right" };
} // namespace

BarsAndLayoutPage::BarsAndLayoutPage()
{
    const auto bars = [this] (double barsIn, int beatsIn) {
        return [this, barsIn, beatsIn]() -> std::unique_ptr<juce::Component> {
            return std::make_unique<BarsPopupContent> (barsIn, beatsIn, [this] (double b, int beats) {
                log ("bars: apply " + juce::String (b, 1) + " bars, " + juce::String (beats) + " beats/bar");

                // The owner closes the box on Apply.
                if (openBox != nullptr)
                    openBox->dismiss();
            });
        };
    };

    const auto layout = [this] (int cell, int rowHeight, int perRow) {
        return [this, cell, rowHeight, perRow]() -> std::unique_ptr<juce::Component> {
            return std::make_unique<GridDensityPopupContent> (
                cell,
                [this] (int c) { log ("layout: panel " + juce::String (kCellNames[juce::jlimit (0, 4, c)])); },
                [this] {
                    const auto gone = openBox == nullptr || ! openBox->isVisible();
                    log (juce::String ("layout: edit tracks, box ") + (gone ? "gone" : "still open"));
                },
                rowHeight, 230, 600, 10, perRow, 1, 12, true,
                [this] (int h) { log ("layout: row height " + juce::String (h)); },
                [this] (int n) { log ("layout: per row " + juce::String (n)); });
        };
    };

    const std::tuple<const char*, const char*, std::function<std::unique_ptr<juce::Component>()>> entries[] = {
        { "bars", "Bars: 2.5 bars, 3 beats/bar", bars (2.5, 3) },
        { "bars-clamped", "Bars: 0 bars, 0 beats/bar (opens at 1 and 4)", bars (0.0, 0) },
        { "layout", "Layout: bottom, rows 300, 4 per row", layout (3, 300, 4) },
        { "layout-clamped", "Layout: hidden, rows 100, 0 per row (opens at 230, 1)", layout (0, 100, 0) },
    };

    addAndMakeVisible (openTitle);

    for (const auto& [name, text, make] : entries)
    {
        openers.push_back ({ name, std::make_unique<juce::TextButton> (text), make });
        addAndMakeVisible (*openers.back().button);
    }

    for (auto& opener : openers)
        opener.button->onClick = [this, &opener] { launch (opener); };

    logView.setMultiLine (true);
    logView.setReadOnly (true);
    logView.setCaretVisible (false);
    addAndMakeVisible (logTitle);
    addAndMakeVisible (logView);
}

bool BarsAndLayoutPage::open (const juce::String& what)
{
    for (auto& opener : openers)
        if (opener.name == what)
        {
            launch (opener);
            return true;
        }

    return false;
}

void BarsAndLayoutPage::launch (Opener& opener)
{
    auto content = opener.makeContent();
    auto* layout = dynamic_cast<GridDensityPopupContent*> (content.get());
    openBox = &juce::CallOutBox::launchAsynchronously (std::move (content), opener.button->getScreenBounds(), nullptr);
    log ("launched " + opener.name);

    if (layout != nullptr)
    {
        const auto centre = layout->editTracksButton.getScreenBounds().getCentre();
        std::cout << "gallery: edit tracks button at " << centre.x << " " << centre.y << std::endl;
    }

    startTimerHz (10);
}

void BarsAndLayoutPage::timerCallback()
{
    if (openBox == nullptr)
    {
        stopTimer();
        log ("box closed");
    }
}

void BarsAndLayoutPage::log (const juce::String& line)
{
    std::cout << "gallery: " << line << std::endl;

    auto lines = juce::StringArray::fromLines (logView.getText());
    lines.removeEmptyStrings();
    lines.add (line);
    lines.removeRange (0, lines.size() - kLogLines);
    logView.setText (lines.joinIntoString ("\n"), false);
    logView.moveCaretToEnd();
}

void BarsAndLayoutPage::resized()
{
    auto area = getLocalBounds().reduced (12);
    auto column = area.removeFromLeft (juce::jmin (420, area.getWidth() / 2));
    area.removeFromLeft (12);

    openTitle.setBounds (column.removeFromTop (28));

    for (auto& opener : openers)
    {
        opener.button->setBounds (column.removeFromTop (36));
        column.removeFromTop (8);
    }

    logTitle.setBounds (area.removeFromTop (28));
    logView.setBounds (area);
}
