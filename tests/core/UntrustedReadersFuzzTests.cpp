/*
 * Feeds the XML and JSON readers thousands of damaged texts made from a few well-formed ones. Each
 * input is built by mutate, decoded from raw bytes, and then given to both readers, whichever
 * format it began as. What a reader accepts is written out by the framework and must be accepted a
 * second time. One generator with a fixed seed drives the whole run, so an input depends on all
 * the draws before it.
 */
#include "core/UntrustedJson.h"
#include "core/UntrustedText.h"
#include "core/UntrustedXml.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A fixed seed repeats the same run, so a failure can be reproduced. Any change to the tables, the
// counts or the order of draws gives other inputs.
constexpr juce::int64 kSeed = 0x5eed14;
// This also sets the bar at the end of the test: 30000 / 50 = 600, so each reader must accept more
// than 600 inputs.
constexpr int kInputs = 30000;
constexpr int kMaxInputBytes = 8192;

const char* const kSeeds[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"audioDriver\" val=\"JACK\"/>\n"
    "  <VALUE name=\"keyboardMappings\" val=\"{&quot;global.playAll&quot;: {&quot;keyCode&quot;: 32, &quot;modifiers&quot;: 0}}\"/>\n"
    "  <VALUE name=\"latencyCalMs_system\" val=\"12.5\"/>\n</PROPERTIES>\n",
    "<a b='1' c=\"&#x41;&amp;\"><!-- c --><b>text &lt; more</b><![CDATA[<raw>]]><c/></a>",
    R"({"midi": {"drum.fill": {"device": "", "channel": 0, "kind": "cc", "dataByte": 7}}, "keyboard": {"pad.1.hit": {"keyCode": 81, "modifiers": 0}}})",
    R"([1, -2.5e-3, 1E+2, 0, "s\u00e9\n\"", true, false, null, {"a": [[]]}])",
};

// Pieces of both grammars, mixed with byte sequences that are not UTF-8 on their own, such as
// "\xc0\xaf", which the decoding step has to catch.
const char* const kTokens[] = {
    "<?x?>",
    "<?xml version=\"1.0\"?>",
    " encoding=\"latin1\"",
    "<?xml version='1' encoding='x' s=\"u\"?>",
    "<!--",
    "-->",
    "<![CDATA[",
    "]]>",
    "<!DOCTYPE a [<!ENTITY e \"<b/>\">]>",
    "&e;",
    "&#x",
    "&#",
    ";",
    "&amp;",
    "&#0;",
    "<a>",
    "</a>",
    "<a/>",
    "/>",
    "'",
    "\"",
    "=",
    "{",
    "}",
    "[",
    "]",
    ",",
    ":",
    "-",
    "e",
    "E",
    ".",
    "0",
    "9999999999",
    "99999999999999999999",
    "\\u",
    "\\uD800",
    "\\",
    "\xff",
    "\xc0\xaf",
    "\xe2\x82",
    "\xf0\x9f\x8e\xb9",
    " ",
    "\n",
    "\r",
    "\t",
    "PROP",
    "true",
    "null",
    "x",
    "\x01",
};

// Applies one to six edits in a row to a random seed text. Each edit works on the result of the
// one before, so damage can pile up or cancel out.
std::string mutate (juce::Random& random)
{
    std::string input = kSeeds[random.nextInt ((int) std::size (kSeeds))];
    const int mutations = 1 + random.nextInt (6);

    for (int m = 0; m < mutations; ++m)
    {
        // Ranges from 0 to size, and the end is a valid place to insert or erase. The + 1 also
        // keeps the bound above zero when earlier edits have emptied the text.
        const auto at = (size_t) random.nextInt ((int) input.size() + 1);
        const std::string token = kTokens[random.nextInt ((int) std::size (kTokens))];

        switch (random.nextInt (6))
        {
            case 0:
                // Overwriting needs an existing byte, so a position at the end changes nothing
                // here.
                if (at < input.size())
                    input[at] = (char) random.nextInt (256);
                break;
            case 1:
                input.insert (at, token);
                break;
            case 2:
                input.erase (at, (size_t) random.nextInt (16));
                break;
            case 3:
                input.insert (at, input.substr (at, (size_t) random.nextInt (64)));
                break;
            // The loop runs 28 to 37 times. With "[" or "<a>" as the token, the depth lands on
            // either side of the limit of 32.
            case 4:
                // Runs around the nesting limit, and longer.
                for (int n = 28 + random.nextInt (10); --n >= 0;)
                    input.insert (at, token);
                break;
            default:
                input.insert (at, input.substr ((size_t) random.nextInt ((int) input.size() + 1), (size_t) random.nextInt (32)));
                break;
        }

        // Applied after every edit, so the text cannot grow from edit to edit. The cut may fall
        // inside a tag or a multi-byte character.
        if (input.size() > (size_t) kMaxInputBytes)
            input.resize ((size_t) kMaxInputBytes);
    }

    return input;
}

// Random mutations of the files both readers take: none may crash, hang or read out of bounds
// (run under the sanitizers too), and whatever one accepts, it accepts again once written out.
TEST (UntrustedReaders, SurviveRandomMutationsOfTheirFiles)
{
    juce::Random random (kSeed);
    int acceptedXml = 0;
    int acceptedJson = 0;

    for (int i = 0; i < kInputs; ++i)
    {
        const auto input = mutate (random);
        juce::String text;

        // Bytes that do not decode end here, so the parsers see only text that passed the UTF-8
        // check.
        if (bramble::UntrustedText::decode (input.data(), input.size(), text).failed())
            continue;

        std::unique_ptr<juce::XmlElement> xml;

        if (bramble::UntrustedXml::parse (text, xml).wasOk())
        {
            ++acceptedXml;
            ASSERT_NE (xml, nullptr) << input;

            std::unique_ptr<juce::XmlElement> again;
            // The framework's writer picks its own header, quoting and escapes, so the reader must
            // cover everything the writer can produce from an accepted element.
            const auto reread = bramble::UntrustedXml::parse (xml->toString(), again);
            ASSERT_TRUE (reread.wasOk()) << input << "\n"
                                         << xml->toString() << "\n"
                                         << reread.getErrorMessage();
        }

        juce::var json;

        if (bramble::UntrustedJson::parse (text, json).wasOk())
        {
            ++acceptedJson;
            // The reader takes only an object or an array at the top level, so a plain value here
            // would mean that a check was passed by.
            ASSERT_TRUE (json.isObject() || json.isArray()) << input;

            juce::var again;
            const auto reread = bramble::UntrustedJson::parse (juce::JSON::toString (json), again);
            ASSERT_TRUE (reread.wasOk()) << input << "\n"
                                         << juce::JSON::toString (json) << "\n"
                                         << reread.getErrorMessage();
        }
    }

    // The mutations must leave enough intact to reach the framework's parsers.
    EXPECT_GT (acceptedXml, kInputs / 50);
    EXPECT_GT (acceptedJson, kInputs / 50);
}

} // namespace
