#pragma once

#include "services/Announcement.h"
#include "services/NewsTextView.h"
#include "ui/BramblePanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

//==============================================================================
/**
    The news page of the settings window: the items as formatted text, a "Details: " button for
    each item with a link and a "Full changelog" button. It opens nothing itself: the buttons
    hand their address to onOpenUrl. Message thread only.
*/
class AnnouncementsPanel : public BramblePanel
{
public:
    AnnouncementsPanel();
    ~AnnouncementsPanel() override;

    /** Receives the address of the button clicked; nothing happens while it is empty. */
    std::function<void (const juce::String&)> onOpenUrl;

    /** Posted once after the first paint of each list, so the host learns that the user could
        see it; never for a panel that is not painted or is gone before the call runs.
    */
    std::function<void()> onShown;

    /** Replaces the list, rebuilds the text and the buttons and arms onShown again. */
    void setAnnouncements (const std::vector<bramble::Announcement>& items);

    /** A line shown above the items, in place of the empty text when there are none (that the
        last fetch failed, say); empty for none. */
    void setFetchNote (const juce::String& text);

    const std::vector<bramble::Announcement>& getAnnouncements() const noexcept { return announcements; }

    /** The buttons of the items with a link, in list order. */
    const juce::OwnedArray<juce::TextButton>& getDetailButtons() const noexcept { return detailButtons; }

    void resized() override;
    void paintPanelContents (juce::Graphics&) override;

    static constexpr const char* kEmptyText = "No announcements right now. The changelog has what's new in each version.";

    /** The service's base address followed by this opens the changelog. */
    static constexpr const char* kChangelogPath = "/changelog";

    juce::Label titleLabel;
    NewsTextView body;
    juce::TextButton changelogButton { "Full changelog" };

private:
    std::vector<bramble::Announcement> announcements;
    juce::String fetchNote;
    bool shownNotified = false;
    juce::OwnedArray<juce::TextButton> detailButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnnouncementsPanel)
};
