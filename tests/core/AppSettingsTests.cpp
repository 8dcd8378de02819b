#include "TestEnvironment.h"

#include "core/AppSettings.h"
#include "core/DevLog.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

juce::File settingsFile()
{
    return bramble::test::getTestHome().getChildFile ("Brambletune").getChildFile ("Brambletune.settings");
}

juce::String storedValue (const juce::File& file, const juce::String& key)
{
    if (auto xml = juce::parseXMLIfTagMatches (file, "PROPERTIES"))
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            if (e->getStringAttribute ("name") == key)
                return e->getStringAttribute ("val");

    return {};
}

juce::Array<juce::File> damagedCopies()
{
    return settingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "Brambletune.settings.damaged-*");
}

TEST (AppSettings, TheFileLivesInTheHomeFolder)
{
    EXPECT_EQ (AppSettings::get().getFile(), settingsFile());
    EXPECT_EQ (AppSettings::getOptions().millisecondsBeforeSaving, 0);
    EXPECT_EQ (AppSettings::getOptions().storageFormat, juce::PropertiesFile::storeAsXML);
}

TEST (AppSettings, NoFileGivesAnEmptyStoreAndWritesNothingUntilAChange)
{
    const auto run = [] {
        auto& store = AppSettings::get();

        if (store.getAllProperties().size() != 0 || settingsFile().exists())
            std::exit (1);

        if (store.getIntValue ("bufferSize", 512) != 512)
            std::exit (2);

        store.setValue ("bufferSize", 256);
        std::exit (storedValue (settingsFile(), "bufferSize") == "256" ? 0 : 3);
    };

    EXPECT_EXIT (run(), ::testing::ExitedWithCode (0), "");
}

TEST (AppSettings, EveryChangeIsOnDiskWhenSetValueReturns)
{
    auto& store = AppSettings::get();

    const std::pair<const char*, juce::var> values[] = {
        { "audioDriver", "ALSA" },
        { "bufferSize", 128 },
        { "clickVolume", 0.25 },
        { "syncRecord", false },
    };

    for (const auto& [key, value] : values)
    {
        store.setValue (key, value);
        EXPECT_EQ (storedValue (settingsFile(), key), value.toString()) << key;
    }

    const auto reloaded = AppSettings::createPropertiesFile();
    EXPECT_EQ (reloaded->getValue ("audioDriver"), "ALSA");
    EXPECT_EQ (reloaded->getIntValue ("bufferSize"), 128);
    EXPECT_DOUBLE_EQ (reloaded->getDoubleValue ("clickVolume"), 0.25);
    EXPECT_FALSE (reloaded->getBoolValue ("syncRecord", true));
    EXPECT_TRUE (damagedCopies().isEmpty());
}

TEST (AppSettings, KeysAreCaseSensitive)
{
    auto store = AppSettings::createPropertiesFile();
    store->setValue ("syncRecord", true);
    EXPECT_FALSE (store->containsKey ("syncrecord"));
}

TEST (AppSettings, ADamagedFileIsMovedAsideAndLoggedBeforeANewOneIsWritten)
{
    const char* damagedContents[] = {
        "<PROPERTIES><VALUE name=\"midiMappings\" val=\"{...}\"", // cut off mid-write
        "not xml at all",
        "<?xml version=\"1.0\"?><OTHER/>",
        "",
    };

    for (const auto* contents : damagedContents)
    {
        SCOPED_TRACE (contents);

        for (auto& f : damagedCopies())
            f.deleteFile();

        settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithText (contents));

        auto store = AppSettings::createPropertiesFile();
        EXPECT_EQ (store->getAllProperties().size(), 0);
        EXPECT_FALSE (settingsFile().exists());

        const auto copies = damagedCopies();
        ASSERT_EQ (copies.size(), 1);
        EXPECT_EQ (copies[0].loadFileAsString(), juce::String (contents));
        EXPECT_TRUE (DevLog::snapshot().contains ("Settings file could not be read, moved aside to " + copies[0].getFullPathName()));

        store->setValue ("bufferSize", 64);
        EXPECT_EQ (storedValue (settingsFile(), "bufferSize"), "64");
        EXPECT_EQ (copies[0].loadFileAsString(), juce::String (contents));
    }
}

TEST (AppSettings, TwoThreadsAtStartUpGetTheSameStore)
{
    const auto run = [] {
        juce::PropertiesFile* seen[2] {};
        std::thread a ([&] { seen[0] = &AppSettings::get(); });
        std::thread b ([&] { seen[1] = &AppSettings::get(); });
        a.join();
        b.join();
        std::exit (seen[0] != nullptr && seen[0] == seen[1] && seen[0] == &AppSettings::get() ? 0 : 1);
    };

    EXPECT_EXIT (run(), ::testing::ExitedWithCode (0), "");
}

} // namespace
