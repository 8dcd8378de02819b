/*
 * Drives AnnouncementsPanel through its child components and callbacks, then checks the text,
 * buttons, layout, scrolling and painted colours that result. A test hands setAnnouncements a list
 * of Announcement values and reads the panel back. Clicks and the onShown call travel through the
 * message queue, so pump() has to run between a trigger and the check on its effect. Painting is
 * brought about by a snapshot, which yields an image whose pixels are counted by colour within a
 * given area.
 */
#include "services/AnnouncementsPanel.h"
#include "services/WebService.h"
#include "ui/MessageWaits.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

using bramble::Announcement;

namespace
{
// Delivers the queued messages. triggerClick only posts a message, so a check made before pumping
// would see the state from before the click. A false result is recorded as a failure, but the test
// carries on.
void pump()
{
    EXPECT_TRUE (bramble::test::runPendingMessages());
}

juce::Rectangle<int> rect (int x, int y, int w, int h)
{
    return { x, y, w, h };
}

std::vector<Announcement> numberedItems (int count, bool withLinks)
{
    std::vector<Announcement> items;

    for (int i = 0; i < count; ++i)
        items.push_back ({ "id" + juce::String (i), "Title " + juce::String (i), "Message " + juce::String (i),
                           withLinks ? "https://example.com/" + juce::String (i) : juce::String() });

    return items;
}

juce::StringArray buttonTexts (const AnnouncementsPanel& panel)
{
    juce::StringArray texts;

    for (auto* button : panel.getDetailButtons())
        texts.add (button->getButtonText());

    return texts;
}

// Counts the pixels in area whose red, green and blue each lie within 2 of argb; alpha is ignored.
// Blended glyph edges fall outside that range, so text is counted by its solid strokes. The
// channel differences are computed as int, so a negative one reaches std::abs intact.
int countNear (const juce::Image& image, juce::uint32 argb, juce::Rectangle<int> area)
{
    const juce::Colour want (argb);
    return bramble::test::countPixels (
        image,
        [want] (juce::Colour pixel) {
            return std::abs (pixel.getRed() - want.getRed()) <= 2 && std::abs (pixel.getGreen() - want.getGreen()) <= 2
                   && std::abs (pixel.getBlue() - want.getBlue()) <= 2;
        },
        area);
}
} // namespace

//==============================================================================
TEST (AnnouncementsPanel, ANewPanelShowsOnlyTheEmptyTextInTheSecondaryColour)
{
    // Declared before the panel so that it is destroyed after it; the colour checks below depend
    // on this look and feel being in force while the panel paints.
    bramble::test::ScopedBrambleLookAndFeel look;
    AnnouncementsPanel panel;
    panel.setSize (520, 480);

    EXPECT_EQ (panel.body.getText(), AnnouncementsPanel::kEmptyText);
    EXPECT_TRUE (panel.getDetailButtons().isEmpty());
    EXPECT_TRUE (panel.changelogButton.isVisible());
    EXPECT_EQ (panel.body.getNumParagraphs(), 1);

    const auto image = bramble::test::snapshotAndSave (panel, "news-empty");
    EXPECT_GT (countNear (image, 0xff9aa6b8, panel.body.getBounds()), 20);
    // Titles are painted in this colour, so a count of exactly 0 shows that no item text is mixed
    // into the empty state.
    EXPECT_EQ (countNear (image, 0xfff2f6f8, panel.body.getBounds()), 0);
}

