/*
 * Drives MainComponent's web services, namely usage statistics, news and feedback, against a
 * loopback server and checks requests, stored settings and visible state together. ServicesFixture
 * points the clients at the server before the component is built, and tears the component down
 * while the server still runs. Clicks and answers arrive through the message loop, so a test acts,
 * pumps, and then looks. Where a result can be observed it polls with pumpUntil; where nothing
 * must change it waits a fixed time. Tests that need windows or keyboard focus skip themselves
 * without a display.
 */
#include "MainComponentFixture.h"

#include "core/AppSettings.h"
#include "core/DesktopOpener.h"
#include "services/LoopbackServer.h"
#include "services/WebService.h"
#include "settings/SettingsPanel.h"
#include "ui/MessageWaits.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>

using Access = MainComponentTestAccess;
using bramble::test::LogMark;
using bramble::test::object;
using bramble::test::pumpUntil;
using State = FeedbackPanel::State;

namespace
{
/** Delivers what the last step posted: the clicks, closes and deletions it queued. */
void pump()
{
    EXPECT_TRUE (bramble::test::runPendingMessages());
}

/** Runs the message loop for ms: time for an answer the test cannot watch (one that must
    change nothing) to arrive.
*/
void pumpFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (bramble::test::scaledMs (ms));
}

/** Points the web clients at a loopback server and forgets the user's choices. */
struct ScopedServiceAddress
{
    // The server must already be running, as its address is read here. The keys are cleared on
    // entry, not on exit, so a test starts without choices left over from the one before it.
    explicit ScopedServiceAddress (const bramble::test::LoopbackServer& server)
    {
        for (const auto* key : { "analyticsEnabled", "analyticsConsentChosen", "analyticsInstallId", "seenAnnouncements" })
            AppSettings::get().removeValue (key);

        setenv (bramble::WebService::kAddressVariable, server.getAddress().toRawUTF8(), 1);
    }

    ~ScopedServiceAddress() { unsetenv (bramble::WebService::kAddressVariable); }
};

/** A main component (screenshot mode: no timers) whose clients talk to a loopback server. */
struct ServicesFixture
{
    // The component goes first and its queued deletions are delivered here, while the server and
    // the address variable are still in place; member destruction follows afterwards.
    ~ServicesFixture()
    {
        main.main.reset();
        pump();
    }

    // Returns the matching requests in the order the server holds them, so getLast on the result
    // is the newest one for that path.
    juce::Array<juce::var> requestsTo (const juce::String& path) const
    {
        juce::Array<juce::var> found;

        for (const auto& request : server.requests())
            if (request["path"].toString() == path)
                found.add (request);

        return found;
    }

    /** The usage events the server received, once everything queued before now has been sent:
        a marker posted through the same one-thread client arrives after them.
    */
    juce::Array<juce::var> settledEvents()
    {
        // Needs a live component, because the marker goes through its analytics client. Markers
        // are filtered out below, including those left by earlier calls, so a test may call this
        // more than once.
        Access::analytics (*main).post (R"({"marker": true})");
        EXPECT_TRUE (pumpUntil ([this] {
            for (const auto& request : requestsTo ("/v1/events"))
                if (request["json"]["marker"])
                    return true;
            return false;
        }));

        juce::Array<juce::var> events;

        for (const auto& request : requestsTo ("/v1/events"))
            if (! request["json"]["marker"])
                events.add (request["json"]);

        return events;
    }

    // Declaration order matters: the address needs the server, and the component must be built
    // after the address variable is set. Destruction runs the other way round.
    bramble::test::LoopbackServer server;
    ScopedServiceAddress address { server };
    bramble::test::HostedMain main { true };
};

// As the window's peer delivers a key: the focused component first, then its parents.
void press (const juce::KeyPress& key)
{
    // Stops at the first component that reports the key as used. With nothing focused no key is
    // delivered, so callers depend on the window having taken focus.
    for (auto* target = juce::Component::getCurrentlyFocusedComponent(); target != nullptr; target = target->getParentComponent())
        if (target->keyPressed (key))
            break;

    pump();
}

