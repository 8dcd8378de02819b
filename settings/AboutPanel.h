#pragma once

#include "ui/BramblePanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    The settings window's About page: the program's name and version, links to the maker's web
    site and a button for the open-source notices. It only displays; the owner decides what a
    click does through the callbacks. Message thread only.
*/
class AboutPanel : public BramblePanel
{
public:
    AboutPanel();
    ~AboutPanel() override;

    /** The version shown on the page. */
    static constexpr const char* kAppVersion = "0.488";

    /** The root of the maker's web site, the web service's base address; "Licence" and "Privacy"
        open pages under it.
    */
    static constexpr const char* kWebsiteUrl = "https://api.brambletune.invalid";

    void resized() override;
    void paintPanelContents (juce::Graphics&) override;

    /** Run on the message thread with the address of the link button clicked; nothing happens
        while it is empty.
    */
    std::function<void (const juce::String&)> onOpenUrl;

    /** Run on the message thread by "Open-source licences"; nothing happens while it is empty. */
    std::function<void()> onShowLicences;

    juce::Label titleLabel;
    juce::Label infoLabel;
    juce::Label footnoteLabel;
    juce::TextButton websiteButton { "Website" };
    juce::TextButton licenceButton { "Licence" };
    juce::TextButton privacyButton { "Privacy" };
    juce::TextButton licencesButton { "Open-source licences" };

private:
    void wireLink (juce::Button& button, juce::String url);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
