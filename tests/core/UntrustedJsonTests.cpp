/*
 * Holds a strict JSON reader to two tables. Each malformed text must fail with the expected reason
 * and leave the caller's value alone, and each valid text must give the same value as
 * juce::JSON::parse. The nested helper serves both tables, because the depth limit is pinned from
 * both sides: 32 levels pass and 33 fail.
 */
#include "core/UntrustedJson.h"

#include <gtest/gtest.h>

namespace
{

// nested (2) gives "[[]]": the innermost array is empty, so levels is exactly the depth reached.
juce::String nested (int levels)
{
    return juce::String::repeatedString ("[", levels) + juce::String::repeatedString ("]", levels);
}

TEST (UntrustedJson, RefusesWhatTheStrictGrammarRefusesBeforeTheFrameworkParses)
{
    const std::pair<juce::String, const char*> cases[] = {
        { R"({"a": 1} junk)", "text follows the end of the value" }, // the framework ignores it
        { R"({"a": 1}{"b": 2})", "text follows the end of the value" },
        { "[1e2147483648]", "exponent has more than 4 digits" }, // int overflow inside the framework
        { "[1e99999]", "exponent has more than 4 digits" },
        { "[-x999999999999999999]", "a digit is missing" }, // the framework reads 'x' as a digit
        { "[- 5]", "a digit is missing" },
        { "[1234567890123456789]", "more than 18 digits" },
        { "[0.1234567890123456789]", "more than 18 digits" },
        { "[01]", "leading zero" },
        { "[1.]", "a digit is missing" },
        { "[.5]", "a value is missing" },
        { "[1e]", "a digit is missing" },
        { "[+1]", "a value is missing" },
        { "['x']", "a value is missing" },
        { "[nul]", "unknown word" },
        { "[truex]", "',' or ']' is missing" },
        { R"({"a": 1,})", "a member name in double quotes is missing" },
        { "[1,]", "a value is missing" },
        { R"({"a" 1})", "':' is missing" },
        { R"({a: 1})", "a member name in double quotes is missing" },
        { R"({"": 1})", "an empty member name" }, // the framework asserts on it
        { R"(["\x"])", "unknown escape" },
        { R"(["\u12"])", "four hex digits" },
        { R"(["\u0000"])", "\\u0000" },
        { "[\"a\tb\"]", "control character" },
        { "[\"open", "not closed" },
        { "[1 2]", "',' or ']' is missing" },
        { "[\v1]", "a value is missing" },
        { nested (33), "nested deeper than 32 levels" },
        { nested (100000), "nested deeper than 32 levels" },
        { "42", "does not start with '{' or '['" },
        { "\"text\"", "does not start with '{' or '['" },
        { "", "empty" },
        { " \r\n\t", "empty" },
    };

    for (const auto& [text, reason] : cases)
    {
        // A failed parse must not write to its output, and this marker would show it if one did.
        juce::var result ("untouched");
        const auto parsed = bramble::UntrustedJson::parse (text, result);
        EXPECT_TRUE (parsed.failed()) << text.substring (0, 60);
        EXPECT_TRUE (parsed.getErrorMessage().contains (reason)) << text.substring (0, 60) << ": " << parsed.getErrorMessage();
        EXPECT_EQ (result, juce::var ("untouched")) << text.substring (0, 60);
    }
}

TEST (UntrustedJson, AcceptsStrictJsonAndTheFrameworksOwnOutputAsTheFrameworkReadsIt)
{
    // The object is reference counted and owned by the juce::var temporaries in the list below, so
    // nothing may use it once that list is built.
    auto* object = new juce::DynamicObject();
    object->setProperty ("text", juce::String::fromUTF8 ("Caf\xc3\xa9 \"q\" \\ / \a\b\f\n\r\t \x01 \xf0\x9f\x8e\xb9"));
    object->setProperty ("numbers", juce::Array<juce::var> { 0, -1, 2147483647, (juce::int64) 123456789012345678, 0.25, -1.5e-7 });
    object->setProperty ("flags", juce::Array<juce::var> { true, false, juce::var() });

    // The fourth text sits on the limits: 1.123456789012345678e1234 has 18 digits after the point,
    // one before it and 4 in the exponent. That is 19 digits without the exponent, so the limit of
    // 18 holds for each part, not for their sum.
    const juce::String cases[] = {
        juce::JSON::toString (juce::var (object), true),
        juce::JSON::toString (juce::var (object), false),
        nested (32),
        R"( {"a": [-0, 0.5, 1E+2, 1e-2, 123456789012345678, 1.123456789012345678e1234], "b": {}, "c": []} )",
        "[\"\\u00e9\\uD83C\\uDFB9\"]",
    };

    for (const auto& text : cases)
    {
        juce::var result;
        const auto parsed = bramble::UntrustedJson::parse (text, result);
        ASSERT_TRUE (parsed.wasOk()) << text << ": " << parsed.getErrorMessage();
        // Both sides are written out as text first, because two juce::var objects compare equal
        // only when they hold the same object, not when their members match.
        EXPECT_EQ (juce::JSON::toString (result), juce::JSON::toString (juce::JSON::parse (text))) << text;
    }
}

} // namespace
