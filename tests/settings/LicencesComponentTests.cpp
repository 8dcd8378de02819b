#include "settings/LicencesComponent.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using bramble::test::pixelIs;
using bramble::test::snapshotAndSave;

namespace
{
// The tests build both rules themselves instead of asking the component, so a change of their
// length or character in the notices text shows up as a failure.
const juce::String kDoubleRule = juce::String::repeatedString ("=", 64);
const juce::String kSingleRule = juce::String::repeatedString ("-", 64);

/** The file names that each installed Debian package holds, by package. */
std::map<juce::String, std::set<juce::String>> installedPackageFiles()
{
    std::map<juce::String, std::set<juce::String>> packages;

    for (const auto& list : juce::File ("/var/lib/dpkg/info").findChildFiles (juce::File::findFiles, false, "*.list"))
    {
        juce::StringArray lines;
        list.readLines (lines);
        // A list file can carry an architecture, as in "zlib1g:amd64.list"; cutting at the colon
        // leaves "zlib1g", the name used under /usr/share/doc. Lists of one package for several
        // architectures end up in the same set.
        auto& names = packages[list.getFileNameWithoutExtension().upToFirstOccurrenceOf (":", false, false)];

        // Only the part after the last slash is kept, because readelf reports a library by file
        // name without its directory.
        for (const auto& line : lines)
            names.insert (line.fromLastOccurrenceOf ("/", false, false));
    }

    return packages;
}

// A file that cannot be read gives empty text.
juce::String copyrightOf (const juce::String& package)
{
    return juce::File ("/usr/share/doc").getChildFile (package).getChildFile ("copyright").loadFileAsString();
}

/** The shared libraries this test program names as needed (it links what the program links). */
juce::StringArray neededLibraries()
{
    juce::ChildProcess readelf;
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    // When readelf cannot be started the list stays empty, which the caller takes as a reason to
    // skip.
    if (! readelf.start (juce::StringArray { "readelf", "-d", exe }))
        return {};

    juce::StringArray needed;

    // A matching line ends in something like "Shared library: [libm.so.6]", and the text between
    // the brackets is the entry.
    for (const auto& line : juce::StringArray::fromLines (readelf.readAllProcessOutput()))
        if (line.contains ("(NEEDED)"))
            needed.add (line.fromFirstOccurrenceOf ("[", false, false).upToLastOccurrenceOf ("]", false, false));

    return needed;
}
} // namespace

//==============================================================================
TEST (LicencesComponent, NoticesTextHasItsFixedForm)
{
    const auto text = LicencesComponent::noticesText();
    const auto& notices = LicencesComponent::getNotices();
    // Stops here on an empty table, since the loop below calls back() on it.
    ASSERT_FALSE (notices.empty());

    EXPECT_TRUE (text.startsWith ("The open-source components below are included under their own licences.\n\n"
                                  + kDoubleRule + "\n"));
    EXPECT_TRUE (text.endsWith ("\n" + kDoubleRule));
    EXPECT_FALSE (text.endsWithChar ('\n'));

    const auto lines = juce::StringArray::fromLines (text);
    EXPECT_EQ (lines.indexOf (kDoubleRule), 2);
    EXPECT_EQ (lines[lines.size() - 1], kDoubleRule);

    // Each notice in order: a double rule, its name, a single rule, its text, then an empty line
    // before the next rule.
    int from = 0;

    for (const auto& notice : notices)
    {
        SCOPED_TRACE (notice.shortName);
        const auto block = kDoubleRule + "\n" + juce::String::fromUTF8 (notice.name) + "\n" + kSingleRule + "\n"
                           + juce::String::fromUTF8 (notice.licenceText).trimEnd() + "\n";
        // Searching from the end of the previous block enforces the order of the notices; a block
        // that is missing or too early gives -1 and fails the assertion.
        const auto at = text.indexOf (from, block);
        ASSERT_GE (at, from);
        from = at + block.length();
        // The last notice is told apart by its address, which works because the loop variable
        // refers to the element itself. It is followed by the closing rule directly, the others by
        // an empty line first.
        EXPECT_TRUE (text.substring (from).startsWith (&notice == &notices.back() ? kDoubleRule : "\n" + kDoubleRule));
    }

    // Nothing may stand between the last block and the closing rule, or after that rule.
    EXPECT_EQ (from + kDoubleRule.length(), text.length());
}

TEST (LicencesComponent, NoticesAreTheInstalledCopyrightFilesUnchanged)
{
    for (const auto& notice : LicencesComponent::getNotices())
    {
        SCOPED_TRACE (notice.debianPackage);
        const auto file = juce::File ("/usr/share/doc").getChildFile (notice.debianPackage).getChildFile ("copyright");

        // A package that is not installed here has nothing to compare with, so its notice is
        // passed over.
        if (! file.existsAsFile())
            continue;

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // The whole file is compared, so even a changed space or line ending in the embedded text
        // fails.
        EXPECT_EQ (bytes.toString(), juce::String::fromUTF8 (notice.licenceText));
    }
}

