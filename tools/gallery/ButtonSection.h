#pragma once

#include "SectionTitle.h"

#include "ui/HoldButton.h"
#include "ui/IconButton.h"
#include "ui/ModalScrim.h"
#include "ui/ModeMenuButton.h"
#include "ui/PadFaceButton.h"
#include "ui/ProjectPanel.h"

//==============================================================================
/** Every kind of main-window button in each of its states, and a hold button with a count of
    its firings. Message thread. */
class ButtonSection : public juce::Component
{
public:
    ButtonSection();

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** The hold button's presses as this program saw them, for the window tests. */
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    SectionTitle title { "Buttons" };
    juce::OwnedArray<juce::Component> grid;
    juce::OwnedArray<juce::Label> captions;
    HoldButton holdButton;
    juce::Label holdCount;
    juce::TextButton flashButton { "Flash" };
    juce::TextButton scrimButton { "Scrim" };
    IconButton* flashTarget = nullptr;
    ModalScrim scrim;
    int holdFires = 0;
    bool positionReported = false;
    double holdPressedAtMs = 0.0;

    template <typename Button>
    Button& add (std::unique_ptr<Button> button, const juce::String& caption);

    void reportHoldButtonPosition();
};
