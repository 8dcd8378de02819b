/*
 * Shows the collected licence notices in a read-only text box and supplies their texts and short
 * names to others. getNotices() is the one source: noticesText() joins its entries into the long
 * text, componentNames() picks out the short names. The text box starts empty and is filled at
 * most once by fillViewWhenShown(), which both visibilityChanged() and resized() call, since
 * becoming visible and getting a width can happen in either order. The static functions need no
 * component and can be used without creating one.
 */
#include "settings/LicencesComponent.h"

namespace
{
// Opaque colours, apart from the outline, whose low alpha lets the colour beneath it show through.
const juce::Colour kTextPrimary { 0xfff2f6f8 };
const juce::Colour kTextSecondary { 0xff9aa6b8 };
const juce::Colour kFieldBg { 0xff10151d };
const juce::Colour kFieldOutline { 0x22ffffff };
const juce::Colour kBackground { 0xff0d1016 };

constexpr int kMargin = 16;
constexpr int kTitleHeight = 26;
constexpr int kTitleGap = 8;
// The number of characters in each rule line. The text box uses a monospaced font, so the rules
// come out equally long there.
constexpr int kRuleLength = 64;
} // namespace

//==============================================================================
LicencesComponent::LicencesComponent()
{
    titleLabel.setText ("Open-source licences", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, kTextPrimary);
    addAndMakeVisible (titleLabel);

    // Several lines, with long ones wrapped at the width of the box. Wrapping is why the text has
    // to be laid out against a real width.
    noticesView.setMultiLine (true, true);
    noticesView.setReadOnly (true);
    // Nothing can be typed here, so a blinking caret would only mislead.
    noticesView.setCaretVisible (false);
    noticesView.setScrollbarsShown (true);
    noticesView.setPopupMenuEnabled (false);
    // The font and the text colour below apply to text added after they are set, so both are
    // chosen here, before fillViewWhenShown() inserts anything.
    noticesView.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.5f, juce::Font::plain));
    noticesView.setColour (juce::TextEditor::backgroundColourId, kFieldBg);
    noticesView.setColour (juce::TextEditor::textColourId, kTextSecondary);
    noticesView.setColour (juce::TextEditor::outlineColourId, kFieldOutline);
    addAndMakeVisible (noticesView);
}

LicencesComponent::~LicencesComponent() = default;

// Builds a new list on each call, in the order of getNotices(), so position i here belongs to
// notice i there.
juce::StringArray LicencesComponent::componentNames()
{
    juce::StringArray names;

    // The short name is converted directly from a plain char pointer, which is meant for ASCII
    // text, so short names must stay ASCII. The full names and licence texts go through fromUTF8
    // instead.
    for (const auto& notice : getNotices())
        names.add (notice.shortName);

    return names;
}

// Assembles the whole text anew on each call; nothing is cached, so a caller that needs it
// repeatedly should keep the result.
juce::String LicencesComponent::noticesText()
{
    const auto doubleRule = juce::String::repeatedString ("=", kRuleLength);
    const auto singleRule = juce::String::repeatedString ("-", kRuleLength);

    // One finished block per component, joined at the end so that separators appear only between
    // blocks and not after the last.
    juce::StringArray parts;

    for (const auto& notice : getNotices())
        parts.add (doubleRule + "\n" + juce::String::fromUTF8 (notice.name) + "\n" + singleRule + "\n"
                   + juce::String::fromUTF8 (notice.licenceText).trimEnd());

    // The two line breaks in the join leave exactly one blank line between blocks. A last double
    // rule closes the final block, which has no following block whose rule could do so.
    return "The open-source components below are included under their own licences.\n\n"
           + parts.joinIntoString ("\n\n") + "\n" + doubleRule;
}

//==============================================================================
void LicencesComponent::paint (juce::Graphics& g)
{
    // Fills the whole area, including the margins and the strip around the title, which no child
    // covers with a background of its own.
    g.fillAll (kBackground);
}

// Handles the order in which the component already has its size and is shown afterwards. It is
// also called on hiding, where fillViewWhenShown() does nothing.
void LicencesComponent::visibilityChanged()
{
    fillViewWhenShown();
}

// Inserts the notices as soon as every condition holds and is harmless to call at any other time,
// so callers need not know whether the text is already there.
void LicencesComponent::fillViewWhenShown()
{
    // isVisible() tests this component's own flag, not whether its parents are on screen. The
    // emptiness test makes this a one-time step: later resizes only wrap the existing text again,
    // and the reader's scroll position is not reset by new text. The false argument keeps the
    // insertion from sending a change message.
    if (isVisible() && noticesView.getWidth() > 0 && noticesView.isEmpty())
        noticesView.setText (noticesText(), false);
}

void LicencesComponent::resized()
{
    // A component of 600 by 400 leaves 568 by 368 inside the margins. The title takes 26 and the
    // gap 8, so the text box gets 568 by 334, starting at y = 50.
    auto area = getLocalBounds().reduced (kMargin);

    titleLabel.setBounds (area.removeFromTop (kTitleHeight));
    area.removeFromTop (kTitleGap);
    noticesView.setBounds (area);
    // Must come after the text box has its bounds, since the width tested is that of the box. This
    // call covers the order in which the component is made visible first and sized later.
    fillViewWhenShown();
}
