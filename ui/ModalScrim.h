#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Dims the whole window and swallows clicks on itself (not on children) while a modal popup
    is up. Starts hidden; the owner shows and hides it. Message thread.
*/
class ModalScrim : public juce::Component
{
public:
    ModalScrim();

    void paint (juce::Graphics& g) override;
};
