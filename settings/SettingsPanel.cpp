/*
 * Arranges controls borrowed from the caller, together with the panel's own widgets, into tabbed
 * settings pages with a footer below. The constructor builds the pages, hands each one a layout
 * function, adds them to the tabs and sets the size last, which starts the first full layout. From
 * then on a resize runs from the panel through the tabs to each page, whose layout function cuts
 * rows off the top of its area. User actions leave through callbacks that are tested when they
 * fire, so the owner may set them after construction.
 */
#include "settings/SettingsPanel.h"

#include "core/DesktopOpener.h"
#include "projects/ProjectSave.h"
#include "ui/BrambleLookAndFeel.h"

namespace
{
const juce::Colour kPanelBg { 0xff181a20 };
const juce::Colour kTabOutline { 0x22ffffff };
// The alpha of 0xd0 is 208 of 255, about 82 percent, so the pages stay faintly visible behind the
// overlay.
const juce::Colour kOverlayBg { 0xd0181a20 };
const juce::Colour kTextPrimary { 0xfff2f6f8 };
const juce::Colour kTextSecondary { 0xffaab2bd };
const juce::Colour kPathBg { 0x22000000 };

// Begins with the slash that joins it to the website address in the user guide button's handler.
constexpr const char* kUserGuidePage = "/docs";

constexpr int kBrambleTabDepth = 36;
constexpr int kOtherTabDepth = 32;

constexpr int kPageInset = 18;
constexpr int kRowHeight = 34;
constexpr int kLabelWidth = 94;
constexpr int kLabelGap = 10;

constexpr int kHeadingHeight = 52;
constexpr int kFooterHeight = 56;
constexpr int kFooterInsetX = 18;
constexpr int kFooterInsetY = 10;
constexpr int kCloseWidth = 110;
constexpr int kUserGuideWidth = 120;

constexpr int kAboutStrip = 40;

/** Takes a strip of at most height from the top of area (or skips it, for a gap). */
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    // JUCE cuts the strip down to what is left, so asking for 34 from an area 20 high gives 20,
    // and later calls give empty strips. A page that is too short therefore squashes its last rows
    // instead of drawing them outside the area.
    return area.removeFromTop (juce::jmax (0, height));
}

// Takes the strip by value, so the caller's rectangle keeps its full width.
juce::Rectangle<int> leftPart (juce::Rectangle<int> strip, int width)
{
    return strip.removeFromLeft (juce::jmax (0, width));
}
} // namespace

//==============================================================================
SettingsPanel::ScrollPage::ScrollPage (int contentHeightToUse)
    : contentHeight (contentHeightToUse)
{
    // The false keeps ownership with the page: content is a member, and the viewport must not
    // delete it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
}

SettingsPanel::ScrollPage::~ScrollPage()
{
    // Lets the viewport drop its link to content before either member is destroyed.
    viewport.setViewedComponent (nullptr, false);
}

void SettingsPanel::ScrollPage::resized()
{
    viewport.setBounds (getLocalBounds());

    auto width = viewport.getWidth();

    // Room for the scroll bar is taken off only when the content is taller than the view. Content
    // 500 high in a view of 400 loses the bar's thickness; in a view of 500 or more it keeps the
    // full width.
    if (contentHeight > viewport.getHeight())
        width -= viewport.getScrollBarThickness();

    content.setSize (juce::jmax (0, width), contentHeight);

    // Runs after content has its new size, because the layout functions measure content's local
    // bounds. It is null until the panel's constructor sets it.
    if (layout != nullptr)
        layout();
}

void SettingsPanel::LambdaPage::resized()
{
    if (layout != nullptr)
        layout();
}

