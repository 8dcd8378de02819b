/*
 * Checks a drum groove panel that keeps no state of its own choosing: it pulls a State from its
 * owner through getState and brings texts, toggles, enabled flags, slider and beat dots in line
 * with it. Most tests go through a fixture that stores a State, calls refresh and looks at the
 * children, the repainted areas or a log of callbacks. User actions travel the other way, through
 * callbacks, some of which are followed by a new pull. Later tests compare pixels of a rendered
 * panel, and the last one opens the real style menu and needs a display.
 */
#include "drums/GrooveStyle.h"
#include "panels/GroovePanel.h"
#include "ui/PadPanelStyle.h"
#include "ui/RepaintProbe.h"
#include "ui/Snapshot.h"
#include "ui/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <limits>

using bramble::test::pixelIs;
using bramble::test::RepaintProbe;
using State = GroovePanel::State;

using bramble::test::mouseEventOn;

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// buttonsWhere walks this list, so its order is the order of the ids in the expected strings.
const char* const kButtonIds[] = { "a", "b", "lite", "fill", "start", "ending" };

/** Runs the message loop until predicate holds (at most two seconds, stretched). */
bool pumpUntil (const std::function<bool()>& predicate)
{
    // Gives false when the time runs out, so callers have to check the result or they carry on
    // with a condition that never came true.
    return bramble::test::pumpMessagesUntil (predicate, 2000);
}

/** A visible panel with a repaint probe, pulling the state a test sets; every callback writes
    into log. */
struct Panel
{
    explicit Panel (int width = 420, int height = 300)
    {
        panel.setBounds (0, 0, width, height);
        probe = &RepaintProbe::install (panel);

        // Pulls are logged beside the callbacks, so a test can see whether an action was followed
        // by a pull and in which order.
        panel.getState = [this] {
            log.add ("pull");
            return state;
        };
        panel.onModeMenu = [this] { log.add ("mode"); };
        panel.onStyleChosen = [this] (int index) { log.add ("style " + juce::String (index)); };
        panel.onStartStop = [this] { log.add ("start"); };
        // Logged as a number; the tests below use 1 for A, 2 for B and 5 for Lite.
        panel.onSection = [this] (bramble::GrooveSection s) { log.add ("section " + juce::String ((int) s)); };
        panel.onFill = [this] { log.add ("fill"); };
        panel.onEnding = [this] { log.add ("ending"); };
        panel.onLevelChanged = [this] (float level) { log.add ("level " + juce::String (level, 2)); };
        panel.onEffects = [this] { log.add ("effects"); };
    }

    /** Pulls s, returning the union of what the panel repainted. */
    juce::Rectangle<int> apply (const State& s)
    {
        // The state has to be in place before refresh, which reads it through getState. The probe
        // is cleared just before, so the union covers this one refresh.
        state = s;
        probe->clear();
        panel.refresh();
        return probe->unionArea();
    }

    // The id must belong to a child, since the result is dereferenced unchecked. A child of the
    // wrong type makes the casts below throw std::bad_cast.
    juce::Component& child (const char* id) { return *panel.findChildWithID (id); }
    juce::Button& button (const char* id) { return dynamic_cast<juce::Button&> (child (id)); }
    juce::Slider& slider() { return dynamic_cast<juce::Slider&> (child ("level")); }

    /** The ids of the section and transport buttons for which test holds, blank-separated. */
    juce::String buttonsWhere (const std::function<bool (juce::Button&)>& test)
    {
        juce::StringArray ids;

        for (auto* id : kButtonIds)
            if (test (button (id)))
                ids.add (id);

        return ids.joinIntoString (" ");
    }

    GroovePanel panel;
    State state;
    juce::StringArray log;
    RepaintProbe* probe = nullptr;
};

