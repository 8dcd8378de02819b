/*
 * Renders components and drawing callbacks into images off screen, writes them as PNG files and
 * measures their pixels so tests can assert on what was painted. An image usually comes from a
 * component or a callback, then goes to disk for a person to look at, to the pixel checks, or
 * both. Saving works on a flattened copy, so the checks still see the original alpha. The
 * remaining helpers prepare the surroundings: the default look and feel, a display test and a
 * message pump for asynchronous UI work.
 */
#include "ui/Snapshot.h"

#include "TestEnvironment.h"

namespace bramble::test
{

namespace
{
// An empty area stands for the whole image; any other is clipped to it, so the loops below stay
// within the pixel data. An area entirely outside the image clips to nothing and yields a sum or
// count of 0.
juce::Rectangle<int> areaOrWhole (const juce::Image& image, juce::Rectangle<int> area)
{
    return area.isEmpty() ? image.getBounds() : area.getIntersection (image.getBounds());
}
} // namespace

//==============================================================================
juce::File getSnapshotFolder()
{
    const juce::File folder (BRAMBLE_UI_SNAPSHOT_DIR);
    folder.createDirectory();
    return folder;
}

juce::Image snapshot (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

juce::Image drawToImage (int width, int height, const std::function<void (juce::Graphics&)>& drawing, float scale)
{
    // Width 101 at scale 1.5 rounds to 152 pixels. The minimum of 1 keeps the image valid when a
    // size is zero or rounds down to it.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) width * scale)),
                       juce::jmax (1, juce::roundToInt ((float) height * scale)), true);
    juce::Graphics g (image);
    // Lets the callback draw in unscaled coordinates whatever the scale.
    g.addTransform (juce::AffineTransform::scale (scale));
    drawing (g);
    return image;
}

juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto file = getSnapshotFolder().getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so a leftover PNG would stay in front of the
    // new data.
    file.deleteFile();

    // Flattened onto the window background, as it shows on screen.
    juce::Image flat (juce::Image::RGB, image.getWidth(), image.getHeight(), false);
    {
        // The inner scope ends the drawing before the pixels are encoded.
        juce::Graphics g (flat);
        g.fillAll (juce::Colour (0xff141926));
        g.drawImageAt (image, 0, 0);
    }

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    // ADD_FAILURE marks the test as failed without stopping it, so the caller gets the file path
    // even then.
    if (! stream.openedOk() || ! png.writeImageToStream (flat, stream))
        ADD_FAILURE() << "could not write " << file.getFullPathName();

    return file;
}

juce::Image snapshotAndSave (juce::Component& component, const juce::String& name, float scale)
{
    auto image = snapshot (component, scale);
    saveSnapshot (image, name + "@" + juce::String (scale) + "x");
    return image;
}

//==============================================================================
::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    if (! image.getBounds().contains (x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the " << image.getWidth()
                                             << " x " << image.getHeight() << " image";

    const auto actual = image.getPixelAt (x, y);
    // The tolerance is inclusive and applies to each channel separately: with 2, a red of 102
    // matches 100 but 103 does not.
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x" << actual.toDisplayString (true)
                                         << ", expected 0x" << expected.toDisplayString (true) << " within "
                                         << tolerance;
}

double alphaSum (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (auto y = areaOrWhole (image, area).getY(); y < areaOrWhole (image, area).getBottom(); ++y)
        for (auto x = areaOrWhole (image, area).getX(); x < areaOrWhole (image, area).getRight(); ++x)
            sum += data.getPixelColour (x, y).getAlpha();

    // Scaled so that one opaque pixel counts as 1: two pixels of alpha 51 give 102 / 255 = 0.4.
    return sum / 255.0;
}

int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& predicate,
                 juce::Rectangle<int> area)
{
    const auto r = areaOrWhole (image, area);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int count = 0;

    for (auto y = r.getY(); y < r.getBottom(); ++y)
        for (auto x = r.getX(); x < r.getRight(); ++x)
            if (predicate (data.getPixelColour (x, y)))
                ++count;

    return count;
}

//==============================================================================
bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

bool pumpMessagesUntil (const std::function<bool()>& predicate, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) scaledMs (timeoutMs);

    while (! predicate())
    {
        // A last check after the deadline lets a condition that has just come true still count.
        if (juce::Time::getMillisecondCounter() >= end)
            return predicate();

        // Dispatches in 2 ms slices, so timers and async callbacks can run between checks of the
        // predicate.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}

//==============================================================================
ScopedBrambleLookAndFeel::ScopedBrambleLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

ScopedBrambleLookAndFeel::~ScopedBrambleLookAndFeel()
{
    // JUCE keeps only a pointer, so it is reset here, before the object it refers to goes away.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

} // namespace bramble::test
