/*
 * Follows the program's other top-level windows and moves the keyboard focus on when one of them
 * is hidden or deleted. Focus changes and a timed desktop scan feed one watch list; the component
 * callbacks of the windows on it lead to windowClosing, which asks successorOf for the next
 * holder. The list holds safe pointers, so a window that has gone reads as null.
 */
#include "app/KeyboardFocusReturn.h"

#include "app/WindowSystemFocus.h"

#include <algorithm>

namespace
{
// At 20 scans a second, a visible window that never takes the focus is noticed after about 50 ms.
constexpr int kDesktopScanHz = 20;

bool isWithin (const juce::Component* component, const juce::Component& window)
{
    return component != nullptr && (component == &window || window.isParentOf (component));
}
} // namespace

//==============================================================================
KeyboardFocusReturn::KeyboardFocusReturn (juce::Component& ownerToUse) : owner (ownerToUse)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    startTimerHz (kDesktopScanHz);
}

KeyboardFocusReturn::~KeyboardFocusReturn()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    // Windows that outlive this object would otherwise go on calling a destroyed listener.
    for (auto& window : watched)
        if (auto* component = window.getComponent())
            component->removeComponentListener (this);
}

//==============================================================================
juce::Component* KeyboardFocusReturn::successorOf (const juce::Component& closing) const
{
    // With another program in front, taking the focus would pull the user's keys away from it.
    if (! juce::Process::isForegroundProcess())
        return nullptr;

    // A focus outside the closing window stays put, unless a child of the owner has it. No focus
    // at all lets the search go on.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
        focused != nullptr && ! isWithin (focused, closing) && (focused == &owner || ! owner.isParentOf (focused)))
        return nullptr;

    auto& modal = *juce::ModalComponentManager::getInstance();

    // Index 0 is the front modal component. The first one outside the closing window decides: if
    // it is not showing, the result is null and the owner behind it is not tried.
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* front = modal.getModalComponent (i); front != nullptr && ! isWithin (front, closing))
            return front->isShowing() ? front : nullptr;

    if (! owner.isShowing())
        return nullptr;

    if (auto* peer = owner.getPeer(); peer == nullptr || peer->isMinimised())
        return nullptr;

    return &owner;
}

//==============================================================================
void KeyboardFocusReturn::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr)
        return;

    auto* window = focused->getTopLevelComponent();

    if (window != nullptr && window != owner.getTopLevelComponent() && dynamic_cast<juce::TooltipWindow*> (window) == nullptr)
        watch (*window);
}

void KeyboardFocusReturn::timerCallback()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window != owner.getTopLevelComponent() && window->isVisible()
                                                     && dynamic_cast<juce::TooltipWindow*> (window) == nullptr)
            watch (*window);
}

void KeyboardFocusReturn::componentVisibilityChanged (juce::Component& component)
{
    // Called before the hidden window leaves the screen.
    if (! component.isVisible())
        windowClosing (component);
}

void KeyboardFocusReturn::componentBeingDeleted (juce::Component& component)
{
    // Called before the window leaves the screen; a hidden one was handled when it was hidden.
    if (component.isVisible())
        windowClosing (component);

    unwatch (component);
}

//==============================================================================
void KeyboardFocusReturn::watch (juce::Component& window)
{
    watched.erase (std::remove_if (watched.begin(), watched.end(), [] (const auto& w) { return w == nullptr; }), watched.end());

    // The scan offers the same open window again on each tick, so one already listed is skipped.
    if (std::any_of (watched.begin(), watched.end(), [&window] (const auto& w) { return w.getComponent() == &window; }))
        return;

    watched.emplace_back (&window);
    window.addComponentListener (this);
}

void KeyboardFocusReturn::unwatch (juce::Component& window)
{
    window.removeComponentListener (this);
    watched.erase (std::remove_if (watched.begin(), watched.end(), [&window] (const auto& w) { return w == nullptr || w.getComponent() == &window; }),
                   watched.end());
}

void KeyboardFocusReturn::windowClosing (juce::Component& window)
{
    if (auto* next = successorOf (window))
    {
        // The native window is asked for first: the framework's focus alone brings no keys while
        // the window system sends them elsewhere.
        if (auto* peer = next->getPeer())
            takeWindowSystemFocus (*peer);

        next->grabKeyboardFocus();
    }
}