// Ids go into the JSON unescaped, so use plain text. Id "a" produces the title "T a" and the
// message "M a", which the news page test reads back. No ids give an empty but valid list.
void serveNews (bramble::test::LoopbackServer& server, const juce::StringArray& ids)
{
    juce::StringArray items;

    for (const auto& id : ids)
        items.add ("{\"id\": \"" + id + "\", \"title\": \"T " + id + "\", \"message\": \"M " + id + "\"}");

    server.answer ("/announcements.json", object ({ { "body", "{\"announcements\": [" + items.joinIntoString (", ") + "]}" } }));
}

// The second wait compares item counts, not ids. Give consecutive fetches lists of different
// lengths, or the old list already satisfies it before the new one has arrived.
bool fetchNews (MainComponent& main, bramble::test::LoopbackServer& server, const juce::StringArray& ids)
{
    serveNews (server, ids);
    // Counted before the fetch starts; taken later, the request might already be included and the
    // wait would not end.
    const auto before = server.requests().size();
    Access::fetchAnnouncements (main);

    // The list is in once the request was served and its answer delivered.
    return pumpUntil ([&] { return server.requests().size() > before; }) && pumpUntil ([&] { return (int) Access::announcements (main).size() == ids.size(); });
}
} // namespace

//==============================================================================
TEST (MainComponentServicesOnDisplay, OnlySureSendStatsTurnsUsageEventsOn)
{
    // The prompt is a real window and two of the answers are key presses that need keyboard focus.
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    struct Way
    {
        const char* name;
        // Button answers use the prompt handed in, while Escape and Return ignore it and go
        // through whichever component has focus, as real typing would.
        std::function<void (PromptWindow&)> answer;
        bool yes;
    };

    const Way ways[] = {
        { "Sure, send stats", [] (PromptWindow& p) { p.getButtonFor (2)->triggerClick(); }, true },
        { "No thanks", [] (PromptWindow& p) { p.getButtonFor (1)->triggerClick(); }, false },
        { "Escape", [] (PromptWindow&) { press (juce::KeyPress (juce::KeyPress::escapeKey)); }, false },
        { "Return", [] (PromptWindow&) { press (juce::KeyPress (juce::KeyPress::returnKey)); }, false },
        { "close", [] (PromptWindow& p) { p.userTriedToCloseWindow(); }, false },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        // A new fixture per answer, because an answer is stored and would keep the question from
        // being asked again.
        ServicesFixture f;
        auto& main = *f.main;
        main.maybeAskAnalyticsConsent();
        pump();

        auto* prompt = Access::consentPrompt (main);
        ASSERT_NE (prompt, nullptr);
        EXPECT_EQ (prompt->getName(), "Help improve Brambletune?");
        ASSERT_NE (prompt->getButtonFor (1), nullptr);
        EXPECT_EQ (prompt->getButtonFor (1)->getButtonText(), "No thanks");
        EXPECT_EQ (prompt->getButtonFor (2)->getButtonText(), "Sure, send stats");
        // Focus starts on the refusing button, which is why Return counts as a no in the table
        // above.
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), prompt->getButtonFor (1));

        // Asking again while it shows opens no second question.
        main.maybeAskAnalyticsConsent();
        // The same pointer means the same window; a replaced prompt would show up as a different
        // one.
        EXPECT_EQ (Access::consentPrompt (main), prompt);

        // Answering closes the window, so the prompt pointer is not used after this; the checks
        // ask Access again.
        way.answer (*prompt);
        pump();
        EXPECT_EQ (Access::consentPrompt (main), nullptr);

        EXPECT_TRUE (Access::analytics (main).isConsentChosen());
        EXPECT_EQ (Access::analytics (main).isEnabled(), way.yes);
        EXPECT_TRUE (AppSettings::get().getBoolValue ("analyticsConsentChosen", false));
        // The default is the opposite of what is expected, so a missing key fails the check. For
        // "No thanks" the default is true and just a stored false passes.
        EXPECT_EQ (AppSettings::get().getBoolValue ("analyticsEnabled", ! way.yes), way.yes);
        EXPECT_EQ (Access::analyticsToggle (main).getToggleState(), way.yes);

        // Waits for the queue to drain before counting, which gives the zero expected after a
        // refusal its meaning.
        const auto events = f.settledEvents();
        ASSERT_EQ (events.size(), way.yes ? 1 : 0);

        if (way.yes)
        {
            EXPECT_EQ (events[0]["event"].toString(), "app_open");
            EXPECT_EQ (events[0]["installId"].toString().length(), 36);
            // The id sent has to be the one kept in the settings, not one made up for this event
            // alone.
            EXPECT_EQ (events[0]["installId"].toString(), AppSettings::get().getValue ("analyticsInstallId"));
        }

        // Answered: never asked again.
        main.maybeAskAnalyticsConsent();
        EXPECT_EQ (Access::consentPrompt (main), nullptr);
    }
}

