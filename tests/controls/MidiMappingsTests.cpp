/*
 * Pins down how MIDI and key bindings match incoming events, how they are written to and read from
 * JSON, and what is counted when stored values cannot be used. Most tests walk a table of cases
 * and add the case's label or input to the failure message, so a failing row can be found. Single
 * triggers are tested first. The two maps then build on them, keyed by action id, with reading
 * problems gathered in a ReadReport.
 */
#include "controls/KeyboardMappings.h"
#include "controls/MidiMappings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// The initialiser order is device identifier, device name, channel, kind, data byte. Kind 0 is a
// note, and the defaults of channel 0 and an empty identifier accept every channel and device.
MidiTrigger note (int number, int channel = 0, juce::String device = {}, juce::String name = {})
{
    return { device, name, channel, 0, number };
}

// Same layout as note(), but kind 1 selects controller messages and the data byte is the
// controller number.
MidiTrigger controller (int number, int channel = 0)
{
    return { {}, {}, channel, 1, number };
}

// The cast picks JUCE's overload taking a 0 to 127 byte; the other one takes a float velocity from
// 0 to 1.
juce::MidiMessage noteOn (int channel, int number, int velocity)
{
    return juce::MidiMessage::noteOn (channel, number, (juce::uint8) velocity);
}

//==============================================================================
TEST (MidiTrigger, MatchingRules)
{
    struct Case
    {
        const char* what;
        MidiTrigger trigger;
        juce::MidiMessage message;
        const char* deviceId;
        const char* deviceName;
        bool matches;
    };

    // The device rows fix an order of tests: an empty stored identifier accepts any device, an
    // equal identifier is enough even when the name differs, and only then can an equal, non-empty
    // stored name rescue a changed identifier. The row with channel 20 uses a message on channel 4
    // because 20 wraps to 4 in four bits, so a masked comparison would wrongly match.
    const Case cases[] = {
        { "note-on, any device and channel", note (60), noteOn (1, 60, 100), "id-1", "Pads", true },
        { "note-on with velocity 0 is a note-off", note (60), noteOn (1, 60, 0), "id-1", "Pads", false },
        { "note-off", note (60), juce::MidiMessage::noteOff (1, 60), "id-1", "Pads", false },
        { "controller with the note's number", note (60), juce::MidiMessage::controllerEvent (1, 60, 10), "id-1", "Pads", false },
        { "other note", note (60), noteOn (1, 61, 100), "id-1", "Pads", false },
        { "channel 0 takes every channel", note (60), noteOn (16, 60, 100), "id-1", "Pads", true },
        { "channel 3 against channel 3", note (60, 3), noteOn (3, 60, 100), "id-1", "Pads", true },
        { "channel 3 against channel 4", note (60, 3), noteOn (4, 60, 100), "id-1", "Pads", false },
        { "same identifier", note (60, 0, "id-1", "Pads"), noteOn (1, 60, 100), "id-1", "Other", true },
        { "new identifier, same stored name", note (60, 0, "id-1", "Pads"), noteOn (1, 60, 100), "id-2", "Pads", true },
        { "new identifier, no stored name", note (60, 0, "id-1"), noteOn (1, 60, 100), "id-2", "Pads", false },
        { "names compare case-sensitively", note (60, 0, "id-1", "Pads"), noteOn (1, 60, 100), "id-2", "pads", false },
        { "empty identifier with a name matches any device", note (60, 0, {}, "Pads"), noteOn (1, 60, 100), "id-9", "Keys", true },
        { "controller at value 0", controller (7), juce::MidiMessage::controllerEvent (2, 7, 0), "id-1", "", true },
        { "other controller", controller (7), juce::MidiMessage::controllerEvent (2, 8, 5), "id-1", "", false },
        { "note-on against a controller trigger", controller (7), noteOn (1, 7, 100), "id-1", "", false },
        { "kind 2 matches nothing", { {}, {}, 0, 2, 60 }, noteOn (1, 60, 100), "id-1", "", false },
        { "a system message passes the channel test and fails the kind test", note (0, 3), juce::MidiMessage::midiClock(), "id-1", "", false },
        { "out-of-range channel never matches", note (60, 20), noteOn (4, 60, 100), "id-1", "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.trigger.matches (c.message, c.deviceId, c.deviceName), c.matches) << c.what;
}

TEST (MidiTrigger, ValuesAndDescriptions)
{
    // Controller values and note-on velocities are divided by 127, so 64 gives about 0.504.
    // Messages that carry neither, such as a clock or a note-off, count as a full 1.0.
    const std::pair<juce::MidiMessage, float> values[] = {
        { juce::MidiMessage::controllerEvent (1, 7, 0), 0.0f },
        { juce::MidiMessage::controllerEvent (1, 7, 64), 64.0f / 127.0f },
        { juce::MidiMessage::controllerEvent (1, 7, 127), 1.0f },
        { noteOn (1, 60, 127), 1.0f },
        { noteOn (1, 60, 1), 1.0f / 127.0f },
        { juce::MidiMessage::noteOff (1, 60), 1.0f },
        { juce::MidiMessage::midiClock(), 1.0f },
    };

    for (const auto& [message, value] : values)
        EXPECT_FLOAT_EQ (MidiTrigger::normalisedValue (message), value) << message.getDescription();

    // The text in brackets falls back from the device name to the identifier and then to "any
    // device". A trigger of unknown kind describes itself as an empty string.
    const std::pair<MidiTrigger, const char*> texts[] = {
        { note (60, 1, "id-1", "Pads"), "Note 60 ch 1 (Pads)" },
        { controller (7), "CC 7 ch any (any device)" },
        { note (5, 2, "hw:1"), "Note 5 ch 2 (device hw:1)" },
        { { {}, {}, 0, 2, 60 }, "" },
    };

    for (const auto& [trigger, text] : texts)
        EXPECT_EQ (trigger.describe(), text);
}

TEST (MidiTrigger, JsonForms)
{
    struct Case
    {
        // The trigger expected after reading the JSON again, kept apart from the one written
        // because the round trip can change the kind.
        MidiTrigger trigger;
        const char* json;
        MidiTrigger readBack;
    };

    // An empty device name is left out of the JSON, while an empty identifier is still written.
    // Kind 2 is written as "note", so it comes back as kind 0.
    const Case cases[] = {
        { note (60, 1, "id-1", "Pads"), R"({"device": "id-1", "deviceName": "Pads", "channel": 1, "kind": "note", "dataByte": 60})", note (60, 1, "id-1", "Pads") },
        { controller (7), R"({"device": "", "channel": 0, "kind": "cc", "dataByte": 7})", controller (7) },
        { { {}, {}, 0, 2, 60 }, R"({"device": "", "channel": 0, "kind": "note", "dataByte": 60})", note (60) },
    };

    for (const auto& c : cases)
    {
        // Comparing the whole text also fixes member order and spacing, so reordering the
        // properties in toVar() breaks this test.
        EXPECT_EQ (juce::JSON::toString (c.trigger.toVar(), true), c.json);
        EXPECT_EQ (MidiTrigger::fromVar (juce::JSON::parse (c.json)), c.readBack) << c.json;
    }

    // Without a report argument, fromVar() returns a plain trigger and falls back to the default
    // one for input that is no object or has no known members.
    EXPECT_EQ (MidiTrigger::fromVar (juce::var (5)), MidiTrigger {});
    EXPECT_EQ (MidiTrigger::fromVar (juce::JSON::parse ("{}")), MidiTrigger {});
    EXPECT_EQ (juce::JSON::toString (KeyTrigger { 32, 4 }.toVar(), true), R"({"keyCode": 32, "modifiers": 4})");
    EXPECT_EQ (KeyTrigger::fromVar (juce::JSON::parse (R"({"keyCode": 75})")), (KeyTrigger { 75, 0 }));
    EXPECT_EQ (KeyTrigger::fromVar (juce::var ("x")), KeyTrigger {});
}

TEST (MidiTrigger, NumbersThatDoNotFitAreClampedAndCounted)
{
    constexpr auto intMax = std::numeric_limits<int>::max();
    constexpr auto intMin = std::numeric_limits<int>::min();

    struct Case
    {
        juce::var value;
        int expected;
        int counted;
    };

    // Fractions are cut off before the range is judged: 2147483647.9 becomes 2147483647 and is not
    // counted, whereas 99999999999 is clamped to the same number and counted once. NaN has no
    // nearest end, so it becomes 0 and is counted. A value of -5 fits an int and passes unchanged,
    // since this step checks only the int range.
    const Case cases[] = {
        { juce::var (20), 20, 0 },
        { juce::var (-5), -5, 0 },
        { juce::var ((juce::int64) intMax), intMax, 0 },
        { juce::var ((juce::int64) 99999999999), intMax, 1 },
        { juce::var ((juce::int64) -99999999999), intMin, 1 },
        { juce::var (2147483647.9), intMax, 0 },
        { juce::var (1.0e300), intMax, 1 },
        { juce::var (-1.0e300), intMin, 1 },
        { juce::var (std::numeric_limits<double>::infinity()), intMax, 1 },
        { juce::var (std::nan ("")), 0, 1 },
    };

    for (const auto& c : cases)
    {
        // The var below takes shared ownership of this reference-counted object, so it needs no
        // delete.
        auto* object = new juce::DynamicObject();
        object->setProperty ("channel", c.value);
        // One object carries both members, so the same value goes through the MIDI reader and the
        // key reader.
        object->setProperty ("keyCode", c.value);
        const juce::var member (object);

        bramble::ControlsJson::ReadReport report;
        EXPECT_EQ (MidiTrigger::fromVar (member, report).value_or (MidiTrigger {}).channel, c.expected) << c.value.toString();
        EXPECT_EQ (KeyTrigger::fromVar (member, report).value_or (KeyTrigger {}).keyCode, c.expected) << c.value.toString();
        // Both readers add to the same report, hence twice the count for one value.
        EXPECT_EQ (report.numbersOutOfRange, 2 * c.counted) << c.value.toString();
    }
}

TEST (MidiTrigger, AMemberOfTheWrongTypeSkipsTheBindingAndIsCounted)
{
    struct Case
    {
        const char* json;
        bool midiRead;
        bool keyRead;
    };

    // Nothing is converted from text, so "12" is refused as a number just like "abc". Kind must be
    // a string in lower case, which rules out both "CC" and 1. Numbers with a fraction are
    // accepted as numbers, as keyCode 1.5 shows.
    const Case cases[] = {
        { R"({"channel": "abc", "keyCode": "abc"})", false, false },
        { R"({"channel": "12", "keyCode": "12"})", false, false },
        { R"({"dataByte": null, "modifiers": null})", false, false },
        { R"({"dataByte": true, "modifiers": false})", false, false },
        { R"({"dataByte": [1], "modifiers": {}})", false, false },
        { R"({"kind": "CC", "keyCode": 1})", false, true },
        { R"({"kind": 1, "keyCode": 1.5})", false, true },
        { R"({"device": 3, "keyCode": 1})", false, true },
        { R"({"deviceName": null, "keyCode": 1})", false, true },
        { R"({"kind": "cc", "channel": 2.0, "keyCode": 9, "modifiers": 1})", true, true },
    };

    for (const auto& c : cases)
    {
        const auto value = juce::JSON::parse (c.json);
        bramble::ControlsJson::ReadReport report;

        EXPECT_EQ (MidiTrigger::fromVar (value, report).has_value(), c.midiRead) << c.json;
        EXPECT_EQ (KeyTrigger::fromVar (value, report).has_value(), c.keyRead) << c.json;
        // Each reader that gives up adds one. The row with kind "CC" expects 1 + 0 = 1, because
        // its keyCode is still readable.
        EXPECT_EQ (report.bindingsOfWrongType, (c.midiRead ? 0 : 1) + (c.keyRead ? 0 : 1)) << c.json;
    }

    // An object without any of a trigger's members binds nothing and is no fault.
    bramble::ControlsJson::ReadReport report;
    EXPECT_FALSE (MidiTrigger::fromVar (juce::JSON::parse ("{}"), report).has_value());
    EXPECT_FALSE (KeyTrigger::fromVar (juce::JSON::parse (R"({"other": 1})"), report).has_value());
    EXPECT_TRUE (report.isClean());

    MidiMappings map;
    // Only "a" and "b" are counted. "c" has no trigger members and is skipped silently, and "d" is
    // bound although its neighbours failed.
    report = map.fromVar (juce::JSON::parse (R"({"a": {"channel": "abc"}, "b": {"kind": "CC"}, "c": {}, "d": {"dataByte": 40}})"));
    EXPECT_EQ (report.describe(), "2 bindings have values of the wrong type.");
    EXPECT_EQ (map.getCount(), 1);
    EXPECT_NE (map.find ("d"), nullptr);
}

//==============================================================================
TEST (MidiMappings, OrderMatchingAndCounts)
{
    MidiMappings map;
    map.set ("pad.2.hit", note (36));
    map.set ("pad.10.hit", note (36));
    map.set ("global.playAll", controller (7));
    map.set ("drum.fill", note (37));
    // An empty id is ignored, so five calls leave four bindings.
    map.set ("", note (36));

    EXPECT_EQ (map.getCount(), 4);
    // Ids come back in plain text order, not numeric order: "pad.10.hit" precedes "pad.2.hit"
    // because '1' sorts before '2'.
    EXPECT_EQ (map.findMatching (noteOn (1, 36, 90), "id", "name"), juce::StringArray ("pad.10.hit", "pad.2.hit"));
    EXPECT_TRUE (map.findMatching (juce::MidiMessage::noteOff (1, 36), "id", "name").isEmpty());

    const auto json = map.toVar();
    auto* names = json.getDynamicObject();
    ASSERT_NE (names, nullptr);
    juce::StringArray order;

    // A DynamicObject keeps its properties in insertion order, so this shows the order in which
    // the map wrote them.
    for (const auto& member : names->getProperties())
        order.add (member.name.toString());

    EXPECT_EQ (order, juce::StringArray ("drum.fill", "global.playAll", "pad.10.hit", "pad.2.hit"));

    // Setting an id that is already bound replaces its trigger instead of adding a second one.
    map.set ("pad.2.hit", controller (1));
    ASSERT_NE (map.find ("pad.2.hit"), nullptr);
    EXPECT_EQ (*map.find ("pad.2.hit"), controller (1));

    map.clear ("pad.2.hit");
    // Clearing an id that is not bound changes nothing, so the count drops only from 4 to 3.
    map.clear ("not.bound");
    EXPECT_EQ (map.find ("pad.2.hit"), nullptr);
    EXPECT_EQ (map.getCount(), 3);

    MidiMappings copy;
    ASSERT_TRUE (copy.fromJson (map.toJson()));
    EXPECT_EQ (copy, map);
    EXPECT_FALSE (map.toJson().containsChar ('\n'));

    map.clearAll();
    EXPECT_EQ (map.getCount(), 0);
}

TEST (KeyboardMappings, MatchingNeedsTheKeyAndExactModifiers)
{
    KeyboardMappings map;
    map.set ("global.playAll", { 'Q', 0 });
    map.set ("drum.fill", { 'Q', 0 });
    map.set ("global.stopAll", { 'Q', 2 });
    // Key code 0 can be stored and is written to JSON, but it must never match, not even an event
    // whose key code is 0.
    map.set ("track.1.tap", { 0, 0 });

    EXPECT_EQ (map.findMatching ('Q', 0), juce::StringArray ("drum.fill", "global.playAll"));
    EXPECT_EQ (map.findMatching ('Q', 2), juce::StringArray ("global.stopAll"));
    // Modifiers are compared as a whole: 3 contains the bit of 2, yet does not trigger the binding
    // stored with 2.
    EXPECT_TRUE (map.findMatching ('Q', 3).isEmpty());
    EXPECT_TRUE (map.findMatching (0, 0).isEmpty());

    EXPECT_EQ (map.toJson(), R"({"drum.fill": {"keyCode": 81, "modifiers": 0}, "global.playAll": {"keyCode": 81, "modifiers": 0}, )"
                             R"("global.stopAll": {"keyCode": 81, "modifiers": 2}, "track.1.tap": {"keyCode": 0, "modifiers": 0}})");
}

TEST (MidiMappings, StoredTextThatCannotBeReadSafely)
{
    // The nesting check has to refuse this text before the recursive parser sees it. The second
    // text holds its brackets inside a string, so a check that merely counts brackets would refuse
    // valid input.
    const auto deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
    const auto deepInString = "{\"a\": {\"device\": \"" + juce::String::repeatedString ("[", 1000) + "\"}}";

    struct Case
    {
        const char* what;
        juce::String text;
        bool accepted;
        // The map starts with one binding. After a refusal, 1 means the old binding survived;
        // after an accepted object, 1 is the newly read binding, as merging would give 2.
        int countAfter;
    };

    const Case cases[] = {
        { "broken text", "{\"pad.1.hit\": {", false, 1 },
        { "empty text", "", false, 1 },
        { "a top-level number, which the parser refuses", "5", false, 1 },
        { "a top-level array empties the map", "[1, 2]", true, 0 },
        { "nesting far deeper than the parser can take", deep, false, 1 },
        { "brackets inside a string are no nesting", deepInString, true, 1 },
        { "a digit run the parser would overflow on", R"({"a": {"channel": 123456789012345678901234}})", false, 1 },
        { "a member that is not an object binds nothing", R"({"a": 5, "b": "x", "c": {"dataByte": 40}})", true, 1 },
    };

    for (const auto& c : cases)
    {
        MidiMappings map;
        map.set ("pad.1.hit", note (36));

        EXPECT_EQ (map.fromJson (c.text), c.accepted) << c.what;
        EXPECT_EQ (map.getCount(), c.countAfter) << c.what;
    }

    MidiMappings map;
    // "a" and "b" are not objects. 1e400 exceeds the range of a double and 1e300 that of an int,
    // so both are counted as numbers and clamped. The clamped results are no valid channel or data
    // byte, so the same two bindings are counted again as values and dropped, leaving the map
    // empty.
    const auto report = map.fromVar (juce::JSON::parse (R"({"a": 5, "b": [], "c": {"channel": 1e400}, "d": {"dataByte": 1e300}})"));
    EXPECT_EQ (report.membersNotObjects, 2);
    EXPECT_EQ (report.numbersOutOfRange, 2);
    EXPECT_EQ (report.valuesOutOfRange, 2);
    EXPECT_EQ (report.describe(), "2 bindings are not objects. 2 numbers are out of range or not finite. 2 bindings have values outside "
                                  "their ranges and were left out.");
    EXPECT_EQ (map.getCount(), 0);
}

} // namespace
