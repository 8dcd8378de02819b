/*
 * Checks on a live X display that the keyboard focus returns to an owner window when a window on
 * top of it closes, and that it is not taken when it belongs elsewhere. A Stage puts the owner on
 * screen with the focus and opens popups or dialogs over it; a test then closes one and watches
 * where the focus lands. Focus changes arrive as window system events, so the steps run the
 * message loop and wait with a time limit instead of reading the state at once. Without a display
 * the tests are skipped.
 */
#include "app/KeyboardFocusReturn.h"
#include "ui/PromptWindow.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

namespace
{

// The predicate is asked repeatedly and may also act, as those below do that grab the focus on
// each try.
bool pumpUntil (const std::function<bool()>& predicate, int timeoutMs = 3000)
{
    return bramble::test::pumpMessagesUntil (predicate, timeoutMs);
}

// Runs the message loop for a fixed time, for events that no condition can be waited on.
void pump (int ms = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** A component that takes the keyboard focus, alone in a window of its own. */
struct FocusTarget : juce::Component
{
    explicit FocusTarget (juce::Rectangle<int> bounds)
    {
        // Without this grabKeyboardFocus would not give the component the focus. The bounds are
        // set before the window is made, so that it opens in its place.
        setWantsKeyboardFocus (true);
        setBounds (bounds);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
    }

    ~FocusTarget() override { removeFromDesktop(); }

    bool keyPressed (const juce::KeyPress&) override
    {
        ++keys;
        // Taking the key ends its journey, so one press is counted once.
        return true;
    }

    int keys = 0;
};

/** Presses a key through the X server, as a person's would reach whichever window holds the
    focus there; false when it could not. */
bool pressKeyOnTheDisplay (const juce::String& key)
{
    juce::ChildProcess xdotool;
    // The exit code is read only after the process has finished. The wait blocks this thread
    // without running the message loop, so the events that the key causes stay queued until the
    // next pump.
    return xdotool.start (juce::StringArray { "xdotool", "key", key }, 0) && xdotool.waitForProcessToFinish (10000)
           && xdotool.getExitCode() == 0;
}

/** The owner on screen with the focus, and what the case opens on top of it. */
struct Stage
{
    Stage()
    {
        // Grabs again on each try, since a grab made before the window is on screen can come to
        // nothing. A timeout is not reported from here; a test that depends on the focus asserts
        // it.
        pumpUntil ([this] {
            owner.grabKeyboardFocus();
            return owner.hasKeyboardFocus (false);
        });
    }

    struct FocusContent : juce::Component
    {
        FocusContent()
        {
            setWantsKeyboardFocus (true);
            setSize (200, 100);
        }
    };

    /** A popup window as a call-out is one: modal, its content taking the focus; closed as a
        call-out closes, by leaving the modal state and hiding. */
    struct Popup : juce::Component
    {
        explicit Popup (juce::Rectangle<int> bounds)
        {
            setBounds (bounds);
            addAndMakeVisible (content);
            content.setBounds (getLocalBounds());
            addToDesktop (juce::ComponentPeer::windowIsTemporary);
            setVisible (true);
            // Takes the focus, has no callback and does not delete itself when dismissed, as the
            // popups vector owns it.
            enterModalState (true, nullptr, false);
        }

        ~Popup() override { removeFromDesktop(); }

        // The object stays alive in popups, which sets this case apart from the one where the
        // popup is deleted.
        void close()
        {
            exitModalState (0);
            setVisible (false);
        }

        FocusContent content;
    };

    Popup& openPopup()
    {
        // Each further popup lies 30 pixels lower: the first is centred on the owner, the second
        // is moved by 30. The size is read before the new entry is added.
        popups.push_back (std::make_unique<Popup> (owner.getScreenBounds().withSizeKeepingCentre (200, 100).translated (0, 30 * (int) popups.size())));
        // The vector holds pointers, so this reference stays good when a later popup makes the
        // vector grow.
        auto& popup = *popups.back();

        // The content takes the focus once the window system shows the window.
        pumpUntil ([&popup] {
            popup.content.grabKeyboardFocus();
            return popup.content.hasKeyboardFocus (false);
        });

        return popup;
    }

    // The order matters: focusReturn refers to owner and must be destroyed before it, and the
    // windows declared below go before both.
    FocusTarget owner { { 100, 100, 500, 400 } };
    KeyboardFocusReturn focusReturn { owner };
    std::vector<std::unique_ptr<Popup>> popups;
    std::unique_ptr<juce::DialogWindow> dialog;
    // Turns null when the window is deleted, which lets a test notice one that closed by itself.
    juce::Component::SafePointer<juce::Component> opened;
};

// Also true for a component inside the window, as a popup's content holds the focus and not the
// popup itself.
bool focusIn (const juce::Component& window)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && (focused == &window || window.isParentOf (focused));
}

} // namespace

