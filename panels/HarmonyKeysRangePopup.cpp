/*
 * Builds the range editor's rows and turns button clicks into new ranges for the keyboard it
 * refers to. The popup stores no range of its own: a click reads the keyboard's current ends,
 * works out the new ones, passes them to setRange and then reads back what the keyboard holds. The
 * labels therefore show the accepted range, also after a refused step.
 */
#include "panels/HarmonyKeysRangePopup.h"

namespace
{
const juce::Colour kText { 0xffd7d8e2 };
constexpr int kInset = 10;
constexpr int kRowHeight = 38;
constexpr int kRowGap = 6;
constexpr int kCaptionWidth = 110;
constexpr int kStepWidth = 48;
constexpr int kSpanNarrowing = 2;

/** Takes height (capped by what is left) off the top of area. */
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}

// The up button is cut from the right before the value gets what remains, so the value sits
// between the two buttons. In a row 280 wide that leaves 280 - 110 - 48 - 48 = 74 for it.
void layOutRow (juce::Rectangle<int> row, juce::Label& caption, juce::TextButton& down, juce::Label& value,
                juce::TextButton& up)
{
    caption.setBounds (row.removeFromLeft (juce::jmin (kCaptionWidth, row.getWidth())));
    down.setBounds (row.removeFromLeft (juce::jmin (kStepWidth, row.getWidth())));
    up.setBounds (row.removeFromRight (juce::jmin (kStepWidth, row.getWidth())));
    value.setBounds (row);
}
} // namespace

//==============================================================================
HarmonyKeysComponent::RangePopup::RangePopup (HarmonyKeysComponent& keyboard) : keys (&keyboard)
{
    setUpRow (lowCaption, "Lowest key", lowValue, lowDownButton, lowUpButton, true);
    setUpRow (highCaption, "Highest key", highValue, highDownButton, highUpButton, false);

    for (auto octaves = 1; octaves <= kSpanCount; ++octaves)
    {
        // The array owns the buttons, and they must be added in rising order because getSpanButton
        // looks them up at octaves - 1.
        auto* button = spanButtons.add (
            new juce::TextButton (juce::String (octaves) + (octaves == 1 ? " octave" : " octaves")));
        button->onClick = [this, octaves] { setSpan (octaves); };
        addAndMakeVisible (button);
    }

    // Must come after the span buttons are added: setting the size runs resized, which divides by
    // their number.
    setSize (kWidth, kHeight);
    refreshValues();
}

void HarmonyKeysComponent::RangePopup::setUpRow (juce::Label& caption, const juce::String& text, juce::Label& value,
                                                 juce::TextButton& down, juce::TextButton& up, bool lowEnd)
{
    caption.setText (text, juce::dontSendNotification);
    caption.setColour (juce::Label::textColourId, kText);
    value.setColour (juce::Label::textColourId, kText);
    value.setJustificationType (juce::Justification::centred);
    down.onClick = [this, lowEnd] { step (lowEnd, -1); };
    up.onClick = [this, lowEnd] { step (lowEnd, 1); };

    for (auto* child : std::initializer_list<juce::Component*> { &caption, &value, &down, &up })
        addAndMakeVisible (child);
}

void HarmonyKeysComponent::RangePopup::step (bool lowEnd, int direction)
{
    if (keys == nullptr)
        return;

    auto low = keys->getLowNote();
    auto high = keys->getHighNote();
    auto& end = lowEnd ? low : high;
    end += direction;

    // Two black keys are never neighbours, so one extra semitone always reaches a white key: down
    // from 50 gives 49, then 48.
    if (isBlackKey (end))
        end += direction;

    // A step that breaks a limit is dropped whole. With 48..55 there are five white keys, so
    // raising the low end to 50 would leave four and nothing changes.
    if (low >= kLowestNote && high <= kHighestNote && high >= low && countWhiteKeys (low, high) >= kMinWhiteKeys)
        keys->setRange (low, high);

    refreshValues();
}

void HarmonyKeysComponent::RangePopup::setSpan (int octaves)
{
    if (keys == nullptr)
        return;

    const auto low = keys->getLowNote();
    // Starts at the C at or below the low key, pulled down if the span would pass the top: 65 with
    // two octaves gives 60..83, while 84 with four gives 48..95.
    const auto newLow = juce::jmin (12 * (low / 12), kHighestNote - 12 * octaves);
    keys->setRange (newLow, newLow + 12 * octaves - 1);
    refreshValues();
}

void HarmonyKeysComponent::RangePopup::refreshValues()
{
    if (keys == nullptr)
        return;

    lowValue.setText (noteName (keys->getLowNote()), juce::dontSendNotification);
    highValue.setText (noteName (keys->getHighNote()), juce::dontSendNotification);
}

//==============================================================================
void HarmonyKeysComponent::RangePopup::resized()
{
    auto inner = getLocalBounds().reduced (kInset);

    layOutRow (takeTop (inner, kRowHeight), lowCaption, lowDownButton, lowValue, lowUpButton);
    takeTop (inner, kRowGap);
    layOutRow (takeTop (inner, kRowHeight), highCaption, highDownButton, highValue, highUpButton);
    takeTop (inner, kRowGap);

    auto row = takeTop (inner, kRowHeight);
    const auto slot = inner.getWidth() / spanButtons.size();

    for (auto* button : spanButtons)
        button->setBounds (row.removeFromLeft (juce::jmin (slot, row.getWidth())).reduced (kSpanNarrowing, 0));
}