// A State for a groove that is playing. mainSection is the section the buttons mark and
// playingSection the one sounding now; they differ during a fill (3) or the ending (4), so running
// (2, 3) is a fill on the way to B.
State running (int mainSection = 1, int playingSection = 1)
{
    State s;
    s.styleName = "Pop";
    s.bpm = 116.0;
    s.running = true;
    s.mainSection = mainSection;
    s.playingSection = playingSection;
    return s;
}
} // namespace

//==============================================================================
TEST (GroovePanel, RefreshBringsTextsTogglesAndEnabledFlagsInLineWithTheState)
{
    // make builds the input when its row runs. sectionTexts joins the texts of a, b and lite with
    // blanks; toggled and enabled are id lists as buttonsWhere returns them.
    struct Case
    {
        const char* name;
        std::function<State()> make;
        const char* styleText;
        const char* startText;
        const char* sectionTexts;
        const char* toggled;
        const char* enabled;
    };

    // Takes the State by value, so each row alters its own copy.
    const auto with = [] (State s, const std::function<void (State&)>& change) {
        change (s);
        return s;
    };
    // Returns a maker for a stopped state. The inner lambdas capture by value because they are
    // called long after this one has returned.
    const auto stoppedPop = [with] (double bpm) {
        return [with, bpm] { return with ({}, [bpm] (State& s) { s.styleName = "Pop", s.bpm = bpm; }); };
    };

    // A tempo is shown only when it is finite and above 0, rounded to a whole number: 89.6 gives
    // "Pop  90". The ">" needs a running groove, playing section 3 and a main section that has a
    // button, so neither a pending start nor section 9 gets one. Fill and ending are enabled only
    // while running. Without a tempo all six are disabled, except that start stays enabled while
    // running so the groove can be stopped.
    const Case cases[] = {
        { "stopped", [] { return State(); }, "", "Start", "A B Lite", "", "a b lite start" },
        { "the style's own tempo", stoppedPop (116.0), "Pop  116", "Start", "A B Lite", "", "a b lite start" },
        { "a project tempo, rounded", stoppedPop (89.6), "Pop  90", "Start", "A B Lite", "", "a b lite start" },
        { "tempo NaN", stoppedPop (kNaN), "Pop", "Start", "A B Lite", "", "a b lite start" },
        { "tempo +infinity", stoppedPop (kInf), "Pop", "Start", "A B Lite", "", "a b lite start" },
        { "tempo -infinity", stoppedPop (-kInf), "Pop", "Start", "A B Lite", "", "a b lite start" },
        { "tempo 0", stoppedPop (0.0), "Pop", "Start", "A B Lite", "", "a b lite start" },
        { "tempo below 0", stoppedPop (-12.0), "Pop", "Start", "A B Lite", "", "a b lite start" },
        { "start pending on A", [with] { return with ({}, [] (State& s) { s.startPending = true; }); }, "", "Stop",
          "A B Lite", "a start", "a b lite start" },
        { "a fill on the way to B", [] { return running (2, 3); }, "Pop  116", "Stop", "A > B Lite", "b fill start",
          "a b lite fill start ending" },
        { "the fill over", [] { return running (2, 2); }, "Pop  116", "Stop", "A B Lite", "b start",
          "a b lite fill start ending" },
        { "a fill on the way to Lite", [] { return running (5, 3); }, "Pop  116", "Stop", "A B > Lite",
          "lite fill start", "a b lite fill start ending" },
        { "the ending", [] { return running (1, 4); }, "Pop  116", "Stop", "A B Lite", "a start ending",
          "a b lite fill start ending" },
        { "a fill marks nothing before the start",
          [with] { return with ({}, [] (State& s) { s.startPending = true, s.mainSection = 2, s.playingSection = 3; }); },
          "", "Stop", "A B Lite", "b start", "a b lite start" },
        { "no tempo, stopped", [with] { return with ({}, [] (State& s) { s.noTempo = true; }); }, "", "Start",
          "A B Lite", "", "" },
        { "no tempo, running", [with] { return with (running(), [] (State& s) { s.noTempo = true; }); }, "Pop  116",
          "Stop", "A B Lite", "a start", "start" },
        { "main section not in the table", [] { return running (9, 3); }, "Pop  116", "Stop", "A B Lite",
          "fill start", "a b lite fill start ending" },
        { "playing section not in the table", [] { return running (-1, 42); }, "Pop  116", "Stop", "A B Lite",
          "start", "a b lite fill start ending" },
    };

    // One panel serves all rows, so each refresh also has to undo what the row before it set.
    Panel p;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        p.apply (c.make());

        EXPECT_EQ (p.button ("style").getButtonText(), c.styleText);
        EXPECT_EQ (p.button ("start").getButtonText(), c.startText);
        EXPECT_EQ (p.button ("a").getButtonText() + " " + p.button ("b").getButtonText() + " "
                       + p.button ("lite").getButtonText(),
                   c.sectionTexts);
        EXPECT_EQ (p.buttonsWhere ([] (juce::Button& b) { return b.getToggleState(); }), c.toggled);
        EXPECT_EQ (p.buttonsWhere ([] (juce::Button& b) { return b.isEnabled(); }), c.enabled);
    }
}