//==============================================================================
SettingsPanel::SettingsPanel (juce::Label& driverLabelToUse, juce::ComboBox& driverBoxToUse,
                              juce::Label& bufferLabelToUse, juce::ComboBox& bufferBoxToUse,
                              juce::Label& outputLabelToUse, juce::ComboBox& outputBoxToUse,
                              juce::Label& inputLabelToUse, juce::ComboBox& inputBoxToUse,
                              juce::Label& tracksPerRowLabelToUse, juce::Slider& tracksPerRowSliderToUse,
                              juce::Label& rowHeightLabelToUse, juce::Slider& rowHeightSliderToUse,
                              juce::TextButton& devLogButtonToUse,
                              juce::ToggleButton& syncRecordToggleToUse, juce::ToggleButton& analyticsToggleToUse,
                              juce::ToggleButton& fpsToggleToUse,
                              juce::Label& statusLabelToUse, juce::Label& latencyLabelToUse,
                              juce::TextButton& calibrateButtonToUse, juce::Label& calibrationHintLabelToUse,
                              juce::TextButton& rescanButtonToUse,
                              juce::ToggleButton& lowLatencyToggleToUse, juce::ToggleButton& monitoringToggleToUse,
                              juce::TextButton& controlsButtonToUse,
                              bool showAudioTabToUse)
    : driverLabel (driverLabelToUse),
      driverBox (driverBoxToUse),
      bufferLabel (bufferLabelToUse),
      bufferBox (bufferBoxToUse),
      outputLabel (outputLabelToUse),
      outputBox (outputBoxToUse),
      inputLabel (inputLabelToUse),
      inputBox (inputBoxToUse),
      tracksPerRowLabel (tracksPerRowLabelToUse),
      tracksPerRowSlider (tracksPerRowSliderToUse),
      rowHeightLabel (rowHeightLabelToUse),
      rowHeightSlider (rowHeightSliderToUse),
      devLogButton (devLogButtonToUse),
      syncRecordToggle (syncRecordToggleToUse),
      analyticsToggle (analyticsToggleToUse),
      fpsToggle (fpsToggleToUse),
      statusLabel (statusLabelToUse),
      latencyLabel (latencyLabelToUse),
      calibrateButton (calibrateButtonToUse),
      calibrationHintLabel (calibrationHintLabelToUse),
      rescanButton (rescanButtonToUse),
      lowLatencyToggle (lowLatencyToggleToUse),
      monitoringToggle (monitoringToggleToUse),
      controlsButton (controlsButtonToUse),
      showAudioTab (showAudioTabToUse)
{
    // 1. Pages.
    aboutPage.addAndMakeVisible (aboutPanel);
    // Added hidden, so the tab opens on the about text; showLicences swaps the two views.
    aboutPage.addChildComponent (licencesView);
    aboutPage.addChildComponent (backToAboutButton);
    aboutPage.layout = [this] { layoutAboutTab(); };

    // Without the audio tab this stays null, so code that uses audioPage has to check it or be
    // reachable only through the page itself, as layoutAudioPage is.
    if (showAudioTab)
        audioPage = std::make_unique<ScrollPage> (kAudioContentHeight);

    generalPage = std::make_unique<ScrollPage> (kGeneralContentHeight);
    loopsPage = std::make_unique<ScrollPage> (kLoopsContentHeight);

    // 2. Audio.
    if (audioPage != nullptr)
    {
        // Adding a control here makes it a child of the page content without passing on ownership.
        // The caller still owns it and must keep it alive as long as the panel, which holds it by
        // reference.
        for (auto* c : std::initializer_list<juce::Component*> { &driverLabel, &driverBox, &bufferLabel, &bufferBox,
                                                                 &outputLabel, &outputBox, &inputLabel, &inputBox,
                                                                 &calibrateButton, &calibrationHintLabel, &rescanButton,
                                                                 &monitoringToggle, &statusLabel, &latencyLabel })
            audioPage->content.addAndMakeVisible (c);

        audioNoteLabel.setFont (juce::Font (13.0f));
        audioNoteLabel.setColour (juce::Label::textColourId, kTextPrimary);
        // Lets a long note shrink to 80 percent of its normal width before it is cut short, as its
        // row is one line high.
        audioNoteLabel.setMinimumHorizontalScale (0.8f);
        audioPage->content.addAndMakeVisible (audioNoteLabel);

        audioPage->layout = [this] { layoutAudioPage(); };
    }

    busyOverlay.setText ("Switching audio...", juce::dontSendNotification);
    busyOverlay.setJustificationType (juce::Justification::centred);
    busyOverlay.setFont (juce::Font (22.0f));
    busyOverlay.setColour (juce::Label::backgroundColourId, kOverlayBg);
    busyOverlay.setColour (juce::Label::textColourId, juce::Colours::white);
    // Added before the tabs and the footer buttons, which puts it behind them; setAudioBusy has to
    // raise it each time it is shown.
    addChildComponent (busyOverlay);

    // 3. General.
    padTouchButton.onClick = [this] {
        if (onPadTouchCalibration != nullptr)
            onPadTouchCalibration();
    };

    for (auto* c : std::initializer_list<juce::Component*> { &tracksPerRowLabel, &tracksPerRowSlider, &rowHeightLabel,
                                                             &rowHeightSlider, &controlsButton, &padTouchButton,
                                                             &syncRecordToggle, &analyticsToggle, &fpsToggle, &devLogButton })
        generalPage->content.addAndMakeVisible (c);

    generalPage->layout = [this] { layoutGeneralPage(); };

    // 4. Loops.
    loopLibraryTitle.setText ("Loop library", juce::dontSendNotification);
    loopLibraryTitle.setFont (juce::Font (16.0f, juce::Font::bold));
    loopLibraryTitle.setColour (juce::Label::textColourId, kTextPrimary);

    loopLibraryText.setText ("Saved loops live in this library folder, each in a folder of its own with its tracks and a Live set to open in a DAW.",
                             juce::dontSendNotification);
    loopLibraryText.setJustificationType (juce::Justification::topLeft);
    // A scale of 1 forbids squeezing the letters, so long text wraps within the label's height
    // instead.
    loopLibraryText.setMinimumHorizontalScale (1.0f);
    loopLibraryText.setColour (juce::Label::textColourId, kTextSecondary);

    loopLibraryPath.setJustificationType (juce::Justification::topLeft);
    loopLibraryPath.setMinimumHorizontalScale (1.0f);
    loopLibraryPath.setColour (juce::Label::textColourId, kTextPrimary);
    loopLibraryPath.setColour (juce::Label::backgroundColourId, kPathBg);
    refreshLoopLibraryPath();

    // The folder is looked up on each click, so the button follows the current library root even
    // if the path label was filled earlier. It is created first, because a library that has not
    // been used yet may have no folder to open.
    openFolderButton.onClick = [] {
        const auto folder = bramble::ProjectPersistence::getProjectsRootDirectory();
        folder.createDirectory();
        bramble::DesktopOpener::open (folder.getFullPathName());
    };

    copyPathButton.onClick = [] {
        juce::SystemClipboard::copyTextToClipboard (bramble::ProjectPersistence::getProjectsRootDirectory().getFullPathName());
    };

    for (auto* c : std::initializer_list<juce::Component*> { &loopLibraryTitle, &loopLibraryText, &loopLibraryPath,
                                                             &openFolderButton, &copyPathButton })
        loopsPage->content.addAndMakeVisible (c);

    loopsPage->layout = [this] { layoutLoopsPage(); };

    // 5. Help pages.
    aboutPanel.onOpenUrl = [this] (const juce::String& url) { openUrl (url); };
    aboutPanel.onShowLicences = [this] { showLicences (true); };
    backToAboutButton.onClick = [this] { showLicences (false); };
    announcementsPanel.onOpenUrl = [this] (const juce::String& url) { openUrl (url); };
    announcementsPanel.onShown = [this] {
        if (onNewsShown != nullptr)
            onNewsShown();
    };
    // The form's values are only passed on here; the owner answers through setFeedbackState, which
    // carries the outcome back to the panel.
    feedbackPanel.onSend = [this] (const juce::String& message, const juce::String& email, bool consent) {
        if (onSendFeedback != nullptr)
            onSendFeedback (message, email, consent);
    };

    // 6-7. Tabs.
    const auto tabDepth = dynamic_cast<BrambleLookAndFeel*> (&getLookAndFeel()) != nullptr ? kBrambleTabDepth : kOtherTabDepth;

    tabs.setOutline (0);
    tabs.setColour (juce::TabbedComponent::backgroundColourId, kPanelBg);
    tabs.setColour (juce::TabbedComponent::outlineColourId, kTabOutline);
    tabs.setTabBarDepth (tabDepth);

    helpTabs.setOutline (0);
    helpTabs.setColour (juce::TabbedComponent::backgroundColourId, kPanelBg);
    helpTabs.setTabBarDepth (tabDepth);

    // The first tab added becomes the current one, so the window opens on Audio, or on Ports when
    // there is no audio page. The false in each call keeps the tabs from deleting pages that the
    // panel owns.
    if (audioPage != nullptr)
        tabs.addTab ("Audio", kPanelBg, audioPage.get(), false);

    tabs.addTab ("Ports", kPanelBg, &portsPanel, false);
    tabs.addTab ("General", kPanelBg, generalPage.get(), false);
    tabs.addTab ("Loops", kPanelBg, loopsPage.get(), false);
    tabs.addTab ("Help", kPanelBg, &helpTabs, false);

    // News has to stay first, because showNewsTab selects it by index 0.
    helpTabs.addTab ("News", kPanelBg, &announcementsPanel, false);
    helpTabs.addTab ("Feedback", kPanelBg, &feedbackPanel, false);
    helpTabs.addTab ("About", kPanelBg, &aboutPage, false);
    helpTabs.setCurrentTabIndex (0);

    addAndMakeVisible (tabs);

    // 8. Footer.
    closeWindowButton.onClick = [this] {
        if (onClose != nullptr)
            onClose();
    };

    userGuideButton.setTooltip ("Opens the Brambletune guide in your browser");
    userGuideButton.onClick = [this] { openUrl (juce::String (AboutPanel::kWebsiteUrl) + kUserGuidePage); };

    addAndMakeVisible (closeWindowButton);
    addAndMakeVisible (userGuideButton);

    // 9. Heading, hidden.
    headingLabel.setText ("Settings", juce::dontSendNotification);
    headingLabel.setFont (juce::Font (22.0f, juce::Font::bold));
    headingLabel.setColour (juce::Label::textColourId, kTextPrimary);
    addChildComponent (headingLabel);

    // 10.
    setSize (kWidth, kHeight);
}

