#pragma once

#include "ui/BramblePanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    The feedback form of the settings window: a message, an opt-in toggle with a reply address,
    a status line and the send buttons. It sends nothing itself: "Send feedback" hands the form
    to onSend, and the sender reports progress back through setState. Message thread only.
*/
class FeedbackPanel : public BramblePanel
{
public:
    /** idle: can be filled in and sent; sending: frozen; sent: thanks and "Send another";
        failed: editable again, with the error line above the send button.
    */
    enum class State
    {
        idle = 0,
        sending = 1,
        sent = 2,
        failed = 3
    };

    FeedbackPanel();
    ~FeedbackPanel() override;

    /** Run by "Send feedback" with the trimmed message, the trimmed reply address (empty unless
        the toggle is on) and the toggle's state. Nothing is sent while it is empty.
    */
    std::function<void (const juce::String& message, const juce::String& email, bool consent)> onSend;

    /** Shows a state with its status text; an empty text in sent or failed gets a stock one. */
    void setState (State newState, const juce::String& message);

    /** Back to an empty idle form. */
    void reset();

    /** Applies the state and the toggle to the children's texts, visibility and enabling. */
    void refreshControls();

    /** True when the trimmed message is not empty. */
    bool hasMessage() const;

    State getState() const noexcept { return state; }
    const juce::String& getStatusText() const noexcept { return statusText; }

    void resized() override;
    void paintPanelContents (juce::Graphics&) override;

    static constexpr const char* kSentFallbackText = "Thanks. Your feedback is on its way.";
    static constexpr const char* kFailedFallbackText = "Could not send right now. Please try again.";

    juce::Label titleLabel;
    juce::TextEditor messageEditor;
    juce::ToggleButton emailToggle { "Let me email you back about this" };
    juce::TextEditor emailEditor;
    juce::Label statusLabel;
    juce::TextButton sendButton { "Send feedback" };
    juce::TextButton sendAnotherButton { "Send another" };

private:
    void sendClicked();

    State state = State::idle;
    juce::String statusText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeedbackPanel)
};
