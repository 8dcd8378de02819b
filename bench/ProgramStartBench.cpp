// Start-up of the desktop program, phase by phase: an X root-window observer times the splash's
// map and the main window's resize to 980 x 760, a JACK client the registration of the program's
// own client (the device opening), and the program's resident memory at the hand-over. Then the
// program's resident memory with as many tracks as its last project holds, and its CPU with the
// animated background, idle and with loops playing. Uses DISPLAY when it opens, else its own
// Xvfb, and always a private JACK dummy server. Times run from just before the program is started.

#include <benchmark/benchmark.h>
#include <jack/jack.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a desktop program against one X display and one private JACK server, and measures it from
// outside through X events, JACK callbacks, its log and /proc. The servers start at the first
// benchmark that asks for them and last until the process exits; a failure to start them is kept
// as text, and each benchmark then skips itself with it. A run writes a home folder with settings,
// opens an observer, notes the start time, spawns the program and reads X events until the main
// window has its size. That order matters: the observer must be listening, and the start time set,
// before the program can map a window or register a client. Two of the benchmarks wrap these steps
// in an object whose destructor stops the program, so an early return leaves none running.
extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

// Limits the wait for the hand-over. The error texts spell the value out as "30 s", so change them
// together.
constexpr double kTimeoutSeconds = 30.0;

// These names are created on the display by internWmAtoms before a program starts.
const char* const kWmAtoms[] = {
    "WM_PROTOCOLS",
    "WM_TAKE_FOCUS",
    "WM_DELETE_WINDOW",
    "_NET_WM_PING",
    "WM_CHANGE_STATE",
    "WM_STATE",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_ABOVE",
};

// The steady clock keeps differences right when the system time is changed. It is also called from
// JACK's callback thread.
double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// Starts a program found through PATH, with the given variables laid over this process's
// environment. Standard output and error both go to the output file, which is emptied at each
// call. Returns the child's pid, which the caller must reap with stop or waitpid, or -1 on
// failure.
pid_t spawn (const juce::StringArray& arguments, const juce::StringPairArray& extraEnvironment, const juce::File& output)
{
    std::vector<std::string> args, env;

    for (const auto& a : arguments)
        args.push_back (a.toStdString());

    for (char** e = environ; *e != nullptr; ++e)
    {
        const juce::String entry (*e);

        // Inherited entries that are about to be replaced are left out, so a name does not appear
        // twice: with DISPLAY in extraEnvironment, "DISPLAY=:0" is dropped here and the new value
        // added below.
        if (! extraEnvironment.containsKey (entry.upToFirstOccurrenceOf ("=", false, false)))
            env.emplace_back (*e);
    }

    for (const auto& key : extraEnvironment.getAllKeys())
        env.push_back ((key + "=" + extraEnvironment[key]).toStdString());

    // The pointers are taken only after args and env are complete: a later push_back could move
    // the strings and leave the pointers dangling. Both arrays must end with a null pointer.
    std::vector<char*> argv, envp;

    for (auto& a : args)
        argv.push_back (a.data());

    for (auto& e : env)
        envp.push_back (e.data());

    argv.push_back (nullptr);
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, output.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The duplicate must follow the opening of descriptor 1. Sharing one open file, the two
    // streams also share one write position and do not overwrite each other.
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    pid_t pid = -1;

    if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
    return pid;
}

// Signals a child, gives it 300 checks 0.1 s apart (about 30 s) to end, then kills it. Either way
// the child is reaped and pid becomes -1, so a second call does nothing.
void stop (pid_t& pid, int signal)
{
    // This guard also matters for kill itself, where 0 means the whole process group and -1 every
    // process that may be signalled.
    if (pid <= 0)
        return;

    kill (pid, signal);

    for (int i = 0; i < 300; ++i)
    {
        if (waitpid (pid, nullptr, WNOHANG) == pid)
        {
            pid = -1;
            return;
        }

        usleep (100000);
    }

    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
    pid = -1;
}

