#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The program's dark look: colour scheme, the panel colour, and the drawing of buttons,
    alerts, popup menus, combo boxes, tabs and call-out boxes. One instance is the process's
    default look-and-feel. Message thread only.
*/
class BrambleLookAndFeel : public juce::LookAndFeel_V4
{
public:
    enum ColourIds
    {
        /** The panel background that drawPanelBackground and panelColourAt read. */
        panelColourId = 0x2010001
    };

    BrambleLookAndFeel();
    ~BrambleLookAndFeel() override;

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    juce::Font getPopupMenuFont() override;

    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    int getPopupMenuBorderSize() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;

    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    int getTabButtonOverlap (int tabDepth) override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    juce::Font getTabButtonFont (juce::TabBarButton&, float height) override;
    void drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics&) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int width, int height) override;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path& outline,
                                   juce::Image& cachedImage) override;

    //==============================================================================
    /** Fills area as a rounded panel (radius 18) with the vertical panel gradient; nothing for
        an empty area. Used by the panels, pads and instrument faces that draw themselves.
    */
    void drawPanelBackground (juce::Graphics&, juce::Rectangle<float> area) const;

    /** The panel gradient's colour at relative height t (clamped to 0..1), for faces that blend
        into a panel.
    */
    juce::Colour panelColourAt (float t) const;

    /** The standard shadow under a rounded panel: black at alpha 0.32, radius 10, offset (0, 2). */
    static juce::DropShadow panelShadow();
    /** Gives the first button of an alert (the program's own prompts too) the accent colour. */
    static void accentFirstButton (juce::AlertWindow& window);
    /** Whether popup windows show what lies behind them (a compositor runs); when they do not,
        menus and call-outs paint their corners in the window's colour. */
    virtual bool windowsCanBeSeeThrough() const;

    /** The level meters' law: linear gain to 0..1 over 60 dB (-60 dBFS and below read 0). */
    static float linearToMeterLevel (float linear);

    /** Read by the settings window for its tab depth; nothing sets it. */
    bool largeUi = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrambleLookAndFeel)
};
