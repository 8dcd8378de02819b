#include "app/MainComponent.h"

#include "core/DevLog.h"

namespace
{
// The piano keys in the order of their semitones above the keyboard's base note.
constexpr const char* kPianoKeys = "AWSEDFTGYHUJKOLP";

constexpr int kModifierMask = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier;

int pianoKeyOffset (int keyCode)
{
    for (int i = 0; kPianoKeys[i] != 0; ++i)
        if (kPianoKeys[i] == keyCode)
            return i;

    return -1;
}
} // namespace

//==============================================================================
bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && handleEscapeKey())
        return true;

    auto code = key.getKeyCode();

    if (code >= 'a' && code <= 'z')
        code = code - 'a' + 'A';

    const auto mods = key.getModifiers().getRawFlags() & kModifierMask;

    // While learn mode listens every key binds as pressed, the harmony keyboard's letters too.
    if (dispatcher.getArmedLearnAction().isNotEmpty())
    {
        keyDownUnpressed = false;
        return dispatcher.handleKeyPress (code, mods);
    }

    if (mods != 0)
    {
        if (dispatcher.handleKeyPress (code, mods))
            return true;

        if (code == 'S' && mods == juce::ModifierKeys::ctrlModifier)
        {
            projectSession.overwriteCurrentProject (nullptr);
            return true;
        }

        return false;
    }

    if (! harmonyKeys.isVisible())
        return dispatcher.handleKeyPress (code, 0);

    if (code == 'Z' || code == 'X')
    {
        harmonyKeys.shiftOctave (code == 'Z' ? -1 : 1);
        return true;
    }

    if (const auto offset = pianoKeyOffset (code); offset >= 0)
    {
        // The first C at or above the keyboard's lowest key.
        const auto base = (harmonyKeys.getLowNote() + 11) / 12 * 12;
        harmonyKeys.pressComputerKey (code, base + offset);
        return true;
    }

    return dispatcher.handleKeyPress (code, 0);
}

bool MainComponent::keyStateChanged (bool isKeyDown)
{
    // Also while the keyboard is hidden, so that a note whose key goes up afterwards still ends.
    harmonyKeys.releaseComputerKeys();

    // A key that goes down without a key press (a dead key, whose press the window system keeps
    // for the next character) cannot bind: once the press would have come, the banner says so.
    if (isKeyDown && learnModeActive && dispatcher.getArmedLearnAction().isNotEmpty())
    {
        keyDownUnpressed = true;
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (this)] {
            if (safe != nullptr)
                safe->reportUnboundKey();
        });
    }

    return false;
}
