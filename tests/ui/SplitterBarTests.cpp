/*
 * Checks where a splitter bar paints its grip, in which colours, and what it reports while
 * dragged. The grip is drawn straight into images and probed just inside and just outside its
 * edges. Drags are synthetic events handed directly to the mouse handler, so neither a window nor
 * a real pointer takes part.
 */
#include "Snapshot.h"
#include "SyntheticMouse.h"

#include "ui/SplitterBar.h"

#include <gtest/gtest.h>

#include <vector>

using bramble::test::drawToImage;
using bramble::test::mouseEventAt;
using bramble::test::pixelIs;

//==============================================================================
TEST (SplitterBar, GripGeometryAndColours)
{
    const auto rest = juce::Colour (0xff32405c).withAlpha (0.55f);
    // 0x32405c blended 0.6 of the way to 0x6f7bd0.
    const auto lit = juce::Colour (0xff5763a2).withAlpha (0.95f);

    struct Case
    {
        bool vertical;
        int width, height;
        std::vector<juce::Point<int>> inside, outside;
    };

    // A 36 x 3 grip centred on the bar: (82, 4) on a 200 x 11 bar, its transpose upright.
    const Case cases[] = {
        { false, 200, 11, { { 83, 5 }, { 116, 5 }, { 100, 4 }, { 100, 6 } }, { { 81, 5 }, { 118, 5 }, { 100, 3 }, { 100, 7 } } },
        { true, 11, 200, { { 5, 83 }, { 5, 116 }, { 4, 100 }, { 6, 100 } }, { { 5, 81 }, { 5, 118 }, { 3, 100 }, { 7, 100 } } },
    };

    // On the 200 x 11 bar the grip covers columns 82 to 117 and rows 4 to 6. The outside points
    // are the first pixels beyond each edge, so a shift by one pixel fails.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.vertical ? "upright" : "across");
        SplitterBar bar;
        bar.vertical = c.vertical;
        bar.setSize (c.width, c.height);

        for (const auto active : { false, true })
        {
            // Passing active directly gives the lit look without having to simulate a hover or a
            // drag.
            const auto image = drawToImage (c.width, c.height, [&] (juce::Graphics& g) { bar.paintGrip (g, active); });
            bramble::test::saveSnapshot (image, juce::String ("splitter-") + (c.vertical ? "upright" : "across")
                                                    + (active ? "-lit" : "-rest"));

            // The grip is translucent on a cleared image, so reading its colour back from
            // premultiplied pixels can be off by a rounding step. Untouched pixels have no such
            // error and are compared exactly below.
            for (auto p : c.inside)
                EXPECT_TRUE (pixelIs (image, p.x, p.y, active ? lit : rest, 2)) << p.toString();

            for (auto p : c.outside)
                EXPECT_TRUE (pixelIs (image, p.x, p.y, juce::Colours::transparentBlack)) << p.toString();
        }

        // At rest, paint draws the unlit grip.
        const auto painted = drawToImage (c.width, c.height, [&] (juce::Graphics& g) { bar.paint (g); });
        EXPECT_TRUE (pixelIs (painted, c.inside[0].x, c.inside[0].y, rest, 2));
    }
}

TEST (SplitterBar, DragsReportTheMouseInTheParentsCoordinates)
{
    struct Case
    {
        bool vertical;
        juce::Rectangle<int> bounds;
        juce::Point<int> local, inParent;
    };

    // Also with the mouse far outside the bar.
    const Case cases[] = {
        { false, { 0, 200, 400, 8 }, { 10, 4 }, { 10, 204 } },
        { false, { 0, 200, 400, 8 }, { -30, -50 }, { -30, 150 } },
        { false, { 0, 200, 400, 8 }, { 500, 120 }, { 500, 320 } },
        { true, { 250, 0, 8, 300 }, { 4, 10 }, { 254, 10 } },
        { true, { 250, 0, 8, 300 }, { -240, 310 }, { 10, 310 } },
    };

    // The expected point is the local one plus the bar's position, unclamped and with both
    // coordinates whatever the orientation: (-240, 310) on a bar at (250, 0) gives (10, 310).
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.local.toString());
        juce::Component parent;
        parent.setSize (400, 300);
        SplitterBar bar;
        bar.vertical = c.vertical;
        parent.addAndMakeVisible (bar);
        bar.setBounds (c.bounds);

        std::vector<juce::Point<int>> reported;
        bar.onDrag = [&] (juce::Point<int> p) { reported.push_back (p); };
        // The press point (2, 2) differs from each mouse position, so reporting the press instead
        // of the current position would fail. Comparing the whole vector also proves that one drag
        // event makes exactly one call.
        bar.mouseDrag (mouseEventAt (bar, c.local, { 2, 2 }));
        EXPECT_EQ (reported, std::vector<juce::Point<int>> { c.inParent });

        // Without a callback nothing happens.
        bar.onDrag = nullptr;
        // Calling an empty std::function throws std::bad_function_call, so returning normally is
        // what this checks.
        bar.mouseDrag (mouseEventAt (bar, c.local, { 2, 2 }));
    }

    // Without a parent the callback is not called.
    SplitterBar orphan;
    orphan.setSize (400, 8);
    int calls = 0;
    orphan.onDrag = [&] (juce::Point<int>) { ++calls; };
    orphan.mouseDrag (mouseEventAt (orphan, { 10, 4 }));
    EXPECT_EQ (calls, 0);
}
