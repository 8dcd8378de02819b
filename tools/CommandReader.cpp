#include "tools/CommandReader.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{

constexpr unsigned char kStopByte = 0;
constexpr int kQuitSignals[] = { SIGTERM, SIGINT };

/** The write end of the catching reader's wake pipe, for the signal handler. */
std::atomic<int> signalWakeFd { -1 };

extern "C" void writeSignalToWakePipe (int signalNumber)
{
    const int savedErrno = errno;
    const int fd = signalWakeFd.load();

    if (fd >= 0)
    {
        const auto byte = (unsigned char) signalNumber;
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }

    errno = savedErrno;
}

juce::String signalName (int signalNumber)
{
    switch (signalNumber)
    {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        default: return "signal " + juce::String (signalNumber);
    }
}

} // namespace

//==============================================================================
CommandReader::CommandReader (int fd, LineCallback lineCallback, EndCallback endCallback)
    : juce::Thread ("Bramble CLI input"), inputFd (fd), onLine (std::move (lineCallback)), onEnd (std::move (endCallback))
{
    // Non-blocking writes: a signal handler must never wait on a full pipe.
    if (::pipe2 (wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        wakeFds[0] = wakeFds[1] = -1;
}

CommandReader::~CommandReader()
{
    stop();

    if (signalWakeFd.load() == wakeFds[1] && wakeFds[1] >= 0)
    {
        for (const int signalNumber : kQuitSignals)
            std::signal (signalNumber, SIG_DFL);

        signalWakeFd.store (-1);
    }

    for (const int fd : wakeFds)
        if (fd >= 0)
            ::close (fd);
}

void CommandReader::catchQuitSignals()
{
    if (wakeFds[1] < 0)
        return;

    signalWakeFd.store (wakeFds[1]);

    struct sigaction action = {};
    action.sa_handler = writeSignalToWakePipe;
    action.sa_flags = (int) (SA_RESTART | SA_RESETHAND);
    sigemptyset (&action.sa_mask);

    for (const int signalNumber : kQuitSignals)
        ::sigaction (signalNumber, &action, nullptr);
}

void CommandReader::start()
{
    startThread();
}

void CommandReader::stop()
{
    if (! isThreadRunning())
        return;

    signalThreadShouldExit();

    if (wakeFds[1] >= 0)
    {
        [[maybe_unused]] const auto written = ::write (wakeFds[1], &kStopByte, 1);
    }

    waitForThreadToExit (-1);
}

//==============================================================================
void CommandReader::run()
{
    std::string pending;
    char buffer[4096];

    const auto deliver = [this] (const std::string& line) {
        if (juce::CharPointer_UTF8::isValidString (line.data(), (int) line.size()))
            onLine (juce::String::fromUTF8 (line.data(), (int) line.size()));
        else
            onLine ("(a line that is not UTF-8 text)");
    };

    while (! threadShouldExit())
    {
        pollfd fds[2] = { { inputFd, POLLIN, 0 }, { wakeFds[0], POLLIN, 0 } };

        if (::poll (fds, wakeFds[0] >= 0 ? 2 : 1, -1) < 0)
        {
            if (errno == EINTR)
                continue;

            break;
        }

        if ((fds[1].revents & POLLIN) != 0)
        {
            unsigned char byte = kStopByte;

            if (::read (wakeFds[0], &byte, 1) == 1 && byte != kStopByte)
            {
                onEnd (signalName (byte));
                return;
            }

            continue;
        }

        if ((fds[0].revents & POLLNVAL) != 0)
            break;

        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;

        const auto count = ::read (inputFd, buffer, sizeof (buffer));

        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;

        if (count <= 0)
            break;

        pending.append (buffer, (size_t) count);

        for (auto newline = pending.find ('\n'); newline != std::string::npos; newline = pending.find ('\n'))
        {
            deliver (pending.substr (0, newline));
            pending.erase (0, newline + 1);
        }
    }

    if (threadShouldExit())
        return;

    if (! pending.empty())
        deliver (pending);

    onEnd ("end of input");
}
