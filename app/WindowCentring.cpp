/*
 * Works out where windows go and remembers the bounds it gave them. A window enters the placed
 * list through centre(), called directly or on a focus change; movement, peer and visibility
 * callbacks of the main component then run through that list again. Both ways of placing end in
 * placeWithin, which does the clamping.
 */
#include "app/WindowCentring.h"

#include <algorithm>

namespace
{
// Kept between a window and the screen's edges where it fits.
constexpr int kScreenMargin = 12;
} // namespace

//==============================================================================
WindowCentring::WindowCentring (juce::Component& mainToUse) : juce::ComponentMovementWatcher (&mainToUse), main (mainToUse)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

WindowCentring::~WindowCentring()
{
    // The desktop holds a plain pointer to this listener, so it has to be taken out before the
    // object goes.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

//==============================================================================
void WindowCentring::centre (juce::Component& window)
{
    // Drops entries of deleted windows and this window's earlier entry, so the list holds a window
    // once at most.
    placed.erase (std::remove_if (placed.begin(), placed.end(), [&window] (const Placed& p) { return p.window == nullptr || p.window == &window; }),
                  placed.end());

    window.setBounds (placementFor (window));
    placed.push_back ({ &window, window.getBounds() });
}

void WindowCentring::centreOnItsScreen (juce::Component& window)
{
    const auto screenBounds = window.getScreenBounds();

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenBounds))
    {
        const auto placed = placeWithin ({ window.getWidth(), window.getHeight() }, display->userArea.getCentre(), display->userArea);
        // Adds the distance on screen to the window's own position, which also suits coordinates
        // relative to a parent: at 10 locally and 110 on screen, with 300 wanted, it moves to 200.
        window.setTopLeftPosition (window.getPosition() + placed.getPosition() - screenBounds.getPosition());
    }
}

juce::Rectangle<int> WindowCentring::placeWithin (juce::Point<int> size, juce::Point<int> centre, juce::Rectangle<int> screen)
{
    auto room = screen.reduced (kScreenMargin);

    // One side too long for the margin gives it up on both axes.
    if (room.getWidth() < size.x || room.getHeight() < size.y)
        room = screen;

    // Larger than the screen: its top-left corner, where the title is, stays on it.
    const auto bounds = juce::Rectangle<int> (size.x, size.y).withCentre (centre);
    // The upper limit is applied first and the lower one last, so the left and top edges win. On a
    // screen from 0 to 1000, a width of 400 centred on 900 starts at 700 and is pulled back to 988
    // - 400 = 588; a width of 1200 gets the limit -200, then 0.
    return bounds.withPosition (juce::jmax (room.getX(), juce::jmin (bounds.getX(), room.getRight() - size.x)),
                                juce::jmax (room.getY(), juce::jmin (bounds.getY(), room.getBottom() - size.y)));
}

juce::Rectangle<int> WindowCentring::placementFor (const juce::Component& window) const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getPrimaryDisplay();
    auto centre = display != nullptr ? display->userArea.getCentre() : juce::Point<int>();

    if (main.isShowing())
    {
        centre = main.getScreenBounds().getCentre();
        display = displays.getDisplayForPoint (centre);
    }

    if (display == nullptr)
        return window.getBounds().withCentre (centre);

    return placeWithin ({ window.getWidth(), window.getHeight() }, centre, display->userArea);
}

void WindowCentring::placeAgain()
{
    for (auto& p : placed)
    {
        // A window moved since its placement stays where it was moved to.
        if (auto* window = p.window.getComponent(); window != nullptr && window->getBounds() == p.bounds)
        {
            window->setBounds (placementFor (*window));
            // Read back rather than assumed, because the next pass compares against what the
            // window really took.
            p.bounds = window->getBounds();
        }
    }
}

//==============================================================================
void WindowCentring::componentMovedOrResized (bool, bool)
{
    placeAgain();
}

void WindowCentring::componentPeerChanged()
{
    placeAgain();
}

void WindowCentring::componentVisibilityChanged()
{
    placeAgain();
}

void WindowCentring::globalFocusChanged (juce::Component* focused)
{
    auto* window = focused != nullptr ? dynamic_cast<juce::TopLevelWindow*> (focused->getTopLevelComponent()) : nullptr;

    if (window == nullptr || window == main.getTopLevelComponent() || window->getParentComponent() != nullptr)
        return;

    // Only a window not yet listed is placed, so regaining the focus does not pull back one the
    // user has moved.
    if (std::none_of (placed.begin(), placed.end(), [window] (const Placed& p) { return p.window == window; }))
        centre (*window);
}
