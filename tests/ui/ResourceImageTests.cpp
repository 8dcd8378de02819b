/*
 * Loads images by resource name and checks that a failure gives a null image and exactly one log
 * line. Counts are compared before and after, since the log is shared.
 */
#include "Snapshot.h"

#include "core/DevLog.h"
#include "ui/ResourceImage.h"
#include "ui/SplashComponent.h"

#include <gtest/gtest.h>

namespace
{

int logLines()
{
    // The entries are shared, so they are read under the log's own lock.
    const juce::ScopedLock lock (DevLog::getLock());
    return DevLog::getEntries().size();
}

TEST (ResourceImage, MissingOrUndecodableResourceGivesNullImageAndOneLogLine)
{
    struct Case
    {
        const char* name;
        const char* logged;
    };

    // An unknown name, no name, and a resource that exists but does not decode as an image.
    const Case cases[] = { { "no_such_image_png", "Image resource missing: no_such_image_png" },
                           { nullptr, "Image resource missing: (none)" },
                           { "play_svg", "Image resource could not be decoded: play_svg" } };

    for (const auto& c : cases)
    {
        const auto before = logLines();
        EXPECT_FALSE (bramble::loadResourceImage (c.name).isValid());
        ASSERT_EQ (logLines(), before + 1);
        const juce::ScopedLock lock (DevLog::getLock());
        EXPECT_TRUE (DevLog::getEntries().strings.getLast().endsWith (c.logged)) << DevLog::getEntries().strings.getLast();
    }

    for (const auto* name : { SplashComponent::kLogoResource, "iconclipped_png" })
        EXPECT_TRUE (bramble::loadResourceImage (name).isValid()) << name;
}

TEST (ResourceImage, SplashWithoutItsLogoLogsOnceAndPaintsWithoutIt)
{
    const auto before = logLines();
    SplashComponent splash ("no_such_logo_png");
    EXPECT_EQ (logLines(), before + 1);

    // The pictures are dropped: painting at both scales must not try the load again.
    bramble::test::snapshot (splash);
    bramble::test::snapshot (splash, 2.0f);
    EXPECT_EQ (logLines(), before + 1) << "painting logs nothing more";
}

} // namespace
