#include "TestEnvironment.h"
#include "TestIsolation.h"

#include "core/AppSettings.h"
#include "core/DevLog.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{

/** Turns JUCE assertions into test failures, but for the one the JACK device raises when its
    server goes away, which a test causes on purpose.
*/
class FailingAssertionLogger : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;

        if (message.startsWith ("JUCE Assertion failure") && message != kServerLostAssertion)
            ADD_FAILURE() << message;
    }

    static constexpr const char* kServerLostAssertion = "JUCE Assertion failure in juce_linux_JackAudio.cpp:549";
};

/** Each test starts from an empty home and temporary folder, the environment as the process
    began, an empty settings store and an empty in-memory log: no test sees what another left, whatever runs before it
    in the same process (another test's device list, for one, would read as a change that opens
    the settings window).
*/
class FreshStatePerTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart (const ::testing::TestInfo&) override
    {
        auto& store = AppSettings::get();

        if (! store.getAllProperties().getAllKeys().isEmpty())
            store.clear();

        bramble::test::resetTestHome();

        // Tests that count log lines read the in-memory list, which keeps only the latest lines.
        const juce::ScopedLock sl (DevLog::getLock());
        DevLog::getEntries().clear();
    }
};

} // namespace

int main (int argc, char** argv)
{
    bramble::test::redirectHomeToTemporaryFolder();
    ::testing::InitGoogleTest (&argc, argv);

    // Children of death tests re-run the binary instead of forking a process with threads.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    ::testing::UnitTest::GetInstance()->listeners().Append (new FreshStatePerTest());

    int result = 0;

    {
        // No application object: JUCE then installs no X error handler of its own.
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
        juce::ScopedJuceInitialiser_GUI juceInit;

        FailingAssertionLogger logger;
        juce::Logger::setCurrentLogger (&logger);
        result = RUN_ALL_TESTS();
        juce::Logger::setCurrentLogger (nullptr);
    }

    DevLog::shutdown();
    bramble::test::removeTemporaryHome();
    return result;
}