TEST (AnnouncementsPanel, EachItemWithALinkGetsADetailsButtonThatOpensExactlyThatLink)
{
    // Links the parser must clear: blanks, quotes and a command substitution.
    const char* links[] = { "https://example.com/a b", "https://example.com/\\\"q\\\"", "https://example.com/$(touch pwned)",
                            "https://example.com/d" };
    // Each title names what its link contains, so a button that should not exist identifies itself
    // by its text.
    const char* titles[] = { "Blanks", "Quotes", "Command", "Plain" };
    juce::StringArray members;

    for (int i = 0; i < 4; ++i)
        members.add ("{\"id\": \"" + juce::String (i) + "\", \"title\": \"" + titles[i] + "\", \"message\": \"m\", \"url\": \"" + links[i] + "\"}");

    const auto fromFile = bramble::parseAnnouncements ("{\"announcements\": [" + members.joinIntoString (", ") + "]}",
                                                       bramble::WebService::kPlatform, bramble::WebService::kAppVersion, bramble::WebService::kChannel);
    // Clearing a link must not drop its item: all four come back, three of them with an empty url.
    // The test stops here otherwise, since the third case below would compare the wrong list.
    ASSERT_EQ (fromFile.size(), 4u);

    struct Case
    {
        // texts and urls run parallel, one entry per item with a link. In "two links" item B has
        // none, so the buttons are A and C with no gap or placeholder between them.
        const char* name;
        std::vector<Announcement> items;
        juce::StringArray texts, urls;
    };

    const Case cases[] = {
        { "no links", { { "a", "A", "m", "" }, { "b", "B", "m", "" } }, {}, {} },
        { "two links",
          { { "a", "A", "m", "https://example.com/a" }, { "b", "B", "m", "" }, { "c", "C", "m", "https://example.com/c" } },
          { "Details: A", "Details: C" },
          { "https://example.com/a", "https://example.com/c" } },
        { "unsafe links cleared by the parser", fromFile, { "Details: Plain" }, { "https://example.com/d" } },
    };

    AnnouncementsPanel panel;
    panel.setSize (520, 600);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Three linked items go in first, so each case replaces existing buttons instead of
        // starting from a bare panel. Buttons left over from this list would show up in the counts
        // below.
        panel.setAnnouncements (numberedItems (3, true));
        panel.setAnnouncements (c.items);

        EXPECT_EQ (buttonTexts (panel), c.texts);

        // The old buttons are gone: one per link remains, in the body beside the text.
        EXPECT_EQ (panel.getNumChildComponents(), 3);
        EXPECT_EQ (panel.body.getViewport().getViewedComponent()->getNumChildComponents(), c.texts.size());

        juce::StringArray opened;
        // Clicks without a callback must be harmless. The reset also drops the lambda of the
        // previous case, which refers to that pass's opened array, gone by now.
        panel.onOpenUrl = nullptr;

        for (auto* button : panel.getDetailButtons())
            button->triggerClick();

        // The clicks have to be delivered while the callback is still unset; left in the queue,
        // they would reach the lambda set next and add extra urls.
        pump();
        panel.onOpenUrl = [&opened] (const juce::String& url) { opened.add (url); };

        for (auto* button : panel.getDetailButtons())
        {
            button->triggerClick();
            // Pumping after each click keeps the opened urls in button order, which the comparison
            // with c.urls relies on.
            pump();
        }

        EXPECT_EQ (opened, c.urls);

        for (int i = 1; i < panel.getDetailButtons().size(); ++i)
            EXPECT_LT (panel.getDetailButtons()[i - 1]->getY(), panel.getDetailButtons()[i]->getY());
    }
}

TEST (AnnouncementsPanel, TheChangelogOpensUnderTheServiceAddress)
{
    AnnouncementsPanel panel;
    // The first click has no callback and must be dropped, not kept for later: the list compared
    // at the end holds exactly one address although the button is clicked twice.
    panel.changelogButton.triggerClick();
    pump();

    juce::StringArray opened;
    panel.onOpenUrl = [&opened] (const juce::String& url) { opened.add (url); };
    panel.changelogButton.triggerClick();
    pump();

    EXPECT_EQ (opened, juce::StringArray (bramble::WebService::getBaseAddress() + "/changelog"));
}

TEST (AnnouncementsPanel, TheBodyHoldsEachTitleAndMessageInOrder)
{
    AnnouncementsPanel panel;
    panel.setAnnouncements ({ { "a", "First", "One\ntwo", "" }, { "b", "Second", "Three", "https://example.com" } });

    // A newline joins title and message, and a blank line separates items. The line break inside
    // the first message is kept, and the second item's url does not appear in the text.
    EXPECT_EQ (panel.body.getText(), "First\nOne\ntwo\n\nSecond\nThree");

    panel.setAnnouncements ({});
    EXPECT_EQ (panel.body.getText(), AnnouncementsPanel::kEmptyText);
    EXPECT_TRUE (panel.getAnnouncements().empty());
}

TEST (AnnouncementsPanel, AFailedFetchIsSaidInPlaceOfTheEmptyTextOrAboveTheItemsItKept)
{
    AnnouncementsPanel panel;
    // The note and the list are independent: the note replaces the empty text when there are no
    // items, stands above them when there are, and survives setAnnouncements until it is cleared
    // by an empty string.
    panel.setFetchNote ("Not fetched.");
    EXPECT_EQ (panel.body.getText(), "Not fetched.");

    panel.setAnnouncements ({ { "a", "First", "One", "" } });
    EXPECT_EQ (panel.body.getText(), "Not fetched.\n\nFirst\nOne");

    panel.setFetchNote ({});
    EXPECT_EQ (panel.body.getText(), "First\nOne");

    panel.setAnnouncements ({});
    EXPECT_EQ (panel.body.getText(), AnnouncementsPanel::kEmptyText);
}

