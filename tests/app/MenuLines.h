#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace bramble::test
{

//==============================================================================
/** A menu item as a test compares it: its text ("---" for a separator) and its tick. */
struct MenuLine
{
    juce::String text;
    bool ticked;

    bool operator== (const MenuLine&) const = default;
};

/** The items of a menu's top level, in order. */
inline std::vector<MenuLine> menuLines (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        lines.push_back ({ it.getItem().isSeparator ? juce::String ("---") : it.getItem().text, it.getItem().isTicked });

    return lines;
}

} // namespace bramble::test