TEST (GroovePanel, LevelSliderIsClampedAndNaNReadsAsTheDefault)
{
    struct Case
    {
        float level;
        double shown;
    };

    constexpr auto inf = std::numeric_limits<float>::infinity();
    // The slider runs from 0 to 1.5 and infinities go to its ends, but NaN has no nearer end and
    // reads as 0.8.
    const Case cases[] = { { 0.5f, 0.5 }, { 1.5f, 1.5 }, { 2.0f, 1.5 }, { -0.3f, 0.0 }, { std::numeric_limits<float>::quiet_NaN(), 0.8 }, { inf, 1.5 }, { -inf, 0.0 } };

    Panel p;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        State s;
        s.level = c.level;
        p.apply (s);
        EXPECT_NEAR (p.slider().getValue(), c.shown, 1.0e-9);
    }

    // Refresh sets the slider without telling the owner.
    for (const auto& entry : p.log)
        EXPECT_EQ (entry, "pull");
}

TEST (GroovePanel, DraggingTheLevelSliderKeepsThePulledLevelOff)
{
    Panel p;
    State s;
    // Away from the 0.75 the press below will set, so the two values cannot be mixed up.
    s.level = 0.3f;
    p.apply (s);

    auto& slider = p.slider();
    // The press moves the slider to 0.75, the middle of 0 to 1.5, and reports it at once.
    slider.mouseDown (mouseEventOn (slider));
    EXPECT_TRUE (p.log.contains ("level 0.75"));

    // The owner still says 0.3. Taking that value now would pull the thumb away from under the
    // user's finger.
    p.panel.refresh();
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.75);

    slider.mouseUp (mouseEventOn (slider));
    p.panel.refresh();
    // The test never stored the reported level, so the first refresh after the release goes back
    // to 0.3. As a double, 0.3f is about 1.2e-8 off 0.3, more than the margin, so the slider must
    // hold a rounded value.
    EXPECT_NEAR (slider.getValue(), 0.3, 1.0e-9);
}

