#include "ui/LogoComponent.h"

#include "ui/ResourceImage.h"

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
}
