/*
 * Lays out sample buttons in a captioned grid, with a row below it for trying the hold button, the
 * flash and the scrim. The constructor fills two parallel arrays through add(), and resized()
 * pairs them by index. The section also listens to the hold button's mouse events and prints press
 * times, firings and, after the first paint, the button's position to standard output, where a
 * test can read them.
 */
#include "ButtonSection.h"

#include <iostream>

namespace
{
constexpr juce::uint32 kHeaderTint = 0xffa8c0d8;
constexpr int kCellWidth = 120;
constexpr int kCellHeight = 62;
constexpr int kColumns = 3;
} // namespace

// Appends the caption and the button at the same index of their arrays. The grid takes ownership
// through release(), and the cast restores the type that its Component pointer loses. The returned
// reference stays good while the grid holds the button, since a growing array moves only pointers.
template <typename Button>
Button& ButtonSection::add (std::unique_ptr<Button> button, const juce::String& caption)
{
    auto* label = captions.add (std::make_unique<juce::Label> (juce::String(), caption));
    label->setFont (12.0f);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, juce::Colour (0xff8d96a7));
    addAndMakeVisible (label);

    addAndMakeVisible (*button);
    return *static_cast<Button*> (grid.add (button.release()));
}

ButtonSection::ButtonSection()
{
    addAndMakeVisible (title);

    // Builds a flat button with an icon and no text, which resized() recognises by its empty text
    // and keeps narrow. Returning the reference lets a caller set one more property on the same
    // line.
    const auto icon = [this] (const char* name, const juce::String& caption, juce::Colour tint = juce::Colour (IconButton::kDefaultTint)) -> IconButton& {
        auto& b = add (std::make_unique<IconButton>(), caption);
        b.flat = true;
        b.setIconResource (name, tint);
        return b;
    };

    icon ("speaker_svg", "flat", juce::Colour (0xff737d91)).fitToDrawnBounds = true;
    icon ("speaker_muted_svg", "flat, on").setToggleState (true, juce::dontSendNotification);
    icon ("undo_svg", "disabled").setEnabled (false);

    auto& badge = icon ("midi_in_svg", "badge 3");
    badge.icon->replaceColour (juce::Colours::black, juce::Colour (0xffc4cad6));
    badge.badgeCount = 3;
    auto& manyBadge = icon ("midi_out_svg", "badge 12");
    manyBadge.icon->replaceColour (juce::Colours::black, juce::Colour (0xffc4cad6));
    manyBadge.badgeCount = 12;
    icon ("settings_svg", "chevron").showChevron = true;

    auto& playAll = add (std::make_unique<IconButton> ("Play All"), "icon and text");
    playAll.flat = true;
    playAll.setIconResource ("play_svg", juce::Colour (kHeaderTint));

    auto& panel = add (std::make_unique<IconButton> ("Panel"), "solid, on");
    panel.setIconResource ("pads_svg", juce::Colour (kHeaderTint));
    panel.setClickingTogglesState (true);
    panel.setToggleState (true, juce::dontSendNotification);

    // The grid owns this button and none is removed from it, so the pointer stays valid for the
    // flash handler below.
    flashTarget = &icon ("stop_svg", "flash target");
    flashTarget->fitToDrawnBounds = true;
    icon ("grid_svg", "grid");
    icon ("fullscreen_svg", "fullscreen");
    icon ("fullscreen_exit_svg", "exit fullscreen");
    icon ("splitv_svg", "split v");
    icon ("splith_svg", "split h");
    icon ("metronome_svg", "metronome");

    add (std::make_unique<IconButton> ("No icon"), "text only");
    add (std::make_unique<ModeMenuButton> ("Pads"), "mode menu");
    add (std::make_unique<ModeMenuButton> ("Electronic kit with a long name"), "mode menu, long");

    add (std::make_unique<PadFaceButton> ("A"), "pad face");
    add (std::make_unique<PadFaceButton> ("Fill"), "pad face, on").setToggleState (true, juce::dontSendNotification);
    auto& ending = add (std::make_unique<PadFaceButton> ("Ending"), "pad face, disabled on");
    ending.setToggleState (true, juce::dontSendNotification);
    ending.setEnabled (false);

    add (std::make_unique<ProjectPanel>(), "loop menu");

    holdButton.flat = true;
    holdButton.fitToDrawnBounds = true;
    holdButton.iconScale = 0.6f;
    holdButton.setIconResource ("clear_svg");
    holdButton.setTooltip ("Clear (hold)");
    holdButton.onHold = [this] {
        ++holdFires;
        holdCount.setText ("Hold fired " + juce::String (holdFires) + " times", juce::dontSendNotification);
        std::cout << "hold fired " << holdFires << std::endl;
    };
    // With false, only events on the button itself are reported, not those of its children. They
    // arrive in the same mouseDown() and mouseUp() as the section's own clicks, hence the
    // eventComponent checks there.
    holdButton.addMouseListener (this, false);
    addAndMakeVisible (holdButton);

    holdCount.setText ("Hold fired 0 times", juce::dontSendNotification);
    addAndMakeVisible (holdCount);

    flashButton.onClick = [this] { flashTarget->flashPressed(); };
    addAndMakeVisible (flashButton);

    scrimButton.onClick = [this] {
        if (auto* top = getTopLevelComponent())
        {
            // The scrim becomes a child of the top-level component so that it covers the whole
            // window rather than this section. Adding it again on a later click changes nothing,
            // as it already has that parent.
            top->addChildComponent (scrim);
            scrim.setBounds (top->getLocalBounds());
            scrim.setVisible (true);
            scrim.toFront (false);
            // The section, and the scrim with it, can be deleted within the 1.5 seconds, so the
            // timer holds a SafePointer instead of this.
            juce::Timer::callAfterDelay (1500, [safe = juce::Component::SafePointer<ModalScrim> (&scrim)] {
                if (safe != nullptr)
                    safe->setVisible (false);
            });
        }
    };
    addAndMakeVisible (scrimButton);
}

