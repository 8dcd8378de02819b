#pragma once

#include "services/Announcement.h"
#include "services/AnnouncementsPanel.h"
#include "services/FeedbackPanel.h"
#include "settings/AboutPanel.h"
#include "settings/LicencesComponent.h"
#include "settings/PortVisibilityPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/**
    The content of the "Settings" window: tabs Audio, Ports, General, Loops and Help (News,
    Feedback, About) over "User guide" and "Close". Most controls on the pages belong to the main
    component, which persists them and reacts to them; the panel only places them and gives them
    back, without a parent, when it goes. A new panel is built for every opening of the window.

    Message thread only.
*/
class SettingsPanel : public juce::Component
{
public:
    //==============================================================================
    /** A page whose content component of a fixed height scrolls vertically in a viewport. */
    class ScrollPage : public juce::Component
    {
    public:
        explicit ScrollPage (int contentHeight);
        ~ScrollPage() override;

        void resized() override;

        /** Places the content's children; run after every resize of the content. */
        std::function<void()> layout;

        const int contentHeight;
        juce::Component content;
        juce::Viewport viewport;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollPage)
    };

    //==============================================================================
    /** A page whose resized runs a layout function. */
    class LambdaPage : public juce::Component
    {
    public:
        LambdaPage() = default;

        void resized() override;

        std::function<void()> layout;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaPage)
    };

    //==============================================================================
    /** Places the main component's controls on the pages; it owns none of them, and every one
        must outlive the panel. showAudioTab: whether the Audio page exists.
    */
    SettingsPanel (juce::Label& driverLabel, juce::ComboBox& driverBox,
                   juce::Label& bufferLabel, juce::ComboBox& bufferBox,
                   juce::Label& outputLabel, juce::ComboBox& outputBox,
                   juce::Label& inputLabel, juce::ComboBox& inputBox,
                   juce::Label& tracksPerRowLabel, juce::Slider& tracksPerRowSlider,
                   juce::Label& rowHeightLabel, juce::Slider& rowHeightSlider,
                   juce::TextButton& devLogButton,
                   juce::ToggleButton& syncRecordToggle, juce::ToggleButton& analyticsToggle, juce::ToggleButton& fpsToggle,
                   juce::Label& statusLabel, juce::Label& latencyLabel,
                   juce::TextButton& calibrateButton, juce::Label& calibrationHintLabel,
                   juce::TextButton& rescanButton,
                   juce::ToggleButton& lowLatencyToggle, juce::ToggleButton& monitoringToggle,
                   juce::TextButton& controlsButton,
                   bool showAudioTab);

    ~SettingsPanel() override;

    static constexpr int kWidth = 520;
    static constexpr int kHeight = 600;
    static constexpr int kAudioContentHeight = 490;
    static constexpr int kGeneralContentHeight = 387;
    static constexpr int kLoopsContentHeight = 220;

    //==============================================================================
    /** Shows or hides "Switching audio..." over the whole panel while a device switch runs. */
    void setAudioBusy (bool busy);

    /** The feedback form's state and its text. */
    void setFeedbackState (FeedbackPanel::State state, const juce::String& message);

    /** Shows the news items on the News page. */
    void setAnnouncements (const std::vector<bramble::Announcement>& items);

    /** Selects "Help", wherever it stands, and its News page. */
    void showNewsTab();

    /** Shows the "Settings" heading above the tabs (hidden by default). */
    void setShowHeading (bool show);

    /** Shows the open-source notices in place of the About page, or the About page again. */
    void showLicences (bool show);

    /** Shows text (what the device chose instead of what was asked for, say) above the audio
        status on the Audio page; empty text shows nothing. */
    void setAudioNote (const juce::String& text);

    /** Reads the library folder's path into the Loops page again. */
    void refreshLoopLibraryPath();

    void layoutAboutTab();

    /** The label at the row's left, at most 94 px, a gap of at most 10 px, the control the rest. */
    static void layoutRow (juce::Rectangle<int> row, juce::Label& label, juce::Component& control);

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    std::function<void()> onClose;
    std::function<void()> onPadTouchCalibration;
    /** Opens a web address; when empty, addresses go to the desktop's opener. */
    std::function<void (const juce::String&)> onOpenUrl;
    std::function<void (const juce::String& message, const juce::String& email, bool consent)> onSendFeedback;
    /** Run when the News page first shows a list. */
    std::function<void()> onNewsShown;

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    std::unique_ptr<ScrollPage> audioPage, loopsPage, generalPage;
    FeedbackPanel feedbackPanel;
    AnnouncementsPanel announcementsPanel;
    PortVisibilityPanel portsPanel;
    LambdaPage aboutPage;
    AboutPanel aboutPanel;
    LicencesComponent licencesView;
    juce::TabbedComponent helpTabs { juce::TabbedButtonBar::TabsAtTop };
    juce::TextButton backToAboutButton { "Back to About" };

    juce::Label& driverLabel;
    juce::ComboBox& driverBox;
    juce::Label& bufferLabel;
    juce::ComboBox& bufferBox;
    juce::Label& outputLabel;
    juce::ComboBox& outputBox;
    juce::Label& inputLabel;
    juce::ComboBox& inputBox;
    juce::Label& tracksPerRowLabel;
    juce::Slider& tracksPerRowSlider;
    juce::Label& rowHeightLabel;
    juce::Slider& rowHeightSlider;
    juce::TextButton& devLogButton;
    juce::ToggleButton& syncRecordToggle;
    juce::ToggleButton& analyticsToggle;
    juce::ToggleButton& fpsToggle;
    juce::Label& statusLabel;
    juce::Label& latencyLabel;
    juce::TextButton& calibrateButton;
    juce::Label& calibrationHintLabel;
    juce::TextButton& rescanButton;
    juce::ToggleButton& lowLatencyToggle;
    juce::ToggleButton& monitoringToggle;
    juce::TextButton& controlsButton;

    juce::Label busyOverlay;
    juce::Label audioNoteLabel;
    juce::TextButton closeWindowButton { "Close" };
    juce::TextButton userGuideButton { "User guide" };
    juce::TextButton padTouchButton { "Pad touch sensitivity..." };
    juce::Label loopLibraryTitle, loopLibraryText, loopLibraryPath;
    juce::TextButton openFolderButton { "Open in file browser" };
    juce::TextButton copyPathButton { "Copy path" };
    juce::Label headingLabel;

private:
    void openUrl (const juce::String& url);
    void layoutAudioPage();
    void layoutGeneralPage();
    void layoutLoopsPage();

    bool showHeading = false;
    const bool showAudioTab;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