TEST (GroovePanel, RefreshRepaintsOnlyWhatChanged)
{
    // change alters a running state. repainted is a function because the expected area depends on
    // where the panel laid out its children.
    struct Case
    {
        const char* name;
        std::function<void (State&)> change;
        std::function<juce::Rectangle<int> (Panel&)> repainted;
    };

    const auto nothing = [] (Panel&) { return juce::Rectangle<int>(); };
    const auto beatArea = [] (Panel& p) { return p.panel.getBeatArea(); };

    // A beat of 7 lights no dot but still repaints, since the dot lit before has to go out. The
    // style index appears only as the tick in the menu, so changing it alone repaints nothing.
    const Case cases[] = {
        { "unchanged", [] (State&) {}, nothing },
        { "beat", [] (State& s) { s.beat = 2; }, beatArea },
        { "beat out of range", [] (State& s) { s.beat = 7; }, beatArea },
        { "resume flag", [] (State& s) { s.resumeOnPlayAll = true; }, beatArea },
        { "no tempo", [] (State& s) { s.noTempo = true; }, [] (Panel& p) { return p.panel.getLocalBounds(); } },
        { "effects", [] (State& s) { s.effectsOn = true; }, [] (Panel& p) { return p.panel.fxButton.getBounds(); } },
        // The label above the slider shows the level too.
        { "level", [] (State& s) { s.level = 1.2f; }, [] (Panel& p) { return p.slider().getBounds().getUnion (p.child ("levelLabel").getBounds()); } },
        { "style", [] (State& s) { s.styleName = "Bossa"; }, [] (Panel& p) { return p.child ("style").getBounds(); } },
        { "style index alone", [] (State& s) { s.styleIndex = 6; }, nothing },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Panel p;
        // The step from the default state to a running one has to take in the beat dots, whatever
        // else it repaints.
        EXPECT_TRUE (p.apply (running()).contains (p.panel.getBeatArea()));
        p.apply (running());

        auto changed = running();
        c.change (changed);
        // The union has to match exactly, so a needless repaint elsewhere in the panel widens it
        // and fails the row.
        EXPECT_EQ (p.apply (changed), c.repainted (p));
    }

    // A fresh panel and a default state: nothing to repaint on the first pull.
    Panel fresh;
    // This holds only if a new panel already shows just what a default State describes.
    EXPECT_TRUE (fresh.apply ({}).isEmpty());

    // The dots of a stopped machine depend on a pending start too.
    State resuming;
    resuming.resumeOnPlayAll = true;
    fresh.apply (resuming);
    resuming.startPending = true;
    fresh.apply (resuming);
    // Looks through the single areas instead of the union, because the same pull also changes the
    // start button and the toggle of A.
    EXPECT_NE (std::find (fresh.probe->areas.begin(), fresh.probe->areas.end(), fresh.panel.getBeatArea()),
               fresh.probe->areas.end());
}

TEST (GroovePanel, EffectsColourTheFxText)
{
    Panel p;
    // Asks the button each time it is called, so the same lambda serves before and after each
    // pull.
    const auto fxText = [&p] { return p.panel.fxButton.findColour (juce::TextButton::textColourOffId); };
    EXPECT_EQ (fxText(), juce::Colour (0xffd7d8e2));

    State s;
    s.effectsOn = true;
    p.apply (s);
    EXPECT_EQ (fxText(), juce::Colour (0xffffb86b));

    // Switching effects off has to bring the plain colour back, not just leave the last one
    // standing.
    p.apply ({});
    EXPECT_EQ (fxText(), juce::Colour (0xffd7d8e2));
}

TEST (GroovePanel, PollsOnlyWhileVisible)
{
    GroovePanel panel;
    int pulls = 0;
    // A bare panel is used here, so that it starts out hidden and getState is in place before it
    // is first shown.
    panel.getState = [&pulls] {
        ++pulls;
        return State();
    };

    EXPECT_FALSE (panel.isPolling());
    EXPECT_EQ (pulls, 0);

    panel.setVisible (true);
    EXPECT_TRUE (panel.isPolling());
    // The first pull comes with becoming visible: no messages have been run yet, so no timer can
    // have made it.
    EXPECT_EQ (pulls, 1);
    // Three pulls mean the one on showing and at least two more from polling.
    EXPECT_TRUE (pumpUntil ([&pulls] { return pulls >= 3; }));

    panel.setVisible (false);
    EXPECT_FALSE (panel.isPolling());
}

