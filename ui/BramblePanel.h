#pragma once

#include "ui/CachedShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The base of every rounded panel: draws its chrome (drop shadow, tint glow, panel background,
    tint wash and top sheen, an optional round cut-out) once into an image at the paint's
    physical pixel scale and copies it on every paint, then lets the subclass paint its contents.
    The visible shape is inset 6 px left, top and right and 28 px at the bottom to leave room for
    the shadow. Message thread only.
*/
class BramblePanel : public juce::Component
{
public:
    BramblePanel();
    ~BramblePanel() override;

    /** Where subclasses lay out their children: the local bounds less the shadow margins. */
    juce::Rectangle<int> getPanelInnerBounds() const;

    /** Subclasses call this when their cut-out disc or tint colour changes; the next paint
        rebuilds the chrome. A change of size needs no call.
    */
    void invalidatePanelChrome();

    void paint (juce::Graphics&) override;

    /** Builds the chrome for the current size at physicalScale unless it is current. */
    void rebuildChromeIfNeeded (float physicalScale);

    //==============================================================================
    /** Contents drawn above the chrome on every paint. */
    virtual void paintPanelContents (juce::Graphics&);

    /** A rectangle (local coordinates) whose inscribed ellipse is punched through the chrome;
        empty for none.
    */
    virtual juce::Rectangle<int> getChromeCutoutDisc() const;

    /** The tint of the glow, wash and sheen; transparent for none. */
    virtual juce::Colour getPanelTintColour() const;

    //==============================================================================
    /** How many times this panel has built its chrome. */
    int getChromeBuildCount() const noexcept { return chromeBuildCount; }

    /** The cached chrome in device pixels (null when not built). */
    const juce::Image& getChromeImage() const noexcept { return chromeImage; }

    /** The scale the cached chrome was built at. */
    float getChromeScale() const noexcept { return chromeScale; }

    /** Bytes held by the chrome image and this panel's shadow masks. */
    size_t getCachedBytes() const;

private:
    juce::RectangleList<int> getCutoutInterior() const;

    juce::Image chromeImage;
    juce::Rectangle<int> chromeCutout;
    juce::Point<int> chromeSize;
    float chromeScale = 0.0f;
    int chromeBuildCount = 0;

    bramble::CachedShadow dropShadow;
    bramble::CachedShadow tintGlow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BramblePanel)
};