// Reads the kernel's figure in kB: "VmRSS:   204800 kB" is cut to "204800 kB", parsed as 204800
// and returned as 200.0. Returns -1 when there is no such line, as when the process is gone, so
// call it before stop.
double residentMiBOf (pid_t pid)
{
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();

    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith ("VmRSS:"))
            return (double) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() / 1024.0;

    return -1.0;
}

//==============================================================================
/** The X server and the JACK dummy server that the runs share. */
struct Servers
{
    juce::File folder = juce::File::createTempFile ("bramble-start");
    // The pid in the server name keeps two benchmark processes running at once from sharing a JACK
    // server.
    juce::String display, jackServer = "bramble-start-" + juce::String (getpid());
    pid_t xvfb = -1, jackd = -1;
    // Empty while all is well. The first step that fails fills it, and the constructor then passes
    // over the steps that follow.
    juce::String problem;

    Servers()
    {
        folder.createDirectory();
        display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

        if (! displayOpens (display))
            startXvfb();

        if (problem.isEmpty())
            internWmAtoms();

        if (problem.isEmpty())
            startJack();
    }

    ~Servers()
    {
        // This also holds after a partial start: a server that was not started has pid -1, which
        // stop ignores. The folder goes last because the servers' logs are in it.
        stop (jackd, SIGTERM);
        stop (xvfb, SIGTERM);
        folder.deleteRecursively();
    }

    // Connects and disconnects at once; a successful connection is the proof that the server
    // accepts clients.
    static bool displayOpens (const juce::String& name)
    {
        if (name.isEmpty())
            return false;

        if (auto* d = XOpenDisplay (name.toRawUTF8()))
        {
            XCloseDisplay (d);
            return true;
        }

        return false;
    }

    void startXvfb()
    {
        // The first number depends on the pid, so that parallel runs tend to try different
        // displays: pid 12345 gives 90 + 45 = 135, then 142, 149 and so on below 400. A number
        // whose socket file exists is passed over.
        for (int n = 90 + getpid() % 100; n < 400 && xvfb <= 0; n += 7)
        {
            if (juce::File ("/tmp/.X11-unix/X" + juce::String (n)).exists())
                continue;

            display = ":" + juce::String (n);
            // With -noreset the server keeps its state when its last client leaves. Without it,
            // the closing of a probe connection would reset it, and the atoms interned later would
            // be lost before the program connects.
            xvfb = spawn ({ "Xvfb", display, "-screen", "0", "1920x1080x24", "-noreset", "+extension", "GLX" }, {}, folder.getChildFile ("xvfb.log"));

            // Waits up to 100 x 50 ms, about 5 s, for the new server to accept a connection.
            for (int i = 0; i < 100 && ! displayOpens (display); ++i)
                usleep (50000);

            // stop sets xvfb back to -1, which lets the loop go on to the next number.
            if (! displayOpens (display))
                stop (xvfb, SIGKILL);
        }

        if (xvfb <= 0)
            problem = "no X display and no Xvfb";
    }

    void internWmAtoms()
    {
        if (auto* d = XOpenDisplay (display.toRawUTF8()))
        {
            // False means "create it if it does not exist". A client that looks a name up without
            // creating it then finds it, even on a bare server where no window manager has made
            // it.
            for (auto* atom : kWmAtoms)
                XInternAtom (d, atom, False);

            XSync (d, False);
            XCloseDisplay (d);
        }
    }

