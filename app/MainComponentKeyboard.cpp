#include "app/MainComponent.h"

//==============================================================================
bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    auto code = key.getKeyCode();

    if (code >= 'a' && code <= 'z')
        code = code - 'a' + 'A';

    const auto mods = key.getModifiers().getRawFlags()
                      & (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);

    return dispatcher.handleKeyPress (code, mods);
}