// The question pops up over an instrument played from the keyboard, so stray playing must not
// count as an answer. After the keys the prompt is still open, no choice is stored and no event
// has gone out.
TEST (MainComponentServicesOnDisplay, PadKeysAndLettersDoNotAnswer)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    ServicesFixture f;
    auto& main = *f.main;
    main.maybeAskAnalyticsConsent();
    pump();
    ASSERT_NE (Access::consentPrompt (main), nullptr);

    for (auto c : { 's', 'd', 'q', 'w', 'e', 'r', 'a', 'f', 'z', 'x', 'c', 'v', 'n', 'S', '1', ' ' })
        press (juce::KeyPress (c == ' ' ? juce::KeyPress::spaceKey : (int) c, {}, (juce::juce_wchar) c));

    EXPECT_NE (Access::consentPrompt (main), nullptr);
    EXPECT_FALSE (Access::analytics (main).isConsentChosen());
    // Tests for the key itself, since a stored false would also be a recorded choice.
    EXPECT_FALSE (AppSettings::get().containsKey ("analyticsConsentChosen"));
    EXPECT_TRUE (f.settledEvents().isEmpty());
}

TEST (MainComponentServicesOnDisplay, AComponentGoneBeforeTheAnswerStoresNothingAndAsksAgain)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    ServicesFixture f;
    (*f.main).maybeAskAnalyticsConsent();
    pump();
    // Becomes null when the window is deleted, which lets the test see that the prompt went away
    // together with its owner.
    juce::Component::SafePointer<PromptWindow> prompt (Access::consentPrompt (*f.main));
    ASSERT_NE (prompt, nullptr);

    f.main.main.reset();
    pump();
    EXPECT_EQ (prompt, nullptr);
    EXPECT_FALSE (AppSettings::get().containsKey ("analyticsConsentChosen"));
    EXPECT_FALSE (AppSettings::get().containsKey ("analyticsEnabled"));

    // Builds a second component over the same settings and server, much like a restart. The
    // question must come back because the unanswered one left nothing behind.
    f.main.make (true);
    (*f.main).maybeAskAnalyticsConsent();
    pump();
    EXPECT_NE (Access::consentPrompt (*f.main), nullptr);
    EXPECT_TRUE (f.settledEvents().isEmpty());
}

// Both stored flags are needed for app_open to be sent. An enabled flag without a recorded answer
// sends nothing and the question is still asked; a recorded no sends nothing and is not asked
// about again.
TEST (MainComponentServicesOnDisplay, AStartSendsAppOpenOnlyAfterTheUserSaidYes)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    struct Case
    {
        const char* name;
        bool storeEnabled, storeChosen, asks;
        int events;
    };

    const Case cases[] = {
        { "never asked", false, false, true, 0 },
        { "yes stored without the answer", true, false, true, 0 },
        { "said no", false, true, false, 0 },
        { "said yes", true, true, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ServicesFixture f;
        // The fixture has already built a component, so it is dropped here and the flags are
        // written before the one under test starts.
        f.main.main.reset();

        // False entries are left out of the settings rather than stored as false, so "never asked"
        // really runs with both keys absent.
        if (c.storeEnabled)
            AppSettings::get().setValue ("analyticsEnabled", true);

        if (c.storeChosen)
            AppSettings::get().setValue ("analyticsConsentChosen", true);

        // Started outside screenshot mode, unlike the fixture's own component. Events are counted
        // before the prompt is requested, so they come from the start alone.
        f.main.make (false);
        EXPECT_EQ (f.settledEvents().size(), c.events);

        (*f.main).maybeAskAnalyticsConsent();
        pump();
        EXPECT_EQ (Access::consentPrompt (*f.main) != nullptr, c.asks);
    }
}