TEST (AnnouncementsPanel, ALongListScrollsAndANewListStartsAtTheTop)
{
    AnnouncementsPanel panel;
    panel.setSize (520, 600);
    panel.setAnnouncements (numberedItems (2000, false));

    auto& viewport = panel.body.getViewport();
    // Allows at least 30 px for each item's title and message, so 2000 items must be taller than
    // 60000 px, far beyond the 600 px panel.
    EXPECT_GT (panel.body.getTextHeight(), 2000 * 30);
    EXPECT_TRUE (viewport.getVerticalScrollBar().isVisible());
    EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible());
    // The text gives up exactly the scroll bar's width, which is why no horizontal bar is needed.
    // The last check of this test expects that width back once the vertical bar is gone.
    EXPECT_EQ (viewport.getViewedComponent()->getWidth(), viewport.getWidth() - viewport.getScrollBarThickness());

    viewport.setViewPosition (0, 5000);
    // Confirms that the view really moved; otherwise the later check for position 0 would pass
    // without any reset having happened.
    ASSERT_EQ (viewport.getViewPositionY(), 5000);
    panel.setAnnouncements (numberedItems (1, false));
    EXPECT_EQ (viewport.getViewPositionY(), 0);
    EXPECT_FALSE (viewport.getVerticalScrollBar().isVisible());
    EXPECT_EQ (viewport.getViewedComponent()->getWidth(), viewport.getWidth());
}

TEST (AnnouncementsPanel, ShownIsPostedOnceAfterTheFirstPaintOfEachList)
{
    int shown = 0;
    AnnouncementsPanel panel;
    panel.setSize (400, 300);
    panel.onShown = [&shown] { ++shown; };

    // Not painted: nothing.
    pump();
    EXPECT_EQ (shown, 0);

    // Posted, not called during the paint.
    bramble::test::snapshot (panel);
    EXPECT_EQ (shown, 0);
    pump();
    EXPECT_EQ (shown, 1);

    bramble::test::snapshot (panel);
    bramble::test::snapshot (panel);
    pump();
    EXPECT_EQ (shown, 1);

    // A new list arms the callback again, but only a paint posts it, so pumping right after the
    // change leaves the count at 1. The two paints that follow still add only one call.
    panel.setAnnouncements (numberedItems (2, false));
    pump();
    EXPECT_EQ (shown, 1);
    bramble::test::snapshot (panel);
    bramble::test::snapshot (panel);
    pump();
    EXPECT_EQ (shown, 2);
}

TEST (AnnouncementsPanel, ShownNeverRunsForAPanelDeletedBeforeTheCall)
{
    int shown = 0;
    auto panel = std::make_unique<AnnouncementsPanel>();
    panel->setSize (400, 300);
    panel->onShown = [&shown] { ++shown; };
    bramble::test::snapshot (*panel);
    // The paint has already queued the call when the panel goes away, so the pump below delivers
    // it with no panel left. The counter is declared first and outlives both panels.
    panel.reset();
    pump();
    EXPECT_EQ (shown, 0);

    // Without a callback at paint time nothing is posted, and a later one waits for a paint.
    AnnouncementsPanel unset;
    unset.setSize (400, 300);
    bramble::test::snapshot (unset);
    unset.onShown = [&shown] { ++shown; };
    pump();
    EXPECT_EQ (shown, 0);
    bramble::test::snapshot (unset);
    pump();
    EXPECT_EQ (shown, 1);
}

