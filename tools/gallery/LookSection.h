#pragma once

#include "SectionTitle.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The look-and-feel's widgets: buttons, combo boxes, tabs, a slider, a toggle, a popup menu,
    the alert windows and a call-out box. Message thread. */
class LookSection : public juce::Component
{
public:
    LookSection();

    /** Opens "menu", the "warning", "question", "info" or "plain" alert, or the "callout";
        false for another name. */
    bool open (const juce::String& what);

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    SectionTitle title { "Look and feel" };
    juce::TextButton plainButton { "Button" };
    juce::TextButton onButton { "Toggled on" };
    juce::ComboBox combo;
    juce::ComboBox emptyCombo;
    juce::TabbedButtonBar tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::Slider slider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::ToggleButton toggle { "Toggle" };
    juce::TextButton menuButton { "Popup menu" };
    juce::TextButton warningButton { "Warning alert" };
    juce::TextButton questionButton { "Question alert" };
    juce::TextButton infoButton { "Info alert" };
    juce::TextButton plainAlertButton { "Alert, no icon" };
    juce::TextButton callOutButton { "Call-out" };

    void showMenu();
    void showCallOut();
};
