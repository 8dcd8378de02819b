/*
 * Checks how a track's source menu is filled, how a stored, hidden or vanished input changes the
 * track's source, and how a choice is written back. A test puts settings keys in place, builds a
 * hosted main component with a chosen list of input names, calls the refill or apply step through
 * the access class, then reads the box, engine, settings and log. Keys have to be in place before
 * a restoring refill, since that is when the stored source is read. Settings are shared between
 * rows and tests, so a table row also removes the keys it needs absent.
 */
#include "../app/MainComponentFixture.h"

#include "core/AppSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <set>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;
using bramble::test::LogMark;

// Sources share one int. A channel is its index from 0 up, and a pair is minus the 1-based number
// of its second channel, so -2 is channels 1 and 2. The special sources lie far below the pair
// range: the tables below store no audio input as -1000000 and the drum machine as -4000000.
constexpr int kNone = LoopEngine::kSourceNone;
constexpr int kHarmonies = LoopEngine::kSourceHarmonies;
constexpr int kVoice = LoopEngine::kSourceVoiceInput;
constexpr int kDrums = LoopEngine::kSourceDrumMachine;

// A channel's item id is its index plus 100, so these ids fall inside the channel range. The
// conversion has to recognise 99999 before it subtracts 100, or the harmonizer would read as
// channel index 99899.
const juce::StringArray kSpecialItems { "--", "Harmonizer=99999", "Drum Machine=99998", "No audio input=100000" };

// A menu starts with no separator.
const juce::StringArray kNoInputItems { "Harmonizer=99999", "Drum Machine=99998", "No audio input=100000" };

// Names count from 1 but sources from 0, so "In 2" is source 1 and item 101.
juce::StringArray inputNames (int count)
{
    juce::StringArray names;

    for (int i = 0; i < count; ++i)
        names.add ("In " + juce::String (i + 1));

    return names;
}

/** The box's items in order: "text=id", a star for an item with a level dot, "--" for a separator. */
juce::StringArray itemsOf (juce::ComboBox& box)
{
    juce::StringArray items;

    // The iterator does not enter submenus by default, so a submenu would show up as one item.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            items.add ("--");
        else
            items.add (item.text + (item.customComponent != nullptr ? "*" : "") + "=" + juce::String (item.itemID));
    }

    return items;
}

// Takes its list by value, so the shared lists in the tables stay as they are when the special
// items are added.
juce::StringArray withSpecials (juce::StringArray items)
{
    items.addArray (kSpecialItems);
    return items;
}

// The warning is a text colour set on the box itself. A colour that comes from the look and feel
// does not count, so ending the warning means removing the override, not setting the normal
// colour.
bool showsWarning (TrackControlComponent& tile)
{
    return tile.getSourceBox().isColourSpecified (juce::ComboBox::textColourId);
}

// An absent key and an empty string are separate cases, so no value has to remove the key. Without
// that, a row would inherit what the row before it stored.
void setOrRemove (const juce::String& key, const std::optional<juce::String>& value)
{
    if (value)
        AppSettings::get().setValue (key, *value);
    else
        AppSettings::get().removeValue (key);
}

/** A main component whose backend has count inputs named "In 1".. on the device "Dev". */
struct Routed : HostedMain
{
    explicit Routed (int numInputs)
    {
        // The base is already built here and plain assignments tell it nothing, so each test calls
        // the refill itself to bring these names into the boxes.
        backend.inputDeviceName = "Dev";
        backend.activeInputNames = inputNames (numInputs);
    }

    TrackControlComponent& tile (int i) { return *Access::tiles (*main)[(size_t) i]; }
    juce::ComboBox& box (int i) { return tile (i).getSourceBox(); }
    int source (int i) { return engine.getTrack (i)->inputSource.load(); }

    // The first number is the source that was asked for but could not be had, the second the one
    // given in its place. Stored -8 on two inputs gives { -8, -2 }. No value means that nothing is
    // remembered for the track.
    std::optional<std::pair<int, int>> wanted (int i)
    {
        const auto& map = Access::wantedSources (*main);
        const auto found = map.find (i);

        if (found == map.end())
            return std::nullopt;

        return std::pair { found->second.wanted, found->second.applied };
    }
};