TEST (GroovePanel, ButtonsFireTheirCallbacks)
{
    struct Case
    {
        const char* id;
        const char* log;
    };

    // Choosing a section and starting or stopping change what the panel shows, so a pull follows
    // at once. The other four only tell the owner.
    const Case cases[] = {
        { "mode", "mode" },
        { "a", "section 1, pull" },
        { "b", "section 2, pull" },
        { "lite", "section 5, pull" },
        { "fill", "fill" },
        { "start", "start, pull" },
        { "ending", "ending" },
        { "fx", "effects" },
    };

    // Running, so that every button is enabled; hidden, so that no timer pulls in between.
    Panel p;
    p.state = running();
    // The fixture finds buttons by id, so these two get the ids that the table uses.
    p.panel.modeButton.setComponentID ("mode");
    p.panel.fxButton.setComponentID ("fx");
    p.panel.setVisible (false);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        p.log.clear();
        // triggerClick posts the click instead of running it, hence the wait below.
        p.button (c.id).triggerClick();
        EXPECT_TRUE (pumpUntil ([&p] { return ! p.log.isEmpty(); }));
        // The whole log is compared, so a missing or an extra pull fails as well.
        EXPECT_EQ (p.log.joinIntoString (", "), c.log);
    }
}

//==============================================================================
TEST (GroovePanel, StyleMenuListsEveryStyleWithItsTempoAndTicksTheShownOne)
{
    const auto& styles = bramble::grooveStyles();
    ASSERT_EQ (styles.size(), 17u);

    Panel p;
    auto s = running();
    // The index points at the seventh style while the name stays "Pop" and the tempo is 90. The
    // button has to show name and tempo as the State gives them, not look them up by index.
    s.styleIndex = 6;
    s.bpm = 90.0;
    p.apply (s);
    EXPECT_EQ (p.button ("style").getButtonText(), "Pop  90");

    // The menu comes with its own result handler, so items and choices can be checked without
    // opening a window.
    auto styleMenu = p.panel.createStyleMenu();
    juce::PopupMenu::MenuItemIterator items (styleMenu.menu);
    int count = 0;

    while (items.next())
    {
        const auto& item = items.getItem();
        SCOPED_TRACE (count);
        // Stops the test before a surplus item would index past the end of styles.
        ASSERT_LT (count, 17);
        const auto& style = styles[(size_t) count];
        // Ids start at 1 because a PopupMenu result of 0 means that nothing was chosen.
        EXPECT_EQ (item.itemID, count + 1);
        // The first item, for example, reads "Pop  (116)".
        EXPECT_EQ (item.text, juce::String (style.name) + "  (" + juce::String (juce::roundToInt (style.bpm)) + ")");
        EXPECT_TRUE (item.isEnabled);
        EXPECT_EQ (item.isTicked, count == 6);
        ++count;
    }

    EXPECT_EQ (count, 17);
    EXPECT_EQ (juce::String (styles[0].name), "Pop");
    EXPECT_EQ (styles[0].bpm, 116.0);

    // A pick tells the owner the index from 0 and pulls the state; a dismissal does nothing.
    p.log.clear();
    styleMenu.handleResult (0);
    styleMenu.handleResult (-1);
    EXPECT_TRUE (p.log.isEmpty());
    // Item id 5 is index 4, the fifth style.
    styleMenu.handleResult (5);
    EXPECT_EQ (p.log.joinIntoString (", "), "style 4, pull");
}

TEST (GroovePanel, StyleMenuChoiceAfterThePanelIsGoneIsDropped)
{
    int chosen = 0;
    auto panel = std::make_unique<GroovePanel>();
    panel->onStyleChosen = [&chosen] (int) { ++chosen; };
    auto styleMenu = panel->createStyleMenu();

    // A menu can deliver its choice after its panel has been deleted. The handler outlives the
    // panel here, so it has to notice that the panel is gone before it touches onStyleChosen.
    panel.reset();
    styleMenu.handleResult (3);
    EXPECT_EQ (chosen, 0);
}

