#pragma once

#include "ui/DrawnText.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The logo in the main window's header: the full logo, or the clipped icon when the window is
    narrow (the layout chooses). Drawn scaled to fit, left-aligned and centred vertically.
    Message thread.
*/
class LogoComponent : public juce::Component
{
public:
    enum Mode : int
    {
        fullLogo = 0,
        iconOnly = 1
    };

    static constexpr const char* kLogoResource = "brambletunelogo_png";
    static constexpr const char* kIconResource = "iconclipped_png";

    /** Loads both images (other resource names only in tests). */
    explicit LogoComponent (const char* logoResource = kLogoResource, const char* iconResource = kIconResource);

    /** Stores the mode and repaints, only when it differs from the current one. */
    void setMode (Mode newMode);
    Mode getMode() const noexcept { return mode; }

    /** The line under the full logo's name, drawn at a size that can be read; none for the
        icon, or where the logo is too small to hold it. */
    std::vector<DrawnText> getDrawnTexts() const;

    void paint (juce::Graphics& g) override;

private:
    Mode mode = fullLogo;
    juce::Image logoImage;
    juce::Image iconImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoComponent)
};
