/*
 * Drives the feedback form from two inputs: the State set through setState or reset, and the
 * toggle for the reply address. refreshControls turns them into texts, visibility and enabling,
 * while resized turns them into positions. Neither calls the other, so a change that moves
 * controls must run both. sendClicked passes the trimmed form to onSend without changing the
 * state; the host answers through setState, and reset brings back the empty form.
 */
#include "services/FeedbackPanel.h"

namespace
{
const juce::Colour kTextPrimary { 0xfff2f6f8 };
const juce::Colour kTextSecondary { 0xff9aa6b8 };
const juce::Colour kTextOk { 0xff5ad19a };
const juce::Colour kTextError { 0xffe98080 };
const juce::Colour kFieldBg { 0xff10151d };
const juce::Colour kFieldOutline { 0x33ffffff };
const juce::Colour kFieldFocusedOutline { 0x66ffffff };

constexpr int kMargin = 22;
constexpr int kTitleHeight = 28;
constexpr int kTitleGap = 12;
constexpr int kSentStatusHeight = 60;
constexpr int kButtonHeight = 38;
constexpr int kButtonWidth = 150;
constexpr int kSendGap = 12;
constexpr int kErrorHeight = 24;
constexpr int kErrorGap = 12;
constexpr int kEmailHeight = 40;
constexpr int kEmailGap = 8;
constexpr int kToggleHeight = 28;
constexpr int kToggleGap = 12;

// Run while the editors are still empty, because setFont applies to text added afterwards.
void styleEditor (juce::TextEditor& editor)
{
    editor.setColour (juce::TextEditor::backgroundColourId, kFieldBg);
    editor.setColour (juce::TextEditor::outlineColourId, kFieldOutline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, kFieldFocusedOutline);
    editor.setColour (juce::TextEditor::textColourId, kTextPrimary);
    editor.setFont (juce::Font (15.0f));
}
} // namespace

//==============================================================================
FeedbackPanel::FeedbackPanel()
{
    titleLabel.setText ("Send feedback", juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, kTextPrimary);
    titleLabel.setFont (juce::Font (22.0f, juce::Font::bold));
    addAndMakeVisible (titleLabel);

    messageEditor.setMultiLine (true, true);
    messageEditor.setReturnKeyStartsNewLine (true);
    messageEditor.setTextToShowWhenEmpty ("What is working, what is not, what you wish it did...", kTextSecondary);
    styleEditor (messageEditor);
    // The send button depends on the text, so its enabling is worked out again at each edit.
    messageEditor.onTextChange = [this] { refreshControls(); };
    addAndMakeVisible (messageEditor);

    emailToggle.setColour (juce::ToggleButton::textColourId, kTextSecondary);
    emailToggle.setColour (juce::ToggleButton::tickColourId, kTextOk);
    // The address field takes its space from the message editor, so a click needs a new layout as
    // well as new visibility.
    emailToggle.onClick = [this] {
        refreshControls();
        resized();
    };
    addAndMakeVisible (emailToggle);

    emailEditor.setMultiLine (false);
    emailEditor.setTextToShowWhenEmpty ("you@example.com", kTextSecondary);
    styleEditor (emailEditor);
    // Added hidden; refreshControls shows it once the toggle is on.
    addChildComponent (emailEditor);

    statusLabel.setJustificationType (juce::Justification::topLeft);
    statusLabel.setFont (juce::Font (15.0f));
    addChildComponent (statusLabel);

    sendButton.onClick = [this] { sendClicked(); };
    addAndMakeVisible (sendButton);

    sendAnotherButton.onClick = [this] { reset(); };
    addChildComponent (sendAnotherButton);

    // Brings the controls in line with the idle state; the send button starts disabled because the
    // message is empty.
    refreshControls();
}

FeedbackPanel::~FeedbackPanel() = default;

//==============================================================================
void FeedbackPanel::sendClicked()
{
    if (onSend == nullptr)
        return;

    const auto message = messageEditor.getText().trim();

    if (message.isEmpty())
        return;

    const auto consent = emailToggle.getToggleState();
    // The address field keeps its text when the toggle is switched off again, so the address is
    // dropped here unless there is consent. The form stays editable until the host calls setState
    // with sending.
    onSend (message, consent ? emailEditor.getText().trim() : juce::String(), consent);
}

