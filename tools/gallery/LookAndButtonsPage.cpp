/*
 * Places three sections side by side: look 320 wide at the left, buttons 380 at the right, panels
 * in the width between.
 */
#include "LookAndButtonsPage.h"

LookAndButtonsPage::LookAndButtonsPage()
{
    addAndMakeVisible (look);
    addAndMakeVisible (panels);
    addAndMakeVisible (buttons);
}

void LookAndButtonsPage::resized()
{
    auto area = getLocalBounds().reduced (12);
    look.setBounds (area.removeFromLeft (320));
    area.removeFromLeft (12);
    buttons.setBounds (area.removeFromRight (380));
    area.removeFromRight (12);
    panels.setBounds (area);
}
