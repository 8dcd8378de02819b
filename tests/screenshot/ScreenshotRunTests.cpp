/*
 * Drives ScreenshotRun from its argument list to the PNG files and exit code, with a simple
 * painted component in place of the real window. The option tests call the static parsing and
 * selection functions directly. The fixture tests run in a temporary working folder with DISPLAY
 * removed, which forces the flat background. They judge a run by its return value, the log lines
 * added since SetUp, the scenes built and the files left on disk.
 */
#include "screenshot/ScreenshotPresets.h"
#include "screenshot/ScreenshotRun.h"

#include "core/DevLog.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using bramble::screenshot::SceneConfig;
using bramble::screenshot::ScreenshotRun;

/** Lines of the log since the fixture started that hold text. */
int countLogLines (const juce::String& text, juce::int64 since)
{
    // Held across both reads, so that the number of entries written and the list itself belong to
    // the same moment.
    const juce::ScopedLock sl (DevLog::getLock());
    const auto& entries = DevLog::getEntries();
    // The lines written since the start are the last ones in the list. With 80 entries held, 130
    // written and since at 100, the 30 new ones begin at index 50. If fewer entries are held than
    // were written since, the result would be negative and is raised to 0.
    const auto first = juce::jmax (0, entries.size() - (int) (DevLog::getEntriesWritten() - since));
    int count = 0;

    for (int i = first; i < entries.size(); ++i)
        count += entries[i].contains (text) ? 1 : 0;

    return count;
}

/** A stand-in for the main window: white in its top-left quarter, transparent elsewhere. */
class QuarterComponent : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::white);
        // The halves are integer divisions: a 415 x 738 component is white over 207 x 369. The
        // rest stays unpainted, so the background shows through there.
        g.fillRect (getLocalBounds().withSize (getWidth() / 2, getHeight() / 2));
    }
};

/** A run in a temporary working folder without a display, recording the scenes it built. */
class ScreenshotRunFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.getFile().createDirectory();
        // Has to be read before the next line changes it, or TearDown would have nothing to go
        // back to.
        previousCwd = juce::File::getCurrentWorkingDirectory();
        folder.getFile().setAsCurrentWorkingDirectory();

        // Kept for TearDown, because the environment belongs to the whole process and later tests
        // may need the display. An unset variable reads as empty and is left unset.
        display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
        unsetenv ("DISPLAY");

        const juce::ScopedLock sl (DevLog::getLock());
        logStart = DevLog::getEntriesWritten();
    }

    void TearDown() override
    {
        previousCwd.setAsCurrentWorkingDirectory();

        if (display.isNotEmpty())
            setenv ("DISPLAY", display.toRawUTF8(), 1);
    }

    // Runs a new ScreenshotRun with the given arguments and returns its exit code. The first
    // callback records the scene's name and builds the component, the second supplies one fixed
    // ring. Several runs in one test add to the same built list and the same log count.
    int run (const juce::StringArray& arguments)
    {
        ScreenshotRun screenshots (
            [this] (const SceneConfig& scene) {
                built.add (scene.name);
                auto c = std::make_unique<QuarterComponent>();
                // The unscaled size, rounded: 1080 x 1920 at 2.6 gives 415 x 738.
                c->setSize (juce::roundToInt ((float) scene.width / scene.scale), juce::roundToInt ((float) scene.height / scene.scale));
                return std::unique_ptr<juce::Component> (std::move (c));
            },
            [] (juce::Component&) { return std::vector<ShaderBackground::Circle> { { 10.0f, 10.0f, 5.0f, juce::Colours::red } }; });

        return screenshots.run (arguments);
    }

    int logged (const juce::String& text) const { return countLogLines (text, logStart); }

    juce::TemporaryFile folder;
    juce::File previousCwd;
    juce::String display;
    juce::int64 logStart = 0;
    juce::StringArray built;
};

