#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

//==============================================================================
/**
    The Ports page of the settings window: a scrolling list of blocks (audio inputs, MIDI inputs,
    MIDI outputs), each with a title, "Show all", "Hide all" and one toggle per port. Every change
    in a block is reported at once with the block's hidden keys; the owner stores them and
    refills its menus. Message thread.
*/
class PortVisibilityPanel : public juce::Component
{
public:
    /** One row: the toggle's text, the key kept in the hidden list, and whether the port shows
        in the menus (toggle on). */
    struct Port
    {
        juce::String label;
        juce::String key;
        bool visible = true;
    };

    /** One block: its heading, the settings key of its hidden list and its rows in order. */
    struct Section
    {
        juce::String title;
        juce::String settingsKey;
        std::vector<Port> ports;
    };

    /** The widgets of one block; all are children of the content component. */
    struct SectionRows
    {
        juce::String settingsKey;
        juce::Label title;
        juce::TextButton showAllButton { "Show all" };
        juce::TextButton hideAllButton { "Hide all" };
        juce::OwnedArray<juce::ToggleButton> toggles;
        juce::StringArray portKeys;
    };

    PortVisibilityPanel();
    ~PortVisibilityPanel() override;

    /** Replaces every block (a section without ports gets none) and lays the panel out. Sets
        the toggles without reporting anything.
    */
    void setSections (std::vector<Section> sections);

    void resized() override;

    /** After every change in a block: its settings key, all its port keys in row order, and
        the keys of its toggles that are off, in row order.
    */
    std::function<void (const juce::String& settingsKey, const juce::StringArray& sectionPortKeys,
                        const juce::StringArray& hiddenKeys)>
        onHiddenPortsChanged;

    juce::Viewport viewport;
    juce::Component content;
    juce::Label explanation;
    juce::OwnedArray<SectionRows> blocks;

private:
    void setAll (SectionRows& block, bool visible);
    void report (const SectionRows& block);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PortVisibilityPanel)
};