//==============================================================================
TEST (GroovePanel, LandscapeAndPortraitLayouts)
{
    struct Case
    {
        int width, height;
        std::vector<std::pair<const char*, juce::Rectangle<int>>> bounds;
    };

    // At 420 x 300 the inner width is 396 and four columns with gaps of 8 get (396 - 24) / 4 = 93
    // each, at 12, 113, 214 and 315. The lower row has three columns of (396 - 16) / 3 = 126, the
    // rest of the division being dropped. The level slider is centred in the space below its
    // label: 204 to 290 has its middle at 247, so a height of 40 starts at 227. At 300 x 480 there
    // are two columns of (276 - 8) / 2 = 134 and the style button gets a line to itself.
    const Case cases[] = {
        { 420,
          300,
          { { "mode", { 12, 10, 84, 30 } },
            { "style", { 100, 10, 260, 30 } },
            { "fx", { 364, 10, 44, 30 } },
            { "beats", { 12, 48, 396, 10 } },
            { "a", { 12, 66, 93, 108 } },
            { "b", { 113, 66, 93, 108 } },
            { "lite", { 214, 66, 93, 108 } },
            { "fill", { 315, 66, 93, 108 } },
            { "start", { 12, 182, 126, 108 } },
            { "ending", { 146, 182, 126, 108 } },
            { "levelLabel", { 280, 182, 126, 22 } },
            { "level", { 280, 227, 126, 40 } } } },
        { 600,
          300,
          { { "mode", { 12, 10, 92, 30 } },
            { "style", { 112, 10, 424, 30 } },
            { "fx", { 544, 10, 44, 30 } },
            { "a", { 12, 66, 138, 108 } },
            { "fill", { 450, 66, 138, 108 } } } },
        { 300,
          480,
          { { "mode", { 12, 10, 84, 30 } },
            { "style", { 12, 46, 276, 30 } },
            { "fx", { 244, 10, 44, 30 } },
            { "beats", { 12, 84, 276, 10 } },
            { "a", { 12, 102, 134, 96 } },
            { "b", { 154, 102, 134, 96 } },
            { "lite", { 12, 206, 134, 96 } },
            { "fill", { 154, 206, 134, 96 } },
            { "start", { 12, 310, 134, 96 } },
            { "ending", { 154, 310, 134, 96 } },
            { "levelLabel", { 12, 414, 276, 18 } },
            { "level", { 12, 432, 276, 38 } } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        Panel p (c.width, c.height);
        p.panel.modeButton.setComponentID ("mode");
        p.panel.fxButton.setComponentID ("fx");

        for (const auto& [id, expected] : c.bounds)
        {
            SCOPED_TRACE (id);
            // "beats" is no child id here but stands for the area that getBeatArea returns.
            const auto actual = juce::String (id) == "beats" ? p.panel.getBeatArea() : p.child (id).getBounds();
            EXPECT_EQ (actual, expected);
        }
    }

    // A tiny panel shrinks everything into itself: what still has a size lies inside it.
    for (const auto& size : { juce::Point<int> { 30, 20 }, juce::Point<int> { 20, 30 }, juce::Point<int> { 0, 0 } })
    {
        SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y));
        Panel p (size.x, size.y);
        // An empty rectangle passes wherever it lies, since it shows nothing. At 0 x 0 nothing
        // else can pass.
        const auto inside = [&p] (juce::Rectangle<int> r) { return r.isEmpty() || p.panel.getLocalBounds().contains (r); };

        // Goes through the children themselves and not a list of ids, so a control added later is
        // checked too.
        for (auto* child : p.panel.getChildren())
            EXPECT_TRUE (inside (child->getBounds())) << child->getComponentID() << " " << child->getBounds().toString();

        EXPECT_TRUE (inside (p.panel.getBeatArea())) << p.panel.getBeatArea().toString();
    }
}

