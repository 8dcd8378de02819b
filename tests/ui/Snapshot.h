#pragma once

#include "ui/BrambleLookAndFeel.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bramble::test
{

//==============================================================================
/** The build tree's folder for the PNGs that UI tests write (<build>/ui-snapshots). */
juce::File getSnapshotFolder();

/** Paints component and its children into an ARGB image at scale (device pixels = logical x scale). */
juce::Image snapshot (juce::Component& component, float scale = 1.0f);

/** Runs drawing on a cleared ARGB image of logical size width x height at scale. */
juce::Image drawToImage (int width, int height, const std::function<void (juce::Graphics&)>& drawing,
                         float scale = 1.0f);

/** Writes image as <name>.png into the snapshot folder, flattened onto the window background
    colour as it shows on screen; a failure when it cannot be written.
*/
juce::File saveSnapshot (const juce::Image& image, const juce::String& name);

/** snapshot() and saveSnapshot() as <name>@<scale>x.png. */
juce::Image snapshotAndSave (juce::Component& component, const juce::String& name, float scale = 1.0f);

//==============================================================================
// Pixel probes, in device pixels. Colours are unpremultiplied, as juce::Image::getPixelAt gives them.

/** Passes when the pixel's four channels are each within tolerance of expected. */
::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                    int tolerance = 0);

/** Sum of alpha over area (whole image when empty), in units of one fully opaque pixel. */
double alphaSum (const juce::Image& image, juce::Rectangle<int> area = {});

/** Pixels of area (whole image when empty) for which predicate holds. */
int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& predicate,
                 juce::Rectangle<int> area = {});

//==============================================================================
/** True when an X server is set (DISPLAY): top-level windows such as alerts need one. Tests
    that need it skip without it and run in CTest under Xvfb.
*/
bool hasDisplay();

/** Runs the message loop until predicate holds or timeoutMs (stretched by the tests' time
    scale) has passed; whether it holds.
*/
bool pumpMessagesUntil (const std::function<bool()>& predicate, int timeoutMs = 3000);

//==============================================================================
/** Makes a BrambleLookAndFeel the default look-and-feel while in scope. */
class ScopedBrambleLookAndFeel
{
public:
    ScopedBrambleLookAndFeel();
    ~ScopedBrambleLookAndFeel();

    BrambleLookAndFeel lookAndFeel;
};

} // namespace bramble::test
