#pragma once

#include <jack/jack.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bramble::bench
{
/** Starts a program with its output in a file and its input from inputFd (or /dev/null); -1
    when it could not be started. */
inline pid_t spawn (const juce::StringArray& arguments, const juce::File& output, int inputFd = -1)
{
    std::vector<std::string> args;

    for (const auto& a : arguments)
        args.push_back (a.toStdString());

    std::vector<char*> argv;

    for (auto& a : args)
        argv.push_back (a.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);

    if (inputFd >= 0)
        posix_spawn_file_actions_adddup2 (&actions, inputFd, 0);
    else
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);

    posix_spawn_file_actions_addopen (&actions, 1, output.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    pid_t pid = -1;

    if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
    return pid;
}

/** Asks the program to end (SIGTERM), waits up to 15 s, then kills it. */
inline void stop (pid_t& pid)
{
    if (pid <= 0)
        return;

    kill (pid, SIGTERM);

    for (int i = 0; i < 300 && waitpid (pid, nullptr, WNOHANG) != pid; ++i)
        usleep (50000);

    if (kill (pid, 0) == 0)
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }

    pid = -1;
}

inline double residentMiBOf (pid_t pid)
{
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();

    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith ("VmRSS:"))
            return (double) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() / 1024.0;

    return -1.0;
}

//==============================================================================
/** A private JACK dummy server at 48 kHz and 256 frames, named after the process, that this
    process's clients and the programs it starts reach through the environment; started in a
    temporary folder of its own, ended and removed with the object. `prefix` goes before jackd
    on its command line (taskset, say). */
struct JackDummyServer
{
    explicit JackDummyServer (const juce::String& label, const juce::StringArray& prefix = {})
        : folder (juce::File::createTempFile (label)), name (label + "-" + juce::String (getpid()))
    {
        folder.createDirectory();
        setenv ("JACK_NO_START_SERVER", "1", 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);

        auto command = prefix;
        command.addArray ({ "jackd", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256" });
        jackd = spawn (command, folder.getChildFile ("jackd.log"));

        for (int i = 0; i < 300; ++i)
        {
            jack_status_t status {};

            if (auto* client = jack_client_open ((label + "-check").toRawUTF8(), JackNoStartServer, &status))
            {
                jack_client_close (client);
                return;
            }

            usleep (100000);
        }

        problem = "the JACK dummy server did not start";
    }

    ~JackDummyServer()
    {
        stop (jackd);
        folder.deleteRecursively();
    }

    juce::File folder;
    juce::String name;
    pid_t jackd = -1;
    juce::String problem;
};
} // namespace bramble::bench