//==============================================================================
TEST (ScreenshotRunOptions, TheArgumentVectorGivesTheFolderThePresetsAndTheList)
{
    // Relative folders are resolved against the current folder, and this test, being outside the
    // fixture, uses whichever one the process has.
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    struct Case
    {
        juce::StringArray arguments;
        juce::File folder;
        juce::StringArray presets;
        bool list;
    };

    // The first --out-dir wins, and an empty or missing value leaves the default folder. Each
    // --preset adds a name, while one at the very end has no value and adds nothing. Options match
    // by exact case and take their value from the next argument, so --LIST and --out-dir=x have no
    // effect.
    const Case cases[] = {
        { { "--screenshot" }, cwd.getChildFile ("tmp_screenshots"), {}, false },
        { { "--screenshot", "--out-dir", "shots dir" }, cwd.getChildFile ("shots dir"), {}, false },
        { { "--out-dir", "/tmp/a", "--out-dir", "/tmp/b" }, juce::File ("/tmp/a"), {}, false },
        { { "--out-dir", "" }, cwd.getChildFile ("tmp_screenshots"), {}, false },
        { { "--screenshot", "--out-dir" }, cwd.getChildFile ("tmp_screenshots"), {}, false },
        { { "--preset", "a", "--list", "--preset", "b", "--preset" }, cwd.getChildFile ("tmp_screenshots"), { "a", "b" }, true },
        { { "--Preset", "a", "--LIST", "--out-dir=x" }, cwd.getChildFile ("tmp_screenshots"), {}, false },
    };

    for (const auto& c : cases)
    {
        const auto options = ScreenshotRun::parseOptions (c.arguments);
        SCOPED_TRACE (c.arguments.joinIntoString ("|"));
        EXPECT_EQ (options.outputFolder, c.folder);
        EXPECT_EQ (options.wantedPresets, c.presets);
        EXPECT_EQ (options.list, c.list);
    }
}

TEST (ScreenshotRunOptions, WantedPresetsAreCapturedInTableOrder)
{
    struct Case
    {
        juce::StringArray wanted;
        juce::StringArray names;
    };

    // The result follows the preset table and not the request; a name asked for twice appears once
    // and an unknown one is dropped. Names match exactly, so a capital letter or a trailing space
    // finds nothing.
    const Case cases[] = {
        { { "phone-landscape", "desktop-4k" }, { "desktop-4k", "phone-landscape" } },
        { { "desktop-1080", "nope", "desktop-1080" }, { "desktop-1080" } },
        { { "Desktop-4k", "desktop-4k " }, {} },
    };

    for (const auto& c : cases)
    {
        juce::StringArray names;

        for (const auto& scene : ScreenshotRun::selectPresets (c.wanted))
            names.add (scene.name);

        EXPECT_EQ (names, c.names) << c.wanted.joinIntoString ("|");
    }

    // An empty request means every preset, which differs from a request in which no name matches.
    EXPECT_EQ (ScreenshotRun::selectPresets ({}).size(), 8u);
}

//==============================================================================
TEST_F (ScreenshotRunFixture, ListingMakesTheFolderLogsEveryPresetAndCapturesNothing)
{
    EXPECT_EQ (run ({ "--screenshot", "--list", "--preset", "desktop-1080" }), 0);

    EXPECT_TRUE (folder.getFile().getChildFile ("tmp_screenshots").isDirectory());
    // All eight are logged although --preset names one: listing ignores the selection.
    EXPECT_EQ (logged ("[screenshot] preset: "), 8);
    EXPECT_EQ (logged ("[screenshot] preset: desktop-4k 3840x2160"), 1);
    EXPECT_EQ (logged ("[screenshot] preset: phone-portrait-pads-top 1080x1920"), 1);
    EXPECT_TRUE (built.isEmpty());
}

