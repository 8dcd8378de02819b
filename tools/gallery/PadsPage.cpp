/*
 * Drives a pad grid from a made-up kit list and logs what the grid reports. The grid asks for the
 * kits and the current index through callbacks; a choice or a step comes back to pickKit, which
 * stores the index, sets the name on the grid and logs it.
 */
#include "PadsPage.h"

#include "ui/PadGridPad.h"
#include "ui/TouchStrength.h"

namespace
{
// Indexed by the integer value of the velocity mode, so the order here has to follow that enum.
const char* kVelocityModeNames[] = { "touch", "position", "full" };
} // namespace

PadsPage::PadsPage()
{
    log.setMultiLine (true);
    log.setReadOnly (true);
    log.setCaretVisible (false);

    pads.setKitSwitcherEnabled (true);
    pads.setKeysButtonVisible (true);
    pads.getKitNames = [this] { return kits; };
    pads.getCurrentKit = [this] { return currentKit; };
    pads.onKitChosen = [this] (int index) { pickKit (index); };
    // Adding the kit count keeps a step back from going negative: with 4 kits, -1 from kit 0 gives
    // 3 % 4 = 3, and +1 from kit 3 gives 8 % 4 = 0.
    pads.onKitStep = [this] (int delta) { pickKit ((currentKit + delta + kits.size()) % kits.size()); };
    pads.rawTouchProvider = [] { return bramble::lastTouchStrength(); };
    pads.onPadHit = [this] (int index, float velocity) {
        addLine ("Pad " + pads.getPad (index)->getLabel() + " (" + juce::String (index) + ") hit at velocity "
                 + juce::String (velocity, 3));
    };
    pads.onVelocityModeChanged = [this] (PadGridComponent::VelocityMode mode) {
        addLine ("Velocity from " + juce::String (kVelocityModeNames[(int) mode]));
    };
    pads.onModeMenu = [this] { addLine ("Mode menu asked for"); };
    pads.setPadLabels ({ "Kick", "Snare", "Closed hat", "Open hat", "Low tom", "Mid tom", "High tom", "Clap" });
    pickKit (0);

    flashButton.onClick = [this] {
        pads.flashPad (nextFlash, 1.0f);
        addLine ("Flashed pad " + juce::String (nextFlash) + " (no hit reported)");
        // Steps of 5 jump about the grid and still reach each pad when there are 16: 0, 5, 10, 15,
        // 4 and so on.
        nextFlash = (nextFlash + 5) % pads.getNumPads();
    };
    sizeButton.onClick = [this] {
        smallGrid = ! smallGrid;
        pads.setGridSize (smallGrid ? 2 : 4, smallGrid ? 8 : 4);
        sizeButton.setButtonText (smallGrid ? "Grid 2 x 8" : "Grid 4 x 4");
        nextFlash = 0;
    };

    for (auto* child : std::initializer_list<juce::Component*> { &title, &pads, &flashButton, &sizeButton, &logTitle, &log })
        addAndMakeVisible (child);
}

bool PadsPage::open (const juce::String& what)
{
    if (what != "kits")
        return false;

    pads.showKitMenu();
    return true;
}

void PadsPage::pickKit (int index)
{
    currentKit = index;
    pads.setKitName (kits[index]);
    addLine ("Kit " + kits[index]);
}

void PadsPage::addLine (const juce::String& line)
{
    // A click in the log can move the caret, and the text goes in at the caret, so it is put at
    // the end first.
    log.moveCaretToEnd();
    log.insertTextAtCaret (line + "\n");
}

void PadsPage::resized()
{
    auto area = getLocalBounds().reduced (12);
    auto left = area.removeFromLeft (juce::jmin (460, area.getWidth()));
    title.setBounds (left.removeFromTop (28));
    pads.setBounds (left.removeFromTop (360));
    left.removeFromTop (12);
    auto buttons = left.removeFromTop (30);
    flashButton.setBounds (buttons.removeFromLeft (140));
    buttons.removeFromLeft (8);
    sizeButton.setBounds (buttons.removeFromLeft (140));

    area.removeFromLeft (16);
    logTitle.setBounds (area.removeFromTop (28));
    log.setBounds (area);
}
