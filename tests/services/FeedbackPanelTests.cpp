/*
 * Checks FeedbackPanel as a form whose state is set from outside: the state, the email toggle and
 * the typed message together decide what is shown, what is enabled and where it lies. The helpers
 * type() and setToggle() act as a user would and then run the message loop, because edits and
 * clicks take effect through queued messages. Sending is observed through onSend, which receives
 * the message, the email and the consent flag. Moving on from there is up to the caller through
 * setState, while the send-another button leads back to an empty form.
 */
#include "services/FeedbackPanel.h"
#include "ui/MessageWaits.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

#include <optional>

using State = FeedbackPanel::State;

namespace
{
// Delivers queued clicks and text changes. A false result from the message loop is recorded as a
// failure at this spot and the calling test continues.
void pump()
{
    EXPECT_TRUE (bramble::test::runPendingMessages());
}

// As the user types: the editor's change callback runs on the message loop.
void type (juce::TextEditor& editor, const juce::String& text)
{
    editor.setText (text);
    pump();
}

// A click flips the toggle, so it is sent only when the current state differs from the wanted one.
// Going through a click instead of setting the state directly also runs the panel's own handling,
// which shows or hides the email editor.
void setToggle (FeedbackPanel& panel, bool on)
{
    if (panel.emailToggle.getToggleState() != on)
    {
        panel.emailToggle.triggerClick();
        pump();
    }
}

juce::Rectangle<int> rect (int x, int y, int w, int h)
{
    return { x, y, w, h };
}

// The arguments of one onSend call, also used as the expected value in the send test. Consent
// starts out false, as with an untouched toggle.
struct Sent
{
    juce::String message, email;
    bool consent = false;
};
} // namespace

//==============================================================================
TEST (FeedbackPanel, ChildrenFollowTheStateTable)
{
    struct Case
    {
        // The first three fields are the input, the rest the expected result. The email editor
        // shows only when the form is shown and the toggle is on. Sending is possible only in idle
        // or failed with a message that is not blank: failed with "x" enables the button, failed
        // with two spaces does not.
        State state;
        bool toggle;
        const char* message;
        const char* title;
        bool formShown, formEnabled, emailShown;
        const char* buttonText;
        bool buttonShown, buttonEnabled, statusShown, anotherShown;
    };

    const Case cases[] = {
        { State::idle, false, "", "Send feedback", true, true, false, "Send feedback", true, false, false, false },
        { State::idle, false, " \n\t ", "Send feedback", true, true, false, "Send feedback", true, false, false, false },
        { State::idle, true, "x", "Send feedback", true, true, true, "Send feedback", true, true, false, false },
        { State::sending, true, "x", "Send feedback", true, false, true, "Sending...", true, false, false, false },
        { State::sending, false, "", "Send feedback", true, false, false, "Sending...", true, false, false, false },
        { State::sent, true, "x", "Thanks", false, false, false, "Send feedback", false, false, true, true },
        { State::failed, false, "x", "Send feedback", true, true, false, "Send feedback", true, true, true, false },
        { State::failed, true, "  ", "Send feedback", true, true, true, "Send feedback", true, false, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.state) + (c.toggle ? " on " : " off ") + juce::String (c.message).quoted());
        FeedbackPanel panel;
        panel.setSize (520, 560);
        // Toggle and message are set while the panel is still idle, because the sending state
        // disables the form and the sent state hides it.
        setToggle (panel, c.toggle);
        type (panel.messageEditor, c.message);
        panel.setState (c.state, {});

        EXPECT_EQ (panel.titleLabel.getText(), c.title);
        EXPECT_EQ (panel.messageEditor.isVisible(), c.formShown);
        EXPECT_EQ (panel.emailToggle.isVisible(), c.formShown);
        EXPECT_EQ (panel.emailEditor.isVisible(), c.emailShown);

        // A hidden form has no defined enablement, so the formEnabled value of the sent row is a
        // filler that is not compared. The same goes for the send button's text and enablement
        // further down.
        if (c.formShown)
        {
            EXPECT_EQ (panel.messageEditor.isEnabled(), c.formEnabled);
            EXPECT_EQ (panel.emailToggle.isEnabled(), c.formEnabled);
            // Checked even while the email editor is hidden: its enablement follows the form, not
            // the toggle.
            EXPECT_EQ (panel.emailEditor.isEnabled(), c.formEnabled);
        }

        EXPECT_EQ (panel.sendButton.isVisible(), c.buttonShown);

        if (c.buttonShown)
        {
            EXPECT_EQ (panel.sendButton.getButtonText(), c.buttonText);
            EXPECT_EQ (panel.sendButton.isEnabled(), c.buttonEnabled);
        }

        EXPECT_EQ (panel.statusLabel.isVisible(), c.statusShown);
        EXPECT_EQ (panel.sendAnotherButton.isVisible(), c.anotherShown);
    }
}

