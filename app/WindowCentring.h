#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

//==============================================================================
/**
    Centres the program's alerts and dialog windows on the main component and keeps them on
    screen: each window is placed when it is handed in or first takes the keyboard focus, and
    placed again when the main component moves, resizes or comes on screen, unless something
    else has moved the window since. A main component not on screen yet stands for the middle of
    the main display. Call-outs and menus, which place themselves at what opened them, are left
    alone.

    Message thread only.
*/
class WindowCentring : private juce::ComponentMovementWatcher,
                       private juce::FocusChangeListener
{
public:
    explicit WindowCentring (juce::Component& main);
    ~WindowCentring() override;

    /** Places window now and from then on. */
    void centre (juce::Component& window);

    /** Centres window on the display that holds most of it, within that display's user area. */
    static void centreOnItsScreen (juce::Component& window);

    /** Bounds of a size centred on centre, moved to lie within screen as far as it fits. */
    static juce::Rectangle<int> placeWithin (juce::Point<int> size, juce::Point<int> centre, juce::Rectangle<int> screen);

private:
    void componentMovedOrResized (bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    void globalFocusChanged (juce::Component* focused) override;

    void placeAgain();
    juce::Rectangle<int> placementFor (const juce::Component& window) const;

    struct Placed
    {
        juce::Component::SafePointer<juce::Component> window;
        juce::Rectangle<int> bounds;
    };

    juce::Component& main;
    std::vector<Placed> placed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowCentring)
};