TEST (LicencesComponent, CreditsExactlyTheLinkedLibraries)
{
    const auto needed = neededLibraries();
    const auto packages = installedPackageFiles();

    if (needed.isEmpty() || packages.empty())
        GTEST_SKIP() << "needs readelf and dpkg";

    // Gives the first package, in name order, that holds a file of this name, or an empty string
    // if none does.
    const auto owner = [&] (const juce::String& library) {
        for (const auto& [package, files] : packages)
            if (files.count (library) > 0)
                return package;

        return juce::String();
    };

    // Every library linked, but for the compiler's and C library's runtime, is credited with its
    // package's notice; several packages of one source share it.
    const juce::StringArray runtime { "libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1" };
    std::set<juce::String> creditedPackages;

    // A sanitizer build links the sanitizers' runtimes, which no shipped program has.
    const auto isSanitizerRuntime = [] (const juce::String& library) {
        // In an ordinary build this is false for every library, so a sanitizer runtime linked
        // there still needs a credit.
        return BRAMBLE_SANITIZER_BUILD != 0
               && (library.startsWith ("libasan.so.") || library.startsWith ("libubsan.so.") || library.startsWith ("libtsan.so.")
                   || library.startsWith ("liblsan.so."));
    };

    for (const auto& library : needed)
    {
        if (runtime.contains (library) || isSanitizerRuntime (library))
            continue;

        SCOPED_TRACE (library);
        const auto package = owner (library);
        ASSERT_TRUE (package.isNotEmpty());

        const auto& notices = LicencesComponent::getNotices();
        // Matches by text and not by package name, which lets one notice cover several packages.
        const auto notice = std::find_if (notices.begin(), notices.end(), [&] (const auto& n) { return juce::String::fromUTF8 (n.licenceText) == copyrightOf (package); });
        ASSERT_NE (notice, notices.end()) << package << " is linked but not credited";
        creditedPackages.insert (notice->debianPackage);
    }

    // Nothing else is credited: JUCE's modules are compiled in from source.
    for (const auto& notice : LicencesComponent::getNotices())
    {
        if (juce::String (notice.shortName) != "JUCE")
        {
            // The opposite direction: a count of 0 means that no linked library led to this
            // notice.
            EXPECT_EQ (creditedPackages.count (notice.debianPackage), 1u) << notice.debianPackage << " is not linked";
        }
    }
}

//==============================================================================
TEST (LicencesComponent, NoticesFillTheViewOnceItIsVisibleAndHasAWidth)
{
    // Hidden (as the settings window adds it) it costs nothing; without a width, filling it
    // would wrap at every character.
    for (const auto showFirst : { false, true })
    {
        SCOPED_TRACE (showFirst ? "shown, then sized" : "sized, then shown");
        LicencesComponent licences;

        // Only one of the two conditions is met at this point, so the view must still be empty.
        // The two calls further down then supply the other one, which proves that either order
        // fills it.
        if (showFirst)
            licences.setVisible (true);
        else
            licences.setSize (600, 420);

        EXPECT_TRUE (licences.noticesView.isEmpty());

        licences.setSize (600, 420);
        licences.setVisible (true);
        EXPECT_EQ (licences.noticesView.getText(), LicencesComponent::noticesText());
    }
}

TEST (LicencesComponent, ViewIsReadOnlyWithoutCaretOrMenuAndWraps)
{
    // Created before the component and destroyed after it, so it covers the component's whole
    // life, including the snapshot.
    bramble::test::ScopedBrambleLookAndFeel look;
    LicencesComponent licences;
    auto& view = licences.noticesView;

    licences.setSize (600, 420);
    licences.setVisible (true);
    // The size checks below would say nothing about an empty view, so the test stops here if it
    // was not filled.
    ASSERT_EQ (view.getText(), LicencesComponent::noticesText());

    EXPECT_TRUE (view.isMultiLine());
    EXPECT_TRUE (view.isReadOnly());
    EXPECT_FALSE (view.isCaretVisible());
    EXPECT_FALSE (view.isPopupMenuEnabled());
    EXPECT_TRUE (view.areScrollbarsShown());

    // Typing and deleting change nothing.
    for (const auto& key : { juce::KeyPress ('x'), juce::KeyPress (juce::KeyPress::backspaceKey),
                             juce::KeyPress (juce::KeyPress::deleteKey), juce::KeyPress (juce::KeyPress::returnKey) })
        view.keyPressed (key);

    EXPECT_EQ (view.getText(), LicencesComponent::noticesText());

    // The longest lines wrap inside the view: nothing is wider than it.
    EXPECT_LE (view.getTextWidth(), view.getWidth());
    // The text must be taller than the view, so there is something to scroll.
    EXPECT_GT (view.getTextHeight(), view.getHeight());

    const auto image = snapshotAndSave (licences, "licences");
    // Both points lie in the 16 pixel margin around the content: the view ends at y = 50 + 354 =
    // 404, and the second point is at 415.
    EXPECT_TRUE (pixelIs (image, 4, 4, juce::Colour (0xff0d1016)));
    EXPECT_TRUE (pixelIs (image, 300, 415, juce::Colour (0xff0d1016)));
}

TEST (LicencesComponent, TitleOnTopAndTheViewTakesTheRest)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> title, view;
    };

    // A margin of 16 surrounds a title of at most 26, a gap of at most 8, and the view. At 600 x
    // 420 the inside is 568 x 388, which leaves 388 - 26 - 8 = 354 for the view. At 100 x 60 only
    // 28 are left inside: the title takes 26, the gap shrinks to 2, and the view starts at 44 with
    // no height. Sizes never become negative.
    const Case cases[] = {
        { 600, 420, { 16, 16, 568, 26 }, { 16, 50, 568, 354 } },
        { 100, 60, { 16, 16, 68, 26 }, { 16, 44, 68, 0 } },
        { 40, 40, { 16, 16, 8, 8 }, { 16, 24, 8, 0 } },
        { 20, 10, { 16, 16, 0, 0 }, { 16, 16, 0, 0 } },
    };

    // One component goes through all sizes, so the bounds must depend on the current size alone
    // and not on the one before.
    LicencesComponent licences;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        licences.setSize (c.w, c.h);
        EXPECT_EQ (licences.titleLabel.getBounds(), c.title);
        EXPECT_EQ (licences.noticesView.getBounds(), c.view);
    }
}