TEST (FeedbackPanel, TypingOneVisibleCharacterEnablesSending)
{
    FeedbackPanel panel;
    EXPECT_EQ (panel.getState(), State::idle);
    EXPECT_FALSE (panel.sendButton.isEnabled());

    // Whitespace alone does not count as a message. The next text keeps leading blanks and adds a
    // single full stop, which is enough to enable the button.
    type (panel.messageEditor, "   ");
    EXPECT_FALSE (panel.sendButton.isEnabled());
    EXPECT_FALSE (panel.hasMessage());

    type (panel.messageEditor, "  .");
    EXPECT_TRUE (panel.sendButton.isEnabled());
    EXPECT_TRUE (panel.hasMessage());
}

TEST (FeedbackPanel, SetStateShowsTheGivenTextOrTheStockOne)
{
    struct Case
    {
        // An empty message selects the fallback text in sent and failed but stays empty in sending
        // and idle. Only failed uses the red colour; the other three states share the green one.
        State state;
        const char* message;
        const char* shown;
        juce::uint32 colour;
    };

    const Case cases[] = {
        { State::sent, "", FeedbackPanel::kSentFallbackText, 0xff5ad19a },
        { State::sent, "Thanks - your feedback was sent.", "Thanks - your feedback was sent.", 0xff5ad19a },
        { State::failed, "", FeedbackPanel::kFailedFallbackText, 0xffe98080 },
        { State::failed, "Could not reach the server.", "Could not reach the server.", 0xffe98080 },
        { State::sending, "", "", 0xff5ad19a },
        { State::idle, "", "", 0xff5ad19a },
    };

    FeedbackPanel panel;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        // From a failure first, so that every colour is a change.
        panel.setState (State::failed, "before");
        panel.setState (c.state, c.message);
        EXPECT_EQ (panel.getState(), c.state);
        // The stored text and the label are compared separately, so neither can keep the earlier
        // "before" while the other is updated.
        EXPECT_EQ (panel.getStatusText(), c.shown);
        EXPECT_EQ (panel.statusLabel.getText(), c.shown);
        EXPECT_EQ (panel.statusLabel.findColour (juce::Label::textColourId), juce::Colour (c.colour));
    }
}