SettingsPanel::~SettingsPanel()
{
    // The tabs never own their pages; the pages give the borrowed controls back as they go.
    tabs.clearTabs();
    helpTabs.clearTabs();
}

//==============================================================================
void SettingsPanel::openUrl (const juce::String& url)
{
    // A handler set by the owner replaces the desktop opener entirely; the link is not opened
    // twice.
    if (onOpenUrl != nullptr)
        onOpenUrl (url);
    else
        bramble::DesktopOpener::open (url);
}

void SettingsPanel::setAudioBusy (bool busy)
{
    busyOverlay.setVisible (busy);

    // Raised above the tabs and the footer, which were added later. The false leaves keyboard
    // focus where it is.
    if (busy)
        busyOverlay.toFront (false);
}

void SettingsPanel::setFeedbackState (FeedbackPanel::State state, const juce::String& message)
{
    feedbackPanel.setState (state, message);
}

void SettingsPanel::setAnnouncements (const std::vector<bramble::Announcement>& items)
{
    announcementsPanel.setAnnouncements (items);
}

void SettingsPanel::showNewsTab()
{
    // Looked up by name because the index depends on the audio tab: Help is at 4 with it and at 3
    // without it.
    const auto help = tabs.getTabNames().indexOf ("Help");

    if (help >= 0)
        tabs.setCurrentTabIndex (help);

    helpTabs.setCurrentTabIndex (0);
}

