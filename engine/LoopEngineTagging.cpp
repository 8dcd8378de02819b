/*
 * Keeps the project's beats and bars and sounds the click. The length of a beat comes from the set
 * tempo if there is one, else from the first track in the list that has both a length and a beat
 * count. Beats per bar is one value shared by all tracks, and 0 stands for no meter yet. Tagging
 * one track works out the beat counts of the others from it, and autoTagTrackFromTempo does the
 * same for a single untagged track.
 */
#include "engine/LoopEngine.h"

//==============================================================================
void LoopEngine::setTempoBpm (double bpm)
{
    // Zero, negative and NaN values all fail this test and switch the tempo off. Either way the
    // clock starts again from 0, and a meter already chosen is kept.
    if (bpm > 0.0)
    {
        tempoBpm.exchange (bpm);
        tempoClockPosition.exchange (0);

        if (projectBeatsPerBar.load() <= 0)
            projectBeatsPerBar.exchange (4);
    }
    else
    {
        tempoBpm.exchange (0.0);
        tempoClockPosition.exchange (0);
    }
}

int LoopEngine::getTempoBarLength() const noexcept
{
    const int beatsPerBar = projectBeatsPerBar.load();
    return LoopTiming::hostBarLengthSamples (sampleRate.load(), tempoBpm.load(), beatsPerBar > 0 ? beatsPerBar : 4, 4);
}

//==============================================================================
void LoopEngine::setTrackTimeSignature (int index, double bars, int beatsPerBar)
{
    auto* track = getTrack (index);

    // A set tempo already fixes the beat length, so a tag by hand is ignored while it is on.
    if (track == nullptr || tempoBpm.load() > 0.0)
        return;

    // Written as a negated test so that a NaN bar count also clears the tag.
    if (! (bars > 0.0) || beatsPerBar < 1)
    {
        clearTrackTimeSignature (index);
        return;
    }

    const int length = track->length.load();

    if (length <= 0)
        return;

    // At most one beat a sample; a NaN or infinite product is that many too.
    const double product = bars * beatsPerBar;
    // 2.5 bars of 4 make 10 beats. A product of 0.4 rounds to 0 and is raised to 1, so a tagged
    // track never ends up with the 0 that means untagged.
    const int beats = product < (double) length ? (int) std::max (1L, std::lround (product)) : length;
    const double samplesPerBeat = LoopTiming::inferSamplesPerBeat (length, beats);

    if (samplesPerBeat <= 0.0)
        return;

    track->beats.exchange (beats);
    projectBeatsPerBar.exchange (beatsPerBar);

    for (auto& other : tracks)
    {
        if (other.get() == track || other->length.load() <= 0)
            continue;

        // Other loops are measured with the new beat, replacing any tag they had. One for which no
        // beat count comes out keeps its old tag.
        const int otherBeats = LoopTiming::inferBeats (other->length.load(), samplesPerBeat);

        if (otherBeats > 0)
            other->beats.exchange (otherBeats);
    }
}

void LoopEngine::clearTrackTimeSignature (int index)
{
    auto* track = getTrack (index);

    if (track == nullptr)
        return;

    track->beats.exchange (0);

    // The meter goes only with its last user. This track's beats are zeroed beforehand so that its
    // own tag does not hold the meter in place.
    if (! anyTrackTagged() && ! (tempoBpm.load() > 0.0))
        projectBeatsPerBar.exchange (0);
}

int LoopEngine::getTrackBeats (int index) const noexcept
{
    const auto* track = getTrack (index);
    return track != nullptr ? track->beats.load() : 0;
}

LoopEngine::TrackBars LoopEngine::getTrackBars (int index) const noexcept
{
    TrackBars result;
    result.beatsPerBar = projectBeatsPerBar.load();

    const int beats = getTrackBeats (index);

    if (beats > 0 && result.beatsPerBar > 0)
        result.bars = (double) beats / (double) result.beatsPerBar;

    return result;
}

