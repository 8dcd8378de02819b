#pragma once

#include "ButtonSection.h"
#include "GalleryPage.h"
#include "LookSection.h"
#include "PanelSection.h"

//==============================================================================
/** The page of the look-and-feel's widgets, alerts and call-out, the rounded panels and every
    kind of button. Message thread. */
class LookAndButtonsPage : public GalleryPage
{
public:
    LookAndButtonsPage();

    /** Opens one of the look section's popups (LookSection::open). */
    bool open (const juce::String& what) override { return look.open (what); }

    void resized() override;

private:
    LookSection look;
    PanelSection panels;
    ButtonSection buttons;
};