TEST (MainComponentServicesOnDisplay, TheNewsWindowShowsTheListAndMarksEachNewListSeenOnceShown)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    ServicesFixture f;
    auto& main = *f.main;
    // With "a" already seen, a list of "a" and "b" leaves one new item, hence the badge of 1
    // below.
    AppSettings::get().setValue ("seenAnnouncements", "a");
    ASSERT_TRUE (fetchNews (main, f.server, { "a", "b" }));
    EXPECT_EQ (Access::cogButton (main).badgeCount, 1);

    Access::showNewsWindow (main);
    auto* panel = Access::findOpenSettingsPanel (main);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->tabs.getCurrentTabName(), "Help");
    EXPECT_EQ (panel->helpTabs.getCurrentTabName(), "News");
    EXPECT_EQ (panel->announcementsPanel.getAnnouncements().size(), 2u);
    // Seen ids are stored one to a line, and showing the page has already marked them by the time
    // showNewsWindow returns.
    EXPECT_EQ (AppSettings::get().getValue ("seenAnnouncements"), "a\nb");
    EXPECT_EQ (Access::cogButton (main).badgeCount, 0);

    // A list arriving while the page shows reaches it and is marked seen once painted.
    ASSERT_TRUE (fetchNews (main, f.server, { "a", "b", "c" }));
    EXPECT_EQ (panel->announcementsPanel.getAnnouncements().size(), 3u);
    // Polled because marking waits for the page to be painted with the new list, which happens
    // later in the message loop.
    EXPECT_TRUE (pumpUntil ([] { return AppSettings::get().getValue ("seenAnnouncements") == "a\nb\nc"; }));
    EXPECT_EQ (Access::cogButton (main).badgeCount, 0);
}

TEST (MainComponentServicesOnDisplay, TheSettingsWindowOpensNewsLinksWithTheDesktopOpener)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    std::vector<juce::StringArray> launched;
    // Stands in for the real launcher: it records the argument list and reports success, so no
    // browser opens. It holds a reference to the local vector and is therefore removed again
    // before the checks.
    bramble::DesktopOpener::setLauncherForTesting ([&launched] (const juce::StringArray& arguments) {
        launched.push_back (arguments);
        return true;
    });

    ServicesFixture f;
    auto& main = *f.main;
    // The link contains & and $HOME, which a shell would interpret. It must reach the launcher
    // unchanged as a single argument.
    f.server.answer ("/announcements.json",
                     object ({ { "body", R"({"announcements": [{"id": "a", "title": "T", "message": "M", "url": "https://example.com/a?x=1&y=$HOME"}]})" } }));
    Access::fetchAnnouncements (main);
    ASSERT_TRUE (pumpUntil ([&] { return Access::announcements (main).size() == 1; }));

    Access::showNewsWindow (main);
    auto* panel = Access::findOpenSettingsPanel (main);
    ASSERT_NE (panel, nullptr);
    ASSERT_EQ (panel->announcementsPanel.getDetailButtons().size(), 1);
    panel->announcementsPanel.getDetailButtons()[0]->triggerClick();
    panel->announcementsPanel.changelogButton.triggerClick();
    // triggerClick only queues a click, so both links are launched here, in the order they were
    // clicked.
    pump();

    bramble::DesktopOpener::setLauncherForTesting ({});
    ASSERT_EQ (launched.size(), 2u);
    EXPECT_EQ (launched[0], juce::StringArray (juce::String ("xdg-open"), juce::String ("https://example.com/a?x=1&y=$HOME")));
    EXPECT_EQ (launched[1], juce::StringArray (juce::String ("xdg-open"), f.server.getAddress() + "/changelog"));
}

// Covers a complete round trip first, with outer spaces trimmed from message and address, and then
// a window closed while its second message is still being sent.
TEST (MainComponentServicesOnDisplay, FeedbackFromTheSettingsWindowReportsBackUnlessTheWindowHasGone)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    ServicesFixture f;
    auto& main = *f.main;
    Access::showSettingsWindow (main);
    auto* panel = Access::findOpenSettingsPanel (main);
    ASSERT_NE (panel, nullptr);

    auto& form = panel->feedbackPanel;
    form.messageEditor.setText ("  The click is late  ");
    form.emailToggle.triggerClick();
    // The toggle's click is queued; it has to be delivered before the address is typed and sent.
    pump();
    form.emailEditor.setText (" me@example.com ");
    form.sendButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return form.getState() == State::sent; }));
    EXPECT_EQ (form.getStatusText(), "Thanks - your feedback was sent.");

    auto requests = f.requestsTo ("/v1/feedback");
    ASSERT_EQ (requests.size(), 1);
    EXPECT_EQ (requests[0]["json"]["message"].toString(), "The click is late");
    EXPECT_EQ (requests[0]["json"]["email"].toString(), "me@example.com");

    // Closed before the answer: the answer arrives to nothing, and a new window starts empty.
    form.sendAnotherButton.triggerClick();
    pump();
    // The slow answer keeps the form in its sending state long enough for the window to be closed
    // under it.
    f.server.answer ("/v1/feedback", object ({ { "delay", 0.3 } }));
    form.messageEditor.setText ("Second");
    pump();
    form.sendButton.triggerClick();
    pump();
    EXPECT_EQ (form.getState(), State::sending);
    // The panel and form belong to this window, so neither is touched once it has been closed. The
    // tracking pointer tells when the deletion has happened.
    juce::Component::SafePointer<juce::DialogWindow> window (Access::settingsWindow (main));
    panel->closeWindowButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return window == nullptr; }));
    ASSERT_TRUE (pumpUntil ([&] { return f.requestsTo ("/v1/feedback").size() == 2; }));
    // Nothing visible changes when the late answer arrives, so the test first waits for the
    // request to reach the server and then gives the answer a fixed time to come in.
    pumpFor (500);

    Access::showSettingsWindow (main);
    auto* reopened = Access::findOpenSettingsPanel (main);
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->feedbackPanel.getState(), State::idle);
    EXPECT_TRUE (reopened->feedbackPanel.messageEditor.isEmpty());
}

