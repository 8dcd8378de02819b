// Renders an SVG (or an area of it) into a PNG at a scale; the build makes the compiled-in
// logo images with it.
//
//   bramble_artwork_renderer SVG PNG SCALE [X Y WIDTH HEIGHT]
//
// The area is in the SVG's own units and defaults to its whole canvas.

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "bramble_artwork_renderer: " << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4 && argc != 8)
        return fail ("usage: bramble_artwork_renderer SVG PNG SCALE [X Y WIDTH HEIGHT]");

    const juce::ScopedJuceInitialiser_GUI juceInit;
    const juce::File svgFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File pngFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const auto scale = juce::String (argv[3]).getFloatValue();

    if (! (scale > 0.0f && scale <= 16.0f))
        return fail ("the scale must lie in 0..16");

    const auto xml = juce::XmlDocument::parse (svgFile);

    if (xml == nullptr)
        return fail ("cannot read " + svgFile.getFullPathName());

    const auto drawable = juce::Drawable::createFromSVG (*xml);

    if (drawable == nullptr)
        return fail ("not an SVG: " + svgFile.getFullPathName());

    juce::Rectangle<float> area (0.0f, 0.0f, (float) xml->getDoubleAttribute ("width"), (float) xml->getDoubleAttribute ("height"));

    if (argc == 8)
        area = { juce::String (argv[4]).getFloatValue(), juce::String (argv[5]).getFloatValue(),
                 juce::String (argv[6]).getFloatValue(), juce::String (argv[7]).getFloatValue() };

    const auto width = juce::roundToInt (area.getWidth() * scale);
    const auto height = juce::roundToInt (area.getHeight() * scale);

    if (width < 1 || height < 1 || width > 8192 || height > 8192)
        return fail ("the area must be 1 to 8192 pixels each way at this scale");

    juce::Image image (juce::Image::ARGB, width, height, true);

    {
        juce::Graphics g (image);
        drawable->draw (g, 1.0f, juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (scale));
    }

    pngFile.getParentDirectory().createDirectory();
    pngFile.deleteFile();
    juce::FileOutputStream out (pngFile);

    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
        return fail ("cannot write " + pngFile.getFullPathName());

    return 0;
}