//==============================================================================
TEST (GroovePanel, BeatDotColours)
{
    // beat counts from 0, and dots holds the colour expected over the background for each of the
    // four dots, from left to right.
    struct Case
    {
        const char* name;
        bool running, startPending, resume;
        int beat;
        juce::Colour dots[4];
    };

    const auto warm = PadPanelStyle::warm;
    const auto unlit = juce::Colours::white.withAlpha (0.08f);
    const auto resume = warm.withAlpha (0.22f);
    const auto offBeat = warm.withAlpha (0.55f);

    // While stopped, all four dots take the resume colour if the flag is set, unless a start is
    // pending. While running, only the dot of the current beat is lit: beat 0 in full colour, 1 to
    // 3 weaker. A beat outside 0 to 3 lights none.
    const Case cases[] = {
        { "stopped", false, false, false, 0, { unlit, unlit, unlit, unlit } },
        { "resumes with play-all", false, false, true, 2, { resume, resume, resume, resume } },
        { "resume flag with a start pending", false, true, true, 0, { unlit, unlit, unlit, unlit } },
        { "on the first beat", true, false, false, 0, { warm, unlit, unlit, unlit } },
        { "on the third beat", true, false, false, 2, { unlit, unlit, offBeat, unlit } },
        { "running ignores the resume flag", true, false, true, 3, { unlit, unlit, unlit, offBeat } },
        { "beat above the bar", true, false, false, 4, { unlit, unlit, unlit, unlit } },
        { "beat below 0", true, false, false, -1, { unlit, unlit, unlit, unlit } },
    };

    bramble::test::ScopedBrambleLookAndFeel look;
    Panel p;
    const auto area = p.panel.getBeatArea();
    const auto slot = area.getWidth() / 4;
    // The sample points below rely on four equal slots; the width of 396 gives 99 each.
    ASSERT_EQ (area.getWidth() % 4, 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        State s;
        s.running = c.running;
        s.startPending = c.startPending;
        s.resumeOnPlayAll = c.resume;
        s.beat = c.beat;
        p.apply (s);

        const auto image = bramble::test::snapshot (p.panel);

        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE (i);
            const auto y = area.getCentreY();
            // One pixel in from the slot's left edge lies beside the dot and gives the bare
            // background. The translucent dot colour is laid over that to get the expected pixel
            // at the slot's centre: for the third dot x = 12 + 2 * 99 + 49 = 259.
            const auto under = image.getPixelAt (area.getX() + i * slot + 1, y);
            EXPECT_TRUE (pixelIs (image, area.getX() + i * slot + slot / 2, y, under.overlaidWith (c.dots[i]), 1));
        }
    }

    // The pictures to keep show a running groove on its third beat.
    State s;
    s.running = true;
    s.beat = 2;
    p.apply (s);
    bramble::test::snapshotAndSave (p.panel, "groove-panel-running", 1.0f);
    bramble::test::snapshotAndSave (p.panel, "groove-panel-running", 2.0f);
}

TEST (GroovePanel, NoTempoNoticeCoversTheFirstSectionRows)
{
    bramble::test::ScopedBrambleLookAndFeel look;

    for (const auto& size : { juce::Point<int> { 420, 300 }, juce::Point<int> { 300, 480 } })
    {
        SCOPED_TRACE (size.toString());
        Panel p (size.x, size.y);
        const auto name = "groove-panel-no-tempo-" + juce::String (size.x) + "x" + juce::String (size.y);
        // Taken before the notice appears, as the reference for both the dimmed pixels and the
        // untouched ones.
        const auto plain = bramble::test::snapshot (p.panel);

        State s;
        s.noTempo = true;
        p.apply (s);
        // The checks read this picture, in which one pixel is one unit of the component's
        // coordinates.
        const auto image = bramble::test::snapshotAndSave (p.panel, name, 1.0f);
        bramble::test::snapshotAndSave (p.panel, name, 2.0f);

        const auto a = p.child ("a").getBounds();
        // In landscape a and fill share one row, which gives a box of 384 x 100 at (18, 70). In
        // portrait they are the opposite corners of a two by two block, and the box is 264 x 192
        // at (18, 106).
        const auto box = a.getUnion (p.child ("fill").getBounds()).reduced (6, 4);
        const auto dim = juce::Colour (0xff0f1320).withAlpha (0.92f);

        // Inside the box, left of the text: dimmed; just outside it the buttons show as before.
        for (const auto y : { a.getCentreY(), p.child ("fill").getBounds().getCentreY() })
        {
            // The notice is translucent, so the expected colour is the old pixel with the dim
            // colour laid over it.
            EXPECT_TRUE (pixelIs (image, box.getX() + 5, y, plain.getPixelAt (box.getX() + 5, y).overlaidWith (dim), 2));
            // Three pixels left of the box is still inside a button, as the box was drawn in by 6.
            EXPECT_TRUE (pixelIs (image, box.getX() - 3, y, plain.getPixelAt (box.getX() - 3, y), 1));
        }

        EXPECT_TRUE (pixelIs (image, box.getCentreX(), box.getBottom() + 2, plain.getPixelAt (box.getCentreX(), box.getBottom() + 2), 1));

        // The text, in the warm colour, within the box.
        const auto isText = [] (juce::Colour c) { return c.getRed() > 0xa0 && c.getBlue() < 0x90; };
        EXPECT_GT (bramble::test::countPixels (image, isText, box), 200);
        // No text in the leftmost 8 pixels, which is what makes the sample at 5 pixels above a
        // reading of the dimming alone.
        EXPECT_EQ (bramble::test::countPixels (image, isText, box.withWidth (8)), 0);
    }
}

