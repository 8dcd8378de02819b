// The command-line looper's start on a private JACK dummy server (48 kHz, 256): the time from the
// registration of its device's client (and from the first client the framework's device scan
// opens) to the line that reports its first audio callback, and its resident memory then, with 2,
// 16 and 64 empty tracks. BRAMBLE_CLI names another build of it to compare.

#include "BenchChildProcess.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <optional>

namespace
{
using namespace bramble::bench;
using Clock = std::chrono::steady_clock;

// Bounds the wait for one child's first callback. The error text further down spells out the same
// 60 s, so the two change together.
constexpr double kTimeoutSeconds = 60.0;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// Joins the JACK server as a client and notes when others register, in seconds after start; -1
// means none seen yet. JACK calls back on its own thread while the benchmark reads the times,
// hence the atomics.
struct RegistrationWatch
{
    Clock::time_point start;
    std::atomic<double> registeredAt { -1.0 }, lastRegisteredAt { -1.0 };
    jack_client_t* jack = nullptr;

    RegistrationWatch()
    {
        jack_status_t status {};
        // With JackNoStartServer this fails when no server runs instead of launching one. The
        // times then stay at -1, which the benchmark reports as an error.
        jack = jack_client_open ("bramble-cli-observer", JackNoStartServer, &status);

        if (jack == nullptr)
            return;

        // Callbacks have to be set before the client is activated. JACK keeps this object's
        // address, so the destructor closes the client before the object goes.
        jack_set_client_registration_callback (
            jack,
            [] (const char* name, int registered, void* arg) {
                auto& self = *static_cast<RegistrationWatch*> (arg);

                if (registered == 0 || juce::String (name) == "bramble-cli-observer")
                    return;

                // The framework's device scan opens and closes clients of that name; the device's is the last other.
                if (juce::String (name) != "JuceJackDummy")
                    self.lastRegisteredAt = secondsSince (self.start);

                // Set by the first registration only, whatever its name, whereas lastRegisteredAt
                // is overwritten by later ones.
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
    static JackDummyServer server { "bramble-cli-start" };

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
        // A new home for each start, such as home-16-1 for the second start with 16 tracks, keeps
        // the files of one run from the next.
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
        // Taken once the observer is connected, so that its own connection is not part of the
        // figures.
        watch.start = Clock::now();
        auto pid = spawn ({ cli, "--tracks", juce::String (numTracks) }, output, input[0]);
        close (input[0]);

        std::optional<double> firstCallback;

        // The write end of the pipe stays open during this wait, so the child's input does not end
        // early. Polling every 2 ms limits how finely the callback's time is known.
        while (! firstCallback && secondsSince (watch.start) < kTimeoutSeconds && pid > 0)
        {
            if (output.loadFileAsString().contains ("First audio callback"))
                firstCallback = secondsSince (watch.start);
            else
                usleep (2000);
        }

        // The memory must be read while the child still lives; neither that nor stopping it is
        // timed.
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
        // With the first registration at 0.3 s, the device's at 0.9 s and the callback at 1.2 s,
        // the scan figure gains 0.9 s and the device figure 0.3 s.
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

// Wall-clock time is used because the work happens in another process, whose CPU time is not
// counted here.
BENCHMARK (CliStartToFirstCallback)->Arg (2)->Arg (16)->Arg (64)->Iterations (2)->Unit (benchmark::kMillisecond)->UseRealTime();
