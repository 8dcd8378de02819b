#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace bramble::test
{

//==============================================================================
/**
    A private JACK server on the dummy driver for one test: started in the constructor under a
    unique name, made this process's default server (JACK_DEFAULT_SERVER), and killed by its
    process id in the destructor, whatever the test did. It also dies with the test process.
*/
class JackDummyServer
{
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kPeriod = 256;
    static constexpr int kConnectAttempts = 5;
    static constexpr int kConnectRetryMs = 200;

    /** Where jackd is, or an empty string when it is not installed. */
    static juce::String findJackd();

    JackDummyServer (int sampleRate = kSampleRate, int period = kPeriod);
    ~JackDummyServer();

    /** True once the server answers. */
    bool isRunning() const noexcept { return running; }

    const juce::String& getName() const noexcept { return name; }

    /** What jackd printed, for a failure message. */
    juce::String getOutput() const;

    /** Runs a program; its exit code, or -1 when it did not run. */
    static int runTool (const juce::StringArray& arguments, int timeoutMs = 5000);

    /** jack_connect source destination on this server, tried again while both ports exist. */
    bool connect (const juce::String& source, const juce::String& destination);
    bool disconnect (const juce::String& source, const juce::String& destination);

    /** jack_lsp, one port a line. */
    juce::StringArray listPorts() const;

private:
    juce::String name;
    juce::File outputFile;
    pid_t pid = -1;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE (JackDummyServer)
};

} // namespace bramble::test

/** Skips the calling test (with the reason) where jackd is not installed. */
#define BRAMBLE_SKIP_WITHOUT_JACKD()                           \
    if (bramble::test::JackDummyServer::findJackd().isEmpty()) \
    GTEST_SKIP() << "jackd is not installed (scripts/install-deps installs jackd2): JACK tests skipped"
