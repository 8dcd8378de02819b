/*
 * Owns three popup sections and shows them in equal columns, in the order they were added. open
 * passes the name along in that order and stops at the first section that returns true.
 */
#include "PopupsPage.h"

#include "EffectsPopupSection.h"
#include "HarmonizerPopupSection.h"
#include "TempoPopupSection.h"

PopupsPage::PopupsPage()
{
    // Add a section with one line here.
    sections.push_back (std::make_unique<EffectsPopupSection>());
    sections.push_back (std::make_unique<TempoPopupSection>());
    sections.push_back (std::make_unique<HarmonizerPopupSection>());

    for (auto& section : sections)
        addAndMakeVisible (*section);
}

bool PopupsPage::open (const juce::String& what)
{
    for (auto& section : sections)
        if (section->open (what))
            return true;

    return false;
}

void PopupsPage::resized()
{
    auto area = getLocalBounds().reduced (12);

    // Guards the division by the number of sections below.
    if (sections.empty())
        return;

    const auto width = area.getWidth() / static_cast<int> (sections.size());

    for (auto& section : sections)
        section->setBounds (area.removeFromLeft (width).reduced (6, 0));
}
