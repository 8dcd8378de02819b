/*
 * Turns the stored text of a hidden-port list into port keys and back, updates such a list after
 * an edit, and filters device lists with it. A stored text goes through parseHiddenPortList, the
 * result is merged with the edited block's keys by mergeHiddenPortList, and formatHiddenPortList
 * gives the text to store again. Order is kept throughout in string arrays, while hash sets answer
 * whether a key is present, so long lists need no nested searches. The functions share no state
 * and depend on each other only through the form of the keys, which are compared exactly,
 * including case.
 */
#include "settings/HiddenPortList.h"

#include "core/UntrustedJson.h"

#include <unordered_set>

namespace bramble
{

namespace
{
// Copies the keys into a set for quick lookup. Repeats collapse and the order is lost, so the
// result serves for membership tests only.
std::unordered_set<juce::String> toSet (const juce::StringArray& keys)
{
    return { keys.begin(), keys.end() };
}

// Gives one array element the text under which it is compared and kept as a key.
juce::String textForm (const juce::var& element)
{
    // Arrays and objects are written out as JSON because toString() would not spell out their
    // contents, and different elements could then end up as the same key.
    if (element.isArray() || element.isObject())
        return juce::JSON::toString (element, true);

    return element.toString();
}
} // namespace

//==============================================================================
juce::StringArray parseHiddenPortList (const juce::String& storedText)
{
    // Filled by the parser; it is only looked at once parsing has succeeded.
    juce::var parsed;

    // The order of the tests matters: the type is checked only after a successful parse. Valid
    // JSON of another kind, such as an object or a lone string, is treated like broken text and
    // yields an empty list.
    if (UntrustedJson::parse (storedText, parsed).failed() || ! parsed.isArray())
        return {};

    juce::StringArray keys;
    // Holds the texts already taken, next to the list that keeps their order.
    std::unordered_set<juce::String> seen;

    // Repeats are detected after conversion to text, so ["a", "b", "a", 1, "1"] gives a, b, 1: the
    // number and the string have the same text and the first one wins. The set stores its own copy
    // of the text, which is why the text can be moved into the list afterwards.
    for (const auto& element : *parsed.getArray())
        if (auto text = textForm (element); seen.insert (text).second)
            keys.add (std::move (text));

    return keys;
}

// Builds the array from string values only, so a key that looks like a number, such as 1, is
// written in quotes. Repeats are written as they come; parseHiddenPortList drops them when the
// text is read again.
juce::String formatHiddenPortList (const juce::StringArray& keys)
{
    juce::Array<juce::var> elements;
    // The final size is known, so the array is allocated once instead of growing with each key.
    elements.ensureStorageAllocated (keys.size());

    for (const auto& key : keys)
        elements.add (key);

    // The second argument asks for everything on one line. An empty list becomes an empty JSON
    // array, which reads back as an empty list.
    return juce::JSON::toString (juce::var (std::move (elements)), true);
}

// Works in two passes over one result: first the stored keys the block has no say in, then the
// block's hidden keys. With stored A, B, C, block ports B, C and hidden C, D the result is A, C,
// D: B was made visible again, C is dropped in the first pass and added back in the second, and A
// belongs to a port the block does not list.
juce::StringArray mergeHiddenPortList (const juce::StringArray& stored, const juce::StringArray& blockPortKeys,
                                       const juce::StringArray& hiddenKeys)
{
    const auto blockKeys = toSet (blockPortKeys);
    // Shared by both passes, so a key kept from the stored list is not added a second time from
    // hiddenKeys.
    std::unordered_set<juce::String> present;
    juce::StringArray merged;

    // The block test has to come before the insert. If a block key were entered in the set here
    // without being kept, the second pass would take it for present and a port that is still
    // hidden would vanish from the list.
    for (const auto& key : stored)
        if (blockKeys.count (key) == 0 && present.insert (key).second)
            merged.add (key);

    // Adds in the order of hiddenKeys, after everything that was kept. Repeats within hiddenKeys
    // are added once.
    for (const auto& key : hiddenKeys)
        if (present.insert (key).second)
            merged.add (key);

    return merged;
}

// The result is compared as a whole with stored keys, so a change to the separator or to the order
// of the two parts would leave keys already stored without a match. A device "Line" and a label "1
// + 2" give "Line | 1 + 2".
juce::String audioInputPortKey (const juce::String& inputDeviceName, const juce::String& label)
{
    return inputDeviceName + " | " + label;
}

// Keeps the two arrays parallel: entry i of one describes the same device as entry i of the other,
// so each removal is made in both.
void removeHiddenDevices (juce::StringArray& names, juce::StringArray& identifiers, const juce::StringArray& hidden,
                          const juce::String& usedIdentifier)
{
    // Entries beyond the shorter list have no partner. They are cut first, so that one index is
    // valid for both lists in the loop below; the range is empty for the list that is already the
    // shorter one.
    const auto count = juce::jmin (names.size(), identifiers.size());
    names.removeRange (count, names.size());
    identifiers.removeRange (count, identifiers.size());

    const auto hiddenSet = toSet (hidden);

    // Runs from the last index, count - 1, down to 0. Removing an entry moves only the later ones,
    // which have been visited already, so no device is skipped. With two empty lists the body does
    // not run.
    for (int i = count; --i >= 0;)
    {
        // The device in use is spared even when it is hidden: identifiers a, b, c with a and c
        // hidden and c in use leave b, c.
        if (identifiers[i] != usedIdentifier && hiddenSet.count (identifiers[i]) != 0)
        {
            names.remove (i);
            identifiers.remove (i);
        }
    }
}

} // namespace bramble
