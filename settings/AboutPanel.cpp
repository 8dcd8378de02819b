/*
 * Sets up a page of three labels and four buttons, lays it out top-down and paints one separator
 * line over the panel. The constructor does all the text and click wiring, so later calls only
 * place and paint. Each click goes out through a callback that is looked up at click time, which
 * lets the owner set or replace it at any point after construction. resized() must have placed the
 * footnote before paintPanelContents() runs, because the separator takes its height from that
 * label. The footnote's list of names comes from LicencesComponent, so it follows the notices
 * without a second list here.
 */
#include "settings/AboutPanel.h"

#include "settings/LicencesComponent.h"

namespace
{
// Colours are written as alpha, red, green, blue. The two text colours are opaque; the separator's
// alpha of 0x22 is 34 of 255, so about 13 % white is blended over whatever the panel has painted.
const juce::Colour kTextPrimary { 0xfff2f6f8 };
const juce::Colour kTextSecondary { 0xff9aa6b8 };
const juce::Colour kSeparator { 0x22ffffff };

// Both paths start with a slash because they are appended directly to kWebsiteUrl, which ends
// without one.
constexpr const char* kLicencePage = "/eula.html";
constexpr const char* kPrivacyPage = "/privacy.html";

// The page's heights add up to 244 pixels: 30 + 4 for the title, 62 + 12 for the version text, 34
// + 20 for the links, 40 + 8 for the footnote and 34 for the button. With the margin of 22 above
// and below, the panel's inner area needs 288 pixels to show everything in full.
constexpr int kMargin = 22;
constexpr int kTitleHeight = 30;
constexpr int kTitleGap = 4;
constexpr int kInfoHeight = 62;
constexpr int kInfoGap = 12;
constexpr int kLinkRowHeight = 34;
// Three links of 110 and two gaps of 10 take 350 pixels, so with both margins the inner area must
// be at least 394 wide. In a narrower one the last links are cut short.
constexpr int kLinkWidth = 110;
constexpr int kLinkGap = 10;
constexpr int kLinkRowGap = 20;
constexpr int kFootnoteHeight = 40;
constexpr int kFootnoteGap = 8;
constexpr int kLicencesWidth = 200;
constexpr int kLicencesHeight = 34;
// Half of kLinkRowGap, which puts the line midway between the link row and the footnote. Change
// the two together to keep it centred.
constexpr int kSeparatorAboveFootnote = 10;
} // namespace

//==============================================================================
AboutPanel::AboutPanel()
{
    // No listener needs to hear about texts set during construction, so these setText calls send
    // no notification.
    titleLabel.setText ("Brambletune", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (24.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, kTextPrimary);

    // The text has three lines, split by its own line breaks, and kInfoHeight has to hold all
    // three at the font size set below.
    infoLabel.setText (juce::String ("Version ") + kAppVersion
                           + "\nMade by the Brambletune developers.\nPublished by the Brambletune project.",
                       juce::dontSendNotification);
    infoLabel.setFont (juce::Font (14.0f));
    infoLabel.setColour (juce::Label::textColourId, kTextSecondary);
    // A label centres its text vertically by default; topLeft keeps the first line at the top of
    // the box, so the distance to the title does not depend on how many lines there are.
    infoLabel.setJustificationType (juce::Justification::topLeft);

    // The names are joined once, here, giving a text such as "Includes open-source components
    // (JUCE, FLAC, ...)." A longer list has to fit the fixed kFootnoteHeight.
    footnoteLabel.setText ("Includes open-source components (" + LicencesComponent::componentNames().joinIntoString (", ")
                               + ").",
                           juce::dontSendNotification);
    footnoteLabel.setFont (juce::Font (13.5f));
    footnoteLabel.setColour (juce::Label::textColourId, kTextSecondary);
    footnoteLabel.setJustificationType (juce::Justification::topLeft);

    // The website button opens the bare root; the other two addresses are built by appending their
    // page path to it.
    wireLink (websiteButton, kWebsiteUrl);
    wireLink (licenceButton, juce::String (kWebsiteUrl) + kLicencePage);
    wireLink (privacyButton, juce::String (kWebsiteUrl) + kPrivacyPage);

    // onShowLicences is tested on each click rather than now, since the owner can only assign it
    // once this constructor has returned.
    licencesButton.onClick = [this] {
        if (onShowLicences)
            onShowLicences();
    };

    // The element type is spelled out because the pointers are to different classes, from which no
    // common type could be deduced. The children are members, so the panel only refers to them
    // here and does not take ownership.
    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &infoLabel, &websiteButton, &licenceButton,
                                                                 &privacyButton, &footnoteLabel, &licencesButton })
        addAndMakeVisible (child);
}

AboutPanel::~AboutPanel() = default;

// Makes a button pass its address to onOpenUrl. It replaces any earlier onClick handler, so each
// button is wired once.
void AboutPanel::wireLink (juce::Button& button, juce::String url)
{
    // The address is captured by value because the handler outlives this call. The callback is
    // reached through this, so a click uses the onOpenUrl of that moment, not the one present at
    // wiring time.
    button.onClick = [this, url] {
        if (onOpenUrl)
            onOpenUrl (url);
    };
}

//==============================================================================
void AboutPanel::resized()
{
    // Each removeFromTop below cuts a strip off this rectangle, so the order of the statements is
    // the order on the page. When the height runs out the strips shrink to nothing instead of
    // overlapping.
    auto area = getPanelInnerBounds().reduced (kMargin);

    titleLabel.setBounds (area.removeFromTop (kTitleHeight));
    area.removeFromTop (kTitleGap);
    infoLabel.setBounds (area.removeFromTop (kInfoHeight));
    area.removeFromTop (kInfoGap);

    // The row is taken off the page first and then divided from the left in a copy of its own, so
    // the links do not narrow the area left for the rows below.
    auto links = area.removeFromTop (kLinkRowHeight);
    websiteButton.setBounds (links.removeFromLeft (kLinkWidth));
    links.removeFromLeft (kLinkGap);
    licenceButton.setBounds (links.removeFromLeft (kLinkWidth));
    links.removeFromLeft (kLinkGap);
    privacyButton.setBounds (links.removeFromLeft (kLinkWidth));

    area.removeFromTop (kLinkRowGap);
    footnoteLabel.setBounds (area.removeFromTop (kFootnoteHeight));
    area.removeFromTop (kFootnoteGap);
    // The strip is cut at full width and then reduced to the button's width; whatever lies to the
    // right of it stays empty.
    licencesButton.setBounds (area.removeFromTop (kLicencesHeight).removeFromLeft (kLicencesWidth));
}

// Draws the separator above the footnote, from margin to margin. It reads the footnote's current
// position, so the line moves with the layout and needs no coordinate of its own.
void AboutPanel::paintPanelContents (juce::Graphics& g)
{
    // The same inner area and margin as in resized(), so the line starts and ends flush with the
    // labels. An inner width of 400 gives a line of 400 - 44 = 356 pixels.
    const auto inner = getPanelInnerBounds();
    const auto width = inner.getWidth() - 2 * kMargin;

    // A panel not yet sized, or no wider than its two margins, has no room for a line.
    if (width <= 0)
        return;

    g.setColour (kSeparator);
    // With the inner area starting at y = 0, the footnote's top is 22 + 162 = 184 and the line
    // lies at 174, ten pixels below the end of the link row at 164.
    g.fillRect (inner.getX() + kMargin, footnoteLabel.getY() - kSeparatorAboveFootnote, width, 1);
}
