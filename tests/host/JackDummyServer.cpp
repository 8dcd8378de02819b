#include "JackDummyServer.h"

#include "TestEnvironment.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bramble::test
{

namespace
{

juce::String findExecutable (const juce::String& program)
{
    const auto* path = std::getenv ("PATH");
    juce::StringArray folders;
    folders.addTokens (path != nullptr ? juce::String (path) : juce::String ("/usr/bin:/bin"), ":", {});
    folders.add ("/usr/bin");

    for (const auto& folder : folders)
    {
        const auto file = juce::File (folder).getChildFile (program);

        if (folder.isNotEmpty() && file.existsAsFile() && access (file.getFullPathName().toRawUTF8(), X_OK) == 0)
            return file.getFullPathName();
    }

    return {};
}

/** Forks and executes; the child dies with the calling thread and writes to outputPath. */
pid_t spawn (const juce::StringArray& arguments, const juce::String& outputPath)
{
    const auto program = findExecutable (arguments[0]);

    if (program.isEmpty())
        return -1;

    // Everything the child needs is built before the fork.
    std::vector<std::string> storage;

    for (const auto& a : arguments)
        storage.push_back (a.toStdString());

    std::vector<char*> argv;

    for (auto& s : storage)
        argv.push_back (s.data());

    argv.push_back (nullptr);
    const std::string programPath = program.toStdString();
    const std::string output = outputPath.isEmpty() ? std::string ("/dev/null") : outputPath.toStdString();
    const pid_t parent = getpid();

    const pid_t child = fork();

    if (child == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGKILL);

        if (getppid() != parent)
            _exit (127);

        const int fd = open (output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);

        if (fd >= 0)
        {
            dup2 (fd, 1);
            dup2 (fd, 2);
            close (fd);
        }

        execve (programPath.c_str(), argv.data(), environ);
        _exit (127);
    }

    return child;
}

/** Waits for a child; its exit code, or -1 after timeoutMs (then it is killed). */
int waitFor (pid_t child, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        int status = 0;
        const pid_t done = waitpid (child, &status, WNOHANG);

        if (done == child)
            return WIFEXITED (status) ? WEXITSTATUS (status) : -1;

        if (done < 0)
            return -1;

        if (juce::Time::getMillisecondCounter() >= end)
        {
            kill (child, SIGKILL);
            waitpid (child, &status, 0);
            return -1;
        }

        juce::Thread::sleep (5);
    }
}

} // namespace

//==============================================================================
juce::String JackDummyServer::findJackd()
{
    return findExecutable ("jackd");
}

JackDummyServer::JackDummyServer (int sampleRate, int period)
{
    // Process ids repeat across machines and containers sharing /dev/shm: a random part keeps
    // the name (and so the names of its clients) apart from every other run's.
    static std::atomic<int> counter { 0 };
    name = "bramble-test-" + juce::String ((int) getpid()) + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + "-"
           + juce::String (counter++);
    outputFile = getTestHome().getChildFile (name + ".log");

    // Read by every JACK client this process opens from now on, the framework's included.
    setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
    setenv ("JACK_NO_START_SERVER", "1", 1);
    setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

    pid = spawn ({ "jackd", "-n", name, "-d", "dummy", "-r", juce::String (sampleRate), "-p", juce::String (period) },
                 outputFile.getFullPathName());

    if (pid <= 0)
        return;

    running = waitUntil ([this] { return listPorts().contains ("system:playback_1"); }, 8000);
}

JackDummyServer::~JackDummyServer()
{
    if (pid <= 0)
        return;

    kill (pid, SIGTERM);

    if (waitFor (pid, 3000) == -1)
        waitFor (pid, 1000);
}

juce::String JackDummyServer::getOutput() const
{
    return outputFile.loadFileAsString();
}

int JackDummyServer::runTool (const juce::StringArray& arguments, int timeoutMs)
{
    const auto child = spawn (arguments, {});
    return child > 0 ? waitFor (child, timeoutMs) : -1;
}

bool JackDummyServer::connect (const juce::String& source, const juce::String& destination)
{
    for (int attempt = 0;; ++attempt)
    {
        if (runTool ({ "jack_connect", "-s", name, source, destination }) == 0)
            return true;

        // A client of a server that is busy with another server's start or end can fail
        // although both ports exist: try again; without the ports there is nothing to retry.
        const auto ports = listPorts();

        if (attempt + 1 >= kConnectAttempts || ! ports.contains (source) || ! ports.contains (destination))
            return false;

        juce::Thread::sleep (kConnectRetryMs);
    }
}

bool JackDummyServer::disconnect (const juce::String& source, const juce::String& destination)
{
    return runTool ({ "jack_disconnect", "-s", name, source, destination }) == 0;
}

juce::StringArray JackDummyServer::listPorts() const
{
    const auto file = getTestHome().getChildFile (name + "-ports.txt");
    file.deleteFile();
    const auto child = spawn ({ "jack_lsp", "-s", name }, file.getFullPathName());

    juce::StringArray ports;

    if (child > 0 && waitFor (child, 3000) == 0)
        ports.addLines (file.loadFileAsString().trim());

    ports.removeEmptyStrings();
    return ports;
}

} // namespace bramble::test
