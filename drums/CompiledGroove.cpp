/*
 * Compiles step patterns written as characters into timed hits. The bar-line kick and crash are
 * settled first, then each section gets as many variations as its longest lane has patterns, and
 * each variation is sorted by position. All sections share one slot list, which grows as
 * instruments are first met, so a slot number means the same drum throughout the groove.
 */
#include "drums/CompiledGroove.h"

#include "drums/GrooveInstrument.h"

#include <algorithm>
#include <cstring>

namespace bramble
{

namespace
{

bool startsWith (const char* text, const char* prefix)
{
    return std::strncmp (text, prefix, std::strlen (prefix)) == 0;
}

/** The slot that plays the named instrument, appending its row on first use; -1 when the
    table has no such instrument. */
int slotFor (CompiledGroove& groove, const char* instrument)
{
    const auto row = findGrooveInstrument (instrument);

    if (row < 0)
        return -1;

    const auto found = std::find (groove.slots.begin(), groove.slots.end(), row);

    if (found != groove.slots.end())
        return (int) std::distance (groove.slots.begin(), found);

    // Rows are only appended, so slot numbers already stored in events stay valid.
    groove.slots.push_back (row);
    return (int) groove.slots.size() - 1;
}

float nudgeFor (const GrooveStyle& style, const char* instrument)
{
    float nudge = 0.0f;

    // Runs on after a match, so the last entry wins when an instrument is listed twice.
    for (const auto& [name, ms] : style.nudges)
        if (std::strcmp (name, instrument) == 0)
            nudge = ms;

    return nudge;
}

/** The velocity of a step character; 0 for a rest. */
float stepVelocity (char step) noexcept
{
    switch (step)
    {
        case 'X': return 1.0f;
        case 'x': return 0.76f;
        case 'm': return 0.55f;
        case 's': return 0.34f;
        case 'g': return 0.17f;
        default: return 0.0f;
    }
}

} // namespace

CompiledGroove compileGroove (const GrooveStyle& style)
{
    CompiledGroove groove;
    groove.tempo = style.bpm;

    bool anyTr = false, anyHs = false;

    for (const auto& lanes : style.sections)
    {
        for (const auto& lane : lanes)
        {
            anyTr = anyTr || startsWith (lane.instrument, "tr_");
            anyHs = anyHs || startsWith (lane.instrument, "hs_");
        }
    }

    // One prefixed lane in any section decides the choice for the whole groove. For the crash,
    // "hs_" takes precedence over "tr_". Either slot stays -1 if the table lacks the instrument.
    groove.kickSlot = slotFor (groove, (anyTr || anyHs) ? "tr_kick" : "kick");
    groove.crashSlot = slotFor (groove, anyHs ? "hs_crash" : (anyTr ? "tr_cym" : "crash"));

    for (size_t s = 0; s < style.sections.size(); ++s)
    {
        const auto& lanes = style.sections[s];
        size_t count = 0;

        for (const auto& lane : lanes)
            count = std::max (count, lane.patterns.size());

        auto& variations = groove.sections[s];
        variations.assign (count, {});

        for (size_t v = 0; v < count; ++v)
        {
            auto& events = variations[v];

            for (const auto& lane : lanes)
            {
                if (lane.patterns.empty())
                    continue;

                const auto slot = slotFor (groove, lane.instrument);

                if (slot < 0)
                    continue;

                const auto nudge = nudgeFor (style, lane.instrument);
                // Lanes with fewer patterns start over: with four variations and three patterns,
                // the last variation plays the first pattern again.
                const char* pattern = lane.patterns[v % lane.patterns.size()];
                const auto length = (int) std::strlen (pattern);

                for (int k = 0; k < length; ++k)
                {
                    const auto velocity = stepVelocity (pattern[k]);

                    if (velocity <= 0.0f)
                        continue;

                    // Swing delays every second step of 16-step patterns only, measured in steps:
                    // with swing 0.2, step 3 lands at (3 + 0.2) / 16 = 0.2 of the bar.
                    const auto offset = (length == 16 && (k % 2) == 1) ? style.swing : 0.0f;
                    events.push_back ({ ((float) k + offset) / (float) length, slot, velocity, nudge });
                }
            }

            // Stable, so hits at the same position keep the order of their lanes.
            std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.position < b.position; });
        }
    }

    return groove;
}

} // namespace bramble