    void startJack()
    {
        // These are set in this process, not only for jackd: the probe and the observer read them
        // here, and spawn hands them on to the program, which brings all of them to the same
        // private server.
        setenv ("JACK_NO_START_SERVER", "1", 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        setenv ("JACK_DEFAULT_SERVER", jackServer.toRawUTF8(), 1);
        jackd = spawn ({ "jackd", "-n", jackServer, "-d", "dummy", "-r", "48000", "-p", "256" }, {}, folder.getChildFile ("jackd.log"));

        // Opening a client is the readiness test, tried up to 600 times with 0.1 s between, about
        // a minute. JackNoStartServer keeps the client library from launching a server of its own
        // instead.
        for (int i = 0; i < 600; ++i)
        {
            jack_status_t status {};

            if (auto* client = jack_client_open ("bramble-start-probe", JackNoStartServer, &status))
            {
                jack_client_close (client);
                return;
            }

            usleep (100000);
        }

        problem = "the JACK dummy server did not start: " + folder.getChildFile ("jackd.log").loadFileAsString().trim();
    }
};

//==============================================================================
/** The servers every benchmark of this file shares, started at the first use. */
Servers& sharedServers()
{
    // Built at the first call and destroyed at process exit, which is when the servers stop and
    // the folder goes. A failed start is therefore not tried again by later benchmarks.
    static Servers shared;
    return shared;
}

//==============================================================================
/** Times one start: the splash mapped, the device's client registered, the window at 980 x 760. */
struct StartObserver
{
    // Seconds since start; an empty value means that the phase was not seen.
    std::optional<double> splash, deviceOpen, handOver;
    // Set together with handOver; pressKey needs it to give the window the focus.
    Window mainWindow = 0;
    // The caller sets this just before spawning, as the callback and the event loop both measure
    // from it.
    Clock::time_point start;
    // Written on JACK's thread and read on the benchmark's, hence atomic. A negative value means
    // no registration yet.
    std::atomic<double> registeredAt { -1.0 };
    jack_client_t* jack = nullptr;
    Display* x = nullptr;

    explicit StartObserver (const juce::String& display)
    {
        x = XOpenDisplay (display.toRawUTF8());

        // Asks for the map and configure events of the root's direct children, whichever client
        // owns them.
        if (x != nullptr)
            XSelectInput (x, DefaultRootWindow (x), SubstructureNotifyMask);

        jack_status_t status {};
        jack = jack_client_open ("bramble-start-observer", JackNoStartServer, &status);

        if (jack != nullptr)
        {
            // The callback has to be installed before jack_activate, as JACK does not accept it on
            // an active client.
            jack_set_client_registration_callback (
                jack,
                [] (const char* name, int registered, void* arg) {
                    auto& self = *static_cast<StartObserver*> (arg);

                    // Takes the first registration of a client other than this observer.
                    // Unregistrations arrive here too, with registered 0, and are ignored.
                    if (registered != 0 && juce::String (name) != "bramble-start-observer" && self.registeredAt.load() < 0.0)
                        self.registeredAt = secondsSince (self.start);
                },
                this);
            jack_activate (jack);
        }

        // True discards the events queued so far, so that a window mapped before the start is not
        // taken for the splash.
        if (x != nullptr)
            XSync (x, True);
    }

    ~StartObserver()
    {
        // Closing the client ends its callbacks, which use this object through arg.
        if (jack != nullptr)
            jack_client_close (jack);

        if (x != nullptr)
            XCloseDisplay (x);
    }

    bool ready() const { return x != nullptr && jack != nullptr; }