void ButtonSection::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &holdButton)
        holdPressedAtMs = juce::Time::getMillisecondCounterHiRes();
}

void ButtonSection::mouseUp (const juce::MouseEvent& e)
{
    // The time runs from press to release as delivered here, whether or not the hold fired in
    // between.
    if (e.eventComponent == &holdButton)
        std::cout << "hold button released after "
                  << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - holdPressedAtMs) << " ms" << std::endl;
}

void ButtonSection::paint (juce::Graphics& g)
{
    // The first paint means the window is on the screen.
    if (! positionReported)
    {
        // Set before the call is posted, so further paints that come before it runs do not post it
        // again. The SafePointer covers a section deleted in the meantime.
        positionReported = true;
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ButtonSection> (this)] {
            if (safe != nullptr)
                safe->reportHoldButtonPosition();
        });
    }

    g.setColour (juce::Colours::white.withAlpha (0.04f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
}

void ButtonSection::resized()
{
    auto area = getLocalBounds().reduced (10);
    title.setBounds (area.removeFromTop (26));

    for (int i = 0; i < grid.size(); ++i)
    {
        // Cells fill row by row: index 7 lies in column 1 and row 2, which is 120 to the right and
        // 124 down.
        const juce::Rectangle<int> cell (area.getX() + (i % kColumns) * kCellWidth, area.getY() + (i / kColumns) * kCellHeight,
                                         kCellWidth, kCellHeight);
        auto inner = cell.reduced (6, 2);
        // The reduced cell is 108 by 58; the caption takes 16 and leaves 42, enough for the
        // tallest button at 40.
        captions[i]->setBounds (inner.removeFromBottom (16));

        auto* component = grid[i];
        // Icon buttons without text are 40 wide, and everything else gets the full 108. The null
        // test comes first, so the static_cast is reached only for a real IconButton.
        const auto wide = dynamic_cast<IconButton*> (component) == nullptr || static_cast<IconButton*> (component)->getButtonText().isNotEmpty();
        const auto height = dynamic_cast<PadFaceButton*> (component) != nullptr ? 40 : 36;
        component->setBounds (inner.withSizeKeepingCentre (wide ? inner.getWidth() : 40, height));
    }

    // Rounds up so that a part-filled last row keeps its height: 22 buttons give 24 / 3 = 8 rows,
    // and the hold row starts 8 * 62 + 8 = 504 below the grid's top.
    const auto rows = (grid.size() + kColumns - 1) / kColumns;
    area.removeFromTop (rows * kCellHeight + 8);

    auto holdRow = area.removeFromTop (44);
    holdButton.setBounds (holdRow.removeFromLeft (44));
    holdRow.removeFromLeft (10);
    holdCount.setBounds (holdRow.removeFromLeft (170));
    // The 44 high row less 6 at the top and bottom leaves these buttons 32 high.
    flashButton.setBounds (holdRow.removeFromLeft (60).reduced (0, 6));
    holdRow.removeFromLeft (8);
    scrimButton.setBounds (holdRow.removeFromLeft (60).reduced (0, 6));
}

void ButtonSection::reportHoldButtonPosition()
{
    // In the X server's pixels: logical screen position times the user-interface scale.
    const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    // At a scale of 1.5 a centre at 200, 100 is printed as 300, 150. The conversion to float comes
    // before the scaling, so rounding happens only once, when printing.
    const auto centre = holdButton.localPointToGlobal (holdButton.getLocalBounds().getCentre()).toFloat() * scale;
    std::cout << "hold button at " << juce::roundToInt (centre.x) << " " << juce::roundToInt (centre.y) << std::endl;
}
