/*
 * Turns lists of ports into rows of toggles, and clicks back into lists of hidden keys.
 * setSections rebuilds the widgets and resized stacks them down the scrolled content. A click on a
 * toggle or on a block's two buttons ends in report, which reads the toggles as the panel's only
 * record of what is visible and passes the result to onHiddenPortsChanged.
 */
#include "settings/PortVisibilityPanel.h"

namespace
{
constexpr int kMargin = 18;
constexpr int kLabelY = 12;
constexpr int kLabelHeight = 44;
constexpr int kFirstBlockY = 62;
constexpr int kHeaderHeight = 34;
constexpr int kButtonWidth = 86;
constexpr int kButtonGap = 8;
constexpr int kButtonY = 3;
constexpr int kButtonHeight = 28;
constexpr int kFirstToggleY = 38;
constexpr int kToggleHeight = 32;
constexpr int kBlockGap = 14;

const juce::Colour kExplanationColour { 0xffaab4bc };
const juce::Colour kTitleColour { 0xfff2f6f8 };
} // namespace

//==============================================================================
PortVisibilityPanel::PortVisibilityPanel()
{
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    explanation.setText ("Untick anything you do not want in the track and Harmonizer menus. Hidden ports still "
                         "work, and a track keeps showing a port it is using.",
                         juce::dontSendNotification);
    explanation.setColour (juce::Label::textColourId, kExplanationColour);
    explanation.setJustificationType (juce::Justification::topLeft);
    content.addAndMakeVisible (explanation);
}

PortVisibilityPanel::~PortVisibilityPanel()
{
    blocks.clear();
    viewport.setViewedComponent (nullptr, false);
}

//==============================================================================
void PortVisibilityPanel::setSections (std::vector<Section> sections)
{
    // Deleting the old widgets also takes them out of content, since a JUCE component leaves its
    // parent when it is destroyed.
    blocks.clear();

    for (auto& section : sections)
    {
        if (section.ports.empty())
            continue;

        auto* block = blocks.add (new SectionRows());
        block->settingsKey = section.settingsKey;

        block->title.setText (section.title, juce::dontSendNotification);
        block->title.setFont (juce::Font (16.0f, juce::Font::bold));
        block->title.setColour (juce::Label::textColourId, kTitleColour);
        content.addAndMakeVisible (block->title);

        // The plain pointer stays good while the array grows, because the OwnedArray holds each
        // block on the heap.
        block->showAllButton.onClick = [this, block] { setAll (*block, true); };
        block->hideAllButton.onClick = [this, block] { setAll (*block, false); };
        content.addAndMakeVisible (block->showAllButton);
        content.addAndMakeVisible (block->hideAllButton);

        for (auto& port : section.ports)
        {
            auto* toggle = block->toggles.add (new juce::ToggleButton (port.label));
            toggle->setToggleState (port.visible, juce::dontSendNotification);
            toggle->onClick = [this, block] { report (*block); };
            // Toggles and portKeys grow together, so index i is the same port in both; report
            // relies on this.
            block->portKeys.add (port.key);
            content.addAndMakeVisible (toggle);
        }
    }

    // The panel's size has not changed, so JUCE would not lay out the new rows by itself.
    resized();
}

void PortVisibilityPanel::setAll (SectionRows& block, bool visible)
{
    // Set silently, so ten toggles give one report, not ten. The block may be gone once report
    // returns, so nothing may use it after that.
    for (auto* toggle : block.toggles)
        toggle->setToggleState (visible, juce::dontSendNotification);

    report (block);
}

void PortVisibilityPanel::report (const SectionRows& block)
{
    juce::StringArray hidden;

    for (int i = 0; i < block.toggles.size(); ++i)
        if (! block.toggles[i]->getToggleState())
            hidden.add (block.portKeys[i]);

    // Copies: the callback may replace the blocks.
    const auto settingsKey = block.settingsKey;
    const auto portKeys = block.portKeys;

    if (onHiddenPortsChanged)
        onHiddenPortsChanged (settingsKey, portKeys, hidden);
}

//==============================================================================
void PortVisibilityPanel::resized()
{
    viewport.setBounds (getLocalBounds());

    const auto w = viewport.getWidth() - viewport.getScrollBarThickness();
    const auto c = juce::jmax (0, w - 2 * kMargin);

    explanation.setBounds (kMargin, kLabelY, c, kLabelHeight);

    auto y = kFirstBlockY;

    for (auto* block : blocks)
    {
        auto header = juce::Rectangle<int> (kMargin, y, c, kHeaderHeight);
        // Each call cuts its piece off the right end of header and the title gets the rest: with c
        // = 400 that is 400 - 86 - 8 - 86 = 220.
        const auto buttonArea = [&header] (int width) {
            return header.removeFromRight (juce::jmin (width, header.getWidth())).withY (header.getY() + kButtonY).withHeight (kButtonHeight);
        };

        block->hideAllButton.setBounds (buttonArea (kButtonWidth));
        buttonArea (kButtonGap);
        block->showAllButton.setBounds (buttonArea (kButtonWidth));
        block->title.setBounds (header);

        auto toggleY = y + kFirstToggleY;

        for (auto* toggle : block->toggles)
        {
            toggle->setBounds (kMargin, toggleY, c, kToggleHeight);
            toggleY += kToggleHeight;
        }

        // A block of three ports at y = 62 has toggles at 100, 132 and 164, which end at 196, so
        // the next block starts at 210.
        y = toggleY + kBlockGap;
    }

    content.setSize (juce::jmax (0, w), y);
}
