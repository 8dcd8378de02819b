#include "core/DevLog.h"
#include "tools/CliSession.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <string>

namespace
{

//==============================================================================
/** Prints every log line on standard output. */
class StdoutLogger : public juce::Logger
{
    void logMessage (const juce::String& message) override { std::cout << message << std::endl; }
};

/** Reads standard input line by line and hands each line to the message thread. */
class CommandReader : public juce::Thread
{
public:
    explicit CommandReader (CliSession& s) : juce::Thread ("Bramble CLI input"), session (s) {}

    void run() override
    {
        std::string line;

        while (! threadShouldExit() && std::getline (std::cin, line))
        {
            const auto text = juce::String (line);
            juce::MessageManager::callAsync ([this, text] {
                if (! session.handleCommand (text))
                    juce::MessageManager::getInstance()->stopDispatchLoop();
            });
        }

        // End of input: as good as quit.
        juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    }

private:
    CliSession& session;
};

int argumentValue (const juce::StringArray& args, const juce::String& name, int fallback)
{
    const int index = args.indexOf (name);
    return index >= 0 && index + 1 < args.size() ? args[index + 1].getIntValue() : fallback;
}

} // namespace

//==============================================================================
int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.contains ("--help"))
    {
        std::cout << "bramble-cli [--tracks N]\n"
                     "Commands on standard input: tap N, stop N, clear N, undo N, play-all, stop-all,\n"
                     "tone on, tone off, measure latency, quit\n";
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    StdoutLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    auto session = std::make_unique<CliSession> (juce::jlimit (1, 64, argumentValue (args, "--tracks", 2)));
    const int result = session->start() ? 0 : 1;

    // Never joined: it may be blocked in a read when the session ends.
    auto* reader = new CommandReader (*session);

    if (result == 0)
    {
        reader->startThread();
        juce::MessageManager::getInstance()->runDispatchLoop();
    }

    reader->signalThreadShouldExit();
    session.reset();

    juce::Logger::setCurrentLogger (nullptr);
    DevLog::shutdown();
    std::cout.flush();
    std::_Exit (result);
}
