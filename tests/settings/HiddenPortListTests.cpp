/*
 * Table-driven checks of the functions that store and apply lists of hidden ports. The stored form
 * is a JSON array on one line of text: parsing turns it into a string array without duplicates,
 * and formatting turns such an array back into text. Merging works out the new list when the ports
 * of one block change, and removeHiddenDevices applies a list to the devices that a box offers.
 * Each loop names its row with SCOPED_TRACE, so a failure points at the case and not just at the
 * shared assertion.
 */
#include "settings/HiddenPortList.h"

#include <gtest/gtest.h>

using bramble::formatHiddenPortList;
using bramble::mergeHiddenPortList;
using bramble::parseHiddenPortList;

namespace
{
// Goes through CharPointer_UTF8 because juce::String takes a plain char pointer as ASCII, while
// some cases hold multi-byte text such as "\xc3\xbc".
juce::StringArray keys (std::initializer_list<const char*> items)
{
    juce::StringArray array;

    for (auto* item : items)
        array.add (juce::CharPointer_UTF8 (item));

    return array;
}

juce::String repeated (const juce::String& text, int times)
{
    return juce::String::repeatedString (text, times);
}
} // namespace

//==============================================================================
TEST (HiddenPortList, ReadsArraysOnlyAndEachTextOnce)
{
    // Text that is not one complete JSON array gives an empty list, never the part read so far:
    // "[\"a\"] trailing" loses its "a" too. Entries that are not strings become text, so 5, 1.5,
    // true, false and null read as "5", "1.5", "1", "0" and "", and the later "5" and 5 are
    // dropped as repeats. Nesting of 20 levels is read, nesting of 100000 is refused.
    const struct
    {
        juce::String stored;
        juce::StringArray expected;
    } cases[] = {
        { "", {} },
        { "[]", {} },
        { "  [ ]  ", {} },
        { "not json", {} },
        { "Dev | In 1", {} },
        { "{\"a\": \"b\"}", {} },
        { "5", {} },
        { "\"Dev | In 1\"", {} },
        { "[\"a\"] trailing", {} },
        { "[\"a\",]", {} },
        { "[\"a\"", {} },
        { repeated ("[", 100000) + repeated ("]", 100000), {} },
        { "[1e99999]", {} },
        { "[12345678901234567890]", {} },
        { "[\"Dev | Stereo 1/2\"]", keys ({ "Dev | Stereo 1/2" }) },
        { "[\"b\", \"a\", \"b\", \"a\"]", keys ({ "b", "a" }) },
        { "[\"Key\", \"key\"]", keys ({ "Key", "key" }) },
        { "[\"\\u00fc\\\"\\\\\", \"\\n\"]", keys ({ "\xc3\xbc\"\\", "\n" }) },
        { "[5, 1.5, true, false, null, \"5\", 5]", keys ({ "5", "1.5", "1", "0", "" }) },
        { "[[\"x\"], {\"k\": \"v\"}, [\"x\"]]", keys ({ "[\"x\"]", "{\"k\": \"v\"}" }) },
        { repeated ("[", 20) + repeated ("]", 20), juce::StringArray (repeated ("[", 19) + repeated ("]", 19)) },
    };

    for (const auto& c : cases)
    {
        // Cut to 60 characters because the deep nesting case is 200000 characters long.
        SCOPED_TRACE (c.stored.substring (0, 60));
        EXPECT_EQ (parseHiddenPortList (c.stored), c.expected);
    }
}

TEST (HiddenPortList, ReadsTenThousandEntriesInOrderWithoutDuplicates)
{
    juce::StringArray written, twice;

    for (int i = 0; i < 10000; ++i)
        written.add ("Port " + juce::String (i));

    // Holds 20000 entries, the second half repeating the first, so reading it back has to drop
    // 10000 of them and keep the order of first appearance.
    twice.addArray (written);
    twice.addArray (written);

    EXPECT_EQ (parseHiddenPortList (formatHiddenPortList (written)), written);
    EXPECT_EQ (parseHiddenPortList (formatHiddenPortList (twice)), written);
}

//==============================================================================
TEST (HiddenPortList, WritesOneLineThatReadsBack)
{
    // The last row holds entries that look like JSON themselves; they have to come back as plain
    // text and not as a nested list, an object or a null.
    const juce::StringArray cases[] = {
        {},
        keys ({ "Dev | Stereo 1/2" }),
        keys ({ "USB \"Pro\" | C:\\In", "\xc3\xbcml\xc3\xa4ut \xe2\x82\xac", "tab\there", "new\nline\r\n", "", " " }),
        keys ({ "[\"not a list\"]", "{}", "null" }),
    };

    // Checked on its own because "" also parses to an empty list, so the round trip below could
    // not tell the two texts apart.
    EXPECT_EQ (formatHiddenPortList ({}), "[]");

    for (const auto& list : cases)
    {
        SCOPED_TRACE (list.joinIntoString (","));
        const auto text = formatHiddenPortList (list);
        // Line breaks inside an entry must be written as escapes, or the value would no longer fit
        // on one line.
        EXPECT_FALSE (text.containsAnyOf ("\r\n")) << text;
        EXPECT_EQ (parseHiddenPortList (text), list);
    }
}