//==============================================================================
TEST (MainComponentRoutingSources, RestoringRefillOfEveryDeviceStoredSourceAndHiddenList)
{
    struct Row
    {
        const char* name;
        int numInputs;
        // A stored -1 is met by the first pair: with two inputs the track gets -2 and nothing is
        // remembered. With one input there is no pair, so it falls to channel 0 and -1 stays
        // wanted.
        std::optional<juce::String> stored;
        std::optional<juce::String> hidden;
        juce::StringArray items;
        int selectedId;
        int source;
        std::optional<std::pair<int, int>> wanted;
        // One flag per channel of the input strip. A channel is flagged when its own key is hidden
        // and no visible pair contains it. Hiding "In 2" alone leaves { false, false }, because
        // Stereo 1/2 still needs it, while hiding "In 5" of five flags it, as it belongs to no
        // pair.
        std::vector<bool> mask;
        // Set in the rows that end with no audio input. The others leave it out and get false.
        bool warning = false;
    };

    const juce::StringArray two { "Stereo 1/2*=2", "In 1*=100", "In 2*=101" };
    // An odd last channel forms no pair, so five inputs give two pairs and five channels.
    const juce::StringArray five { "Stereo 1/2*=2", "Stereo 3/4*=4", "In 1*=100", "In 2*=101", "In 3*=102", "In 4*=103", "In 5*=104" };
    const juce::StringArray eight { "Stereo 1/2*=2", "Stereo 3/4*=4", "Stereo 5/6*=6", "Stereo 7/8*=8", "In 1*=100", "In 2*=101",
                                    "In 3*=102", "In 4*=103", "In 5*=104", "In 6*=105", "In 7*=106", "In 8*=107" };
    const std::vector<bool> shown2 (2, false), shown5 (5, false), shown8 (8, false);

    // A source that cannot be used falls back to the first visible pair, then to the first visible
    // channel, then, with everything hidden, to the first pair regardless. With both pairs and In
    // 1 hidden, five inputs give In 2, source 1. An int that the device cannot serve is remembered
    // as wanted; text, fractions, an empty value and numbers beyond int count as absent. A hidden
    // list that is not a JSON array hides nothing, and entries that are not strings are skipped.
    const std::vector<Row> rows {
        { "no inputs, absent", 0, {}, {}, kNoInputItems, 0, -1, std::pair { -1, -1 }, {} },
        { "no inputs, a channel", 0, "3", {}, kNoInputItems, 0, -1, std::pair { 3, -1 }, {} },
        { "no inputs, a pair", 0, "-2", {}, kNoInputItems, 0, -1, std::pair { -2, -1 }, {} },
        { "one input, absent", 1, {}, {}, withSpecials ({ "In 1*=100" }), 100, 0, {}, { false } },
        { "one input, -1", 1, "-1", {}, withSpecials ({ "In 1*=100" }), 100, 0, std::pair { -1, 0 }, { false } },
        { "two inputs, absent", 2, {}, {}, withSpecials (two), 2, -2, {}, shown2 },
        { "two inputs, -1", 2, "-1", {}, withSpecials (two), 2, -2, {}, shown2 },
        { "two inputs, pair 7/8", 2, "-8", {}, withSpecials (two), 2, -2, std::pair { -8, -2 }, shown2 },
        { "two inputs, channel 2", 2, "1", {}, withSpecials (two), 101, 1, {}, shown2 },
        { "two inputs, channel 3", 2, "2", {}, withSpecials (two), 2, -2, std::pair { 2, -2 }, shown2 },
        { "two inputs, no audio input", 2, "-1000000", {}, withSpecials (two), 100000, kNone, {}, shown2, true },
        { "two inputs, harmonizer", 2, "-3000000", {}, withSpecials (two), 99999, kVoice, {}, shown2 },
        { "two inputs, drum machine", 2, "-4000000", {}, withSpecials (two), 99998, kDrums, {}, shown2 },
        // A harmonies track without its voice track gets no input.
        { "two inputs, harmonies", 2, "-2000000", {}, withSpecials (two), 100000, kNone, {}, shown2, true },
        { "five inputs, channel 5", 5, "4", {}, withSpecials (five), 104, 4, {}, shown5 },
        { "five inputs, pair 5/6", 5, "-6", {}, withSpecials (five), 2, -2, std::pair { -6, -2 }, shown5 },
        { "eight inputs, pair 7/8", 8, "-8", {}, withSpecials (eight), 8, -8, {}, shown8 },
        { "eight inputs, channel 8", 8, "7", {}, withSpecials (eight), 107, 7, {}, shown8 },
        // Bad stored values: the default, the key kept, an int remembered.
        { "INT_MIN", 2, "-2147483648", {}, withSpecials (two), 2, -2, std::pair { INT_MIN, -2 }, shown2 },
        { "INT_MAX", 2, "2147483647", {}, withSpecials (two), 2, -2, std::pair { INT_MAX, -2 }, shown2 },
        { "below INT_MIN", 2, "-2147483649", {}, withSpecials (two), 2, -2, {}, shown2 },
        { "text", 2, "Stereo 1/2", {}, withSpecials (two), 2, -2, {}, shown2 },
        { "a fraction", 2, "1.5", {}, withSpecials (two), 2, -2, {}, shown2 },
        { "empty", 2, "", {}, withSpecials (two), 2, -2, {}, shown2 },
        // Hidden lists.
        { "hidden, not JSON", 2, {}, "Dev | In 1", withSpecials (two), 2, -2, {}, shown2 },
        { "hidden, empty array", 2, {}, "[]", withSpecials (two), 2, -2, {}, shown2 },
        { "hidden, an object", 2, {}, "{\"a\": \"Dev | In 1\"}", withSpecials (two), 2, -2, {}, shown2 },
        { "hidden, another device", 2, {}, "[\"Other | Stereo 1/2\"]", withSpecials (two), 2, -2, {}, shown2 },
        { "hidden, nested 100000 deep", 2, {}, juce::String::repeatedString ("[", 100000), withSpecials (two), 2, -2, {}, shown2 },
        { "hidden, non-string entries", 2, {}, "[5, null, {\"Dev | In 1\": 1}, \"Dev | In 2\"]", withSpecials ({ "Stereo 1/2*=2", "In 1*=100" }), 2, -2, {}, shown2 },
        { "hidden channel twice", 2, {}, "[\"Dev | In 2\", \"Dev | In 2\"]", withSpecials ({ "Stereo 1/2*=2", "In 1*=100" }), 2, -2, {}, shown2 },
        { "hidden first pair and channel",
          5,
          {},
          "[\"Dev | Stereo 1/2\", \"Dev | In 1\"]",
          withSpecials ({ "Stereo 3/4*=4", "In 2*=101", "In 3*=102", "In 4*=103", "In 5*=104" }),
          4,
          -4,
          {},
          { true, false, false, false, false } },
        { "hidden pairs, first visible channel",
          5,
          {},
          "[\"Dev | Stereo 1/2\", \"Dev | Stereo 3/4\", \"Dev | In 1\", \"Dev | In 4\"]",
          withSpecials ({ "In 2*=101", "In 3*=102", "In 5*=104" }),
          101,
          1,
          {},
          { true, false, false, true, false } },
        { "everything hidden, in use",
          2,
          "-1",
          "[\"Dev | Stereo 1/2\", \"Dev | In 1\", \"Dev | In 2\"]",
          withSpecials ({ "Stereo 1/2*=2" }),
          2,
          -2,
          {},
          { true, true } },
        { "everything hidden, a pair lacking",
          2,
          "-4",
          "[\"Dev | Stereo 1/2\", \"Dev | In 1\", \"Dev | In 2\"]",
          withSpecials ({ "Stereo 1/2*=2" }),
          2,
          -2,
          std::pair { -4, -2 },
          { true, true } },
        { "hidden channel in use", 5, "4", "[\"Dev | In 5\"]", withSpecials (five), 104, 4, {}, { false, false, false, false, true } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Both keys are written on each pass, before the component is built, so that neither
        // construction nor refill sees the previous row's values.
        setOrRemove ("track1Source", row.stored);
        setOrRemove ("hiddenAudioInputs", row.hidden);
        Routed r (row.numInputs);
        // Taken after construction, so that the expected line must come from the refill below.
        const LogMark mark;

        Access::populateSources (*r, true);

        EXPECT_EQ (itemsOf (r.box (0)).joinIntoString (", "), row.items.joinIntoString (", "));
        EXPECT_EQ (r.box (0).getSelectedId(), row.selectedId);
        EXPECT_EQ (r.source (0), row.source);
        EXPECT_EQ (showsWarning (r.tile (0)), row.warning);
        EXPECT_EQ (r.wanted (0), row.wanted);
        EXPECT_EQ (Access::inputStrip (*r).getHiddenInputs(), row.mask);
        EXPECT_TRUE (mark.contains ("Track source selectors populated: " + MainComponent::formatList (inputNames (row.numInputs))));
        // A fallback is not written back. Stored -8 on two inputs plays -2 but the key still says
        // -8, which lets a later restore find the pair again.
        EXPECT_EQ (AppSettings::get().containsKey ("track1Source"), row.stored.has_value());

        // A harmonies source dropped for want of its voice track is stored as no input.
        EXPECT_EQ (AppSettings::get().getValue ("track1Source"), row.source == kNone ? juce::String (kNone) : row.stored.value_or (""));
    }
}

TEST (MainComponentRoutingSources, AHarmoniesTrackKeepsItsSourceWhenRestoring)
{
    AppSettings::get().setValue ("track2Source", "0");
    // The key matches the source set on track 1 below. The restoring refill would otherwise give
    // that track the default input, and track 2 would have no voice track to follow.
    AppSettings::get().setValue ("track1Source", juce::String (LoopEngine::kSourceVoiceInput));
    Routed r (2);
    // The voice source is in place before the link is made, and the link before track 2 takes the
    // harmonies source, so the refill meets a complete voice and harmonies pair.
    r.engine.getTrack (0)->inputSource.store (LoopEngine::kSourceVoiceInput);
    ASSERT_TRUE (r.engine.linkHarmoniesTrack (0, 1));
    r.engine.getTrack (1)->inputSource.store (kHarmonies);

    Access::populateSources (*r, true);

    EXPECT_EQ (r.source (1), kHarmonies);
    // Harmonies has no menu item and maps to id 0, which a combo box takes as nothing selected.
    // The stored "0" for track 2 is passed over.
    EXPECT_EQ (r.box (1).getSelectedId(), 0);
    EXPECT_FALSE (r.wanted (1).has_value());
}

TEST (MainComponentRoutingSources, AHiddenInputATrackUsesStaysInThatTrackBoxOnly)
{
    AppSettings::get().setValue ("hiddenAudioInputs", "[\"Dev | In 2\"]");
    AppSettings::get().setValue ("track1Source", "1");
    // Track 2 uses In 1, so nothing keeps the hidden In 2 in its box. Track 1 uses In 2 and has to
    // show it, or its box could not display the current source.
    AppSettings::get().setValue ("track2Source", "0");
    Routed r (2);

    Access::populateSources (*r, true);

    EXPECT_EQ (itemsOf (r.box (0)), withSpecials ({ "Stereo 1/2*=2", "In 1*=100", "In 2*=101" }));
    EXPECT_EQ (itemsOf (r.box (1)), withSpecials ({ "Stereo 1/2*=2", "In 1*=100" }));
    EXPECT_EQ (r.source (0), 1);
}

// The remembered pair lives for one step: the next refill either brings it back or drops it. The
// key keeps -8 until a choice overwrites it, so a restoring refill can still recover it.
TEST (MainComponentRoutingSources, WantedPairComesBackWithItsDeviceUnlessARefillFallsBackInBetween)
{
    AppSettings::get().setValue ("track1Source", "-8");
    Routed r (2);

    Access::populateSources (*r, true);
    EXPECT_EQ (r.source (0), -2);
    EXPECT_EQ (r.box (0).getSelectedId(), 2);
    EXPECT_FALSE (showsWarning (r.tile (0)));
    EXPECT_EQ (r.wanted (0), (std::pair { -8, -2 }));

    // The eight-channel device comes back: the pair with it.
    r.backend.activeInputNames = inputNames (8);
    Access::populateSources (*r, false);
    EXPECT_EQ (r.source (0), -8);
    EXPECT_EQ (r.box (0).getSelectedId(), 8);
    EXPECT_FALSE (r.wanted (0).has_value());

    // Back on two channels, with a refill in between: the pair is forgotten until the key is read again.
    r.backend.activeInputNames = inputNames (2);
    Access::populateSources (*r, false);
    EXPECT_EQ (r.source (0), -2);
    EXPECT_EQ (r.wanted (0), (std::pair { -8, -2 }));
    // Source -2 is available this time, so the refill treats it as the track's own source and
    // clears the memory. That is why eight channels later leave the track on -2.
    Access::populateSources (*r, false);
    EXPECT_FALSE (r.wanted (0).has_value());
    r.backend.activeInputNames = inputNames (8);
    Access::populateSources (*r, false);
    EXPECT_EQ (r.source (0), -2);
    EXPECT_EQ (AppSettings::get().getIntValue ("track1Source"), -8);

    Access::populateSources (*r, true);
    EXPECT_EQ (r.source (0), -8);

    // A choice in between drops the memory.
    r.backend.activeInputNames = inputNames (2);
    Access::populateSources (*r, false);
    // Set without a notification, so the box does not report the change and the direct call below
    // is what applies it.
    r.box (0).setSelectedId (101, juce::dontSendNotification);
    Access::applySource (*r, 0);
    r.backend.activeInputNames = inputNames (8);
    Access::populateSources (*r, false);
    // The choice of item 101 made source 1 the track's own. In 2 exists on both devices, so
    // neither refill has a reason to move it.
    EXPECT_EQ (r.source (0), 1);
}

// Pairs use ids up to 99 and channels start at 100. A pair 99/100 would take id 100 and clash with
// channel 1, so 128 inputs give 49 pairs, not 64.
TEST (MainComponentRoutingSources, ManyInputsAndOddNamesKeepItemIdsDistinct)
{
    struct Case
    {
        const char* name;
        juce::StringArray channelNames;
        int pairItems;
    };

    juce::StringArray many;

    for (int i = 0; i < 128; ++i)
        many.add ("In " + juce::String (i + 1));

    const Case cases[] = {
        { "128 inputs", many, 49 },
        { "empty and repeated names", { "", "Mic", "Mic", "" }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Routed r (0);
        r.backend.activeInputNames = c.channelNames;

        Access::populateSources (*r, false);

        // Inserting reports whether the id was new, so a clash fails on the item that causes it.
        std::set<int> ids;
        int pairs = 0;

        for (juce::PopupMenu::MenuItemIterator it (*r.box (0).getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();

            // Separators carry no id of their own and would spoil the uniqueness check.
            if (item.isSeparator)
                continue;

            EXPECT_TRUE (ids.insert (item.itemID).second) << item.itemID;
            // Holds for the channels with an empty name too, so the menu has to give them some
            // text of its own.
            EXPECT_TRUE (item.text.isNotEmpty());

            if (item.itemID < 100)
            {
                ++pairs;
                EXPECT_LE (item.itemID, 99);
            }
        }

        EXPECT_EQ (pairs, c.pairItems);
        // The 3 are the special items. For 128 inputs that is 49 + 128 + 3 = 180 distinct ids, and
        // for the four odd names 2 + 4 + 3 = 9.
        EXPECT_EQ ((int) ids.size(), c.pairItems + c.channelNames.size() + 3);
    }

    // Port keys are formed from the names as given: one hidden name hides every channel of it.
    AppSettings::get().setValue ("hiddenAudioInputs", "[\"Dev | Mic\", \"Dev | \"]");
    // Built after the key is set. The refill below is not a restoring one, yet it still applies
    // the hidden list.
    Routed r (0);
    r.backend.activeInputNames = { "", "Mic", "Mic", "" };
    Access::populateSources (*r, false);
    EXPECT_EQ (itemsOf (r.box (1)), withSpecials ({ "Stereo 1/2*=2", "Stereo 3/4*=4" }));
}

TEST (MainComponentRoutingSources, AChoiceSetsTheTrackWarningKeyAndLog)
{
    struct Case
    {
        int itemId;
        int value;
        bool warning;
        const char* logLine;
    };

    // One tile goes through all the cases, so their order matters: the first turns the warning on
    // and the second proves that a real input takes it off again.
    const Case cases[] = {
        { 100000, kNone, true, "Loop 2 source: No audio input" },
        { 2, -2, false, "Loop 2 source: Stereo 1/2" },
        { 101, 1, false, "Loop 2 source: In 2" },
        { 99999, kVoice, false, "Loop 2 source: Harmonizer" },
        { 99998, kDrums, false, "Loop 2 source: Drum Machine" },
    };

    Routed r (2);
    Access::populateSources (*r, false);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.logLine);
        const LogMark mark;
        // Index 1 is "Loop 2" in the log and "track2Source" in the settings, since both count from
        // 1.
        r.box (1).setSelectedId (c.itemId, juce::dontSendNotification);

        Access::applySource (*r, 1);

        EXPECT_EQ (r.source (1), c.value);
        EXPECT_EQ (showsWarning (r.tile (1)), c.warning);
        EXPECT_EQ (AppSettings::get().getIntValue ("track2Source"), c.value);
        EXPECT_TRUE (mark.contains (c.logLine));
    }

    // Out of range is ignored; a host that owns persistence gets no key.
    const LogMark mark;
    // The indices just outside the two tracks, -1 and 2, have to return before anything is logged.
    Access::applySource (*r, -1);
    Access::applySource (*r, 2);
    EXPECT_TRUE (mark.lines().isEmpty());

    r.backend.hostPersistence = true;
    // Removed first, so that finding the key afterwards could only mean that the call below wrote
    // it. The track itself still changes.
    AppSettings::get().removeValue ("track1Source");
    r.box (0).setSelectedId (100000, juce::dontSendNotification);
    Access::applySource (*r, 0);
    EXPECT_EQ (r.source (0), kNone);
    EXPECT_FALSE (AppSettings::get().containsKey ("track1Source"));
}

// Key and track disagree on purpose, 1 against the drum machine. With the host in charge of saved
// state, even a restoring refill leaves the key unread and the track as the host set it.
TEST (MainComponentRoutingSources, AHostThatOwnsPersistenceKeepsTheTracksSourcesOnARestoringRefill)
{
    AppSettings::get().setValue ("track1Source", "1");
    Routed r (2);
    r.backend.hostPersistence = true;
    r.engine.getTrack (0)->inputSource.store (kDrums);

    Access::populateSources (*r, true);

    EXPECT_EQ (r.source (0), kDrums);
}

//==============================================================================
TEST (MainComponentRoutingSources, ItemIdsAndValuesMapBothWaysForEveryInt)
{
    // Id 0 means that a value has no item. It covers harmonies, pairs past -99, the neighbours of
    // a special value such as -999999, and channels whose id would overflow: INT_MAX - 100 still
    // fits as INT_MAX, INT_MAX - 99 does not.
    const struct
    {
        int value, itemId;
    } toItem[] = {
        { kNone, 100000 },
        { kVoice, 99999 },
        { kDrums, 99998 },
        { kHarmonies, 0 },
        { -1, 1 },
        { -2, 2 },
        { -8, 8 },
        { -99, 99 },
        { -100, 0 },
        { INT_MIN, 0 },
        { 0, 100 },
        { 27, 127 },
        { INT_MAX - 100, INT_MAX },
        { INT_MAX - 99, 0 },
        { INT_MAX, 0 },
        { -999999, 0 },
        { -1000001, 0 },
    };

    for (const auto& c : toItem)
        EXPECT_EQ (Access::sourceValueToItemId (c.value), c.itemId) << c.value;

    // Ids that stand for no source, such as 0 or a negative one, give -1, the unset value. The
    // neighbours of the special ids are ordinary channels: 99997 gives 99897 and 100001 gives
    // 99901.
    const struct
    {
        int itemId, value;
    } toValue[] = {
        { 100000, kNone },
        { 99999, kVoice },
        { 99998, kDrums },
        { 0, -1 },
        { 1, -1 },
        { -5, -1 },
        { INT_MIN, -1 },
        { 2, -2 },
        { 99, -99 },
        { 100, 0 },
        { 127, 27 },
        { 99997, 99897 },
        { 100001, 99901 },
        { INT_MAX, INT_MAX - 100 },
    };

    for (const auto& c : toValue)
        EXPECT_EQ (Access::itemIdToSourceValue (c.itemId), c.value) << c.itemId;
}

TEST (MainComponentRoutingSources, SourceNamesFollowTheDeviceChannels)
{
    // A pair is named by number when the device has both channels, so -6 on five inputs is just
    // "Stereo". The first pair keeps its numbers even with no inputs. A channel past the device's
    // names is called by its number, and INT_MAX needs a type wider than int to become 2147483648.
    // INT_MIN cannot be negated as an int and gets the plain name.
    const struct
    {
        int numInputs, value;
        const char* name;
    } cases[] = {
        { 2, kNone, "No audio input" },
        { 2, kHarmonies, "Harmonies" },
        { 2, kVoice, "Harmonizer" },
        { 2, kDrums, "Drum Machine" },
        { 0, -1, "Stereo 1/2" },
        { 2, -2, "Stereo 1/2" },
        { 8, -8, "Stereo 7/8" },
        { 2, -6, "Stereo" },
        { 5, -6, "Stereo" },
        { 2, INT_MIN, "Stereo" },
        { 2, 1, "In 2" },
        { 2, 5, "Input 6" },
        { 0, 0, "Input 1" },
        { 2, INT_MAX, "Input 2147483648" },
    };

    for (const auto& c : cases)
    {
        Routed r (c.numInputs);
        EXPECT_EQ (Access::sourceName (*r, c.value), c.name) << c.numInputs << " inputs, " << c.value;
    }
}

} // namespace
