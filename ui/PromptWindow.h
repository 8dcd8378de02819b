#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

//==============================================================================
/**
    A question built by hand so that no stray key answers it: its buttons have no letter
    shortcuts, letters and Space do nothing, and Escape, closing the window and Return on the
    button that starts with the focus all give the safe answer. Answers are the buttons' results,
    which must not be 0 (the framework's result for a dismissal, which counts as the safe answer).

    Message thread only.
*/
class PromptWindow : public juce::AlertWindow
{
public:
    struct Choice
    {
        juce::String text;
        int result = 0;
    };

    /** The safe answer must be one of the choices' results; its button takes the focus. */
    PromptWindow (const juce::String& title,
                  const juce::String& message,
                  juce::MessageBoxIconType icon,
                  std::vector<Choice> choices,
                  int safeResult);

    int getSafeResult() const noexcept { return safeResult; }

    /** The button of a result, or nullptr. */
    juce::TextButton* getButtonFor (int result) const;

    /** Shows the prompt modally without blocking; onResult runs once with the answer (the safe
        answer when the window is deleted unanswered) and the window then deletes itself. Returns
        a pointer the owner can keep to delete the prompt when it goes away first.
    */
    static juce::Component::SafePointer<PromptWindow> show (std::unique_ptr<PromptWindow> prompt,
                                                            std::function<void (int)> onResult,
                                                            juce::Component* associatedComponent = nullptr);

    //==============================================================================
    bool keyPressed (const juce::KeyPress& key) override;
    void userTriedToCloseWindow() override;

private:
    const int safeResult;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PromptWindow)
};