// Accepts a change from any state to any other and leaves the typed message and address alone, so
// a failed form can be sent again as it stands. The new state is stored first because
// refreshControls and resized both read it.
void FeedbackPanel::setState (State newState, const juce::String& message)
{
    state = newState;
    statusText = message;
    auto colour = kTextOk;

    // The stock text is written into statusText itself, so getStatusText returns what the label
    // shows.
    if (state == State::sent && statusText.isEmpty())
        statusText = kSentFallbackText;

    if (state == State::failed)
    {
        if (statusText.isEmpty())
            statusText = kFailedFallbackText;

        colour = kTextError;
    }

    statusLabel.setText (statusText, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, colour);

    refreshControls();
    resized();
    repaint();
}

void FeedbackPanel::reset()
{
    messageEditor.clear();
    emailEditor.clear();
    // Changed without a notification, so the toggle's onClick does not run; the refresh and layout
    // below cover it.
    emailToggle.setToggleState (false, juce::dontSendNotification);
    state = State::idle;
    statusText = {};
    statusLabel.setText (statusText, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, kTextOk);

    refreshControls();
    resized();
    repaint();
}

bool FeedbackPanel::hasMessage() const
{
    return messageEditor.getText().trim().isNotEmpty();
}

void FeedbackPanel::refreshControls()
{
    // A failed form counts as editable, just like an idle one: the send button is enabled again as
    // long as the message is not blank.
    const auto sent = state == State::sent;
    const auto sending = state == State::sending;
    const auto editable = ! sent && ! sending;

    titleLabel.setText (sent ? "Thanks" : "Send feedback", juce::dontSendNotification);

    messageEditor.setVisible (! sent);
    messageEditor.setEnabled (editable);
    emailToggle.setVisible (! sent);
    emailToggle.setEnabled (editable);
    // Needs both conditions: in the sent state the field is hidden even if the toggle is still on.
    emailEditor.setVisible (! sent && emailToggle.getToggleState());
    emailEditor.setEnabled (editable);

    sendButton.setVisible (! sent);
    sendButton.setButtonText (sending ? "Sending..." : "Send feedback");
    sendButton.setEnabled (editable && hasMessage());

    statusLabel.setVisible (sent || state == State::failed);
    sendAnotherButton.setVisible (sent);
}

//==============================================================================
void FeedbackPanel::resized()
{
    // Cuts the fixed rows off the area and leaves the rest to the message editor. Title and gap
    // take 28 + 12 = 40 pixels, the send button and toggle with their gaps 38 + 12 + 28 + 12 = 90.
    // The error line adds 24 + 12 = 36 and the address field 40 + 8 = 48, so a failed form with an
    // address has 214 pixels less than the inner height for its message.
    auto area = getPanelInnerBounds().reduced (kMargin);

    titleLabel.setBounds (area.removeFromTop (kTitleHeight));
    area.removeFromTop (kTitleGap);

    // The hidden form controls keep their old bounds here; reset lays them out again when the form
    // returns.
    if (state == State::sent)
    {
        statusLabel.setFont (juce::Font (17.0f));
        statusLabel.setBounds (area.removeFromTop (kSentStatusHeight));
        sendAnotherButton.setBounds (area.removeFromTop (kButtonHeight).removeFromLeft (kButtonWidth));
        return;
    }

    // From here the rows are taken from the bottom upwards, so the order of these blocks is the
    // reverse of the order on screen.
    sendButton.setBounds (area.removeFromBottom (kButtonHeight).removeFromLeft (kButtonWidth));
    area.removeFromBottom (kSendGap);

    if (state == State::failed)
    {
        // The label serves both the thanks and the smaller error line, so its font is set along
        // with its place.
        statusLabel.setFont (juce::Font (14.0f));
        statusLabel.setBounds (area.removeFromBottom (kErrorHeight));
        area.removeFromBottom (kErrorGap);
    }

    if (emailToggle.getToggleState())
    {
        emailEditor.setBounds (area.removeFromBottom (kEmailHeight));
        area.removeFromBottom (kEmailGap);
    }

    emailToggle.setBounds (area.removeFromBottom (kToggleHeight));
    area.removeFromBottom (kToggleGap);
    messageEditor.setBounds (area);
}

// The form consists of child components, which paint themselves.
void FeedbackPanel::paintPanelContents (juce::Graphics&)
{
}
