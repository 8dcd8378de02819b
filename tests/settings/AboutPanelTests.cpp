/*
 * Tests the about panel through its public buttons and labels: where clicks lead, what the texts
 * say, how the rows are laid out and where the separator is drawn. Clicks are delivered as
 * messages, so the tests run the pending ones before they look at the result. The layout test uses
 * exact rectangles and the drawing test samples single pixels, so a change of a margin or row
 * height in the panel needs new numbers here.
 */
#include "settings/AboutPanel.h"
#include "settings/LicencesComponent.h"
#include "ui/MessageWaits.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

using bramble::test::pixelIs;
using bramble::test::snapshotAndSave;

namespace
{
juce::Rectangle<int> rect (int x, int y, int w, int h)
{
    return { x, y, w, h };
}
} // namespace

//==============================================================================
TEST (AboutPanel, LinkButtonsPassTheirAddressOnlyWhenACallbackIsSet)
{
    AboutPanel panel;
    const juce::String base (AboutPanel::kWebsiteUrl);
    ASSERT_TRUE (base.startsWith ("https://"));
    ASSERT_FALSE (base.endsWithChar ('/'));

    struct Case
    {
        // Refers to a button inside the panel, so the panel has to outlive the table.
        juce::Button& button;
        juce::String url;
    };

    const Case cases[] = {
        { panel.websiteButton, base },
        { panel.licenceButton, base + "/eula.html" },
        { panel.privacyButton, base + "/privacy.html" },
        { panel.licencesButton, {} },
    };

    for (const auto& c : cases)
    {
        // The first click runs without callbacks and must do nothing, not even fail. Clearing them
        // also drops the lambdas of the previous round, which refer to variables that no longer
        // exist.
        panel.onOpenUrl = nullptr;
        panel.onShowLicences = nullptr;
        c.button.triggerClick();
        EXPECT_TRUE (bramble::test::runPendingMessages());

        juce::StringArray opened;
        int licencesShown = 0;
        panel.onOpenUrl = [&] (const juce::String& url) { opened.add (url); };
        panel.onShowLicences = [&] { ++licencesShown; };
        c.button.triggerClick();
        EXPECT_TRUE (bramble::test::runPendingMessages());

        SCOPED_TRACE (c.button.getButtonText().toStdString());
        // An empty address marks the licences button, which must open nothing and call the other
        // callback exactly once.
        EXPECT_EQ (opened, c.url.isEmpty() ? juce::StringArray() : juce::StringArray (c.url));
        EXPECT_EQ (licencesShown, c.url.isEmpty() ? 1 : 0);
    }
}

TEST (AboutPanel, ShowsTheVersionAndCreditsEveryNoticedComponent)
{
    AboutPanel panel;

    // The panel has its own version constant, and this ties it to the version of the build.
    EXPECT_EQ (juce::String (AboutPanel::kAppVersion), juce::String (JUCE_APPLICATION_VERSION_STRING));
    EXPECT_EQ (panel.titleLabel.getText(), "Brambletune");

    const auto infoLines = juce::StringArray::fromLines (panel.infoLabel.getText());
    ASSERT_EQ (infoLines.size(), 3);
    EXPECT_EQ (infoLines[0], juce::String ("Version ") + AboutPanel::kAppVersion);

    // The footnote must list the notices in the order of getNotices(), so a component added there
    // has to appear in the panel too.
    juce::StringArray names;
    for (const auto& notice : LicencesComponent::getNotices())
        names.add (notice.shortName);

    EXPECT_EQ (panel.footnoteLabel.getText(), "Includes open-source components (" + names.joinIntoString (", ") + ").");
}

