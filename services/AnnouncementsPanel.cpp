/*
 * Shows the news as one scrolling text with a details button below each item that has a link.
 * setAnnouncements() rebuilds paragraphs and buttons from the stored list, and setFetchNote() goes
 * through it again to add or remove a status line. Each rebuild also arms a single notice, which
 * the next paint sends through onShown. Links are handed to onOpenUrl and not opened here.
 */
#include "services/AnnouncementsPanel.h"

#include "services/WebService.h"

namespace
{
const juce::Colour kTextPrimary { 0xfff2f6f8 };
const juce::Colour kTextSecondary { 0xff9aa6b8 };

constexpr int kMargin = 22;
constexpr int kTitleHeight = 28;
constexpr int kTitleGap = 12;
constexpr int kButtonHeight = 38;
constexpr int kChangelogWidth = 170;
constexpr int kChangelogGap = 12;
} // namespace

//==============================================================================
AnnouncementsPanel::AnnouncementsPanel()
{
    titleLabel.setText ("News", juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, kTextPrimary);
    titleLabel.setFont (juce::Font (22.0f, juce::Font::bold));
    addAndMakeVisible (titleLabel);

    addAndMakeVisible (body);

    // onOpenUrl is looked up at the click, so the owner may set it after construction.
    changelogButton.onClick = [this] {
        if (onOpenUrl != nullptr)
            onOpenUrl (bramble::WebService::getBaseAddress() + kChangelogPath);
    };
    addAndMakeVisible (changelogButton);

    // Gives the body its empty text before any news has arrived.
    setAnnouncements ({});
}

AnnouncementsPanel::~AnnouncementsPanel() = default;

//==============================================================================
void AnnouncementsPanel::setAnnouncements (const std::vector<bramble::Announcement>& items)
{
    // setFetchNote() passes the panel's own list, which needs no copying.
    if (&items != &announcements)
        announcements = items;

    std::vector<juce::AttributedString> paragraphs;

    // A note stands above the items when there are some; without a note, the empty text appears
    // only for an empty list.
    if (fetchNote.isNotEmpty() || announcements.empty())
    {
        paragraphs.emplace_back();
        paragraphs.back().append (fetchNote.isNotEmpty() ? fetchNote : juce::String (kEmptyText), juce::Font (15.0f), kTextSecondary);
    }

    detailButtons.clear();
    std::vector<NewsTextView::Attachment> buttonsBelow;

    const juce::Font titleFont (17.0f, juce::Font::bold);
    const juce::Font messageFont (15.0f);

    for (const auto& item : announcements)
    {
        paragraphs.emplace_back();
        paragraphs.back().append (item.title + "\n", titleFont, kTextPrimary);
        paragraphs.back().append (item.message, messageFont, kTextSecondary);

        if (item.url.isEmpty())
            continue;

        auto* button = detailButtons.add (std::make_unique<juce::TextButton> ("Details: " + item.title));
        // Copies the url, because item refers to an entry of announcements that a later call
        // replaces.
        button->onClick = [this, url = item.url] {
            if (onOpenUrl != nullptr)
                onOpenUrl (url);
        };
        // The index is that of the paragraph just added: the first item is paragraph 0, or 1 when
        // a note stands above it.
        buttonsBelow.push_back ({ (int) paragraphs.size() - 1, button, kButtonHeight });
    }

    // A blank line of the message font between items; each button scrolls with its item.
    body.setParagraphs (std::move (paragraphs), messageFont.getHeight(), buttonsBelow);

    resized();
    // Arms the notice again, so that new content is reported once it has been painted.
    shownNotified = false;
    repaint();
}

void AnnouncementsPanel::setFetchNote (const juce::String& text)
{
    // An unchanged note must not rebuild the text, which would also make onShown fire again.
    if (text == fetchNote)
        return;

    fetchNote = text;
    setAnnouncements (announcements);
}

//==============================================================================
void AnnouncementsPanel::resized()
{
    auto area = getPanelInnerBounds().reduced (kMargin);

    titleLabel.setBounds (area.removeFromTop (kTitleHeight));
    area.removeFromTop (kTitleGap);

    // Bottom and top strips are cut off first, and the body gets whatever height is left.
    changelogButton.setBounds (area.removeFromBottom (kButtonHeight).removeFromLeft (kChangelogWidth));
    area.removeFromBottom (kChangelogGap);

    // The detail buttons lie in the body, below their items, and scroll with the text.
    body.setBounds (area);
}

void AnnouncementsPanel::paintPanelContents (juce::Graphics&)
{
    // Without a handler the flag stays unset, so one assigned later is still told at the next
    // paint.
    if (shownNotified || onShown == nullptr)
        return;

    // Set before the call is queued, so that a second paint before it runs does not queue another.
    shownNotified = true;
    // Deferred so that the handler does not run inside painting. The panel may be deleted or the
    // handler removed by then, hence both checks.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<AnnouncementsPanel> (this)] {
        if (safe != nullptr && safe->onShown != nullptr)
            safe->onShown();
    });
}
