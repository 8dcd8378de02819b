/*
 * Checks the main component's cog menu by reading its lines and by passing result ids to its
 * handler, without a real click. The menu is fetched again before each look, since its learn tick
 * and its news count follow the component's state at that moment. Picks that open windows sit in a
 * second suite, which is skipped when there is no display.
 */
#include "MainComponentFixture.h"
#include "MenuLines.h"
#include "tests/ui/Snapshot.h"

#include "core/AppSettings.h"

#include <gtest/gtest.h>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;
using bramble::test::LogMark;
using bramble::test::MenuLine;
using bramble::test::menuLines;

TEST (MainComponentCogMenu, ItemsInOrderTheLearnTickAndTheUnseenNewsCount)
{
    AppSettings::get().setValue ("seenAnnouncements", "old");
    HostedMain h;

    const std::vector<MenuLine> plain {
        { "Controls (keyboard + MIDI)...", false },
        { "Learn mode (tap a control to bind)", false },
        { "---", false },
        { "News...", false },
        { "Settings...", false },
    };
    EXPECT_EQ (menuLines (Access::cogMenu (*h).menu), plain);

    // The learn item switches learn mode each time it is picked, and shows the tick while on.
    for (const bool expected : { true, false })
    {
        Access::cogMenu (*h).handleResult (2);
        EXPECT_EQ (Access::learnModeActive (*h), expected);
        EXPECT_EQ (menuLines (Access::cogMenu (*h).menu)[1].ticked, expected);
    }

    // The id "old" was stored as seen before the component was built, so of these four
    // announcements only a, b and c count: 3 new.
    for (const auto* id : { "old", "a", "b", "c" })
        Access::announcements (*h).push_back ({ id, "Title", "Message", {} });

    EXPECT_EQ (menuLines (Access::cogMenu (*h).menu)[3].text, "News (3 new)...");
}

TEST (MainComponentCogMenuOnDisplay, PicksReachTheirWindowsAndNothingOnceTheWindowIsGone)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "the windows need an X display";

    struct Case
    {
        int result;
        bool controls, settings;
    };

    for (const auto& c : { Case { 1, true, false }, Case { 3, false, true }, Case { 4, false, true }, Case { 0, false, false }, Case { 99, false, false } })
    {
        SCOPED_TRACE (c.result);
        HostedMain h;
        const auto cog = Access::cogMenu (*h);
        cog.handleResult (c.result);

        EXPECT_EQ (Access::controlsWindow (*h) != nullptr, c.controls);
        EXPECT_EQ (Access::settingsWindow (*h) != nullptr, c.settings);
        EXPECT_FALSE (Access::learnModeActive (*h));
    }

    HostedMain h;
    const auto cog = Access::cogMenu (*h);
    // The menu is kept while its component is destroyed, so a late pick must find the component
    // gone: 2 and 4, which switch learn mode and open the settings above, now leave no log line.
    h.main = nullptr;
    const LogMark after;
    cog.handleResult (2);
    cog.handleResult (4);
    EXPECT_TRUE (after.lines().isEmpty());
}

} // namespace