TEST (AnnouncementsPanel, ButtonsScrollWithTheirItemsAndNeverHideTheText)
{
    struct Case
    {
        // Panel size and item count, then the expected bounds. At 150 x 130 the area is 94 wide
        // and ends at y 80: the title and its 12 px gap reach 68, the changelog button gets the
        // remaining 12 of its 38 px and the body gets 0. At 40 x 60 nothing is left, so the sizes
        // clamp to 0.
        int w, h, items;
        juce::Rectangle<int> title, body, changelog;
    };

    // The content area starts at (28, 28): 6 px of panel inset and 22 px of margin. At 520 x 600
    // it is 464 x 522, bottom 550; the body keeps everything between the title and the
    // changelog button however many buttons there are.
    const Case cases[] = {
        { 520, 600, 0, rect (28, 28, 464, 28), rect (28, 68, 464, 432), rect (28, 512, 170, 38) },
        { 520, 600, 1, rect (28, 28, 464, 28), rect (28, 68, 464, 432), rect (28, 512, 170, 38) },
        { 520, 600, 6, rect (28, 28, 464, 28), rect (28, 68, 464, 432), rect (28, 512, 170, 38) },
        { 520, 600, 7, rect (28, 28, 464, 28), rect (28, 68, 464, 432), rect (28, 512, 170, 38) },
        { 520, 600, 9, rect (28, 28, 464, 28), rect (28, 68, 464, 432), rect (28, 512, 170, 38) },
        { 520, 600, 200, rect (28, 28, 464, 28), rect (28, 68, 464, 432), rect (28, 512, 170, 38) },
        { 150, 130, 2, rect (28, 28, 94, 28), rect (28, 68, 94, 0), rect (28, 68, 94, 12) },
        { 40, 60, 1, rect (28, 28, 0, 0), rect (28, 28, 0, 0), rect (28, 28, 0, 0) },
    };

    bramble::test::ScopedBrambleLookAndFeel look;
    AnnouncementsPanel panel;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + ", " + juce::String (c.items) + " items");
        // One panel serves all the cases, so each also checks the change from the previous size
        // and list. The new list must bring the view back to the top after the scroll to the end
        // below.
        panel.setSize (c.w, c.h);
        panel.setAnnouncements (numberedItems (c.items, true));

        const auto& buttons = panel.getDetailButtons();
        ASSERT_EQ (buttons.size(), c.items);
        EXPECT_EQ (panel.titleLabel.getBounds(), c.title);
        EXPECT_EQ (panel.body.getBounds(), c.body);
        EXPECT_EQ (panel.changelogButton.getBounds(), c.changelog);

        const auto area = panel.getPanelInnerBounds().reduced (22);

        for (auto* child : panel.getChildren())
            EXPECT_TRUE (area.contains (child->getBounds()));

        auto& viewport = panel.body.getViewport();
        auto* content = viewport.getViewedComponent();

        // Each button lies in the scrolled text below its item, a title and a message apart
        // from the one before, inside the text's width.
        for (int i = 0; i < buttons.size(); ++i)
        {
            ASSERT_EQ (buttons[i]->getParentComponent(), content);
            EXPECT_EQ (buttons[i]->getHeight(), 38);
            EXPECT_EQ (buttons[i]->getX(), NewsTextView::kIndent);
            // In the narrowest panel the two indents exceed the content width, so the expected
            // width stops at 1 px instead of going negative.
            EXPECT_EQ (buttons[i]->getWidth(), juce::jmax (1, content->getWidth() - 2 * NewsTextView::kIndent));
            EXPECT_GE (buttons[i]->getY(), i == 0 ? 30 : buttons[i - 1]->getBottom() + 30);
        }

        // The paint checks need a body tall enough to show text and a first button to measure
        // from; the two tiny panels and the empty list have no such thing.
        if (c.body.getHeight() < 300 || c.items == 0)
            continue;

        // At the top the first item's text shows; at the end, the last button whole.
        const auto image = bramble::test::snapshot (panel);
        EXPECT_GT (countNear (image, 0xfff2f6f8, c.body.withHeight (buttons[0]->getY())), 20);
        EXPECT_GT (countNear (image, 0xff9aa6b8, c.body.withHeight (buttons[0]->getY())), 20);

        // The requested position lies past the end on purpose: the viewport limits it to the last
        // full page, or to 0 when everything fits.
        viewport.setViewPosition (0, content->getHeight());
        EXPECT_TRUE (viewport.getViewArea().contains (buttons.getLast()->getBounds()));
        EXPECT_GE (content->getHeight(), buttons.getLast()->getBottom());
    }
}

TEST (AnnouncementsPanel, ItemsPaintTitlesInThePrimaryAndMessagesInTheSecondaryColour)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    AnnouncementsPanel panel;
    panel.setSize (520, 480);
    panel.setAnnouncements ({ { "a", "Version 0.488 is out", "Loops now record MIDI beside the audio.", "https://example.com/a" },
                              { "b", "Drum kits", "Brushes and a trap kit join the pads.", "" } });

    const auto image = bramble::test::snapshotAndSave (panel, "news-items");
    // Saves a second picture at scale 2; the pixel checks use only the first image, whose
    // coordinates match the component bounds.
    bramble::test::snapshotAndSave (panel, "news-items", 2.0f);

    EXPECT_GT (countNear (image, 0xfff2f6f8, panel.body.getBounds()), 20);
    EXPECT_GT (countNear (image, 0xff9aa6b8, panel.body.getBounds()), 20);
}