//==============================================================================
TEST (HiddenPortList, MergesABlockChangeAndKeepsKeysOfAbsentPorts)
{
    // The result is the stored list without the block's keys, followed by the hidden keys in their
    // given order, each key once. In the first row "A | In 2" is taken out, "B | In 1" stays in
    // front, and the three keys of device A follow.
    const struct
    {
        const char* what;
        juce::StringArray stored, block, hidden, expected;
    } cases[] = {
        { "hide all on device A keeps device B's keys", keys ({ "B | In 1", "A | In 2" }),
          keys ({ "A | Stereo 1/2", "A | In 1", "A | In 2" }), keys ({ "A | Stereo 1/2", "A | In 1", "A | In 2" }),
          keys ({ "B | In 1", "A | Stereo 1/2", "A | In 1", "A | In 2" }) },
        { "show all removes exactly the present keys", keys ({ "usb-1", "unplugged", "usb-2" }), keys ({ "usb-1", "usb-2" }), {}, keys ({ "unplugged" }) },
        { "a key stored twice is written once", keys ({ "k", "x", "k" }), keys ({ "y" }), {}, keys ({ "k", "x" }) },
        { "a hidden key already stored stays once", keys ({ "k" }), keys ({ "k", "m" }), keys ({ "k" }), keys ({ "k" }) },
        { "repeated channel names give their key once", {}, keys ({ "D | In", "D | In" }), keys ({ "D | In", "D | In" }), keys ({ "D | In" }) },
        { "keys compare case-sensitively", keys ({ "Key" }), keys ({ "key" }), keys ({ "key" }), keys ({ "Key", "key" }) },
        { "one toggle off", keys ({ "other" }), keys ({ "a", "b", "c" }), keys ({ "b" }), keys ({ "other", "b" }) },
        { "nothing stored, nothing hidden", {}, keys ({ "a" }), {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (mergeHiddenPortList (c.stored, c.block, c.hidden), c.expected);
    }
}

//==============================================================================
TEST (HiddenPortList, ABoxListsVisibleDevicesAndTheOneItsTrackUses)
{
    const struct
    {
        const char* what;
        // Names and identifiers run in parallel, and a device is matched by its identifier; a
        // hidden entry equal to its name has no effect.
        juce::StringArray names, identifiers, hidden;
        juce::String used;
        juce::StringArray expectedNames, expectedIdentifiers;
    } cases[] = {
        { "nothing hidden", keys ({ "A", "B" }), keys ({ "a", "b" }), {}, "", keys ({ "A", "B" }), keys ({ "a", "b" }) },
        { "a hidden device is left out", keys ({ "A", "B", "C" }), keys ({ "a", "b", "c" }), keys ({ "b" }), "a",
          keys ({ "A", "C" }), keys ({ "a", "c" }) },
        { "the track's hidden device stays", keys ({ "A", "B", "C" }), keys ({ "a", "b", "c" }), keys ({ "a", "b" }), "b",
          keys ({ "B", "C" }), keys ({ "b", "c" }) },
        { "all hidden, none used", keys ({ "A", "B" }), keys ({ "a", "b" }), keys ({ "b", "a", "gone" }), "", {}, {} },
        { "hidden by name only is kept", keys ({ "A" }), keys ({ "a" }), keys ({ "A" }), "", keys ({ "A" }), keys ({ "a" }) },
        { "an identifier listed twice", keys ({ "A1", "A2", "B" }), keys ({ "a", "a", "b" }), keys ({ "a" }), "",
          keys ({ "B" }), keys ({ "b" }) },
        { "uneven lists are cut to the shorter", keys ({ "A", "B", "C" }), keys ({ "a", "b" }), {}, "", keys ({ "A", "B" }), keys ({ "a", "b" }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Copies, since removeHiddenDevices edits both lists in place and the table is const.
        auto names = c.names;
        auto identifiers = c.identifiers;
        bramble::removeHiddenDevices (names, identifiers, c.hidden, c.used);
        EXPECT_EQ (names, c.expectedNames);
        EXPECT_EQ (identifiers, c.expectedIdentifiers);
    }
}