// The tempo has priority: 120 bpm at a rate of 48000 gives 24000 samples a beat. A result of 0
// means that neither a tempo nor a tagged loop is there to tell.
double LoopEngine::getProjectSamplesPerBeat() const noexcept
{
    const double rate = getLoopSampleRate();
    const double bpm = tempoBpm.load();

    if (bpm > 0.0 && rate > 0.0)
        return rate * 60.0 / bpm;

    for (const auto& track : tracks)
    {
        const int beats = track->beats.load();
        const int length = track->length.load();

        if (beats > 0 && length > 0)
            return LoopTiming::inferSamplesPerBeat (length, beats);
    }

    return 0.0;
}

double LoopEngine::getProjectBpm() const noexcept
{
    const double samplesPerBeat = getProjectSamplesPerBeat();
    const double rate = getLoopSampleRate();

    if (samplesPerBeat <= 0.0 || rate <= 0.0)
        return 0.0;

    return rate * 60.0 / samplesPerBeat;
}

void LoopEngine::autoTagTrackFromTempo (int index)
{
    auto* track = getTrack (index);

    // A beat count that is already there is never overwritten. As this track has none, the beat
    // length below has to come from the tempo or from another track.
    if (track == nullptr || track->beats.load() > 0 || track->length.load() <= 0)
        return;

    const double samplesPerBeat = getProjectSamplesPerBeat();

    if (samplesPerBeat <= 0.0)
        return;

    const int beats = LoopTiming::inferBeats (track->length.load(), samplesPerBeat);

    if (beats > 0)
        track->beats.exchange (beats);
}

//==============================================================================
void LoopEngine::renderClick (float* const* outputs, int numOutputs, int numSamples, long long position, int barLength, int beats, bool clickOn) noexcept
{
    // The click's phase, level and remaining samples are members, so a click that starts near the
    // end of one block rings on into the next.
    const double rate = sampleRate.load();
    const int beatsPerBar = projectBeatsPerBar.load();

    if (barLength <= 0 || beats <= 0 || beatsPerBar <= 0 || rate <= 0.0 || numOutputs <= 0 || outputs == nullptr)
        return;

    // A pair the device does not have, negative ones included, falls back to the first.
    const long long pair = clickOutputPair.load();
    // Pair 1 needs outputs 2 and 3: with four outputs first is 2, with three it falls back to 0.
    // The long long keeps 2 * pair + 1 from overflowing.
    const int first = pair >= 0 && 2 * pair + 1 < numOutputs ? (int) (2 * pair) : 0;

    const int last = std::min (first + 2, numOutputs);
    // The level falls to 1/e every 12 ms, so after the click's 60 ms less than 1% is left and the
    // cut at its end is hardly heard.
    const auto decay = (float) std::exp (-1.0 / (0.012 * rate));
    const float volume = boundedGain (clickVolume.load(), 1.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        const long long pos = position + i;

        // Positions before 0 click even when clickOn is false, which makes a count-in audible.
        if (pos < 0 || clickOn)
        {
            const int beat = LoopTiming::beatStartingAt (LoopTiming::clockBarPhase (pos, barLength), barLength, beats);

            if (beat >= 0)
            {
                // The span may hold several bars: with 8 beats and 4 to the bar, beats 0 and 4 are
                // both downbeats.
                const bool downbeat = beat % beatsPerBar == 0;
                clickPhase = 0.0;
                clickSamplesLeft = (int) (0.06 * rate);
                // Radians per second divided by the rate give the step per sample: about 1760 Hz
                // for a downbeat and 1320 Hz for the other beats.
                clickPhaseIncrement = (downbeat ? 11058.406140636072 : 8293.804605477053) / rate;
                clickAmplitude = downbeat ? 1.0f : 0.6f;
            }
        }

        if (clickSamplesLeft > 0)
        {
            const float v = (float) std::sin (clickPhase) * clickAmplitude * volume;
            --clickSamplesLeft;
            clickPhase += clickPhaseIncrement;
            clickAmplitude *= decay;

            for (int ch = first; ch < last; ++ch)
                if (outputs[ch] != nullptr)
                    outputs[ch][i] += v;
        }
    }
}
