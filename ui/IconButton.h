#pragma once

#include "ui/UiClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

//==============================================================================
/**
    A text button that shows a recoloured SVG icon, alone or beside its text: optionally a flat
    pill that lights up only on hover, press or toggle, with a menu chevron and a red count
    badge. flashPressed() echoes an action fired from a key or MIDI. The owner sets the public
    fields and repaints. Message thread.
*/
class IconButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    static constexpr juce::uint32 kDefaultTint = 0xffd7d8e2;
    /** The colour in the icons' SVG text that the tint replaces. */
    static constexpr juce::uint32 kIconColour = 0xff1f1f1f;
    static constexpr juce::uint32 kBadgeColour = 0xffe5484d;
    static constexpr juce::uint32 kAccent = 0xff4a8cff;
    static constexpr int kFlashMs = 120;

    std::unique_ptr<juce::Drawable> icon;
    juce::Colour tint { kDefaultTint };
    float iconScale = 0.62f;
    bool flat = false;
    bool fitToDrawnBounds = false;
    bool showChevron = false;
    int badgeCount = 0;
    /** Not owned: the data must outlive the button (compiled-in icons do). */
    const void* svgData = nullptr;
    int svgSize = 0;

    /** Stores the data and tint, rebuilds the icon and repaints. Null data or a size of 0 keep
        the icon there is. */
    void setIcon (const void* data, int size, juce::Colour newTint = juce::Colour (kDefaultTint));

    /** setIcon with the compiled-in resource of that name ("stop_svg"). A missing resource
        leaves the button without an icon (it draws as a text button) and logs one line. */
    void setIconResource (const char* resourceName, juce::Colour newTint = juce::Colour (kDefaultTint));

    /** Builds the icon again from svgData with the current tint. Unreadable data leaves no icon
        and logs one line; no data or a size of 0 changes nothing. */
    void rebuildIcon();

    /** Shows the button pressed at once and normal again kFlashMs after the first flash still
        showing, unless the mouse is then held down on it. A pending flash ends with the button. */
    void flashPressed();

    /** The clock that the flash (and a hold button's timing) runs on; the framework's by
        default. It must outlive the button. */
    void setClock (bramble::UiClock& newClock) noexcept { clock = &newClock; }
    bramble::UiClock& getClock() const noexcept { return *clock; }

    /** What the badge says for a count: nothing below 1, the count up to 9, "9+" beyond. */
    static juce::String badgeText (int count);

    //==============================================================================
    /** Where the parts of an icon-only button go; empty rectangles for parts not drawn. */
    struct Layout
    {
        juce::Rectangle<float> inner;
        juce::Rectangle<float> iconBox;
        juce::Rectangle<float> chevronStrip;
        float chevronHalfWidth = 0.0f;
        juce::Rectangle<float> badge;
    };

    /** The layout paintButton uses for an icon without text, at the current size and fields. */
    Layout getIconOnlyLayout() const;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** Draws the icon fitted into box, keeping its proportions. */
    void drawIcon (juce::Graphics& g, juce::Rectangle<float> box, float opacity) const;

private:
    bramble::UiClock* clock = &bramble::UiClock::framework();
    std::unique_ptr<bramble::UiClock::PendingCall> flashEnd;
    bool flashShowing = false;
    juce::String iconName;

    void paintIconAndText (juce::Graphics& g, juce::Rectangle<float> inner, float opacity);
    void paintIconOnly (juce::Graphics& g, float opacity);
};
