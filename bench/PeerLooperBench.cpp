// The command-line looper side by side with another looper, SooperLooper, on one private JACK
// dummy server (48 kHz, 256 frames), the server and both programs pinned to the same cores
// (BRAMBLE_PEER_CORES, "0,1" unless set). For 1, 8, 16 and 32 loops the two take turns
// (BRAMBLE_PEER_ROUNDS rounds, 2 unless set): each records that many two-second loops and plays
// them for BRAMBLE_PEER_SECONDS (15 unless set) while a probe client, fed by the program's
// outputs and so run after it in every cycle, takes the time from the cycle's start to its own
// turn and counts the server's xruns. The same probe alone gives the cycle's part that is no
// program's, and with JACK's pass-through client (jack_thru) the least a program can cost. Each
// program's CPU time per block counts all its threads. Skipped where sooperlooper is not
// installed (apt-get install sooperlooper); where there is no ALSA sequencer it runs with a shim
// of ours (PeerSequencerShim.c). BRAMBLE_CLI names another build of the command-line looper.

#include "BenchChildProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <thread>

namespace
{
using namespace bramble::bench;
using Clock = std::chrono::steady_clock;

constexpr double kLoopSeconds = 2.0;
constexpr double kStartTimeoutSeconds = 60.0;
constexpr int kPeerOscPort = 19951;
constexpr const char* kPeerClient = "peer-looper";
constexpr int kPeerPlaying = 4;
constexpr const char* kOurOutput = "Brambletune:out_1";
constexpr const char* kOurInput = "Brambletune:in_1";

int environmentInt (const char* name, int fallback)
{
    const auto* text = getenv (name);
    return text != nullptr && juce::String (text).getIntValue() > 0 ? juce::String (text).getIntValue() : fallback;
}

juce::String environmentText (const char* name, const char* fallback)
{
    const auto* text = getenv (name);
    return text != nullptr && *text != 0 ? juce::String (text) : juce::String (fallback);
}

bool onPath (const juce::String& program)
{
    for (const auto& folder : juce::StringArray::fromTokens (environmentText ("PATH", "/usr/bin"), ":", ""))
        if (juce::File (folder).getChildFile (program).existsAsFile())
            return true;

    return false;
}

template <typename Predicate>
bool waitFor (Predicate&& predicate, double seconds)
{
    const auto deadline = Clock::now() + std::chrono::duration<double> (seconds);

    while (! predicate())
    {
        if (Clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return true;
}

//==============================================================================
/** One OSC message to the peer on the loopback: an address and string arguments. */
class OscLink
{
public:
    OscLink()
    {
        socketFd = socket (AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        bind (socketFd, reinterpret_cast<sockaddr*> (&local), sizeof (local));
        socklen_t length = sizeof (local);
        getsockname (socketFd, reinterpret_cast<sockaddr*> (&local), &length);
        replyPort = ntohs (local.sin_port);
        timeval timeout { 0, 200000 };
        setsockopt (socketFd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));
    }

    ~OscLink() { close (socketFd); }

    void send (const juce::String& address, const juce::StringArray& arguments)
    {
        juce::MemoryBlock packet;
        append (packet, address);
        append (packet, "," + juce::String::repeatedString ("s", arguments.size()));

        for (const auto& a : arguments)
            append (packet, a);

        sockaddr_in peer {};
        peer.sin_family = AF_INET;
        peer.sin_port = htons (kPeerOscPort);
        peer.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        sendto (socketFd, packet.getData(), packet.getSize(), 0, reinterpret_cast<sockaddr*> (&peer), sizeof (peer));
    }

    /** Loop `index`'s state as the peer reports it, or -1 without an answer. */
    int loopState (int index)
    {
        send ("/sl/" + juce::String (index) + "/get", { "state", "osc.udp://127.0.0.1:" + juce::String (replyPort) + "/", "/state" });
        char reply[256] {};

        // "/state" ",isf" index "state" value; a late answer to an earlier question is passed over.
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            const auto received = recv (socketFd, reply, sizeof (reply), 0);

            if (received != 32 || juce::String (reply) != "/state")
                return -1;

            if (readBigEndian (reply + 16) != (uint32_t) index)
                continue;

            const auto bits = readBigEndian (reply + 28);
            float value = 0.0f;
            std::memcpy (&value, &bits, 4);
            return (int) value;
        }

        return -1;
    }

private:
    static uint32_t readBigEndian (const char* bytes)
    {
        uint32_t word = 0;
        std::memcpy (&word, bytes, 4);
        return ntohl (word);
    }

    static void append (juce::MemoryBlock& packet, const juce::String& text)
    {
        packet.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        const char zeros[4] {};
        packet.append (zeros, 4 - text.getNumBytesAsUTF8() % 4);
    }

    int socketFd = -1;
    int replyPort = 0;
};

//==============================================================================
/** A JACK client whose inputs the program's outputs feed, so that it runs after the program in
    each cycle. Its process callback (JACK's thread) stores the microseconds since the cycle
    started while armed, into room reserved beforehand; its xrun callback counts xruns then. */
class BlockProbe
{
public:
    explicit BlockProbe (size_t capacity) : times (capacity)
    {
        jack_status_t status {};
        client = jack_client_open ("bramble-block-probe", JackNoStartServer, &status);

        if (client == nullptr)
            return;

        for (int i = 0; i < 2; ++i)
            inputs[i] = jack_port_register (client, ("in_" + std::to_string (i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);

        jack_set_process_callback (client, process, this);
        jack_set_xrun_callback (client, xrun, this);
        jack_activate (client);
    }

    ~BlockProbe()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    bool isOpen() const { return client != nullptr; }

    /** Every output port of other clients than the server's and this one. */
    juce::StringArray programOutputs() const
    {
        juce::StringArray names;

        if (const char** ports = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput))
        {
            for (int i = 0; ports[i] != nullptr; ++i)
                if (! juce::String (ports[i]).startsWith ("system:"))
                    names.add (ports[i]);

            jack_free (ports);
        }

        return names;
    }

    void connect (const juce::String& from, const juce::String& to, bool on)
    {
        if (on)
            jack_connect (client, from.toRawUTF8(), to.toRawUTF8());
        else
            jack_disconnect (client, from.toRawUTF8(), to.toRawUTF8());
    }

    void connectFrom (const juce::StringArray& outputs)
    {
        for (int i = 0; i < outputs.size(); ++i)
            jack_connect (client, outputs[i].toRawUTF8(), jack_port_name (inputs[i % 2]));
    }

    void arm()
    {
        count.store (0);
        xruns.store (0);
        armed.store (true);
    }

    struct Figures
    {
        size_t blocks = 0;
        int xruns = 0;
        double medianUs = 0.0, p99Us = 0.0;
    };

    Figures disarm()
    {
        armed.store (false);
        Figures f;
        f.blocks = std::min (count.load(), times.size());
        f.xruns = xruns.load();

        if (f.blocks > 0)
        {
            std::vector<jack_time_t> sorted (times.begin(), times.begin() + (long) f.blocks);
            std::sort (sorted.begin(), sorted.end());
            f.medianUs = (double) sorted[sorted.size() / 2];
            f.p99Us = (double) sorted[std::min (sorted.size() - 1, sorted.size() * 99 / 100)];
        }

        return f;
    }

private:
    static int process (jack_nframes_t, void* arg)
    {
        auto& self = *static_cast<BlockProbe*> (arg);
        jack_nframes_t frames = 0;
        jack_time_t cycleStart = 0, nextCycle = 0;
        float period = 0.0f;

        if (self.armed.load (std::memory_order_relaxed) && jack_get_cycle_times (self.client, &frames, &cycleStart, &nextCycle, &period) == 0)
        {
            const auto now = jack_get_time();

            if (const auto i = self.count.load (std::memory_order_relaxed); i < self.times.size())
            {
                self.times[i] = now > cycleStart ? now - cycleStart : 0;
                self.count.store (i + 1, std::memory_order_release);
            }
        }

        return 0;
    }

    static int xrun (void* arg)
    {
        auto& self = *static_cast<BlockProbe*> (arg);

        if (self.armed.load())
            self.xruns.fetch_add (1);

        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* inputs[2] {};
    std::vector<jack_time_t> times;
    std::atomic<size_t> count { 0 };
    std::atomic<int> xruns { 0 };
    std::atomic<bool> armed { false };
};

//==============================================================================
/** One program playing `loops` loops, started and recorded; `problem` says why not. */
struct Looper
{
    virtual ~Looper() = default;
    juce::String problem;
    pid_t pid = -1;
};

/** The CPU time all of a process's threads have run, in nanoseconds. */
double cpuNanosOf (pid_t pid)
{
    double total = 0.0;

    for (const auto& task : juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false))
        total += task.getChildFile ("schedstat").loadFileAsString().upToFirstOccurrenceOf (" ", false, false).getDoubleValue();

    return total;
}

struct OurLooper : Looper
{
    OurLooper (const juce::StringArray& pin, const juce::File& home, int loops, BlockProbe& probe)
    {
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

        if (pipe (input) != 0)
        {
            problem = "no pipe";
            return;
        }

        auto command = pin;
        command.addArray ({ environmentText ("BRAMBLE_CLI", BRAMBLE_CLI), "--tracks", juce::String (loops) });
        output = home.getChildFile ("out.txt");
        pid = spawn (command, output, input[0]);
        close (input[0]);

        if (! waitFor ([this] { return output.loadFileAsString().contains ("First audio callback"); }, kStartTimeoutSeconds))
        {
            problem = "the command-line looper gave no first callback";
            return;
        }

        // Its recording starts on the first sound: its own tone, fed back to its input. The first
        // loop sets the length; the others start at its next start and close at the one after.
        probe.connect (kOurOutput, kOurInput, true);
        send ("tone on");
        send ("tap 1");
        std::this_thread::sleep_for (std::chrono::duration<double> (kLoopSeconds));
        send ("tap 1");

        for (int t = 2; t <= loops; ++t)
            send ("tap " + juce::String (t));

        std::this_thread::sleep_for (std::chrono::duration<double> (kLoopSeconds * 1.5));

        for (int t = 2; t <= loops; ++t)
            send ("tap " + juce::String (t));

        const auto playing = [this, loops] {
            const auto text = output.loadFileAsString();

            for (int t = 1; t <= loops; ++t)
                if (! text.contains ("Loop " + juce::String (t) + ": playback started"))
                    return false;

            return true;
        };

        if (! waitFor (playing, kLoopSeconds * 4))
            problem = "the command-line looper's loops did not all play: " + output.loadFileAsString().fromFirstOccurrenceOf ("First audio callback", false, false);

        send ("tone off");
        probe.connect (kOurOutput, kOurInput, false);
    }

    ~OurLooper() override
    {
        send ("quit");
        close (input[1]);

        if (! waitFor ([this] { return waitpid (pid, nullptr, WNOHANG) == pid; }, 15.0))
            stop (pid);
    }

    void send (const juce::String& line)
    {
        const auto text = line + "\n";
        [[maybe_unused]] const auto written = write (input[1], text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    int input[2] { -1, -1 };
    juce::File output;
};

struct PeerLooper : Looper
{
    PeerLooper (const juce::StringArray& pin, const juce::File& folder, int loops)
    {
        juce::StringArray command;

        if (! juce::File ("/dev/snd/seq").exists())
            command.addArray ({ "env", juce::String ("LD_PRELOAD=") + BRAMBLE_PEER_SHIM });

        command.addArray (pin);
        command.addArray ({ "sooperlooper", "-q", "-l", juce::String (loops), "-c", "2", "-p", juce::String (kPeerOscPort), "-j", kPeerClient });
        pid = spawn (command, folder.getChildFile ("peer.txt"));

        if (! waitFor ([this, loops] { return osc.loopState (loops - 1) >= 0; }, kStartTimeoutSeconds))
        {
            problem = "the peer looper did not answer";
            return;
        }

        osc.send ("/sl/-1/hit", { "record" });
        std::this_thread::sleep_for (std::chrono::duration<double> (kLoopSeconds));
        osc.send ("/sl/-1/hit", { "record" });

        // Here it records at most 15 loops, whatever their number and length: the rest stay
        // empty. Its figures then count fewer loops than ours, which favours it.
        const auto countPlaying = [this, loops] {
            playing = 0;

            for (int i = 0; i < loops; ++i)
                playing += osc.loopState (i) == kPeerPlaying ? 1 : 0;

            return playing == loops;
        };

        if (! waitFor (countPlaying, kLoopSeconds * 4) && playing == 0)
            problem = "the peer looper's loops did not play";
    }

    ~PeerLooper() override { stop (pid); }

    OscLink osc;
    int playing = 0;
};

/** The least any looper does: JACK's own pass-through client, two inputs copied to two outputs.
    What it costs is the floor under both programs' cost, the part of a cycle that waking a
    client and handing on its buffers takes. */
struct PassThrough : Looper
{
    PassThrough (const juce::StringArray& pin, const juce::File& folder, BlockProbe& probe)
    {
        auto command = pin;
        command.add ("jack_thru");
        pid = spawn (command, folder.getChildFile ("thru.txt"));

        if (! waitFor ([&probe] { return probe.programOutputs().size() >= 2; }, kStartTimeoutSeconds))
            problem = "jack_thru did not start";
    }

    ~PassThrough() override { stop (pid); }
};

//==============================================================================
void SideBySideWithPeerLooper (benchmark::State& state)
{
    if (! onPath ("sooperlooper"))
    {
        state.SkipWithError ("sooperlooper is not installed (apt-get install sooperlooper)");
        return;
    }

    const auto cores = environmentText ("BRAMBLE_PEER_CORES", "0,1");
    const juce::StringArray pin { "taskset", "-c", cores };
    static JackDummyServer server { "bramble-peer", pin };

    if (server.problem.isNotEmpty())
    {
        state.SkipWithError (server.problem.toRawUTF8());
        return;
    }

    const int loops = (int) state.range (0);
    const int rounds = environmentInt ("BRAMBLE_PEER_ROUNDS", 2);
    const int seconds = environmentInt ("BRAMBLE_PEER_SECONDS", 15);

    // The probe's own thread on the same cores.
    cpu_set_t set;
    CPU_ZERO (&set);

    for (const auto& core : juce::StringArray::fromTokens (cores, ",", ""))
        CPU_SET ((size_t) core.getIntValue(), &set);

    sched_setaffinity (0, sizeof (set), &set);

    struct Totals
    {
        std::vector<double> medians, p99s;
        int xruns = 0;
        size_t blocks = 0;
        double cpuNanos = 0.0;
    } idle, ours, peer, thru;

    enum class Program
    {
        alone,
        passThrough,
        bramble,
        other
    };

    int peerPlaying = 0;

    for (auto _ : state)
    {
        for (int round = 0; round < rounds; ++round)
        {
            for (const auto program : { Program::alone, Program::passThrough, Program::bramble, Program::other })
            {
                BlockProbe probe ((size_t) ((seconds + 5) * 48000 / 256));

                if (! probe.isOpen())
                {
                    state.SkipWithError ("the probe client did not open");
                    return;
                }

                std::unique_ptr<Looper> looper;

                if (program == Program::other)
                {
                    auto other = std::make_unique<PeerLooper> (pin, server.folder, loops);
                    peerPlaying = other->playing;
                    looper = std::move (other);
                }
                else if (program == Program::passThrough)
                    looper = std::make_unique<PassThrough> (pin, server.folder, probe);
                else if (program == Program::bramble)
                    looper = std::make_unique<OurLooper> (pin, server.folder.getChildFile ("home-" + juce::String (loops) + "-" + juce::String (round)), loops, probe);

                if (looper != nullptr && looper->problem.isNotEmpty())
                {
                    state.SkipWithError (looper->problem.toRawUTF8());
                    return;
                }

                probe.connectFrom (probe.programOutputs());
                std::this_thread::sleep_for (std::chrono::seconds (1));
                const auto cpuBefore = looper != nullptr ? cpuNanosOf (looper->pid) : 0.0;
                probe.arm();
                std::this_thread::sleep_for (std::chrono::seconds (seconds));
                const auto figures = probe.disarm();
                const auto cpu = looper != nullptr ? cpuNanosOf (looper->pid) - cpuBefore : 0.0;

                auto& totals = program == Program::other ? peer : (program == Program::bramble ? ours : (program == Program::passThrough ? thru : idle));
                totals.medians.push_back (figures.medianUs);
                totals.p99s.push_back (figures.p99Us);
                totals.xruns += figures.xruns;
                totals.blocks += figures.blocks;
                totals.cpuNanos += cpu;
            }
        }
    }

    const auto middle = [] (std::vector<double> v) {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };

    // The probe's time with no program is the server's and the probe's own part of every cycle:
    // the ratios compare what is left, the program's part.
    const auto idleMedian = middle (idle.medians);
    const auto oursCost = std::max (1.0, middle (ours.medians) - idleMedian);
    const auto peerCost = std::max (1.0, middle (peer.medians) - idleMedian);

    state.counters["idle_median_us"] = idleMedian;
    state.counters["idle_p99_us"] = middle (idle.p99s);
    state.counters["ours_xruns"] = ours.xruns;
    state.counters["peer_xruns"] = peer.xruns;
    state.counters["peer_loops_playing"] = peerPlaying;
    state.counters["ours_median_us"] = middle (ours.medians);
    state.counters["peer_median_us"] = middle (peer.medians);
    state.counters["ours_p99_us"] = middle (ours.p99s);
    state.counters["peer_p99_us"] = middle (peer.p99s);
    state.counters["median_cost_ratio"] = oursCost / peerCost;
    // No program that passes audio costs less than the pass-through: where its ratio to the peer
    // is above one half, so is every program's.
    state.counters["thru_median_us"] = middle (thru.medians);
    state.counters["thru_p99_us"] = middle (thru.p99s);
    state.counters["thru_xruns"] = thru.xruns;
    state.counters["floor_cost_ratio"] = std::max (1.0, middle (thru.medians) - idleMedian) / peerCost;
    // All of each program's threads, per block of the measured span.
    const auto cpuPerBlock = [] (const Totals& t) { return t.blocks > 0 ? t.cpuNanos / 1000.0 / (double) t.blocks : 0.0; };
    state.counters["ours_cpu_us_per_block"] = cpuPerBlock (ours);
    state.counters["peer_cpu_us_per_block"] = cpuPerBlock (peer);
    state.counters["thru_cpu_us_per_block"] = cpuPerBlock (thru);
    state.counters["cpu_ratio"] = cpuPerBlock (ours) / std::max (0.001, cpuPerBlock (peer));
    state.counters["p99_ratio"] = middle (ours.p99s) / std::max (1.0, middle (peer.p99s));
}
} // namespace

BENCHMARK (SideBySideWithPeerLooper)->Arg (1)->Arg (8)->Arg (16)->Arg (32)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