    // Reads X events on the calling thread until the main window has its size or the time is up.
    // Needs ready() to be true and start to be set; on a timeout handOver stays empty.
    void watchUntilHandOver()
    {
        const int fd = ConnectionNumber (x);

        while (! handOver.has_value() && secondsSince (start) < kTimeoutSeconds)
        {
            // Xlib may already have read events into its own queue, where poll on the socket
            // cannot see them, so the queue is asked first. The 20 ms limit lets the deadline be
            // checked while nothing arrives.
            if (XPending (x) == 0)
            {
                pollfd p { fd, POLLIN, 0 };
                poll (&p, 1, 20);
                continue;
            }

            XEvent event;
            XNextEvent (x, &event);

            // The first window mapped counts as the splash, whatever its size.
            if (event.type == MapNotify && ! splash.has_value())
                splash = secondsSince (start);

            // Such a size counts only after the splash was seen, and the first match ends the
            // loop.
            if (event.type == ConfigureNotify && splash.has_value() && event.xconfigure.width == 980 && event.xconfigure.height == 760)
            {
                handOver = secondsSince (start);
                mainWindow = event.xconfigure.window;
            }
        }

        // Copied once, after the loop: a client registered later than the hand-over leaves
        // deviceOpen empty.
        if (registeredAt.load() >= 0.0)
            deviceOpen = registeredAt.load();
    }
};

//==============================================================================
void ProgramStartToHandOver (benchmark::State& state)
{
    auto& servers = sharedServers();

    if (servers.problem.isNotEmpty())
    {
        state.SkipWithError (servers.problem.toRawUTF8());
        return;
    }

    double splashTotal = 0.0, deviceTotal = 0.0, handOverTotal = 0.0, residentTotal = 0.0;
    int runs = 0;

    for (auto _ : state)
    {
        // A new home for each run, so that settings saved by one start do not affect the next.
        const auto home = servers.folder.getChildFile ("home-" + juce::String (runs));
        home.getChildFile ("Brambletune").createDirectory();
        home.getChildFile ("Brambletune/Brambletune.settings")
            .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                              "  <VALUE name=\"syncRecord\" val=\"0\"/>\n"
                              "  <VALUE name=\"analyticsEnabled\" val=\"0\"/>\n"
                              "  <VALUE name=\"analyticsConsentChosen\" val=\"1\"/>\n</PROPERTIES>\n");

        StartObserver observer (servers.display);

        if (! observer.ready())
        {
            state.SkipWithError ("could not observe the X server or the JACK server");
            return;
        }

        juce::StringPairArray environment;
        environment.set ("HOME", home.getFullPathName());
        environment.set ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
        environment.set ("DISPLAY", servers.display);

        observer.start = Clock::now();
        auto pid = spawn ({ BRAMBLE_PROGRAM }, environment, servers.folder.getChildFile ("program-" + juce::String (runs) + ".log"));

        if (pid <= 0)
        {
            state.SkipWithError ("could not start the program");
            return;
        }

        observer.watchUntilHandOver();

        // Reading the memory and waiting for the program to end, which may take many seconds, stay
        // out of the iteration's time. The memory must be read while the process lives.
        state.PauseTiming();
        residentTotal += residentMiBOf (pid);
        stop (pid, SIGTERM);
        state.ResumeTiming();

        // Checked only after the stop, so the return leaves no program behind.
        if (! observer.splash || ! observer.deviceOpen || ! observer.handOver)
        {
            state.SkipWithError ("a phase was not seen within 30 s");
            return;
        }

        splashTotal += *observer.splash;
        deviceTotal += *observer.deviceOpen;
        handOverTotal += *observer.handOver;
        ++runs;
    }

    if (runs > 0)
    {
        state.counters["splash_mapped_s"] = splashTotal / runs;
        state.counters["device_open_s"] = deviceTotal / runs;
        state.counters["hand_over_s"] = handOverTotal / runs;
        state.counters["resident_at_hand_over_MiB"] = residentTotal / runs;
    }
}
//==============================================================================
constexpr int kSampleRate = 48000;

/** A home whose settings open projectXml at start (none: the program's own fresh scratch). */
juce::File makeHome (const juce::File& folder, const juce::String& name, const juce::File& projectXml)
{
    const auto home = folder.getChildFile (name);
    // The same names come back, "home-cpu" for both loop counts for instance, so what an earlier
    // run saved there is removed first.
    home.deleteRecursively();
    home.getChildFile ("Brambletune").createDirectory();
    const auto lastProject = projectXml == juce::File() ? juce::String()
                                                        : "  <VALUE name=\"lastProjectFile\" val=\"" + projectXml.getFullPathName() + "\"/>\n";
    home.getChildFile ("Brambletune/Brambletune.settings")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                          "  <VALUE name=\"syncRecord\" val=\"0\"/>\n"
                          "  <VALUE name=\"analyticsEnabled\" val=\"0\"/>\n"
                          "  <VALUE name=\"analyticsConsentChosen\" val=\"1\"/>\n"
                          + lastProject + "</PROPERTIES>\n");
    return home;
}

