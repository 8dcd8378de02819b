/*
 * Checks a form of two counters, bars and beats per bar, whose Apply button hands both values to
 * its owner. Each test builds the content directly, moves the counters by setValue or typed text,
 * and reads back the sliders, their text boxes or what the callback caught. The counters may
 * change freely, but the owner hears of them only on an Apply click.
 */
#include "PanelTestEvents.h"
#include "ui/Snapshot.h"

#include "panels/BarsPopupContent.h"

#include <gtest/gtest.h>

#include <limits>

using bramble::test::sliderTextBox;
using bramble::test::typeInto;

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares false with every number, so a bare clamp can let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

//==============================================================================
TEST (BarsPopupContent, OpensAtTheValuesPassedInClamped)
{
    struct Case
    {
        double bars;
        int beats;
        double shownBars;
        int shownBeats;
        const char* barsText;
    };

    // Positive finite bars are held to 0.5 to 64, so 0.3 opens at 0.5; zero, negative and
    // non-finite bars open at 1.0, not at the lower end. Beats of 0 open at 4, while other values
    // are held to 1 to 16, so -3 opens at 1.
    const Case cases[] = {
        { 2.5, 3, 2.5, 3, "2.5" },
        { 0.0, 0, 1.0, 4, "1.0" },
        { 0.3, 20, 0.5, 16, "0.5" },
        { 100.0, -3, 64.0, 1, "64.0" },
        { -2.0, 16, 1.0, 16, "1.0" },
        { kNaN, std::numeric_limits<int>::min(), 1.0, 1, "1.0" },
        { kInf, std::numeric_limits<int>::max(), 1.0, 16, "1.0" },
        { -kInf, 1, 1.0, 1, "1.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bars) + " bars, " + juce::String (c.beats) + " beats");
        int applies = 0;
        BarsPopupContent content (c.bars, c.beats, [&applies] (double, int) { ++applies; });

        // Exact comparison works because the expected values are multiples of 0.5, which a double
        // holds without rounding.
        EXPECT_EQ (content.barsSlider.getValue(), c.shownBars);
        EXPECT_EQ (content.beatsSlider.getValue(), (double) c.shownBeats);
        ASSERT_NE (sliderTextBox (content.barsSlider), nullptr);
        EXPECT_EQ (sliderTextBox (content.barsSlider)->getText(), c.barsText);
        EXPECT_EQ (sliderTextBox (content.beatsSlider)->getText(), juce::String (c.shownBeats));
        EXPECT_EQ (applies, 0);
    }
}

//==============================================================================
TEST (BarsPopupContent, ApplyReportsBarsAndWholeBeats)
{
    double reportedBars = 0.0;
    int reportedBeats = 0;
    int applies = 0;
    BarsPopupContent content (2.5, 3, [&] (double bars, int beats) {
        reportedBars = bars;
        reportedBeats = beats;
        ++applies;
    });

    bramble::test::click (content.applyButton);
    EXPECT_EQ (applies, 1);
    EXPECT_EQ (reportedBars, 2.5);
    EXPECT_EQ (reportedBeats, 3);

    // The counters' own steps land in what Apply reports; nothing is reported before.
    content.barsSlider.setValue (content.barsSlider.getValue() + content.barsSlider.getInterval());
    // 2.5 plus a step of 0.5 gives the 3.0 bars expected below, and 3 minus a step of 1 gives the
    // 2 beats.
    content.beatsSlider.setValue (content.beatsSlider.getValue() - content.beatsSlider.getInterval());
    EXPECT_EQ (applies, 1);
    bramble::test::click (content.applyButton);
    EXPECT_EQ (reportedBars, 3.0);
    EXPECT_EQ (reportedBeats, 2);

    // With the callback cleared a click has to do nothing, so the count stays at 2.
    content.onApply = nullptr;
    bramble::test::click (content.applyButton);
    EXPECT_EQ (applies, 2);
}

//==============================================================================
TEST (BarsPopupContent, TypedTextReadsBackAndTextWithoutANumberChangesNothing)
{
    struct Case
    {
        bool bars;
        const char* typed;
        double value;
    };

    // Both counters start at 2.5 bars and 3 beats per bar.
    const Case cases[] = {
        { true, "4.5", 4.5 },
        { true, "+6", 6.0 },
        { true, " 12 ", 12.0 },
        { true, "3 bars", 3.0 },
        { true, "0.3", 0.5 },
        { true, "100", 64.0 },
        { true, "abc", 2.5 },
        { true, "", 2.5 },
        { true, "-", 2.5 },
        { false, "7", 7.0 },
        { false, "2.6", 3.0 },
        { false, "40", 16.0 },
        { false, "abc", 3.0 },
        { false, "", 3.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bars ? "bars " : "beats ") + "\"" + c.typed + "\"");
        // A new content for each row, so that text without a number is held against 2.5 and 3, not
        // against what an earlier row left.
        BarsPopupContent content (2.5, 3, nullptr);
        auto& slider = c.bars ? content.barsSlider : content.beatsSlider;

        typeInto (slider, c.typed);
        EXPECT_EQ (slider.getValue(), c.value);
        // The box is rewritten from the value: after "3 bars" it shows the text for 3.0, after
        // "abc" the text for the old 2.5.
        EXPECT_EQ (sliderTextBox (slider)->getText(), slider.getTextFromValue (c.value));
    }
}

//==============================================================================
TEST (BarsPopupContent, LaysOutTwoRowsAndApply)
{
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    BarsPopupContent content (2.5, 3, nullptr);
    using R = juce::Rectangle<int>;

    EXPECT_EQ (content.getBounds(), R (0, 0, 280, 148));
    // Inside a margin of 12 the width is 280 - 24 = 256, shared by 80 for the label and 176 for
    // the slider. Downwards, 12 + 32 + 6 = 50, 50 + 32 + 10 = 92 and 92 + 44 + 12 = 148.
    EXPECT_EQ (content.barsLabel.getBounds(), R (12, 12, 80, 32));
    EXPECT_EQ (content.barsSlider.getBounds(), R (92, 12, 176, 32));
    EXPECT_EQ (content.beatsLabel.getBounds(), R (12, 50, 80, 32));
    EXPECT_EQ (content.beatsSlider.getBounds(), R (92, 50, 176, 32));
    EXPECT_EQ (content.applyButton.getBounds(), R (12, 92, 256, 44));
    EXPECT_EQ (content.barsLabel.getText(), "bars");
    EXPECT_EQ (content.beatsLabel.getText(), "beats/bar");

    bramble::test::snapshotAndSave (content, "bars-popup");
}
