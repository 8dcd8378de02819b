/*
 * Sends byte strings through a pipe to a CommandReader and compares the lines, refusals and end
 * reason it reports with a table of cases. readAll carries the bytes: one thread writes while the
 * reader calls back, and the calling thread polls until the end is reported. The callbacks and the
 * polling share one Heard, so each access during the run takes the same mutex.
 */
#include "tools/CommandReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace
{

/** What a reader made of one input: its lines and refusals in order, "!" before a refusal. */
struct Heard
{
    juce::StringArray said;
    juce::String endReason;
    bool ended = false;
};

Heard readAll (const std::string& input)
{
    int fds[2] = { -1, -1 };
    EXPECT_EQ (::pipe (fds), 0);

    // The mutex and the result are declared before the reader, whose callbacks refer to them, so
    // they are destroyed after it.
    std::mutex lock;
    Heard heard;
    CommandReader reader (
        fds[0],
        [&] (const juce::String& line) {
            const std::scoped_lock sl (lock);
            heard.said.add (line);
        },
        [&] (const juce::String& refusal) {
            const std::scoped_lock sl (lock);
            heard.said.add ("!" + refusal);
        },
        [&] (const juce::String& reason) {
            const std::scoped_lock sl (lock);
            heard.endReason = reason;
            heard.ended = true;
        });

    reader.start();

    // Written from a thread of its own: the input is larger than the pipe holds.
    std::thread writer ([&input, fd = fds[1]] {
        // write may accept only part of the data, so each round goes on from the bytes already
        // done. Closing the write end afterwards is what lets the reader see the end of its input.
        for (size_t done = 0; done < input.size();)
        {
            const auto n = ::write (fd, input.data() + done, input.size() - done);

            if (n <= 0)
                break;

            done += (size_t) n;
        }

        ::close (fd);
    });

    // A reader that never reports its end fails the test after 60 s instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

    for (;;)
    {
        {
            // The inner block gives up the mutex before the sleep. Held any longer, it would keep
            // the callbacks waiting.
            const std::scoped_lock sl (lock);

            if (heard.ended)
                break;
        }

        if (std::chrono::steady_clock::now() > deadline)
        {
            ADD_FAILURE() << "the reader did not reach the end of its input";
            break;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    // The order matters: the writer can only finish while the reader still empties the pipe, and
    // the read end may be closed only once the reader has stopped using it.
    writer.join();
    reader.stop();
    ::close (fds[0]);

    return heard;
}

juce::String refusalQuoting (const juce::String& quote)
{
    return "!Line too long (over 4096 bytes), ignored: " + quote;
}

TEST (CommandReader, SplitsLinesAndRefusesLongOnesWithAShortQuote)
{
    // Repeats text of more than one byte, which the std::string fill constructor cannot do.
    const auto repeated = [] (const char* text, int times) {
        std::string s;

        for (int i = 0; i < times; ++i)
            s += text;

        return s;
    };

    const auto x80 = juce::String::repeatedString ("x", 80);
    // The letter takes two bytes in UTF-8, so a quote of 80 characters is 160 bytes long.
    const auto e80 = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 80);

    struct Case
    {
        const char* what;
        std::string input;
        juce::StringArray said;
    };

    juce::StringArray manyLines;

    // Each line is 6 bytes with its newline, 120000 bytes in all, so lines are bound to be split
    // between reads.
    for (int i = 0; i < 20000; ++i)
        manyLines.add ("tap " + juce::String (i % 8 + 1));

    // The limit counts the bytes of a line without its line end, so 4096 bytes pass even with CRLF
    // and 4097 do not. A quote holds 80 characters before the dots, and replaced bytes count too:
    // "?[2J" is 4 characters and leaves room for 76 x.
    const Case cases[] = {
        { "lines", "tap 1\nstop 2\n\nhelp\n", { "tap 1", "stop 2", "", "help" } },
        { "no newline at the end", "tap 1\nstop 2", { "tap 1", "stop 2" } },
        { "CRLF line ends", "tap 1\r\nstop 2\r\n", { "tap 1", "stop 2" } },
        { "a lone CR stays in its line", "tap\r1\n", { "tap\r1" } },
        { "many lines in few reads", manyLines.joinIntoString ("\n").toStdString() + "\n", manyLines },
        { "exactly 4096 bytes", std::string (4096, 'a') + "\n", { juce::String::repeatedString ("a", 4096) } },
        { "exactly 4096 bytes and CRLF", std::string (4096, 'a') + "\r\n", { juce::String::repeatedString ("a", 4096) } },
        { "4097 bytes", std::string (4097, 'a') + "\ntap 1\n", { refusalQuoting (juce::String::repeatedString ("a", 80) + "..."), "tap 1" } },
        { "100 KB then a command", std::string (100000, 'x') + "\ntap 1\n", { refusalQuoting (x80 + "..."), "tap 1" } },
        { "16 MiB without a newline", std::string (16 << 20, 'x'), { refusalQuoting (x80 + "...") } },
        { "two long lines in a row", std::string (5000, 'x') + "\n" + std::string (5000, 'x') + "\n", { refusalQuoting (x80 + "..."), refusalQuoting (x80 + "...") } },
        { "the quote counts characters, not bytes", repeated ("\xc3\xa9", 3000) + "\n", { refusalQuoting (e80 + "...") } },
        { "no control character reaches the quote", "\x1b[2J" + std::string (5000, 'x') + "\n", { refusalQuoting ("?[2J" + juce::String::repeatedString ("x", 76) + "...") } },
        { "bytes that are no UTF-8 show as ?", "\xff\xfe" + std::string (5000, 'x') + "\n", { refusalQuoting ("??" + juce::String::repeatedString ("x", 78) + "...") } },
        { "a short line that is no UTF-8", "\xff\n", { "(a line that is not UTF-8 text)" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto heard = readAll (c.input);
        EXPECT_TRUE (heard.ended);
        EXPECT_EQ (heard.endReason, "end of input");
        // A wrong count stops here, before the loop compares lines that no longer correspond.
        ASSERT_EQ (heard.said.size(), c.said.size());

        for (int i = 0; i < c.said.size(); ++i)
            EXPECT_EQ (heard.said[i], c.said[i]) << i;
    }
}

} // namespace