//==============================================================================
TEST (KeyboardFocusReturnOnDisplay, TheOwnerTakesTheFocusBackWhenAWindowHoldingItCloses)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    struct Case
    {
        const char* name;
        // Opens a window that takes the focus and returns what closes it.
        std::function<std::function<void()> (Stage&)> open;
    };

    const Case cases[] = {
        { "popup hidden as a call-out hides",
          [] (Stage& s) -> std::function<void()> {
              auto& popup = s.openPopup();
              s.opened = &popup;
              return [&popup] { popup.close(); };
          } },
        { "popup deleted as an answered alert is",
          [] (Stage& s) -> std::function<void()> {
              s.openPopup();
              s.opened = s.popups.back().get();
              // Refers to the stage, which the loop below declares before the closing function and
              // so destroys after it.
              return [&s] {
                  s.popups.back()->exitModalState (0);
                  s.popups.pop_back();
              };
          } },
        { "question answered, so deleted",
          [] (Stage& s) -> std::function<void()> {
              auto prompt = std::make_unique<PromptWindow> ("Q", "?", juce::MessageBoxIconType::QuestionIcon,
                                                            std::vector<PromptWindow::Choice> { { "OK", 1 } }, 1);
              auto safe = PromptWindow::show (std::move (prompt), nullptr, &s.owner);
              s.opened = safe.getComponent();
              // Answers through the prompt's own key handling. The safe pointer is kept because
              // the answer deletes the window.
              return [safe] { safe->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); };
          } },
        { "dialog window hidden",
          [] (Stage& s) -> std::function<void()> {
              auto content = std::make_unique<Stage::FocusContent>();
              // Taken before release hands the content to the dialog, which owns it from then on.
              auto* inner = content.get();
              juce::DialogWindow::LaunchOptions options;
              options.content.setOwned (content.release());
              options.dialogTitle = "Dialog";
              s.dialog.reset (options.create());
              auto* window = s.dialog.get();
              s.opened = window;
              window->setVisible (true);
              window->enterModalState (true, nullptr, false);
              inner->grabKeyboardFocus();
              // Leaves the modal state to JUCE, which ends it for a component that is no longer
              // showing; the wait for no modal components relies on that.
              return [window] { window->setVisible (false); };
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Stage stage;
        ASSERT_TRUE (stage.owner.hasKeyboardFocus (false));

        auto close = c.open (stage);
        // Both halves are needed: while the focus moves there can be a moment when no component
        // has it, and that is not yet the new window's turn.
        ASSERT_TRUE (pumpUntil ([&] { return ! stage.owner.hasKeyboardFocus (true) && juce::Component::getCurrentlyFocusedComponent() != nullptr; }));
        pump();

        ASSERT_NE (stage.opened, nullptr) << "the window closed by itself";
        close();
        // Waits for the modal state to end first, so that the second allowed for the focus return
        // is not spent on it.
        ASSERT_TRUE (pumpUntil ([&] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
        EXPECT_TRUE (pumpUntil ([&] { return stage.owner.hasKeyboardFocus (false); }, 1000));

        // Also in the window system: the owner's window is the one that keys reach.
        EXPECT_TRUE (stage.owner.getPeer()->isFocused());
    }
}

TEST (KeyboardFocusReturnOnDisplay, TheFocusGoesToTheWindowLeftInFrontOrStaysWhereItIs)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    {
        SCOPED_TRACE ("the front one of two popups closes: the other takes the focus");
        Stage stage;
        auto& first = stage.openPopup();
        pump();
        auto& second = stage.openPopup();
        ASSERT_TRUE (pumpUntil ([&] { return focusIn (second); }));
        pump();

        second.close();
        EXPECT_TRUE (pumpUntil ([&] { return focusIn (first); }, 1000));
        EXPECT_FALSE (stage.owner.hasKeyboardFocus (true));
        first.close();
    }

    {
        SCOPED_TRACE ("a window that does not hold the focus closes: the focus stays");
        Stage stage;
        // Both windows start at x 700, right of the owner, which ends at 600, so none of them
        // covers another.
        FocusTarget watched ({ 700, 100, 200, 200 });
        FocusTarget other ({ 700, 400, 200, 200 });

        // Each gets the focus in turn, so watched has held it and lost it to other before it is
        // hidden.
        for (auto* target : { &watched, &other })
        {
            ASSERT_TRUE (pumpUntil ([target] {
                target->grabKeyboardFocus();
                return target->hasKeyboardFocus (false);
            }));
            pump();
        }

        watched.setVisible (false);
        // A fixed wait, because the expected result is that nothing changes.
        pump (200);
        EXPECT_TRUE (other.hasKeyboardFocus (false));
        EXPECT_FALSE (stage.owner.hasKeyboardFocus (true));
    }
}

TEST (KeyboardFocusReturnOnDisplay, AKeyPressedAsAPopupClosesReachesThePopupOrTheOwner)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    // Running a harmless command shows whether the tool can be started; if not, the test is
    // skipped and does not fail.
    if (juce::ChildProcess probe; ! probe.start (juce::StringArray { "xdotool", "version" }) || ! probe.waitForProcessToFinish (10000))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";

    struct Case
    {
        const char* name;
        bool deleted;
    };

    const Case cases[] = { { "popup hidden as a call-out hides", false }, { "popup deleted as an answered alert is", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Stage stage;
        auto& popup = stage.openPopup();
        ASSERT_TRUE (popup.content.hasKeyboardFocus (false));
        pump();

        // Counts what reaches the popup, which a deleted popup can no longer be asked.
        struct Counter : juce::KeyListener
        {
            bool keyPressed (const juce::KeyPress&, juce::Component*) override
            {
                ++keys;
                return true;
            }

            int keys = 0;
        } counter;
        // The listener belongs to this block, not to the popup, so its count survives the popup's
        // deletion.
        popup.content.addKeyListener (&counter);

        // The key reaches the server before this thread looks at any event again.
        if (c.deleted)
        {
            popup.exitModalState (0);
            stage.popups.pop_back();
        }
        else
        {
            popup.close();
        }

        // No pump may come between the closing above and this press, or the focus would already
        // have settled and the case would test nothing.
        ASSERT_TRUE (pressKeyOnTheDisplay ("x"));
        EXPECT_TRUE (pumpUntil ([&] { return stage.owner.keys + counter.keys > 0; }, 2000)) << "the key reached no window";
        // Exactly one: the key is neither lost nor handled by both windows, and either receiver is
        // accepted.
        EXPECT_EQ (stage.owner.keys + counter.keys, 1);

        // counter is destroyed before stage, so a popup that is still alive would keep a pointer
        // to a listener that is gone.
        if (! c.deleted)
            popup.content.removeKeyListener (&counter);
    }
}