//==============================================================================
TEST (MainComponentServices, TheBadgeCountsTheFetchedItemsNotSeenYet)
{
    // The repeated text is 16 characters, so 65536 copies make 1 MiB of ids that match nothing,
    // followed by a blank line, a line with one space, and "a". The "a" at the far end must still
    // be found, leaving one of two items new.
    const auto longSeen = juce::String::repeatedString ("not-an-item-id\n\n", 1024 * 1024 / 16) + "\n \na\n\n";

    struct Case
    {
        // Matching is by whole id and case: a stored "A" does not cover "a", so both items stay
        // new. Stored order is irrelevant, as "b\na" covers both.
        juce::String seen;
        juce::StringArray items;
        int badge;
        const char* menu;
    };

    const Case cases[] = {
        { "a", { "a", "b" }, 1, "News (1 new)..." },
        { "", { "a", "b" }, 2, "News (2 new)..." },
        { "b\na", { "a", "b" }, 0, "News..." },
        { "A", { "a", "b" }, 2, "News (2 new)..." },
        { longSeen, { "a", "b" }, 1, "News (1 new)..." },
        { "a\nb\nc", {}, 0, "News..." },
        { "x", { "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k" }, 11, "News (11 new)..." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.menu) + " " + c.seen.substring (0, 12).quoted());
        ServicesFixture f;
        AppSettings::get().setValue ("seenAnnouncements", c.seen);
        // A one-item list goes first because fetchNews waits for a count. In the empty case the
        // count would otherwise be 0 from the start and prove nothing.
        fetchNews (*f.main, f.server, { "z" });
        ASSERT_TRUE (fetchNews (*f.main, f.server, c.items));

        EXPECT_EQ (Access::cogButton (*f.main).badgeCount, c.badge);
        EXPECT_EQ (Access::newsMenuItemText (*f.main), c.menu);
    }
}

