/*
 * Turns the argument list into a CliOptions value and reports failure in its error field instead
 * of throwing. Parsing stops at the first error, so a caller has to check that field before it
 * uses the others. The strict integer reader also serves the track numbers typed into a session.
 */
#include "tools/CliOptions.h"

#include <charconv>

//==============================================================================
std::optional<juce::int64> CliOptions::parseInteger (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    const auto* begin = utf8.data();
    const auto* end = begin + utf8.size();

    std::int64_t value = 0;
    const auto result = std::from_chars (begin, end, value);

    // from_chars stops at the first character it cannot use: "12x" yields 12 with ptr on the x,
    // and only the comparison with end refuses it. A value too large for 64 bits is refused
    // through ec.
    if (utf8.empty() || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;

    return (juce::int64) value;
}

juce::String CliOptions::describeOptions()
{
    return "  --tracks N   loop tracks, 1 to " + juce::String (kMaxTracks)
           + " (default 2)\n"
             "  -h, --help   print this help and exit\n";
}

CliOptions CliOptions::parse (const juce::StringArray& args)
{
    CliOptions options;
    bool tracksGiven = false;

    // A help option does not end the scan, so "--help --bogus" is still refused.
    for (int i = 0; i < args.size() && options.error.isEmpty(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "-h" || arg == "--help")
        {
            options.showHelp = true;
        }
        else if (arg == "--tracks")
        {
            const auto range = " (1 to " + juce::String (kMaxTracks) + ")";

            if (tracksGiven)
            {
                options.error = "--tracks is given more than once";
            }
            else if (i + 1 >= args.size())
            {
                options.error = "--tracks needs a number of tracks" + range;
            }
            else
            {
                // Takes the next argument whatever it looks like: "--tracks --help" is refused as
                // not a number.
                const auto& text = args[++i];
                const auto value = parseInteger (text);
                tracksGiven = true;

                // The limits are checked on the 64-bit value, before the cast to int, so
                // 4294967297 is refused instead of wrapping to 1.
                if (! value.has_value() || *value < 1)
                    options.error = "--tracks " + text + ": not a number of tracks" + range;
                else if (*value > kMaxTracks)
                    options.error = "--tracks " + text + ": at most " + juce::String (kMaxTracks) + " tracks, the engine's limit";
                else
                    options.numTracks = (int) *value;
            }
        }
        else if (arg.startsWith ("-"))
        {
            options.error = "unknown option " + arg;
        }
        else
        {
            options.error = "unexpected argument " + arg;
        }
    }

    return options;
}
