/*
 * Splits the bytes of an input descriptor into lines on a reader thread and hands them to
 * callbacks there. run() polls the input together with a wake pipe, through which both the signal
 * handler and stop() interrupt a wait with one byte. A zero byte means that stop() has set the
 * exit flag; another value is a signal number and ends the input under that signal's name. The
 * process-wide signalWakeFd tells the handler which reader's pipe to use, so it must be set before
 * the handlers are installed and cleared before the pipe closes.
 */
#include "tools/CommandReader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{

// Signal numbers start at 1, so zero cannot be mistaken for one.
constexpr unsigned char kStopByte = 0;
constexpr int kQuitSignals[] = { SIGTERM, SIGINT };

/** The write end of the catching reader's wake pipe, for the signal handler. */
std::atomic<int> signalWakeFd { -1 };

extern "C" void writeSignalToWakePipe (int signalNumber)
{
    // The handler can interrupt code between a failed call and its look at errno, so the write
    // below must not leave its own value there.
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

/** The first characters of bytes as text for a message: what is not UTF-8 or is a control
    character shows as "?", so that the quote can neither break a log line nor drive a terminal.
*/
juce::String quoteStart (const std::string& bytes, int characters)
{
    juce::String quote;
    size_t i = 0;

    for (int n = 0; n < characters && i < bytes.size(); ++n)
    {
        const auto lead = (unsigned char) bytes[i];
        // The lead byte gives the sequence length: 0xC3 shifted right by 5 is 6, so two bytes. A
        // continuation byte such as 0x80 matches no case and gives 0.
        const auto length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2
                                          : (lead >> 4) == 0xe   ? 3
                                          : (lead >> 3) == 0x1e  ? 4
                                                                 : 0;

        // The size check comes first so that validation never reads past the end. A bad byte is
        // skipped alone and counts as one character, so the next byte gets its own chance to start
        // a sequence.
        if (length == 0 || i + (size_t) length > bytes.size()
            || ! juce::CharPointer_UTF8::isValidString (bytes.data() + i, length))
        {
            quote += "?";
            ++i;
            continue;
        }

        const auto c = *juce::CharPointer_UTF8 (bytes.data() + i);
        quote += c < 0x20 || c == 0x7f ? juce::String ("?") : juce::String::charToString (c);
        i += (size_t) length;
    }

    return i < bytes.size() ? quote + "..." : quote;
}

} // namespace

//==============================================================================
CommandReader::CommandReader (int fd, LineCallback lineCallback, LineCallback refusedCallback, EndCallback endCallback)
    : juce::Thread ("Bramble CLI input"),
      inputFd (fd),
      onLine (std::move (lineCallback)),
      onRefused (std::move (refusedCallback)),
      onEnd (std::move (endCallback))
{
    // Non-blocking writes: a signal handler must never wait on a full pipe.
    if (::pipe2 (wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        wakeFds[0] = wakeFds[1] = -1;
}

CommandReader::~CommandReader()
{
    stop();

    // Runs after the thread is joined and before the pipe closes: a handler still installed could
    // otherwise write into a descriptor number that has been closed or reused.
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
    // SA_RESETHAND restores the default action of the signal just delivered, so a second SIGINT
    // ends the process. SA_RESTART does not cover poll(), which is why run() checks for EINTR.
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

    // The flag is set before the byte is written, because run() goes back to its loop condition
    // after reading the byte and would wait again if the flag were not yet visible.
    signalThreadShouldExit();

    if (wakeFds[1] >= 0)
    {
        [[maybe_unused]] const auto written = ::write (wakeFds[1], &kStopByte, 1);
    }

    // Waits without a time limit, so a callback that itself waits for the calling thread would
    // hang both.
    waitForThreadToExit (-1);
}

//==============================================================================
void CommandReader::run()
{
    // The current line's bytes so far, never more than kMaxLineBytes; once it has passed
    // that, the rest of it is dropped up to its end.
    std::string pending;
    bool tooLong = false;
    char buffer[4096];

    const auto take = [&] (const char* bytes, size_t size) {
        if (tooLong)
            return;

        // One byte past the limit may be the "\r" of a line end.
        const auto room = kMaxLineBytes + 1 - pending.size();
        pending.append (bytes, std::min (size, room));
        tooLong = size > room;
    };

    const auto endLine = [&] {
        // The "\r" goes before the length check: 4097 bytes ending in "\r" pass as 4096, while
        // 4097 other bytes are refused. In a line already cut short, the last byte held is not its
        // end, so it stays.
        if (! tooLong && ! pending.empty() && pending.back() == '\r')
            pending.pop_back();

        if (tooLong || pending.size() > kMaxLineBytes)
            onRefused ("Line too long (over " + juce::String ((int) kMaxLineBytes) + " bytes), ignored: " + quoteStart (pending, kQuotedCharacters));
        else if (juce::CharPointer_UTF8::isValidString (pending.data(), (int) pending.size()))
            onLine (juce::String::fromUTF8 (pending.data(), (int) pending.size()));
        else
            onLine ("(a line that is not UTF-8 text)");

        pending.clear();
        tooLong = false;
    };

    while (! threadShouldExit())
    {
        pollfd fds[2] = { { inputFd, POLLIN, 0 }, { wakeFds[0], POLLIN, 0 } };

        // Without a wake pipe only the input entry is polled, and fds[1].revents keeps its initial
        // zero.
        if (::poll (fds, wakeFds[0] >= 0 ? 2 : 1, -1) < 0)
        {
            if (errno == EINTR)
                continue;

            break;
        }

        // The pipe is served before the input, so a signal ends the session even while more input
        // is waiting; an unfinished line is then dropped.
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

        // A hang-up also goes on to read(), which delivers what is still buffered before it
        // returns 0.
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;

        const auto count = ::read (inputFd, buffer, sizeof (buffer));

        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;

        if (count <= 0)
            break;

        // For "undo\npl" the first pass takes 4 bytes and ends the line, and the second starts at
        // 5 and leaves "pl" in pending for the next read.
        for (size_t start = 0; start < (size_t) count;)
        {
            const auto* newline = static_cast<const char*> (std::memchr (buffer + start, '\n', (size_t) count - start));
            const auto end = newline != nullptr ? (size_t) (newline - buffer) : (size_t) count;
            take (buffer + start, end - start);

            if (newline != nullptr)
                endLine();

            start = end + 1;
        }
    }

    // After stop() neither the unfinished line nor onEnd is delivered.
    if (threadShouldExit())
        return;

    if (! pending.empty() || tooLong)
        endLine();

    onEnd ("end of input");
}