void SettingsPanel::setShowHeading (bool show)
{
    // An unchanged value skips the layout pass. A real change needs one, since showing the label
    // does not by itself move the tabs down by the heading's 52 pixels.
    if (show == showHeading)
        return;

    showHeading = show;
    headingLabel.setVisible (show);
    resized();
}

// Only flips visibility, with no new layout, because layoutAboutTab places both views whether they
// are showing or not.
void SettingsPanel::showLicences (bool show)
{
    aboutPanel.setVisible (! show);
    licencesView.setVisible (show);
    backToAboutButton.setVisible (show);
}

// Fills the label from the current library root. The text is not updated by itself, so this has to
// be called again after the root changes.
void SettingsPanel::refreshLoopLibraryPath()
{
    loopLibraryPath.setText (bramble::ProjectPersistence::getProjectsRootDirectory().getFullPathName(), juce::dontSendNotification);
}

// The label and gap take 94 + 10 = 104 pixels and the control gets the rest, so a row 230 wide
// leaves 126 for its box.
void SettingsPanel::layoutRow (juce::Rectangle<int> row, juce::Label& label, juce::Component& control)
{
    label.setBounds (row.removeFromLeft (kLabelWidth));
    row.removeFromLeft (kLabelGap);
    control.setBounds (row);
}

//==============================================================================
void SettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (kPanelBg);
}

void SettingsPanel::resized()
{
    auto area = getLocalBounds();

    // The order of the cuts matters: heading from the top, footer from the bottom, and the tabs
    // get what remains. With the heading hidden no strip is taken and the tabs start at the top
    // edge.
    if (showHeading)
        headingLabel.setBounds (takeTop (area, kHeadingHeight).reduced (20, 10));

    // The insets leave the buttons 56 - 2 * 10 = 36 pixels high. Close is cut first, so in a very
    // narrow panel the guide button is the one that shrinks.
    auto footer = area.removeFromBottom (kFooterHeight).reduced (kFooterInsetX, kFooterInsetY);
    closeWindowButton.setBounds (footer.removeFromRight (kCloseWidth));
    userGuideButton.setBounds (footer.removeFromLeft (kUserGuideWidth));

    tabs.setBounds (area);
    // Covers the whole panel, footer included, so that clicks land on the overlay while audio is
    // switching.
    busyOverlay.setBounds (getLocalBounds());
}

