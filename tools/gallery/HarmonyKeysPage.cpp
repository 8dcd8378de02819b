/*
 * Puts a resizable harmony keyboard above a log of the callbacks it makes. The page sets the
 * keyboard's starting size once; after that resized() just moves it and shrinks it to fit. The
 * page also listens to the keyboard's bounds, so the corner handle follows whether the change came
 * from a drag or from the layout.
 */
#include "HarmonyKeysPage.h"

namespace
{
constexpr int kMargin = 12;
constexpr int kTitleHeight = 28;
constexpr int kHintHeight = 22;
constexpr int kLogHeight = 170;
constexpr int kCornerSize = 18;
constexpr int kStartWidth = 624;
constexpr int kStartHeight = 378;

juce::String describe (int note)
{
    return HarmonyKeysComponent::noteName (note) + " (" + juce::String (note) + ")";
}
} // namespace

HarmonyKeysPage::HarmonyKeysPage()
{
    keys.onNoteOn = [this] (int note) { addLine ("note on  " + describe (note)); };
    keys.onNoteOff = [this] (int note) { addLine ("note off " + describe (note)); };
    keys.onModeMenu = [this] { addLine ("mode menu asked for"); };
    keys.onHarmonizerToggled = [this] (bool on) {
        addLine (juce::String ("harmonizer ") + (on ? "on" : "off"));
    };
    keys.onRangeChanged = [this] (int low, int high) {
        addLine ("range " + HarmonyKeysComponent::noteName (low) + " to " + HarmonyKeysComponent::noteName (high));
    };
    keys.setHarmonizerOn (true);
    keys.setSize (kStartWidth, kStartHeight);
    // Added after setSize(), so the starting size does not reach the listener; the corner gets its
    // place when resized() first moves the keyboard.
    keys.addComponentListener (this);

    constrainer.setMinimumSize (120, 60);

    hint.setText ("Drag the corner to resize the keyboard; below 464 px wide it turns compact.",
                  juce::dontSendNotification);
    hint.setColour (juce::Label::textColourId, juce::Colour (0xff9aa0b0));

    log.setMultiLine (true);
    log.setReadOnly (true);
    log.setCaretVisible (false);
    log.setScrollbarsShown (true);
    log.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain));

    for (auto* child : std::initializer_list<juce::Component*> { &title, &keys, &corner, &hint, &log })
        addAndMakeVisible (child);
}

HarmonyKeysPage::~HarmonyKeysPage()
{
    keys.removeComponentListener (this);
    // The callback captures this and writes to the log, so a note off sent while the keyboard is
    // being destroyed must not reach it.
    keys.onNoteOff = nullptr;
}

bool HarmonyKeysPage::open (const juce::String& what)
{
    if (what != "range")
        return false;

    // triggerClick() posts the click, so true is returned before the button has acted on it.
    keys.getRangeButton().triggerClick();
    return true;
}

void HarmonyKeysPage::resized()
{
    auto area = getLocalBounds().reduced (kMargin);
    title.setBounds (area.removeFromTop (kTitleHeight));
    log.setBounds (area.removeFromBottom (kLogHeight));
    area.removeFromBottom (kMargin);
    hint.setBounds (area.removeFromBottom (kHintHeight));
    area.removeFromBottom (kMargin);

    // The maximum never drops below the 120 by 60 minimum, even when the page leaves less room: 90
    // px of width still gives 120.
    constrainer.setMaximumSize (juce::jmax (120, area.getWidth()), juce::jmax (60, area.getHeight()));
    // Takes the smaller of the present size and the room left, so a keyboard cut to 500 px stays
    // at 500 when the page widens again.
    keys.setBounds (area.getX(), area.getY(), juce::jmin (keys.getWidth(), area.getWidth()),
                    juce::jmin (keys.getHeight(), area.getHeight()));
}

void HarmonyKeysPage::componentMovedOrResized (juce::Component&, bool, bool)
{
    corner.setBounds (keys.getRight() - kCornerSize, keys.getBottom() - kCornerSize, kCornerSize, kCornerSize);
    // Keeps the handle above the keyboard it overlaps, without taking the focus.
    corner.toFront (false);
}

void HarmonyKeysPage::addLine (const juce::String& line)
{
    // A click in the log can move the caret or select text, and inserting there would split or
    // replace earlier lines.
    log.moveCaretToEnd();
    log.insertTextAtCaret (line + "\n");
}
