/*
 * Runs the loop engine from a terminal, with all work on the session done in message order on the
 * main thread. The command line is parsed first, so a refusal or a help request returns before
 * JUCE is initialised. After that each input line, refusal and end notice is posted with
 * callAsync, and the dispatch loop runs until the session reports its commands served and stops
 * it.
 */
#include "core/DevLog.h"
#include "host/BackendServices.h"
#include "tools/CliOptions.h"
#include "tools/CliSession.h"
#include "tools/CommandReader.h"

#include <juce_events/juce_events.h>

#include <iostream>

#include <unistd.h>

namespace
{

constexpr int kUsageExitCode = 2;

//==============================================================================
/** Prints every log line on standard output. */
class StdoutLogger : public juce::Logger
{
    void logMessage (const juce::String& message) override { std::cout << message << std::endl; }
};

void stopDispatchLoop()
{
    juce::MessageManager::getInstance()->stopDispatchLoop();
}

} // namespace

//==============================================================================
int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto options = CliOptions::parse (args);

    if (options.error.isNotEmpty())
    {
        std::cerr << "bramble-cli: " << options.error << "\nbramble-cli --help lists the options." << std::endl;
        return kUsageExitCode;
    }

    if (options.showHelp)
    {
        std::cout << "Usage: bramble-cli [--tracks N]\n"
                     "Runs the loop engine on the saved audio device and takes commands on standard\n"
                     "input, one a line. At the end of the input it quits once the commands read so far\n"
                     "were served: keep the input open to keep loops playing (cat | bramble-cli).\n\n"
                     "Options:\n"
                  << CliOptions::describeOptions() << "\nCommands:\n"
                  << CliSession::describeCommands() << std::flush;
        return 0;
    }

    int result = 0;
    bramble::catchBrokenPipeSignal();

    {
        // Declared first in this scope, so it is destroyed last, after the reader, the session and
        // the logger.
        juce::ScopedJuceInitialiser_GUI juceInit;
        StdoutLogger logger;
        juce::Logger::setCurrentLogger (&logger);

        auto session = std::make_unique<CliSession> (options.numTracks);
        // The callbacks hold this raw pointer, so the reader has to be stopped before the session
        // is reset.
        auto* sessionPtr = session.get();

        CommandReader reader (
            STDIN_FILENO,
            [sessionPtr] (const juce::String& line) {
                // The line is captured by value because the message runs after this callback has
                // returned. A false result means quit, exit or a session that is already ending.
                juce::MessageManager::callAsync ([sessionPtr, line] {
                    if (! sessionPtr->handleCommand (line))
                        sessionPtr->endWhenServed (stopDispatchLoop);
                });
            },
            [] (const juce::String& refusal) { juce::MessageManager::callAsync ([refusal] { DevLog::write (refusal); }); },
            [sessionPtr] (const juce::String& reason) {
                juce::MessageManager::callAsync ([sessionPtr, reason] {
                    if (! sessionPtr->isEnding())
                        DevLog::write ("Quitting: " + reason);

                    sessionPtr->endWhenServed (stopDispatchLoop);
                });
            });

        reader.catchQuitSignals();

        // Without a device no input is read and the loop never runs, but the teardown below is the
        // same.
        if (session->start())
        {
            reader.start();
            juce::MessageManager::getInstance()->runDispatchLoop();
        }
        else
        {
            result = 1;
        }

        reader.stop();
        session.reset();
        // JUCE keeps only a raw pointer to the logger, so it is cleared before the logger leaves
        // scope.
        juce::Logger::setCurrentLogger (nullptr);
        DevLog::shutdown();
    }

    std::cout.flush();
    return result;
}