TEST (FeedbackPanel, SendHandsOverTheTrimmedFormOnlyWithACallbackAndAMessage)
{
    // A message of about one million characters: 1048576 / 9 gives 116508 repeats of nine
    // characters, 1048572 in all. It ends in a blank, so the expected trimmed text is one
    // character shorter, and any length limit would show as a difference.
    const auto longMessage = juce::String::repeatedString ("feedback ", 1024 * 1024 / 9);

    struct Case
    {
        juce::String message, email;
        bool toggle, callbackSet;
        // Empty means that onSend must not run, either because the message is blank or because no
        // callback is set. With the toggle off the email is expected to be empty although one was
        // entered; with it on, an empty email still goes out with consent true.
        std::optional<Sent> expected;
    };

    const Case cases[] = {
        { "It works", "me@example.com", false, true, Sent { "It works", "", false } },
        { "  It works \n", "  me@example.com  ", true, true, Sent { "It works", "me@example.com", true } },
        { "It works", "", true, true, Sent { "It works", "", true } },
        { "   \n ", "me@example.com", true, true, std::nullopt },
        { "It works", "me@example.com", true, false, std::nullopt },
        { longMessage, "", false, true, Sent { longMessage.trim(), "", false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message.substring (0, 20).quoted() + (c.toggle ? " on" : " off"));
        FeedbackPanel panel;
        panel.setSize (520, 560);
        std::vector<Sent> sent;

        if (c.callbackSet)
            panel.onSend = [&sent] (const juce::String& message, const juce::String& email, bool consent) { sent.push_back ({ message, email, consent }); };

        setToggle (panel, c.toggle);
        type (panel.messageEditor, c.message);
        panel.emailEditor.setText (c.email);
        // A click reaches the callback even with the button disabled by a blank message.
        panel.sendButton.setEnabled (true);
        // With the button forced on, the blank message has to be stopped by the panel's own check
        // and not by a disabled button swallowing the click.
        panel.sendButton.triggerClick();
        pump();

        // Exactly one call or none. Stopping here on a mismatch also protects the sent[0] accesses
        // below from an empty vector.
        ASSERT_EQ (sent.size(), c.expected.has_value() ? 1u : 0u);

        if (c.expected)
        {
            EXPECT_EQ (sent[0].message, c.expected->message);
            EXPECT_EQ (sent[0].email, c.expected->email);
            EXPECT_EQ (sent[0].consent, c.expected->consent);
        }

        // The panel leaves its state to the sender.
        EXPECT_EQ (panel.getState(), State::idle);
    }
}

TEST (FeedbackPanel, FailedKeepsTheFormAndSendAnotherClearsIt)
{
    FeedbackPanel panel;
    panel.setSize (520, 560);
    setToggle (panel, true);
    type (panel.messageEditor, "Crackles at 64 samples");
    panel.emailEditor.setText ("me@example.com");

    // Passes through sending as a real attempt would, so the check covers both the disabling and
    // the re-enabling of the form: a user whose feedback failed must be able to retry without
    // typing it again.
    panel.setState (State::sending, {});
    panel.setState (State::failed, {});
    EXPECT_EQ (panel.messageEditor.getText(), "Crackles at 64 samples");
    EXPECT_EQ (panel.emailEditor.getText(), "me@example.com");
    EXPECT_TRUE (panel.emailToggle.getToggleState());

    panel.setState (State::sent, {});
    // This button is visible only in the sent state, which is why that state is set first.
    panel.sendAnotherButton.triggerClick();
    pump();

    EXPECT_EQ (panel.getState(), State::idle);
    EXPECT_TRUE (panel.messageEditor.isEmpty());
    EXPECT_TRUE (panel.emailEditor.isEmpty());
    EXPECT_FALSE (panel.emailToggle.getToggleState());
    // Follows from the cleared toggle. Likewise the send button has to be disabled again because
    // the message is now empty, even though the state is idle.
    EXPECT_FALSE (panel.emailEditor.isVisible());
    EXPECT_TRUE (panel.getStatusText().isEmpty());
    EXPECT_TRUE (panel.statusLabel.getText().isEmpty());
    EXPECT_FALSE (panel.sendButton.isEnabled());
    EXPECT_EQ (panel.titleLabel.getText(), "Send feedback");
}

TEST (FeedbackPanel, LayoutFollowsTheStateAndTheToggle)
{
    struct Case
    {
        int w, h;
        State state;
        bool toggle;
        // Fixed rows are taken from the bottom up and the message editor gets the rest. At 520 x
        // 600 in idle it is 392 high; the email row costs 48 (40 plus a gap of 8), giving 344, and
        // the status line costs 36 (24 plus 12), giving 356. With both, 392 - 48 - 36 leaves 308.
        // In the sent state the order runs downwards instead: the status takes 60, then the button
        // follows directly.
        juce::Rectangle<int> title, message, toggleBounds, email, status, send, another;
    };

    // The content area starts at (28, 28): 6 px of panel inset and 22 px of margin; at 520 x 600
    // it is 464 x 522, bottom 550. Hidden children keep bounds of no interest (empty here).
    const juce::Rectangle<int> none;
    const Case cases[] = {
        { 520, 600, State::idle, false, rect (28, 28, 464, 28), rect (28, 68, 464, 392), rect (28, 472, 464, 28), none, none, rect (28, 512, 150, 38), none },
        { 520, 600, State::idle, true, rect (28, 28, 464, 28), rect (28, 68, 464, 344), rect (28, 424, 464, 28), rect (28, 460, 464, 40), none, rect (28, 512, 150, 38), none },
        { 520, 600, State::failed, false, rect (28, 28, 464, 28), rect (28, 68, 464, 356), rect (28, 436, 464, 28), none, rect (28, 476, 464, 24), rect (28, 512, 150, 38), none },
        { 520, 600, State::failed, true, rect (28, 28, 464, 28), rect (28, 68, 464, 308), rect (28, 388, 464, 28), rect (28, 424, 464, 40), rect (28, 476, 464, 24), rect (28, 512, 150, 38), none },
        { 520, 600, State::sent, true, rect (28, 28, 464, 28), none, none, none, rect (28, 68, 464, 60), none, rect (28, 128, 150, 38) },
        // Smaller than the fixed sizes: what is left, down to 0, inside the area.
        { 200, 150, State::idle, true, rect (28, 28, 144, 28), rect (28, 68, 144, 0), rect (28, 68, 144, 0), rect (28, 68, 144, 0), none, rect (28, 68, 144, 32), none },
        { 200, 220, State::failed, false, rect (28, 28, 144, 28), rect (28, 68, 144, 0), rect (28, 68, 144, 16), none, rect (28, 96, 144, 24), rect (28, 132, 144, 38), none },
        { 120, 120, State::sent, false, rect (28, 28, 64, 28), none, none, none, rect (28, 68, 64, 2), none, rect (28, 70, 64, 0) },
        { 40, 60, State::idle, false, rect (28, 28, 0, 0), rect (28, 28, 0, 0), rect (28, 28, 0, 0), none, none, rect (28, 28, 0, 0), none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + " state " + juce::String ((int) c.state) + (c.toggle ? " on" : " off"));
        FeedbackPanel panel;
        setToggle (panel, c.toggle);
        type (panel.messageEditor, "message");
        panel.setState (c.state, {});
        // The size comes last, so the layout is computed with the toggle and the state already
        // settled.
        panel.setSize (c.w, c.h);

        struct Expected
        {
            const char* name;
            // A reference, since components cannot be copied; the table is used up before the
            // panel of this pass is destroyed.
            juce::Component& child;
            juce::Rectangle<int> bounds;
        };

        const Expected expected[] = {
            { "title", panel.titleLabel, c.title },
            { "message", panel.messageEditor, c.message },
            { "toggle", panel.emailToggle, c.toggleBounds },
            { "email", panel.emailEditor, c.email },
            { "status", panel.statusLabel, c.status },
            { "send", panel.sendButton, c.send },
            { "another", panel.sendAnotherButton, c.another },
        };

        const auto area = panel.getPanelInnerBounds().reduced (22);

        for (const auto& [name, child, bounds] : expected)
        {
            SCOPED_TRACE (name);

            // Skips a child only if the row expects none and it is in fact hidden. One that is
            // visible against expectation goes on to the bounds comparison and is reported there.
            if (bounds != none || child.isVisible())
            {
                EXPECT_TRUE (child.isVisible());
                EXPECT_EQ (child.getBounds(), bounds);
                EXPECT_TRUE (area.contains (child.getBounds()));
            }
        }
    }
}

TEST (FeedbackPanel, StatusLinePaintsInTheStateColour)
{
    bramble::test::ScopedBrambleLookAndFeel look;

    struct Case
    {
        State state;
        const char* name;
        // The colour the status line must contain and the one it must not. Zero marks the idle
        // row, which has no status line and is run only for its saved pictures.
        juce::uint32 colour, otherColour;
    };

    const Case cases[] = {
        { State::idle, "feedback-idle", 0, 0 },
        { State::failed, "feedback-failed", 0xffe98080, 0xff5ad19a },
        { State::sent, "feedback-sent", 0xff5ad19a, 0xffe98080 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FeedbackPanel panel;
        panel.setSize (520, 440);
        setToggle (panel, true);
        type (panel.messageEditor, "The drum machine could use a shuffle control.");
        panel.emailEditor.setText ("me@example.com");
        panel.setState (c.state, {});

        const auto image = bramble::test::snapshotAndSave (panel, c.name);
        // An additional picture at scale 2. The counts below read the first image, where the
        // label's bounds are also pixel positions.
        bramble::test::snapshotAndSave (panel, c.name, 2.0f);

        if (c.colour == 0)
            continue;

        const auto status = panel.statusLabel.getBounds();
        // Builds the pixel test for one colour, with a tolerance of 2 per channel. The inner
        // lambda copies argb because it runs after the outer call has returned.
        const auto near = [] (juce::uint32 argb) {
            return [argb] (juce::Colour pixel) {
                const juce::Colour want (argb);
                return std::abs (pixel.getRed() - want.getRed()) <= 2 && std::abs (pixel.getGreen() - want.getGreen()) <= 2
                       && std::abs (pixel.getBlue() - want.getBlue()) <= 2;
            };
        };

        EXPECT_GT (bramble::test::countPixels (image, near (c.colour), status), 20);
        // Exactly 0, so a colour left over from another state would fail even if the right one is
        // present too.
        EXPECT_EQ (bramble::test::countPixels (image, near (c.otherColour), status), 0);
    }
}