// One component goes through a sequence of lists, and each step builds on the list and the stored
// ids left by the step before it.
TEST (MainComponentServices, MarkingTheNewsSeenStoresTheListAndAnEmptyFetchClearsTheBadge)
{
    ServicesFixture f;
    auto& main = *f.main;
    AppSettings::get().setValue ("seenAnnouncements", "a");

    ASSERT_TRUE (fetchNews (main, f.server, { "a", "b" }));
    EXPECT_EQ (Access::cogButton (main).badgeCount, 1);

    Access::markAnnouncementsSeen (main);
    EXPECT_EQ (AppSettings::get().getValue ("seenAnnouncements"), "a\nb");
    EXPECT_EQ (Access::cogButton (main).badgeCount, 0);
    EXPECT_EQ (Access::newsMenuItemText (main), "News...");

    // A failed fetch changes nothing.
    ASSERT_TRUE (fetchNews (main, f.server, { "c" }));
    EXPECT_EQ (Access::cogButton (main).badgeCount, 1);
    f.server.answer ("/announcements.json", object ({ { "status", 500 } }));
    const auto before = f.server.requests().size();
    Access::fetchAnnouncements (main);
    // Waits for the request alone: the list must stay as it was, so there is no change to poll
    // for. The pause after it gives the failure time to be handled.
    ASSERT_TRUE (pumpUntil ([&] { return f.server.requests().size() > before; }));
    pumpFor (100);
    EXPECT_EQ (Access::announcements (main).size(), 1u);
    EXPECT_EQ (Access::cogButton (main).badgeCount, 1);

    // An empty list clears the badge; opening the news then writes nothing.
    ASSERT_TRUE (fetchNews (main, f.server, {}));
    EXPECT_EQ (Access::cogButton (main).badgeCount, 0);
    Access::markAnnouncementsSeen (main);
    // Marking an empty list must not overwrite the stored ids with nothing, or old items would
    // count as new when they return.
    EXPECT_EQ (AppSettings::get().getValue ("seenAnnouncements"), "a\nb");

    // An id seen before, forgotten by a later marking, counts again when it comes back.
    ASSERT_TRUE (fetchNews (main, f.server, { "b" }));
    // Marking stores the current list in place of the old one, so "a\nb" becomes "b". When "a"
    // returns it counts as new, giving a badge of 1.
    Access::markAnnouncementsSeen (main);
    ASSERT_TRUE (fetchNews (main, f.server, { "a", "b" }));
    EXPECT_EQ (Access::cogButton (main).badgeCount, 1);
}

TEST (MainComponentServices, AFailedFetchSaysOnTheNewsPageThatItFailedAndWhenItTriesAgain)
{
    ServicesFixture f;
    auto& main = *f.main;
    // The fixture's component runs without timers, so the news timer is started by hand. 7200000
    // ms is the two hours used for the expected time below.
    Access::newsTimer (main).startTimer (7200000);

    // Twice: a second failure says the same, with its own next try.
    for (int round = 0; round < 2; ++round)
    {
        f.server.answer ("/announcements.json", object ({ { "status", 500 } }));
        const auto earliest = juce::Time::getCurrentTime() + juce::RelativeTime::hours (2);
        // Taken before the fetch, so the log line awaited below belongs to this round and not to
        // the previous failure.
        const LogMark mark;
        Access::fetchAnnouncements (main);
        const auto latest = juce::Time::getCurrentTime() + juce::RelativeTime::hours (2);
        ASSERT_TRUE (pumpUntil ([&] { return mark.containsPart ("News: "); }));

        const auto page = Access::buildSettingsPanel (main)->announcementsPanel.body.getText();
        // The page shows hours and minutes only. If the minute changes during the fetch, the time
        // shown may match either end: 14:59 from the earlier reading or 15:00 from the later one,
        // and both are accepted.
        const auto said = [&page] (juce::Time next) {
            return page == "The news could not be fetched from the server. It will try again at " + next.formatted ("%H:%M") + ".";
        };
        EXPECT_TRUE (said (earliest) || said (latest)) << page;
    }

    // A fetch that works again shows its list alone.
    ASSERT_TRUE (fetchNews (main, f.server, { "a" }));
    // The exact text shows that the failure notice is gone; title and message come from serveNews.
    EXPECT_EQ (Access::buildSettingsPanel (main)->announcementsPanel.body.getText(), "T a\nM a");
}

TEST (MainComponentServices, TheBadgeShowsOnTheCogButton)
{
    // Declared before the fixture so that it outlives the component drawn with it.
    bramble::test::ScopedBrambleLookAndFeel look;
    ServicesFixture f;
    auto& cog = Access::cogButton (*f.main);
    cog.setIconResource ("settings_svg");
    cog.setSize (44, 44);
    // The layout works in fractions of a pixel; the smallest whole-pixel rectangle around the
    // badge is the area counted.
    const auto badgeArea = cog.getIconOnlyLayout().badge.getSmallestIntegerContainer();
    const auto red = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 100 && c.getBlue() < 100; };

    // Counted before any news as well, to show that the icon itself puts no red there and that
    // later red pixels come from the badge.
    const auto before = bramble::test::countPixels (bramble::test::snapshot (cog), red, badgeArea);
    ASSERT_TRUE (fetchNews (*f.main, f.server, { "a" }));
    const auto after = bramble::test::countPixels (bramble::test::snapshotAndSave (cog, "cog-badge"), red, badgeArea);

    EXPECT_EQ (before, 0);
    // A lower bound rather than an exact count, as edge smoothing and the badge's number take away
    // some of the pure red.
    EXPECT_GT (after, 20);
}

