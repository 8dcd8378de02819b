/*
 * Shows the about panel and the licences view in turn on the left, and the last clicked link on
 * the right. The panel's licences callback, the back button and open() all go through
 * showLicences(), which keeps the visibility of the three components in step.
 */
#include "AboutPage.h"

namespace
{
constexpr int kPanelWidth = 520;
constexpr int kPanelHeight = 340;
constexpr int kLicencesHeight = 460;
} // namespace

AboutPage::AboutPage()
{
    linkLog.setColour (juce::Label::textColourId, juce::Colour (0xff8d96a7));
    linkLog.setJustificationType (juce::Justification::topLeft);
    linkLog.setText ("(none)", juce::dontSendNotification);

    aboutPanel.onOpenUrl = [this] (const juce::String& url) { linkLog.setText (url, juce::dontSendNotification); };
    aboutPanel.onShowLicences = [this] { showLicences (true); };
    backButton.onClick = [this] { showLicences (false); };

    for (auto* child : std::initializer_list<juce::Component*> { &pageTitle, &aboutPanel, &logTitle, &linkLog })
        addAndMakeVisible (child);

    // Hidden until asked for, as in the settings window: the notices fill the view when shown.
    addChildComponent (licencesView);
    addChildComponent (backButton);
}

bool AboutPage::open (const juce::String& what)
{
    // Another name returns false and leaves the current view as it is.
    if (what != "licences")
        return false;

    showLicences (true);
    return true;
}

void AboutPage::showLicences (bool shouldShow)
{
    aboutPanel.setVisible (! shouldShow);
    licencesView.setVisible (shouldShow);
    backButton.setVisible (shouldShow);
}

void AboutPage::resized()
{
    auto area = getLocalBounds().reduced (12);
    auto column = area.removeFromLeft (kPanelWidth);
    pageTitle.setBounds (column.removeFromTop (26));
    column.removeFromTop (8);

    // withHeight() takes nothing off the column, so the panel and the back button share the same
    // top edge. That works because showLicences() never shows both.
    aboutPanel.setBounds (column.withHeight (kPanelHeight));
    backButton.setBounds (column.removeFromTop (30).withWidth (140));
    column.removeFromTop (8);
    licencesView.setBounds (column.removeFromTop (kLicencesHeight));

    area.removeFromLeft (20);
    logTitle.setBounds (area.removeFromTop (26));
    linkLog.setBounds (area.removeFromTop (60));
}
