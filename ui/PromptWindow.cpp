/*
 * Builds a modal question whose dismissal always counts as one agreed answer. The constructor
 * turns the choices into buttons, show() hands the window over to the modal system, and keyPressed
 * and userTriedToCloseWindow end it with safeResult.
 */
#include "ui/PromptWindow.h"

#include "ui/BrambleLookAndFeel.h"

PromptWindow::PromptWindow (const juce::String& title,
                            const juce::String& message,
                            juce::MessageBoxIconType icon,
                            std::vector<Choice> choices,
                            int safeResultToUse)
    : juce::AlertWindow (title, message, icon),
      safeResult (safeResultToUse)
{
    // A button with result 0 could not be told from a dismissal, which show() turns into the safe
    // answer.
    jassert (safeResult != 0);

    for (const auto& choice : choices)
    {
        jassert (choice.result != 0);
        addButton (choice.text, choice.result);
    }

    BrambleLookAndFeel::accentFirstButton (*this);

    setEscapeKeyCancels (false);
}

juce::TextButton* PromptWindow::getButtonFor (int result) const
{
    // AlertWindow stores a button's result as its command ID; when two choices share a result, the
    // first match is returned.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getCommandID() == result)
                return button;

    return nullptr;
}

juce::Component::SafePointer<PromptWindow> PromptWindow::show (std::unique_ptr<PromptWindow> prompt,
                                                               std::function<void (int)> onResult,
                                                               juce::Component* associatedComponent)
{
    auto* window = prompt.release();
    // Copied out of the window, since the callback can run after the window has been deleted.
    const auto safe = window->safeResult;

    if (associatedComponent != nullptr)
        window->centreAroundComponent (associatedComponent, window->getWidth(), window->getHeight());

    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([onResult = std::move (onResult), safe] (int result) {
                                 if (onResult != nullptr)
                                     onResult (result == 0 ? safe : result);
                             }),
                             true);

    // Done after enterModalState, which makes the window visible: JUCE expects a component to be
    // showing when it takes the focus.
    if (auto* button = window->getButtonFor (safe))
        if (button->isShowing())
            button->grabKeyboardFocus();

    return window;
}

bool PromptWindow::keyPressed (const juce::KeyPress& key)
{
    // The focused button gets a key first, so these are the keys it let through.
    if (key.isKeyCode (juce::KeyPress::escapeKey) || key.isKeyCode (juce::KeyPress::returnKey))
        exitModalState (safeResult);

    // Every other key stops here: nothing behind the prompt hears it.
    return true;
}

void PromptWindow::userTriedToCloseWindow()
{
    exitModalState (safeResult);
}
