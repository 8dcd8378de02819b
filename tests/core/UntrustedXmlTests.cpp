/*
 * Covers the way from a file on disk to a parsed XML element. The file reader must turn down
 * anything that is not a small regular file of valid UTF-8, and the XML reader must refuse risky
 * or malformed text with a stated reason. Text that passes must give the same element as
 * juce::parseXML. Reasons are matched as parts of the message, so the words around them may
 * change, but the quoted parts may not.
 */
#include "core/UntrustedText.h"
#include "core/UntrustedXml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

// nested (2) gives "<a><a></a></a>", so levels counts the elements on the deepest path.
juce::String nested (int levels)
{
    return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
}

// Drops the parsed element and keeps only the outcome, which is all that the refusal cases look
// at.
juce::Result parseXml (const juce::String& text)
{
    std::unique_ptr<juce::XmlElement> xml;
    return bramble::UntrustedXml::parse (text, xml);
}

TEST (UntrustedXml, RefusesWhatTheFrameworkMishandlesBeforeItParses)
{
    // Some of these are well-formed XML that the reader refuses all the same, such as an element
    // name starting with a non-ASCII letter, or a declaration with its values in single quotes.
    // The character references stand at the borders: &#xD800; is the first surrogate and
    // &#x110000; is one past the highest character, while &#x1000000;, one digit longer, is
    // reported as malformed instead.
    const std::pair<juce::String, const char*> cases[] = {
        { "<PROPERTIES><?x?>x</PROPERTIES>", "processing instruction" }, // the framework loops for ever
        { "<?x?><a/>", "processing instruction" },
        { "<a/><?x?>", "processing instruction" },
        { nested (20000), "nested deeper than 32 levels" }, // the framework overflows its stack
        { nested (33), "nested deeper than 32 levels" },
        { "<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/passwd\">]><a>&e;</a>", "document type" },
        { "<a><!ELEMENT b></a>", "declaration" },
        { "<a/>x", "text follows the end of the element" },
        { "<a/><b/>", "text follows the end of the element" },
        { "x<a/>", "text comes before the element" },
        { "PROP\x01", "text comes before the element" }, // the framework's binary properties format
        { "<a></b>", "end tag does not match" },
        { "<a>", "not closed" },
        { "<a b='1'c='2'/>", "white space is missing" },
        { "<a b=1/>", "not quoted" },
        { "<a b='<'/>", "'<' inside an attribute value" },
        { "<a>&foo;</a>", "unknown entity" },
        { "<a>&amp</a>", "unknown entity" },
        { "<a>&#0;</a>", "a reference to a character XML does not allow" },
        { "<a>&#xD800;</a>", "a reference to a character XML does not allow" },
        { "<a>&#x110000;</a>", "a reference to a character XML does not allow" },
        { "<a>&#x1000000;</a>", "malformed character reference" },
        { "<a>&#1a;</a>", "malformed character reference" },
        { "<a>&#;</a>", "malformed character reference" },
        { "<a>\x01</a>", "control character" },
        { juce::String::fromUTF8 ("<a>\xef\xbf\xbf</a>"), "U+FFFE or U+FFFF" },
        { "< a/>", "name is missing" },
        { juce::String::fromUTF8 ("<\xc3\xa9/>"), "name is missing" },
        { "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "encoding other than UTF-8" },
        { "<?xml version=\"1.0\"", "declaration is not closed" },
        { "<?xml version='1.0' encoding='UTF-8' standalone=\"latin1\"?><a/>", "not in double quotes" }, // the framework misreads it
        { "<?xml version=\"1.0 encoding=&quot;latin1\"?><a/>", "unknown item in the XML declaration" },
        { "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>", "unknown item in the XML declaration" },
        { "<a><!-- x</a>", "comment is not closed" },
        { "<a><![CDATA[x</a>", "CDATA section is not closed" },
        { "", "empty" },
        { " \n\t", "empty" },
        { "<!-- only a comment -->", "there is no element" },
    };

    for (const auto& [text, reason] : cases)
    {
        const auto result = parseXml (text);
        EXPECT_TRUE (result.failed()) << text.substring (0, 80);
        EXPECT_TRUE (result.getErrorMessage().contains (reason)) << text.substring (0, 80) << ": " << result.getErrorMessage();
    }
}

TEST (UntrustedXml, AcceptsTheFrameworksOwnOutputAndGivesWhatItParses)
{
    juce::XmlElement properties ("PROPERTIES");

    // Only the first pair names its type. The bare braces after it cannot be deduced and take
    // their type from it, so the first entry must stay spelled out.
    for (const auto& [name, value] : { std::pair<const char*, const char*> { "midiMappings", R"({"drum.fill": {"kind": "cc"}})" },
                                       { "device", "Caf\xc3\xa9 <1> & 'two' \"three\"" },
                                       { "lines", "a\nb\tc\r" } })
    {
        auto* e = properties.createNewChildElement ("VALUE");
        e->setAttribute ("name", name);
        // The literal holds raw UTF-8 bytes, which the plain juce::String constructor for char
        // pointers does not expect.
        e->setAttribute ("val", juce::String::fromUTF8 (value));
    }

    properties.createNewChildElement ("VALUE")->addTextElement ("text & <more>");

    // The longer text gathers legal variety in one place: a lower-case encoding name, comments on
    // both sides of the element, spaces around '=' and inside the end tag, both kinds of quotes,
    // numeric and named references, and CDATA next to plain text. The last text uses the highest
    // character and a tab, one of the few control characters XML allows.
    const juce::String cases[] = {
        properties.toString(),
        properties.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
        nested (32),
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<!-- before --><a b = 'x' c=\"&#65;&#x42;&lt;&gt;&amp;&quot;&apos;\"><!-- in -->t<![CDATA[<x>]]></a >\n<!-- after -->\n",
        "<a>&#x10FFFF;&#9;</a>",
    };

    for (const auto& text : cases)
    {
        std::unique_ptr<juce::XmlElement> xml;
        const auto result = bramble::UntrustedXml::parse (text, xml);
        ASSERT_TRUE (result.wasOk()) << text.substring (0, 80) << ": " << result.getErrorMessage();
        ASSERT_NE (xml, nullptr);

        // The framework's own reading of the same text is the measure, so a check added in front
        // of it must not change what comes out.
        const auto expected = juce::parseXML (text);
        ASSERT_NE (expected, nullptr) << text.substring (0, 80);
        // With false, the order of the attributes has to match too.
        EXPECT_TRUE (xml->isEquivalentTo (expected.get(), false)) << text.substring (0, 80);
    }
}

TEST (UntrustedText, FilesAreReadOnlyWhenRegularSmallAndUtf8)
{
    // Deletes its file when it goes out of scope, so it must outlive every use of the path below.
    const juce::TemporaryFile temp (".xml");
    const auto file = temp.getFile();
    constexpr juce::int64 limit = 64;

    // The ASSERT inside returns from the lambda only, so the test carries on after a failed write.
    const auto write = [&] (const void* data, size_t size) { ASSERT_TRUE (file.replaceWithData (data, size)); };
    juce::String text;

    // 3 + 57 + 4 = 64 characters, all ASCII and so 64 bytes: exactly the limit, which still
    // passes.
    const auto exactly = "<a>" + juce::String::repeatedString ("x", (int) limit - 7) + "</a>";
    write (exactly.toRawUTF8(), (size_t) limit);
    EXPECT_TRUE (bramble::UntrustedText::readFile (file, limit, text).wasOk());
    EXPECT_EQ (text, exactly);

    // An empty file is an empty text.
    ASSERT_TRUE (file.deleteFile() && file.create().wasOk());
    EXPECT_TRUE (bramble::UntrustedText::readFile (file, limit, text).wasOk());
    // text still held the 64 characters from the step above, so this also shows that reading an
    // empty file replaces the old content.
    EXPECT_EQ (text, juce::String());

    // std::string carries the length along. The last entry needs it, since its zero byte would end
    // a plain C string after "<a>"; 8 is 3 + 1 + 4. The first entry is 65 bytes, one over the
    // limit.
    const std::pair<std::string, const char*> bad[] = {
        { std::string (exactly.toStdString()) + " ", "larger than 64 bytes" },
        { "<PROPERTIES>\xff", "not valid UTF-8" }, // the framework reads past the end
        { "<a>\xc0\xaf</a>", "not valid UTF-8" }, // overlong
        { "<a>\xed\xa0\x80</a>", "not valid UTF-8" }, // surrogate
        { "<a>\xf4\x90\x80\x80</a>", "not valid UTF-8" }, // above U+10FFFF
        { "<a>\xe2\x82</a>", "not valid UTF-8" }, // cut short
        { std::string ("<a>\0</a>", 8), "zero byte" },
    };

    for (const auto& [bytes, reason] : bad)
    {
        write (bytes.data(), bytes.size());
        const auto result = bramble::UntrustedText::readFile (file, limit, text);
        // A success has an empty message, so finding the reason also proves that the read failed.
        EXPECT_TRUE (result.getErrorMessage().contains (reason)) << bytes << ": " << result.getErrorMessage();
    }

    const auto fifo = file.getSiblingFile ("untrusted-text-fifo");
    // A pipe left over from an interrupted run would make mkfifo fail, because the path would
    // already exist.
    fifo.deleteFile();
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // A plain blocking open of a pipe waits for a writer, and /dev/zero never ends, so a reader
    // that opened and read first would hang here. The last reason contains the system's wording
    // for a missing file.
    const std::pair<juce::File, const char*> others[] = {
        { fifo, "It is not a regular file." }, // refused at once, no writer needed
        { juce::File ("/dev/zero"), "It is not a regular file." },
        { file.getParentDirectory(), "It is a folder." },
        { file.getSiblingFile ("no-such-file"), "cannot be opened (No such file or directory)" },
    };

    for (const auto& [other, reason] : others)
        EXPECT_EQ (bramble::UntrustedText::readFile (other, limit, text).getErrorMessage().contains (reason), true)
            << other.getFullPathName();

    // The temporary file object removes only its own path, so the pipe has to go by hand.
    fifo.deleteFile();
    // Sizes are given in binary units: 262144 bytes is 256 KiB. A small limit stays in bytes, as
    // in the "64 bytes" message above.
    EXPECT_EQ (bramble::UntrustedText::describeSize (1024 * 1024), "1 MiB");
    EXPECT_EQ (bramble::UntrustedText::describeSize (256 * 1024), "256 KiB");
}

} // namespace
