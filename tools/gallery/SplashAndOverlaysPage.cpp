/*
 * Lays out the splash, two logos, the add-track tile and the frame-rate overlay on one page. The
 * tile's onClick raises a counter shown in a label, and a timer feeds the overlay one frame per
 * tick. paint() takes its strips from the logo bounds that resized() sets.
 */
#include "SplashAndOverlaysPage.h"

namespace
{
constexpr int kColumnWidth = 290;
const juce::Colour kHeaderColour { 0xff10141d };
} // namespace

SplashAndOverlaysPage::SplashAndOverlaysPage()
{
    compactLogo.setMode (LogoComponent::iconOnly);
    clicksLabel.setColour (juce::Label::textColourId, juce::Colour (0xff8d96a7));
    clicksLabel.setText ("Clicks: 0", juce::dontSendNotification);
    addTrack.onClick = [this] {
        // Raised before it is printed, so the first click shows 1.
        clicksLabel.setText ("Clicks: " + juce::String (++clicks), juce::dontSendNotification);
    };

    for (auto* child : std::initializer_list<juce::Component*> { &splash, &logoTitle, &wideLogo, &compactLogo, &tileTitle,
                                                                 &addTrack, &clicksLabel, &fpsTitle, &fpsOverlay })
        addAndMakeVisible (child);

    // The UI loop's rate: the overlay settles on 30.
    startTimerHz (30);
}

SplashAndOverlaysPage::~SplashAndOverlaysPage()
{
    // Members are destroyed before the Timer base, so the ticks have to end here, while fpsOverlay
    // still exists.
    stopTimer();
}

void SplashAndOverlaysPage::timerCallback()
{
    fpsOverlay.recordFrame();
}

void SplashAndOverlaysPage::paint (juce::Graphics& g)
{
    // The header strips the logos sit in, as in the main window.
    g.setColour (kHeaderColour);
    // Each strip reaches 8 pixels beyond its logo. The logos are 20 pixels apart in resized(),
    // which leaves 4 pixels between the strips.
    g.fillRect (wideLogo.getBounds().expanded (8));
    g.fillRect (compactLogo.getBounds().expanded (8));
}

void SplashAndOverlaysPage::resized()
{
    auto area = getLocalBounds().reduced (12);
    // Only the position is set: the splash keeps its own size, and its width decides where the
    // column starts.
    splash.setTopLeftPosition (area.getPosition());
    area.removeFromLeft (splash.getWidth() + 12);

    auto column = area.removeFromLeft (kColumnWidth);
    logoTitle.setBounds (column.removeFromTop (26));
    column.removeFromTop (8);
    wideLogo.setBounds (column.removeFromTop (44).withWidth (280));
    column.removeFromTop (20);
    compactLogo.setBounds (column.removeFromTop (28).withWidth (48));
    column.removeFromTop (20);

    tileTitle.setBounds (column.removeFromTop (26));
    addTrack.setBounds (column.removeFromTop (220).withWidth (240));
    clicksLabel.setBounds (column.removeFromTop (24));
    column.removeFromTop (16);

    fpsTitle.setBounds (column.removeFromTop (26));
    column.removeFromTop (6);
    fpsOverlay.setBounds (column.removeFromTop (24).withWidth (78));
}