void SettingsPanel::layoutAudioPage()
{
    // The strips add up to 406 pixels, and the inset adds 18 at the top and at the bottom, so
    // kAudioContentHeight must be at least 442 for the latency line to keep its full height. Raise
    // it along with any row added here.
    auto area = audioPage->content.getLocalBounds().reduced (kPageInset);

    layoutRow (takeTop (area, kRowHeight), driverLabel, driverBox);
    takeTop (area, 10);
    layoutRow (leftPart (takeTop (area, kRowHeight), 230), bufferLabel, bufferBox);
    takeTop (area, 10);
    layoutRow (takeTop (area, kRowHeight), outputLabel, outputBox);
    takeTop (area, 10);
    layoutRow (takeTop (area, kRowHeight), inputLabel, inputBox);
    takeTop (area, 10);
    calibrateButton.setBounds (leftPart (takeTop (area, kRowHeight), 180));
    takeTop (area, 6);
    calibrationHintLabel.setBounds (takeTop (area, 26));
    takeTop (area, 10);

    auto rescanRow = takeTop (area, kRowHeight);
    rescanButton.setBounds (rescanRow.removeFromLeft (180));
    rescanRow.removeFromLeft (16);
    lowLatencyToggle.setBounds (rescanRow.removeFromLeft (220));

    takeTop (area, 10);
    monitoringToggle.setBounds (leftPart (takeTop (area, kRowHeight), 240));
    audioNoteLabel.setBounds (takeTop (area, 22));
    takeTop (area, 10);
    statusLabel.setBounds (takeTop (area, 22));
    latencyLabel.setBounds (takeTop (area, 22));
}

// The note is a child of the audio page only, so without that page the text is stored but never
// shown.
void SettingsPanel::setAudioNote (const juce::String& text)
{
    audioNoteLabel.setText (text, juce::dontSendNotification);
}

void SettingsPanel::layoutGeneralPage()
{
    // Eight rows of 34 and 72 pixels of gaps make 344, so with both insets kGeneralContentHeight
    // must be at least 380.
    auto area = generalPage->content.getLocalBounds().reduced (kPageInset);

    layoutRow (takeTop (area, kRowHeight), tracksPerRowLabel, tracksPerRowSlider);
    takeTop (area, 10);
    layoutRow (takeTop (area, kRowHeight), rowHeightLabel, rowHeightSlider);
    takeTop (area, 18);
    controlsButton.setBounds (leftPart (takeTop (area, kRowHeight), 220));
    takeTop (area, 8);
    padTouchButton.setBounds (leftPart (takeTop (area, kRowHeight), 220));
    takeTop (area, 12);
    syncRecordToggle.setBounds (takeTop (area, kRowHeight));
    takeTop (area, 8);
    analyticsToggle.setBounds (takeTop (area, kRowHeight));
    takeTop (area, 8);
    fpsToggle.setBounds (takeTop (area, kRowHeight));
    takeTop (area, 8);
    devLogButton.setBounds (leftPart (takeTop (area, kRowHeight), 200));
}

void SettingsPanel::layoutLoopsPage()
{
    // The strips add up to 172, so with both insets kLoopsContentHeight must be at least 208.
    auto area = loopsPage->content.getLocalBounds().reduced (kPageInset);

    loopLibraryTitle.setBounds (takeTop (area, 24));
    takeTop (area, 6);
    loopLibraryText.setBounds (takeTop (area, 48));
    takeTop (area, 10);
    loopLibraryPath.setBounds (takeTop (area, 40));
    takeTop (area, 10);

    auto row = takeTop (area, kRowHeight);
    openFolderButton.setBounds (row.removeFromLeft (170));
    row.removeFromLeft (10);
    copyPathButton.setBounds (row.removeFromLeft (120));
}

void SettingsPanel::layoutAboutTab()
{
    auto area = aboutPage.getLocalBounds();
    // Set before the strip is cut off, so the about text fills the whole tab while the licences
    // start below the back button.
    aboutPanel.setBounds (area);

    const auto strip = takeTop (area, kAboutStrip);
    // The button sits 8 pixels in from the sides and 6 from the top and bottom of the strip, so it
    // is 28 high in the full 40. It is 150 wide unless the strip is narrower than 166, and the
    // outer jmax calls stop a tiny tab from giving negative sizes.
    backToAboutButton.setBounds (strip.getX() + 8, strip.getY() + 6, juce::jmax (0, juce::jmin (150, strip.getWidth() - 16)),
                                 juce::jmax (0, strip.getHeight() - 12));
    licencesView.setBounds (area);
}
