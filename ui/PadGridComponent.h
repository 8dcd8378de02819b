#pragma once

#include "ui/CachedShadow.h"
#include "ui/IconButton.h"
#include "ui/ModeMenuButton.h"
#include "ui/PadTouchResponse.h"
#include "ui/UiClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/**
    The one-shot drum pad panel: a header row (mode, kit and velocity buttons) over a grid of
    pads. A tap reports the pad's index and a velocity to the owner; the pad glows in the warm
    hit colour and fades at 30 Hz on the panel's clock. Pads fired from keys or MIDI flash the
    same way without reporting a hit. The panel holds no reference to the engine: the owner sets
    the callbacks and providers and feeds it the kit name, labels and touch calibration.
    Message thread only.
*/
class PadGridComponent : public juce::Component
{
public:
    class Pad;

    enum VelocityMode : int
    {
        touch = 0,
        position = 1,
        full = 2
    };

    static constexpr juce::uint32 kHitColour = 0xffe3a55f;
    static constexpr int kMaxGridSide = 16;
    /** The pads' fade ticks, 30 a second. */
    static constexpr int kFadeIntervalMs = 33;
    static constexpr float kFadeStep = 0.13f;
    static constexpr float kMinimumGlow = 0.4f;
    /** How far round a pad its halo reaches, and so what a fading pad repaints. */
    static constexpr int kGlowMargin = 18;

    PadGridComponent();
    ~PadGridComponent() override;

    //==============================================================================
    // Empty until the owner sets them; an empty callback is skipped.
    std::function<void (VelocityMode)> onVelocityModeChanged;
    /** The latest touch strength of the platform, asked for when an event carries no valid
        pressure; negative when there is no reading. */
    std::function<float()> rawTouchProvider;
    std::function<void()> onModeMenu;
    /** A pad was tapped: its row-major index from 0 and the tap's velocity. */
    std::function<void (int padIndex, float velocity)> onPadHit;
    std::function<void (int delta)> onKitStep;
    std::function<juce::StringArray()> getKitNames;
    std::function<int()> getCurrentKit;
    std::function<void (int kitIndex)> onKitChosen;
    std::function<void()> onSplitVertical;
    std::function<void()> onSplitSideBySide;

    /** The touch calibration; the owner writes it directly. */
    bramble::PadTouchResponse touchResponse;

    /** Opens the pad panel mode menu through onModeMenu; public so that the owner can anchor the
        menu on it. */
    ModeMenuButton modeButton { "Pads" };

    //==============================================================================
    /** Rebuilds the pads when the size changes; each side is kept within 1..kMaxGridSide
        (rows are lettered A to P). New pads take the default labels. */
    void setGridSize (int newRows, int newCols);
    int getRows() const noexcept { return rows; }
    int getCols() const noexcept { return cols; }
    int getNumPads() const noexcept { return (int) pads.size(); }

    /** Null for an index outside the pads. */
    Pad* getPad (int index) const noexcept;

    /** Gives the first pads these labels; empty entries keep the label a pad has. */
    void setPadLabels (const juce::StringArray& labels);

    /** Lights a pad fired from a key or MIDI as a tap would, without calling onPadHit; an index
        outside the pads does nothing. */
    void flashPad (int index, float strength);

    /** Sets a pad's glow (clamped to 0..1, not a number counting as 0) and hover look with no
        fading, for staged scenes; an index outside the pads does nothing. */
    void setPadDisplayState (int index, float glow, bool hovered);

    void setKitName (const juce::String& name);
    juce::String getKitName() const { return kitButton.getButtonText(); }

    /** Shows the kit and velocity buttons in a header row (and the mode button with the keys
        button flag); without it the pads fill the panel. */
    void setKitSwitcherEnabled (bool enabled);
    void setKeysButtonVisible (bool visible);

    /** The split buttons' SVG icons, tinted; data that is null or of size 0 keeps the icon. */
    void setSplitIcons (const void* verticalData, int verticalSize, const void* sideBySideData, int sideBySideSize);

    /** Sets the mode and the velocity button's text and tooltip, without onVelocityModeChanged. */
    void setVelocityMode (VelocityMode mode);
    VelocityMode getVelocityMode() const noexcept { return velocityMode; }

    /** The velocity of a tap at the event's position in padBounds (the pad's own coordinates),
        by the velocity mode. */
    float velocityForTap (const juce::MouseEvent& event, juce::Rectangle<float> padBounds) const;

    /** 1 at the centre of r falling to 0.15 on its edge (a square measure) and outside it; 0.9
        for an empty r. */
    static float positionToVelocity (juce::Point<float> position, juce::Rectangle<float> r);

    /** The event's pressure when valid, else the provider's reading, else -1. */
    float rawTouchFor (const juce::MouseEvent& event) const;

    //==============================================================================
    /** The kit menu and what to do with its result, apart, so that tests can read the items and
        feed results without a window. The handler holds the panel weakly: after the panel is
        gone it does nothing. */
    struct KitMenu
    {
        juce::PopupMenu menu;
        std::function<void (int result)> handleResult;
    };

    /** One item per kit name (id = index + 1), the current kit ticked; no items without
        getKitNames. */
    KitMenu buildKitMenu();

    /** Shows the kit menu asynchronously at the kit button; nothing when it has no items. */
    void showKitMenu();

    //==============================================================================
    /** The clock the pads' fades run on (the framework's by default); it must outlive the
        pads' pending ticks. */
    void setClock (bramble::UiClock& newClock);

    /** The header's buttons, for the owner's tests and the gallery. */
    juce::TextButton& getVelocityButton() noexcept { return velocityButton; }
    ModeMenuButton& getKitButton() noexcept { return kitButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::function<float (const juce::MouseEvent&, juce::Rectangle<float>)> makeVelocityFunction();
    void buildPads();
    void stepVelocityMode();
    void updateModeButtonVisibility();

    VelocityMode velocityMode = touch;
    juce::TextButton velocityButton;
    bool keysButtonVisible = false;
    int rows = 4, cols = 4;
    std::vector<std::unique_ptr<Pad>> pads;
    bramble::CachedShadow glowShadow;
    bool kitSwitcherEnabled = false;
    juce::TextButton previousKitButton { "<" };
    juce::TextButton nextKitButton { ">" };
    ModeMenuButton kitButton;
    IconButton splitVerticalButton;
    IconButton splitSideBySideButton;
    bramble::UiClock* clock = &bramble::UiClock::framework();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadGridComponent)
};