TEST_F (ScreenshotRunFixture, NothingIsCapturedWhenTheFolderCannotBeMadeOrNoPresetMatches)
{
    // A plain file where a parent folder would be needed, so "a file/shots" cannot be created.
    const auto blocker = folder.getFile().getChildFile ("a file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));

    EXPECT_EQ (run ({ "--screenshot", "--out-dir", "a file/shots" }), 1);
    EXPECT_EQ (logged ("[screenshot] could not create output dir " + blocker.getChildFile ("shots").getFullPathName() + ": "), 1);

    // The trailing --preset has no value and is ignored, which leaves "nope" as the only request.
    EXPECT_EQ (run ({ "--screenshot", "--preset", "nope", "--preset" }), 1);
    EXPECT_EQ (logged ("[screenshot] no presets matched; nothing to capture"), 1);

    EXPECT_TRUE (built.isEmpty());
    EXPECT_EQ (logged ("[screenshot] capturing"), 0);
}

TEST_F (ScreenshotRunFixture, WithoutADisplayEveryPresetIsWrittenOverTheFlatColour)
{
    const auto shots = folder.getFile().getChildFile ("shots dir");

    EXPECT_EQ (run ({ "--screenshot", "--out-dir", "shots dir", "--preset", "phone-portrait-pads-top", "--preset",
                      "phone-portrait-pads-bottom" }),
               0);

    // Built in table order, bottom before top, although the arguments ask for top first.
    EXPECT_EQ (built, (juce::StringArray { "phone-portrait-pads-bottom", "phone-portrait-pads-top" }));
    EXPECT_EQ (logged ("[screenshot] capturing 2 preset(s) to " + shots.getFullPathName()), 1);
    // One line per preset. Falling back does not count as a failure, since the run still returned
    // 0.
    EXPECT_EQ (logged ("[screenshot] GL render failed; falling back to flat background"), 2);
    EXPECT_EQ (logged ("[screenshot] done"), 1);

    for (const auto* name : { "phone-portrait-pads-bottom", "phone-portrait-pads-top" })
    {
        const auto file = shots.getChildFile (juce::String (name) + ".png");
        EXPECT_EQ (logged ("[screenshot] wrote " + file.getFullPathName() + " (1080x1920)"), 1);

        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getWidth(), 1080);
        EXPECT_EQ (image.getHeight(), 1920);
        // The file is written without alpha, so the parts the component left transparent hold the
        // base colour.
        EXPECT_FALSE (image.hasAlphaChannel());

        // The UI painted at the scale over the base colour.
        EXPECT_EQ (image.getPixelAt (100, 100).getARGB(), 0xffffffffu) << name;
        EXPECT_EQ (image.getPixelAt (1000, 1800).getARGB(), ScreenshotRun::kBaseColour) << name;
        // At 2.6 the 207 x 369 white area ends near pixel (538, 959): (100, 100) is inside it,
        // (600, 100) is just beyond its right edge and (1000, 1800) is outside both ways.
        EXPECT_EQ (image.getPixelAt (600, 100).getARGB(), ScreenshotRun::kBaseColour) << name;
    }
}

TEST_F (ScreenshotRunFixture, APngThatCannotBeWrittenIsCountedAndTheOthersAreWritten)
{
    const auto shots = folder.getFile().getChildFile ("tmp_screenshots");
    const auto inTheWay = shots.getChildFile ("phone-portrait-pads-top.png");
    // A folder with the PNG's own name keeps that file from being opened. Creating it also creates
    // tmp_screenshots, which the stale file below needs.
    ASSERT_TRUE (inTheWay.createDirectory().wasOk());

    // A stale file of another preset is replaced.
    const auto stale = shots.getChildFile ("phone-portrait-pads-bottom.png");
    ASSERT_TRUE (stale.replaceWithText ("stale"));

    EXPECT_EQ (run ({ "--screenshot", "--preset", "phone-portrait-pads-top", "--preset", "phone-portrait-pads-bottom" }), 1);

    EXPECT_EQ (logged ("[screenshot] could not open " + inTheWay.getFullPathName() + " for writing"), 1);
    EXPECT_EQ (logged ("[screenshot] 1 preset(s) failed"), 1);
    EXPECT_EQ (logged ("[screenshot] done"), 0);
    EXPECT_TRUE (inTheWay.isDirectory());
    // The old content was plain text, so loading it as an image works only if the file was
    // replaced.
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (stale).isValid());
}

} // namespace