//==============================================================================
TEST (GroovePanelOnDisplay, StyleMenuShowsEveryStyleWithTheCurrentOneTicked)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "popup menus need an X server";

    bramble::test::ScopedBrambleLookAndFeel look;
    GroovePanel panel;
    State state;
    state.styleName = "Funk";
    state.styleIndex = 4;
    panel.getState = [&state] { return state; };
    panel.setBounds (100, 100, 420, 300);
    // The menu opens as a window of its own beside the button, so the panel needs a real place on
    // the screen.
    panel.addToDesktop (0);
    panel.setVisible (true);
    panel.toFront (true);

    // Takes the first visible desktop window other than the panel for the menu, and gives null
    // while there is none. Any further window open at that moment could be mistaken for it.
    const auto menuWindow = [&panel]() -> juce::Component* {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != &panel && c->isVisible())
                return c;

        return nullptr;
    };

    const auto* styleButton = panel.findChildWithID ("style");
    dynamic_cast<juce::Button&> (*panel.findChildWithID ("style")).triggerClick();
    // Ends the test if no menu appears, since the window is dereferenced below.
    ASSERT_TRUE (pumpUntil ([&] { return menuWindow() != nullptr; }));
    auto* window = menuWindow();

    juce::StringArray titles;
    juce::StringArray ticked;

    // The item components are internal to JUCE, so text and tick are read through their
    // accessibility handlers. Children with another role, or without a handler, are passed over.
    for (auto* child : window->getChildren())
        if (auto* handler = child->getAccessibilityHandler();
            handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
        {
            titles.add (handler->getTitle());

            if (handler->getCurrentState().isChecked())
                ticked.add (handler->getTitle());
        }

    const auto& styles = bramble::grooveStyles();
    // Equal sizes keep the loop below from indexing past the end of styles.
    ASSERT_EQ (titles.size(), (int) styles.size());

    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ (titles[i], juce::String (styles[(size_t) i].name) + "  ("
                                  + juce::String (juce::roundToInt (styles[(size_t) i].bpm)) + ")");

    bramble::test::snapshotAndSave (*window, "groove-style-menu", 1.0f);
    // Exactly one tick is needed before ticked[0] may be read; it has to be item 4, the state's
    // styleIndex counted from 0.
    ASSERT_EQ (ticked.size(), 1);
    EXPECT_EQ (ticked[0], titles[4]);

    // The menu hangs from the style button.
    EXPECT_LE (std::abs (window->getScreenBounds().getY() - styleButton->getScreenBounds().getBottom()), 40);

    // Waits until the menu window is really gone, so that it does not outlive the panel it belongs
    // to.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (pumpUntil ([&] { return menuWindow() == nullptr; }));
}