//==============================================================================
TEST (MainComponentServices, FeedbackReportsItsOutcomeAndSendsTheAddressOnlyWithConsent)
{
    // 16 characters repeated 65536 times, a 1 MiB message that must arrive whole.
    const auto longMessage = juce::String::repeatedString ("0123456789abcdef", 1024 * 1024 / 16);

    struct Case
    {
        juce::String message, email;
        bool consent;
        int status;
        State state;
        juce::String text;
        // A void value means the request must have no email member at all. That is expected
        // without consent, and also with consent when the address is just spaces.
        juce::var emailMember;
    };

    const Case cases[] = {
        { "It crackles", "me@example.com", false, 200, State::sent, "Thanks - your feedback was sent.", {} },
        { "It crackles", "  me@example.com  ", true, 204, State::sent, "Thanks - your feedback was sent.", "me@example.com" },
        { "It crackles", "   ", true, 200, State::sent, "Thanks - your feedback was sent.", {} },
        { "It crackles", "", false, 500, State::failed, "Could not send your feedback (server returned 500). Please try again later.", {} },
        { longMessage, "", false, 200, State::sent, "Thanks - your feedback was sent.", {} },
    };

    // All cases share one server, so requests pile up; the count taken before each send shows that
    // exactly one was added.
    ServicesFixture f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message.substring (0, 12) + " " + juce::String (c.status));
        f.server.answer ("/v1/feedback", object ({ { "status", c.status } }));
        const auto before = f.requestsTo ("/v1/feedback").size();

        FeedbackPanel form;
        Access::sendFeedback (*f.main, form, c.message, c.email, c.consent);
        // Checked without running the message loop: the form has to switch to sending during the
        // call itself.
        EXPECT_EQ (form.getState(), State::sending);
        EXPECT_EQ (form.sendButton.getButtonText(), "Sending...");

        ASSERT_TRUE (pumpUntil ([&] { return form.getState() != State::sending; }));
        EXPECT_EQ (form.getState(), c.state);
        EXPECT_EQ (form.getStatusText(), c.text);

        const auto requests = f.requestsTo ("/v1/feedback");
        ASSERT_EQ (requests.size(), before + 1);
        const auto body = requests.getLast()["json"];
        EXPECT_EQ (body["message"].toString(), c.message.trim());
        // A literal, so raising the app version means updating this line too.
        EXPECT_EQ (body["context"]["appVersion"].toString(), "0.488");
        EXPECT_EQ (body["context"]["platform"].toString(), "linux");
        EXPECT_EQ ((bool) body["consent"], c.consent);
        // Checked apart from the value, because reading an absent member also gives a void and
        // would look the same as a member that holds nothing.
        EXPECT_EQ (body.hasProperty ("email"), ! c.emailMember.isVoid());

        EXPECT_EQ (body["email"], c.emailMember);
    }
}

// The answer to a form that has been deleted must not reach its callback, even though the request
// itself still goes through to the server.
TEST (MainComponentServices, AFormClosedBeforeTheAnswerHearsNothing)
{
    ServicesFixture f;
    f.server.answer ("/v1/feedback", object ({ { "delay", 0.3 } }));

    int closedCalls = 0;
    auto closed = std::make_unique<juce::Component>();
    Access::sendFeedback (*f.main, *closed, "First", [&closedCalls] (State, const juce::String&) { ++closedCalls; });
    // The one call comes straight from sendFeedback, before any messages run. A late answer would
    // raise the count to 2.
    EXPECT_EQ (closedCalls, 1);
    closed.reset();

    // The client answers in order: once the second form hears back, the first answer has come.
    FeedbackPanel open;
    Access::sendFeedback (*f.main, open, "Second", {}, false);
    ASSERT_TRUE (pumpUntil ([&] { return open.getState() == State::sent; }));
    EXPECT_EQ (f.requestsTo ("/v1/feedback").size(), 2);
    // Still the single immediate call, now that the first answer is known to have come and gone.
    EXPECT_EQ (closedCalls, 1);
}