/** A project of tracks tracks, the first loops of which hold loopSeconds of stereo noise each. */
juce::File makeProject (const juce::File& folder, int tracks, int loops, int loopSeconds)
{
    // The name holds all that shapes the content, as in "project-8-8x60", so the memory and the
    // CPU benchmark with eight loops share one set of files.
    const auto project = folder.getChildFile ("project-" + juce::String (tracks) + "-" + juce::String (loops) + "x" + juce::String (loopSeconds));
    const auto xml = project.getChildFile ("project.xml");

    // The XML is written last, after the audio files, so finding it means that the project was
    // finished.
    if (xml.existsAsFile())
        return xml;

    project.createDirectory();
    // For 60 s this is 2,880,000 samples per channel, or about 11.5 MB for each 16-bit stereo
    // file.
    const auto length = loopSeconds * kSampleRate;
    juce::String elements;
    juce::AudioBuffer<float> audio (2, length);
    // A fixed seed gives the same noise for the same track count in every run.
    juce::Random random (tracks);

    for (int i = 0; i < loops; ++i)
    {
        const auto name = "track-" + juce::String (i + 1).paddedLeft ('0', 2) + ".wav";

        // Maps 0..1 to -0.05..0.05, a quiet signal.
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < length; ++n)
                audio.setSample (channel, n, 0.1f * (random.nextFloat() - 0.5f));

        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::FileOutputStream> (project.getChildFile (name));

        // When no writer can be made, stream keeps the file and closes it. Otherwise the writer
        // goes at the end of this block, which completes the file.
        if (std::unique_ptr<juce::AudioFormatWriter> writer { wav.createWriterFor (stream.get(), kSampleRate, 2, 16, {}, 0) })
        {
            stream.release(); // the writer owns it
            writer->writeFromAudioSampleBuffer (audio, 0, length);
        }

        elements << "<track index=\"" << (i + 1) << "\" file=\"" << name << "\" lengthSamples=\"" << length << "\" channels=\"2\"/>";
    }

    // trackCount may exceed the number of track elements: 64 tracks and no loops give an empty
    // list.
    xml.replaceWithText ("<brambletune-project version=\"1\" sampleRate=\"" + juce::String (kSampleRate) + "\" trackCount=\""
                         + juce::String (tracks) + "\"><tracks>" + elements + "</tracks></brambletune-project>\n");
    return xml;
}

/** The desktop program started in a home, up to its hand-over; stopped when this goes. */
struct RunningProgram
{
    // Blocks until the hand-over or the timeout. The caller must check problem first; after an
    // early return pid is still -1 and the destructor has nothing to stop. Only the hand-over is
    // required here, not the other phases.
    RunningProgram (Servers& servers, const juce::File& home, const juce::String& name)
        : observer (servers.display), output (servers.folder.getChildFile (name + ".log"))
    {
        if (! observer.ready())
        {
            problem = "could not observe the X server or the JACK server";
            return;
        }

        juce::StringPairArray environment;
        environment.set ("HOME", home.getFullPathName());
        environment.set ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
        environment.set ("DISPLAY", servers.display);
        display = servers.display;

        observer.start = Clock::now();
        pid = spawn ({ BRAMBLE_PROGRAM }, environment, output);

        if (pid <= 0)
        {
            problem = "could not start the program";
            return;
        }

        observer.watchUntilHandOver();

        if (! observer.handOver)
            problem = "no hand-over within 30 s";
    }

    ~RunningProgram() { stop (pid, SIGTERM); }

