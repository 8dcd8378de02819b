/*
 * Shows a modal prompt with three choices and checks which input gives which answer. A helper
 * opens the prompt, records the results its callback delivers and feeds keys along the focus
 * chain; after each input it runs the message loop, since answers and window deletion arrive as
 * messages. The tests cover keys that must not answer, ways out that must give the cancel answer,
 * the buttons themselves and their colours.
 */
#include "tests/ui/Snapshot.h"
#include "ui/PromptWindow.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
enum Answer
{
    // No answer is 0, the result JUCE gives a modal component that ends without one, so such an
    // end cannot look like a choice.
    cancel = 1,
    discard = 2,
    save = 3
};

// Opens a prompt for one test. The callback keeps this object's address, so it must not be copied
// or moved while the prompt is open.
struct ShownPrompt
{
    std::optional<int> answer;
    // Counts callbacks, because a second one with the same value would not show in answer.
    int answers = 0;
    juce::Component::SafePointer<PromptWindow> window;

    ShownPrompt()
    {
        // Ownership passes to show; what remains here is a pointer that turns null once the window
        // is gone.
        auto prompt = std::make_unique<PromptWindow> ("Unsaved changes",
                                                      "Save before closing?",
                                                      juce::MessageBoxIconType::QuestionIcon,
                                                      std::vector<PromptWindow::Choice> { { "Save", save }, { "Don't save", discard }, { "Cancel", cancel } },
                                                      cancel);
        window = PromptWindow::show (std::move (prompt), [this] (int result) {
            answer = result;
            ++answers;
        });
        pump();
    }

    // Deleting an open prompt still answers. The loop runs here, while answer and answers exist,
    // so that a waiting callback does not write into a dead object.
    ~ShownPrompt()
    {
        if (window != nullptr)
            delete window.getComponent();
        pump();
    }

    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    // As the window's peer delivers a key: the focused component first, then its parents.
    void press (const juce::KeyPress& key)
    {
        // Leaves the loop at the first component that takes the key, before reading the target
        // again, because an answering key may delete it.
        for (auto* target = juce::Component::getCurrentlyFocusedComponent(); target != nullptr; target = target->getParentComponent())
            if (target->keyPressed (key))
                break;
        pump();
    }
};
} // namespace

TEST (PromptWindowOnDisplay, lettersAndSpaceNeverAnswer)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    ShownPrompt prompt;
    ASSERT_NE (prompt.window, nullptr);
    // Keys therefore reach the cancel button first, then its parents.
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), prompt.window->getButtonFor (cancel));

    // One prompt takes the whole series; an answer to any key would still be recorded when the
    // checks run.
    for (auto c : { 'd', 's', 'n', 'r', 'D', 'S', '7', ' ' })
        prompt.press (juce::KeyPress (c == ' ' ? juce::KeyPress::spaceKey : (int) c, {}, (juce::juce_wchar) c));

    prompt.press (juce::KeyPress ('s', juce::ModifierKeys::altModifier, 's'));
    EXPECT_FALSE (prompt.answer.has_value());
    EXPECT_TRUE (prompt.window != nullptr && prompt.window->isCurrentlyModal());
}

TEST (PromptWindowOnDisplay, escapeReturnAndClosingGiveTheSafeAnswer)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    const std::function<void (ShownPrompt&)> ways[] = {
        [] (ShownPrompt& p) { p.press (juce::KeyPress (juce::KeyPress::escapeKey)); },
        [] (ShownPrompt& p) { p.press (juce::KeyPress (juce::KeyPress::returnKey)); },
        [] (ShownPrompt& p) { p.window->userTriedToCloseWindow(); },
        [] (ShownPrompt& p) { delete p.window.getComponent(); },
    };

    // Each way ends its prompt, so each gets a new one.
    for (size_t i = 0; i < std::size (ways); ++i)
    {
        SCOPED_TRACE (i);
        ShownPrompt prompt;
        ways[i](prompt);
        // Closing and deleting do not pump by themselves as press does.
        ShownPrompt::pump();
        EXPECT_EQ (prompt.answer, std::optional<int> (cancel));
        EXPECT_EQ (prompt.answers, 1);
        EXPECT_EQ (prompt.window, nullptr);
    }
}

TEST (PromptWindowOnDisplay, eachButtonGivesItsOwnAnswer)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    for (auto result : { save, discard, cancel })
    {
        ShownPrompt prompt;
        auto* button = prompt.window->getButtonFor (result);
        ASSERT_NE (button, nullptr);
        // The click is posted, not run at once, so the loop must turn before the answer is there.
        button->triggerClick();
        ShownPrompt::pump();
        EXPECT_EQ (prompt.answer, std::optional<int> (result));
        EXPECT_EQ (prompt.window, nullptr);
    }

    // A result that no choice has gives null.
    ShownPrompt prompt;
    EXPECT_EQ (prompt.window->getButtonFor (99), nullptr);
}

namespace
{
TEST (PromptWindowOnDisplay, TheFirstButtonIsAccentedAsTheLooksAlertsAre)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    bramble::test::ScopedBrambleLookAndFeel look;
    PromptWindow prompt ("Save changes?", "The project has changed.", juce::MessageBoxIconType::QuestionIcon,
                         { { "Save", save }, { "Don't save", discard }, { "Cancel", cancel } }, cancel);
    // The caller owns the window it gets back. Taking the accent from a real alert keeps this test
    // independent of the colour's value.
    std::unique_ptr<juce::AlertWindow> alert (look.lookAndFeel.createAlertWindow ("Title", "Message", "OK", "Cancel", {}, juce::MessageBoxIconType::NoIcon, 2, nullptr));

    const auto colourOf = [] (juce::Component* button, int id) { return button != nullptr ? button->findColour (id) : juce::Colour(); };
    juce::TextButton* alertFirst = nullptr;

    // Takes the first text button in child order; children of other types fail the cast.
    for (auto* child : alert->getChildren())
        if (alertFirst == nullptr)
            alertFirst = dynamic_cast<juce::TextButton*> (child);

    ASSERT_NE (alertFirst, nullptr);
    const auto accent = colourOf (alertFirst, juce::TextButton::buttonColourId);
    EXPECT_EQ (colourOf (prompt.getButtonFor (save), juce::TextButton::buttonColourId), accent);
    EXPECT_EQ (colourOf (prompt.getButtonFor (save), juce::TextButton::textColourOffId), juce::Colours::white);
    EXPECT_NE (colourOf (prompt.getButtonFor (discard), juce::TextButton::buttonColourId), accent);
    EXPECT_NE (colourOf (prompt.getButtonFor (cancel), juce::TextButton::buttonColourId), accent);
}
} // namespace
