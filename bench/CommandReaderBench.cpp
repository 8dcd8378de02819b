#include "tools/CommandReader.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include <unistd.h>

namespace
{

// The reader's time for one line of the given length without a newline, refused as too long:
// it grows with the bytes, not with their square.
void CommandReaderOneLongLine (benchmark::State& state)
{
    const std::string input ((size_t) state.range (0), 'x');

    for (auto _ : state)
    {
        int fds[2] = { -1, -1 };

        if (::pipe (fds) != 0)
        {
            state.SkipWithError ("no pipe");
            break;
        }

        std::atomic<bool> ended { false };
        CommandReader reader (
            fds[0], [] (const juce::String&) {}, [] (const juce::String&) {}, [&ended] (const juce::String&) { ended.store (true); });
        reader.start();

        std::thread writer ([&input, fd = fds[1]] {
            for (size_t done = 0; done < input.size();)
            {
                const auto n = ::write (fd, input.data() + done, input.size() - done);

                if (n <= 0)
                    break;

                done += (size_t) n;
            }

            ::close (fd);
        });

        writer.join();

        while (! ended.load())
            std::this_thread::yield();

        reader.stop();
        ::close (fds[0]);
    }

    state.SetBytesProcessed (state.iterations() * state.range (0));
}

BENCHMARK (CommandReaderOneLongLine)->Arg (1 << 20)->Arg (4 << 20)->Arg (16 << 20)->Unit (benchmark::kMillisecond);

} // namespace
