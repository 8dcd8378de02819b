#pragma once

#include "engine/LoopEngine.h"

#include <juce_core/juce_core.h>

#include <optional>

//==============================================================================
/** The command line of bramble-cli: read whole before anything starts, refused whole when any part is wrong. */
class CliOptions
{
public:
    /** The engine's track limit. */
    static constexpr int kMaxTracks = LoopEngine::kMaxTracks;

    int numTracks = 2;
    bool showHelp = false;

    /** Why the command line was refused; empty when it was read. */
    juce::String error;

    static CliOptions parse (const juce::StringArray& args);

    /** The options, one a line, as --help prints them before the commands. */
    static juce::String describeOptions();

    /** A whole decimal number that fits 64 bits ("12", "-3"); nothing for anything else. */
    static std::optional<juce::int64> parseInteger (const juce::String& text);
};
