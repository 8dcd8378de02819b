#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

//==============================================================================
/**
    Hands the keyboard focus back to a window's main component when another of the program's
    windows (a call-out, menu, alert or dialog) closes while it held the focus. Without a window
    manager nothing else does: the window system gives the focus to no window, and keys reach
    nothing until a click.

    The focus moves while the closing window is still on screen, so that no key falls between
    the two: to the front modal window that remains, else to the owner when it is the active
    window then (the program is in front, the owner's window shows and is not minimised). The
    owner also takes it from one of its children, such as the button that opened a call-out,
    which would take Space and Return for itself; a focus in another window stays there. (The
    framework gives the owner's window itself the focus when the window system reports it
    active again; the window hands it on to its content.)

    The program's windows are watched from when they take the focus or are first seen on the
    desktop, which is looked at several times a second; tooltips are left alone. Message
    thread only.
*/
class KeyboardFocusReturn : private juce::FocusChangeListener,
                            private juce::ComponentListener,
                            private juce::Timer
{
public:
    explicit KeyboardFocusReturn (juce::Component& owner);
    ~KeyboardFocusReturn() override;

    /** Where the focus goes when closing goes, or nullptr where it stays. Message thread. */
    juce::Component* successorOf (const juce::Component& closing) const;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;
    void timerCallback() override;

    void watch (juce::Component& window);
    void unwatch (juce::Component& window);
    void windowClosing (juce::Component& window);

    juce::Component& owner;
    std::vector<juce::Component::SafePointer<juce::Component>> watched;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardFocusReturn)
};