    /** How many lines of the program's output hold text. */
    int countOf (const juce::String& text) const
    {
        // Reads the whole log afresh at each call. A line that holds the text twice counts once.
        int count = 0;

        for (const auto& line : juce::StringArray::fromLines (output.loadFileAsString()))
            count += line.contains (text) ? 1 : 0;

        return count;
    }

    /** Waits up to seconds for the output to hold text count times. */
    bool waitFor (const juce::String& text, int count, double seconds) const
    {
        const auto start = Clock::now();

        // The count is tested before the time, so the text is looked for at least once, even with
        // a limit of 0.
        while (countOf (text) < count)
        {
            if (secondsSince (start) > seconds)
                return false;

            usleep (50000);
        }

        return true;
    }

    /** Presses a key in the main window, through the X server's test extension. */
    bool pressKey (const char* key) const
    {
        juce::StringPairArray environment;
        environment.set ("DISPLAY", display);
        const auto id = juce::String ((juce::int64) observer.mainWindow);
        const auto log = output.getSiblingFile ("xdotool.log");

        // Each command is waited for before the next, because the key goes to whichever window has
        // the focus. A tool that cannot be started or exits with an error makes the whole call
        // fail.
        for (const auto& arguments : { juce::StringArray { "xdotool", "windowfocus", "--sync", id }, juce::StringArray { "xdotool", "key", key } })
        {
            auto tool = spawn (arguments, environment, log);
            int status = -1;

            if (tool <= 0 || waitpid (tool, &status, 0) != tool || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
                return false;
        }

        return true;
    }

    StartObserver observer;
    juce::File output;
    juce::String display, problem;
    pid_t pid = -1;
};

/** The CPU seconds (utime + stime) of a process, or of its threads whose names start with prefix. */
double cpuSecondsOf (pid_t pid, const juce::String& threadPrefix = {})
{
    const auto ticksPerSecond = (double) sysconf (_SC_CLK_TCK);
    // The thread name stands in parentheses and may itself hold spaces or parentheses, so
    // splitting starts after the last closing one.
    const auto fieldsOf = [] (const juce::File& stat) {
        return juce::StringArray::fromTokens (stat.loadFileAsString().fromLastOccurrenceOf (")", false, false), " ", {});
    };
    const auto cpuOf = [&] (const juce::StringArray& fields) {
        // A process or thread that has ended leaves an empty text, too few fields, and counts as
        // 0.
        return fields.size() > 12 ? (fields[11].getDoubleValue() + fields[12].getDoubleValue()) / ticksPerSecond : 0.0;
    };
    const juce::File proc ("/proc/" + juce::String (pid));

    if (threadPrefix.isEmpty())
        return cpuOf (fieldsOf (proc.getChildFile ("stat")));

    double total = 0.0;

    // Linux keeps at most 15 characters of a thread name, so a longer prefix would match nothing;
    // "OpenGL Renderer" is exactly 15.
    for (const auto& task : proc.getChildFile ("task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim().startsWith (threadPrefix))
            total += cpuOf (fieldsOf (task.getChildFile ("stat")));

    return total;
}

// The desktop program's resident memory (VmRSS) with its last project's tracks (arg 0), the
// first arg 1 of them holding a one-minute stereo loop each: at the hand-over, and once the
// project has loaded (its loops are read after the hand-over).
void ProgramResidentMemory (benchmark::State& state)
{
    auto& servers = sharedServers();

    if (servers.problem.isNotEmpty())
    {
        state.SkipWithError (servers.problem.toRawUTF8());
        return;
    }

    const auto tracks = (int) state.range (0);
    const auto loops = (int) state.range (1);
    const auto project = makeProject (servers.folder, tracks, loops, 60);
    double atHandOver = 0.0, loaded = 0.0;
    int runs = 0;

    for (auto _ : state)
    {
        const auto home = makeHome (servers.folder, "home-memory-" + juce::String (runs), project);
        RunningProgram program (servers, home, "memory-" + juce::String (tracks) + "-" + juce::String (runs));

        if (program.problem.isNotEmpty())
        {
            state.SkipWithError (program.problem.toRawUTF8());
            return;
        }

        atHandOver += residentMiBOf (program.pid);

        if (! program.waitFor ("Loaded project", 1, 60.0))
        {
            state.SkipWithError ("the project did not load within 60 s");
            return;
        }

        // What the load's worker held is given back once it ends.
        usleep (1000000);
        loaded += residentMiBOf (program.pid);
        ++runs;
    }

    if (runs > 0)
    {
        state.counters["resident_at_hand_over_MiB"] = atHandOver / runs;
        state.counters["resident_loaded_MiB"] = loaded / runs;
    }
}
// Each pair is the track count and how many of the tracks hold a loop. Real time is reported
// because the work happens in another process, whose CPU time this one's does not include.
BENCHMARK (ProgramResidentMemory)->Args ({ 2, 0 })->Args ({ 16, 0 })->Args ({ 64, 0 })->Args ({ 8, 8 })->Iterations (2)->Unit (benchmark::kMillisecond)->UseRealTime();

// The desktop program's CPU over 20 s with its animated background on the X server's renderer
// (Xvfb: the software one): two empty tracks (arg 0) or eight one-minute loops playing (arg 8).
// Shares of one core: the whole program, its OpenGL thread and the renderer's rasteriser threads.
void ProgramCpuWithBackground (benchmark::State& state)
{
    auto& servers = sharedServers();

    if (servers.problem.isNotEmpty())
    {
        state.SkipWithError (servers.problem.toRawUTF8());
        return;
    }

    const auto loops = (int) state.range (0);
    // Without loops no project is named in the settings, and the program opens its own.
    const auto project = loops > 0 ? makeProject (servers.folder, loops, loops, 60) : juce::File();
    constexpr double kSeconds = 20.0;

    for (auto _ : state)
    {
        RunningProgram program (servers, makeHome (servers.folder, "home-cpu", project), "cpu-" + juce::String (loops));

        if (program.problem.isNotEmpty())
        {
            state.SkipWithError (program.problem.toRawUTF8());
            return;
        }

        if (loops > 0)
        {
            if (! program.waitFor ("Loaded project", 1, 60.0))
            {
                state.SkipWithError ("the project did not load within 60 s");
                return;
            }

            // One key press starts all the loops, and the log must show a line for each of them,
            // eight for arg 8, before measuring begins.
            if (! program.pressKey ("space") || ! program.waitFor ("playback started", loops, 20.0))
            {
                state.SkipWithError ("the loops did not start playing");
                return;
            }
        }

        // The start's own work (fonts, kits, the first frames) settles first.
        usleep (3000000);
        // The counters below are differences from these readings divided by the 20 s, so work done
        // earlier does not count. A growth of 5 CPU seconds gives 0.25, and several busy threads
        // can bring the sum above 1.
        const auto before = cpuSecondsOf (program.pid);
        const auto glBefore = cpuSecondsOf (program.pid, "OpenGL Renderer");
        const auto rasterBefore = cpuSecondsOf (program.pid, "llvmpipe");
        usleep ((useconds_t) (kSeconds * 1.0e6));
        state.counters["processCoreShare"] = (cpuSecondsOf (program.pid) - before) / kSeconds;
        state.counters["glCoreShare"] = (cpuSecondsOf (program.pid, "OpenGL Renderer") - glBefore) / kSeconds;
        state.counters["rasterCoreShare"] = (cpuSecondsOf (program.pid, "llvmpipe") - rasterBefore) / kSeconds;
        state.counters["playing"] = program.countOf ("playback started");
    }
}
BENCHMARK (ProgramCpuWithBackground)->Arg (0)->Arg (8)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace

// The iteration count is fixed, as each one is a full start and stop of the program; the counters
// are averages over the three.
BENCHMARK (ProgramStartToHandOver)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