TEST (AboutPanel, RowsShrinkFromTheBottom)
{
    struct Case
    {
        int w, h;
        // Expected bounds. Rows end 50 px above the bottom edge, and whatever does not fit is cut.
        // At a height of 260 the limit is y = 210: the footnote starts at 190 and keeps 20 of its
        // 40 px, and the licences button gets 0. The width works alike: at 300 the right limit is
        // x = 272, so the third link, which starts at 268, is 4 px wide.
        juce::Rectangle<int> title, info, website, licence, privacy, footnote, licences;
    };

    // The content area starts at (28, 28): 6 px of panel inset and 22 px of margin. It needs
    // 244 px for everything, so a 322 px panel fits all rows.
    const Case cases[] = {
        { 500, 322, rect (28, 28, 444, 30), rect (28, 62, 444, 62), rect (28, 136, 110, 34), rect (148, 136, 110, 34),
          rect (268, 136, 110, 34), rect (28, 190, 444, 40), rect (28, 238, 200, 34) },
        { 500, 600, rect (28, 28, 444, 30), rect (28, 62, 444, 62), rect (28, 136, 110, 34), rect (148, 136, 110, 34),
          rect (268, 136, 110, 34), rect (28, 190, 444, 40), rect (28, 238, 200, 34) },
        { 500, 300, rect (28, 28, 444, 30), rect (28, 62, 444, 62), rect (28, 136, 110, 34), rect (148, 136, 110, 34),
          rect (268, 136, 110, 34), rect (28, 190, 444, 40), rect (28, 238, 200, 12) },
        { 500, 260, rect (28, 28, 444, 30), rect (28, 62, 444, 62), rect (28, 136, 110, 34), rect (148, 136, 110, 34),
          rect (268, 136, 110, 34), rect (28, 190, 444, 20), rect (28, 210, 200, 0) },
        { 500, 200, rect (28, 28, 444, 30), rect (28, 62, 444, 62), rect (28, 136, 110, 14), rect (148, 136, 110, 14),
          rect (268, 136, 110, 14), rect (28, 150, 444, 0), rect (28, 150, 200, 0) },
        { 500, 100, rect (28, 28, 444, 22), rect (28, 50, 444, 0), rect (28, 50, 110, 0), rect (148, 50, 110, 0),
          rect (268, 50, 110, 0), rect (28, 50, 444, 0), rect (28, 50, 200, 0) },
        // Narrow: the third link and the licences button get what is left of the width.
        { 300, 322, rect (28, 28, 244, 30), rect (28, 62, 244, 62), rect (28, 136, 110, 34), rect (148, 136, 110, 34),
          rect (268, 136, 4, 34), rect (28, 190, 244, 40), rect (28, 238, 200, 34) },
        { 200, 322, rect (28, 28, 144, 30), rect (28, 62, 144, 62), rect (28, 136, 110, 34), rect (148, 136, 24, 34),
          rect (172, 136, 0, 34), rect (28, 190, 144, 40), rect (28, 238, 144, 34) },
        // Smaller than the margins: every size is 0.
        { 40, 60, rect (28, 28, 0, 0), rect (28, 28, 0, 0), rect (28, 28, 0, 0), rect (28, 28, 0, 0),
          rect (28, 28, 0, 0), rect (28, 28, 0, 0), rect (28, 28, 0, 0) },
    };

    AboutPanel panel;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        // The same panel takes all sizes in turn, so the layout must depend on the current size
        // alone and not on an earlier one.
        panel.setSize (c.w, c.h);
        EXPECT_EQ (panel.titleLabel.getBounds(), c.title);
        EXPECT_EQ (panel.infoLabel.getBounds(), c.info);
        EXPECT_EQ (panel.websiteButton.getBounds(), c.website);
        EXPECT_EQ (panel.licenceButton.getBounds(), c.licence);
        EXPECT_EQ (panel.privacyButton.getBounds(), c.privacy);
        EXPECT_EQ (panel.footnoteLabel.getBounds(), c.footnote);
        EXPECT_EQ (panel.licencesButton.getBounds(), c.licences);

        // A child without any area draws nothing, so its position does not matter.
        for (auto* child : panel.getChildren())
            EXPECT_TRUE (panel.getLocalBounds().contains (child->getBounds()) || child->getBounds().isEmpty());
    }
}

TEST (AboutPanel, SeparatorLiesAboveTheFootnoteInsideTheMargins)
{
    // Declared before the panel, so it is in place when the panel is built and is destroyed after
    // it.
    bramble::test::ScopedBrambleLookAndFeel look;
    AboutPanel panel;
    panel.setSize (520, 340);

    const auto image = snapshotAndSave (panel, "about-panel");
    snapshotAndSave (panel, "about-panel", 2.0f);

    // The row of links ends at 170 and the footnote starts at 190, so the line lies halfway, at y
    // = 180.
    const auto y = panel.footnoteLabel.getY() - 10;
    // White with an alpha of 0x22, which is 34 of 255 or about 13 percent.
    const auto lineColour = juce::Colour (0x22ffffff);

    // The row above shows the bare panel; the line brightens it from x = 28 to 491.
    for (const auto x : { 28, 100, 260, 491 })
    {
        SCOPED_TRACE (x);
        EXPECT_TRUE (pixelIs (image, x, y, image.getPixelAt (x, y - 1).overlaidWith (lineColour), 1));
    }

    // The first pixels outside the line. With a width of 520 and margins of 28 it covers x = 28 up
    // to 491, so 27 and 492 must look like the row above.
    for (const auto x : { 27, 492 })
    {
        SCOPED_TRACE (x);
        EXPECT_TRUE (pixelIs (image, x, y, image.getPixelAt (x, y - 1)));
    }
}
