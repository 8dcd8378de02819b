#pragma once

#include "panels/HarmonyKeysComponent.h"
#include "tests/ui/Snapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bramble::test
{

//==============================================================================
/** Clicks button as the framework does for a real click (posted, then handled) and waits for
    it to be handled; a disabled button does nothing, as it would on screen. Returns whether it
    was clicked.
*/
/** Runs the message loop until predicate holds (5 s at most, stretched); returns its last answer. */
inline bool pumpUntil (const std::function<bool()>& predicate)
{
    return bramble::test::pumpMessagesUntil (predicate, 5000);
}

inline bool clickIfEnabled (juce::Button& button)
{
    if (! button.isEnabled())
        return false;

    auto clicked = false;
    const auto previous = button.onClick;
    button.onClick = [&] {
        clicked = true;

        if (previous)
            previous();
    };

    button.triggerClick();
    pumpUntil ([&] { return clicked; });
    button.onClick = previous;
    return clicked;
}

/** Sizes keyboard so that its keys area is width x height. */
inline void setKeysAreaSize (HarmonyKeysComponent& keyboard, int width, int height)
{
    keyboard.setSize (width + 24, height + 58);
}

/** The laid-out key of note, or null. */
inline const HarmonyKeysComponent::Key* findKey (const HarmonyKeysComponent& keyboard, int note)
{
    for (const auto& key : keyboard.getKeys())
        if (key.note == note)
            return &key;

    return nullptr;
}

/** A point that hits only the key of note: low on a white key (below the black keys), in the
    middle of a black one.
*/
inline juce::Point<float> pointOn (const HarmonyKeysComponent& keyboard, int note)
{
    const auto* key = findKey (keyboard, note);

    if (key == nullptr)
        return {};

    const auto& b = key->bounds;
    return key->isBlack ? b.getCentre() : juce::Point<float> (b.getCentreX(), b.getBottom() - 4.0f);
}

} // namespace bramble::test
