/*
 * Sets out sample widgets in fixed states and opens a menu, alerts and a call-out from six
 * buttons. Each button's onClick leads to showMenu, showAlert or showCallOut; open looks a name up
 * in a table and clicks the matching button, so both routes run the same code. The popups are
 * launched asynchronously, and the user's answer is not used.
 */
#include "LookSection.h"

namespace
{
void showAlert (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message, int buttons)
{
    auto options = juce::MessageBoxOptions().withIconType (icon).withTitle (title).withMessage (message);

    // The two tests add up: 1 gives OK, 2 gives OK and Cancel. withButton returns a changed copy,
    // which is why options is assigned again.
    if (buttons >= 1)
        options = options.withButton ("OK");
    if (buttons >= 2)
        options = options.withButton ("Cancel");

    juce::AlertWindow::showAsync (options, nullptr);
}
} // namespace

LookSection::LookSection()
{
    addAndMakeVisible (title);

    onButton.setToggleState (true, juce::dontSendNotification);
    onButton.setClickingTogglesState (true);
    addAndMakeVisible (plainButton);
    addAndMakeVisible (onButton);

    // The second argument is the id of the first item and the others count up from it, so id 2
    // below selects "Jazz kit". Ids start at 1 because a ComboBox keeps 0 for no selection, the
    // state emptyCombo is left in.
    combo.addItemList ({ "Dry 70s kit", "Jazz kit", "Hard trap kit", "Brushes" }, 1);
    combo.setSelectedId (2, juce::dontSendNotification);
    addAndMakeVisible (combo);
    emptyCombo.setTextWhenNothingSelected ("Nothing selected");
    emptyCombo.addItemList ({ "One", "Two" }, 1);
    addAndMakeVisible (emptyCombo);

    const auto background = findColour (juce::ResizableWindow::backgroundColourId);
    tabs.addTab ("Audio", background, -1);
    tabs.addTab ("MIDI", background, -1);
    tabs.addTab ("A tab with a rather long name", background, -1);
    tabs.setCurrentTabIndex (0);
    addAndMakeVisible (tabs);

    slider.setRange (0.0, 1.0);
    slider.setValue (0.6);
    addAndMakeVisible (slider);
    toggle.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (toggle);

    menuButton.onClick = [this] { showMenu(); };
    warningButton.onClick = [] {
        showAlert (juce::MessageBoxIconType::WarningIcon, "Audio device not running",
                   "The audio device could not be opened. Pick another one in the settings.", 1);
    };
    questionButton.onClick = [] {
        showAlert (juce::MessageBoxIconType::QuestionIcon, "Keep this loop?",
                   "The loop has not been saved. Keep it for the next start?", 2);
    };
    infoButton.onClick = [] {
        showAlert (juce::MessageBoxIconType::InfoIcon, "Saved", "The project was saved with a DAW set beside it.", 1);
    };
    plainAlertButton.onClick = [] {
        showAlert (juce::MessageBoxIconType::NoIcon, "A plain alert",
                   "An alert without an icon starts its text at the left edge.", 1);
    };
    callOutButton.onClick = [this] { showCallOut(); };

    for (auto* b : { &menuButton, &warningButton, &questionButton, &infoButton, &plainAlertButton, &callOutButton })
        addAndMakeVisible (b);
}

bool LookSection::open (const juce::String& what)
{
    const std::pair<const char*, juce::Button*> openers[] = { { "menu", &menuButton }, { "warning", &warningButton }, { "question", &questionButton }, { "info", &infoButton }, { "plain", &plainAlertButton }, { "callout", &callOutButton } };

    for (const auto& [name, button] : openers)
        if (what == name)
        {
            // triggerClick posts the click instead of running it here, so true means that the name
            // was found; the popup follows from the message loop.
            button->triggerClick();
            return true;
        }

    return false;
}

void LookSection::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.04f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
}

void LookSection::resized()
{
    auto area = getLocalBounds().reduced (10);
    title.setBounds (area.removeFromTop (26));

    // Cuts a strip from the top of area and drops an 8 pixel gap under it, so the order of the
    // calls is the order on screen.
    const auto row = [&area] (int height) {
        auto r = area.removeFromTop (height);
        area.removeFromTop (8);
        return r;
    };

    auto buttons = row (30);
    // Makes two equal halves with 8 between them: at a width of 300 the first takes 146, and the
    // remaining 154 lose 8 on their left.
    plainButton.setBounds (buttons.removeFromLeft (buttons.getWidth() / 2 - 4));
    onButton.setBounds (buttons.withTrimmedLeft (8));
    combo.setBounds (row (30));
    emptyCombo.setBounds (row (30));
    tabs.setBounds (row (34));
    slider.setBounds (row (26));
    toggle.setBounds (row (26));

    for (auto* b : { &menuButton, &warningButton, &questionButton, &infoButton, &plainAlertButton, &callOutButton })
        b->setBounds (row (30));
}

void LookSection::showMenu()
{
    juce::PopupMenu sub;
    sub.addItem (10, "Bottom");
    sub.addItem (11, "Right", true, true);

    juce::PopupMenu menu;
    menu.addSectionHeader ("Loop");
    menu.addItem (1, "New loop");
    menu.addItem (juce::PopupMenu::Item ("Save loop").setID (2).setTicked (false).setEnabled (true));
    menu.addItem (3, "Show the on-screen log", true, true);
    menu.addItem (4, "Export (needs a saved loop)", false, false);
    menu.addSeparator();
    menu.addSubMenu ("Pad panel side", sub);
    menu.addItem (5, "An item with a very long text that has to be fitted into the row of the menu");
    menu.addItem (juce::PopupMenu::Item ("Quit").setID (6).setTicked (false));

    juce::PopupMenu::Item shortcut ("Save as...");
    shortcut.setID (7);
    // This is only the text shown in the row; it binds no key.
    shortcut.shortcutKeyDescription = "Ctrl+Shift+S";
    menu.addItem (shortcut);

    // No callback is passed, so a pick closes the menu and does nothing more.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton));
}

void LookSection::showCallOut()
{
    auto content = std::make_unique<juce::Label> (juce::String(), "A call-out box: opaque fill, one shadow");
    content->setColour (juce::Label::textColourId, juce::Colour (0xffd7d8e2));
    // The box fits itself round its content, so the size has to be set before the launch, which
    // also takes over ownership.
    content->setSize (280, 60);
    juce::CallOutBox::launchAsynchronously (std::move (content), callOutButton.getScreenBounds(), nullptr);
}
