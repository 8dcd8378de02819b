// The command-line looper's start on a private JACK dummy server (48 kHz, 256): the time from the
// registration of its device's client (and from the first client the framework's device scan
// opens) to the line that reports its first audio callback, and its resident memory then, with 2,
// 16 and 64 empty tracks. BRAMBLE_CLI names another build of it to compare.

#include <benchmark/benchmark.h>
#include <jack/jack.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double kTimeoutSeconds = 60.0;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

/** Starts a program with its output in a file and its input from inputFd (or /dev/null). */
pid_t spawn (const juce::StringArray& arguments, const juce::File& output, int inputFd = -1)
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

void stop (pid_t& pid)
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

double residentMiBOf (pid_t pid)
{
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();

    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith ("VmRSS:"))
            return (double) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() / 1024.0;

    return -1.0;
}

//==============================================================================
struct JackDummy
{
    juce::File folder = juce::File::createTempFile ("bramble-cli-start");
    juce::String name = "bramble-cli-start-" + juce::String (getpid());
    pid_t jackd = -1;
    juce::String problem;

    JackDummy()
    {
        folder.createDirectory();
        setenv ("JACK_NO_START_SERVER", "1", 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        jackd = spawn ({ "jackd", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256" }, folder.getChildFile ("jackd.log"));

        for (int i = 0; i < 300; ++i)
        {
            jack_status_t status {};

            if (auto* client = jack_client_open ("bramble-cli-probe", JackNoStartServer, &status))
            {
                jack_client_close (client);
                return;
            }

            usleep (100000);
        }

        problem = "the JACK dummy server did not start";
    }

    ~JackDummy()
    {
        stop (jackd);
        folder.deleteRecursively();
    }
};

struct RegistrationWatch
{
    Clock::time_point start;
    std::atomic<double> registeredAt { -1.0 }, lastRegisteredAt { -1.0 };
    jack_client_t* jack = nullptr;

    RegistrationWatch()
    {
        jack_status_t status {};
        jack = jack_client_open ("bramble-cli-observer", JackNoStartServer, &status);

        if (jack == nullptr)
            return;

        jack_set_client_registration_callback (
            jack,
            [] (const char* name, int registered, void* arg) {
                auto& self = *static_cast<RegistrationWatch*> (arg);

                if (registered == 0 || juce::String (name) == "bramble-cli-observer")
                    return;

                // The framework's device scan opens and closes clients of that name; the device's is the last other.
                if (juce::String (name) != "JuceJackDummy")
                    self.lastRegisteredAt = secondsSince (self.start);

                if (self.registeredAt.load() < 0.0)
                    self.registeredAt = secondsSince (self.start);
            },
            this);
        jack_activate (jack);
    }

    ~RegistrationWatch()
    {
        if (jack != nullptr)
            jack_client_close (jack);
    }
};

//==============================================================================
void CliStartToFirstCallback (benchmark::State& state)
{
    static JackDummy server;

    if (server.problem.isNotEmpty())
    {
        state.SkipWithError (server.problem.toRawUTF8());
        return;
    }

    const auto* other = getenv ("BRAMBLE_CLI");
    const juce::String cli = other != nullptr ? juce::String (other) : juce::String (BRAMBLE_CLI);
    const int numTracks = (int) state.range (0);
    double toCallback = 0.0, fromDevice = 0.0, fromScan = 0.0, resident = 0.0;
    int runs = 0;

    for (auto _ : state)
    {
        const auto home = server.folder.getChildFile ("home-" + juce::String (numTracks) + "-" + juce::String (runs));
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

        int input[2] { -1, -1 };

        if (pipe (input) != 0)
        {
            state.SkipWithError ("no pipe");
            return;
        }

        RegistrationWatch watch;
        const auto output = home.getChildFile ("out.txt");
        watch.start = Clock::now();
        auto pid = spawn ({ cli, "--tracks", juce::String (numTracks) }, output, input[0]);
        close (input[0]);

        std::optional<double> firstCallback;

        while (! firstCallback && secondsSince (watch.start) < kTimeoutSeconds && pid > 0)
        {
            if (output.loadFileAsString().contains ("First audio callback"))
                firstCallback = secondsSince (watch.start);
            else
                usleep (2000);
        }

        state.PauseTiming();
        const double rss = residentMiBOf (pid);
        close (input[1]);
        stop (pid);
        state.ResumeTiming();

        if (! firstCallback || watch.registeredAt.load() < 0.0)
        {
            state.SkipWithError ("the first callback or the device was not seen within 60 s");
            return;
        }

        toCallback += *firstCallback;
        fromScan += *firstCallback - watch.registeredAt.load();
        fromDevice += *firstCallback - watch.lastRegisteredAt.load();
        resident += rss;
        ++runs;
    }

    if (runs > 0)
    {
        state.counters["start_to_first_callback_s"] = toCallback / runs;
        state.counters["device_open_to_first_callback_s"] = fromDevice / runs;
        state.counters["device_scan_to_first_callback_s"] = fromScan / runs;
        state.counters["resident_MiB"] = resident / runs;
    }
}
} // namespace

BENCHMARK (CliStartToFirstCallback)->Arg (2)->Arg (16)->Arg (64)->Iterations (2)->Unit (benchmark::kMillisecond)->UseRealTime();
