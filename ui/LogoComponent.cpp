#include "ui/LogoComponent.h"

#include "ui/ResourceImage.h"

namespace
{
// The artwork's size and where its name leaves room for the line under it.
constexpr float kArtworkWidth = 470.0f;
constexpr float kArtworkHeight = 130.0f;
constexpr float kTagLineX = 146.0f;
constexpr float kTagLineTop = 86.0f;
constexpr float kTagLineHeight = 16.0f;
constexpr float kMinTagLineHeight = 10.0f;
constexpr juce::uint32 kTagLineColour = 0xffa0a8b5;
} // namespace

LogoComponent::LogoComponent (const char* logoResource, const char* iconResource)
    : logoImage (bramble::loadResourceImage (logoResource)),
      iconImage (bramble::loadResourceImage (iconResource))
{
}

void LogoComponent::setMode (Mode newMode)
{
    if (newMode == mode)
        return;

    mode = newMode;
    repaint();
}

void LogoComponent::paint (juce::Graphics& g)
{
    const auto& image = mode == iconOnly ? iconImage : logoImage;

    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);

    for (const auto& line : getDrawnTexts())
    {
        g.setColour (line.colour);
        g.setFont (line.font);
        g.drawText (line.text, line.area, line.justification, false);
    }
}

std::vector<DrawnText> LogoComponent::getDrawnTexts() const
{
    if (mode != fullLogo || ! logoImage.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return {};

    // The line sits under the name, in the logo's artwork units scaled as the image is.
    const auto placed = juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid)
                            .appliedTo (juce::Rectangle<float> (kArtworkWidth, kArtworkHeight), getLocalBounds().toFloat());
    const auto k = placed.getHeight() / kArtworkHeight;
    const auto top = placed.getY() + kTagLineTop * k;
    const auto height = juce::jmax (kTagLineHeight * k, kMinTagLineHeight);
    const DrawnText line { "live looper", juce::Font (height), { placed.getX() + kTagLineX * k, top, placed.getWidth() - kTagLineX * k, height }, juce::Justification::topLeft, juce::Colour (kTagLineColour) };

    // Below the size where it can be read, or where it would leave the component, it is left out.
    if (line.area.getBottom() > (float) getHeight() || ! line.fits())
        return {};

    return { line };
}
