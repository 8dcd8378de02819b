/*
 * Checks where windows are placed over the main window. The first test feeds a pure placement
 * function with sizes, centres and a screen rectangle. The second needs a display and drives real
 * windows through WindowCentring, from a prompt opened before the main window is showing to a
 * dialog that is moved away. It pumps the message loop where a result may arrive later, and checks
 * straight after the call where it must be there at once.
 */
#include "app/WindowCentring.h"
#include "ui/PromptWindow.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

namespace
{

bool pumpUntil (const std::function<bool()>& predicate, int timeoutMs = 3000)
{
    return bramble::test::pumpMessagesUntil (predicate, timeoutMs);
}

std::unique_ptr<PromptWindow> makePrompt()
{
    return std::make_unique<PromptWindow> ("Restore autosave?", "A question of a few words.", juce::MessageBoxIconType::QuestionIcon,
                                           std::vector<PromptWindow::Choice> { { "Restore", 1 }, { "Discard", 2 } }, 1);
}

bool centredOn (const juce::Component& window, const juce::Component& main)
{
    // Centres are whole pixels, so halving an odd width or height can shift them; up to two pixels
    // apart still counts as centred.
    return window.getScreenBounds().getCentre().getDistanceFrom (main.getScreenBounds().getCentre()) <= 2;
}

} // namespace

//==============================================================================
TEST (WindowCentring, AWindowIsCentredAndKeptOnTheScreen)
{
    const juce::Rectangle<int> screen (0, 0, 1600, 900);

    struct Case
    {
        const char* name;
        juce::Point<int> size, centre;
        juce::Rectangle<int> expected;
    };

    // A window keeps 12 pixels from the edges when it has room. At centre (1590, 890) a 400 by 200
    // window would start at (1390, 790), but starts at 1600 - 12 - 400 = 1188 and 900 - 12 - 200 =
    // 688.
    const Case cases[] = {
        { "in the middle", { 400, 200 }, { 800, 450 }, { 600, 350, 400, 200 } },
        { "off the top-left corner", { 400, 200 }, { 50, 20 }, { 12, 12, 400, 200 } },
        { "off the bottom-right corner", { 400, 200 }, { 1590, 890 }, { 1188, 688, 400, 200 } },
        { "as wide as the screen, no room for the margin", { 1600, 200 }, { 900, 450 }, { 0, 350, 1600, 200 } },
        { "larger than the screen: its top-left stays on it", { 2000, 1000 }, { 800, 450 }, { 0, 0, 2000, 1000 } },
        { "beyond the right edge", { 400, 200 }, { 1700, 100 }, { 1188, 12, 400, 200 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (WindowCentring::placeWithin (c.size, c.centre, screen), c.expected) << c.name;
}

TEST (WindowCentringOnDisplay, QuestionsAndDialogsOpenCentredOnTheMainWindowAndFollowItUntilMoved)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    // A main component whose window comes on screen only after the question is up, as at a start
    // behind the splash.
    juce::Component main;
    main.setWantsKeyboardFocus (true);
    main.setSize (850, 600);
    WindowCentring centring (main);

    auto safePrompt = PromptWindow::show (makePrompt(), nullptr, &main);
    ASSERT_TRUE (pumpUntil ([&] { return safePrompt != nullptr && safePrompt->hasKeyboardFocus (true); }));
    auto& prompt = *safePrompt;

    main.setTopLeftPosition (365, 140);
    main.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    main.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return main.isShowing(); }));
    EXPECT_TRUE (pumpUntil ([&] { return centredOn (prompt, main); })) << prompt.getScreenBounds().toString();

    // A dialog handed in is centred at once.
    juce::DialogWindow dialog ("Settings", juce::Colours::black, true, true);
    dialog.setSize (500, 400);
    centring.centre (dialog);
    EXPECT_TRUE (centredOn (dialog, main)) << dialog.getBounds().toString();

    // Both follow the main window, until something else moves one of them.
    main.setBounds (200, 100, 900, 700);
    EXPECT_TRUE (centredOn (prompt, main)) << prompt.getScreenBounds().toString();
    EXPECT_TRUE (centredOn (dialog, main)) << dialog.getBounds().toString();

    // The dialog moves by itself here, so the main window's next move must leave it at (10, 10)
    // while the prompt still follows.
    dialog.setTopLeftPosition (10, 10);
    main.setTopLeftPosition (250, 120);
    EXPECT_EQ (dialog.getPosition(), juce::Point<int> (10, 10));
    EXPECT_TRUE (centredOn (prompt, main));

    prompt.exitModalState (1);
    // The prompt is gone once the safe pointer reads null; the prompt reference must not be used
    // after that.
    pumpUntil ([&] { return safePrompt == nullptr; });
    main.removeFromDesktop();
}
