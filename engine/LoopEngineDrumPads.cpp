/*
 * Sounds a drum pad and passes the same hit on as a short MIDI note, the note-off placed ahead by
 * a fixed time scaled to the sample rate.
 */
#include "engine/LoopEngine.h"

#include <cmath>

namespace
{
constexpr int kPadMidiChannel = 10;
constexpr double kPadNoteSeconds = 0.07;
} // namespace

//==============================================================================
void LoopEngine::triggerPad (int pad, float velocity)
{
    const double rate = getSampleRate();

    // A pad that does not exist must not record a note either.
    if (! (rate > 0.0) || ! juce::isPositiveAndBelow (pad, DrumSampler::kNumPads))
        return;

    drumSampler.trigger (pad, velocity);

    const int note = drumSampler.gmNoteForPad (pad);
    const float scaled = juce::jlimit (0.0f, 1.0f, velocity) * 127.0f;
    // The floor of 1 matters: a note-on with velocity 0 counts as a note-off in MIDI. 0.5 becomes
    // 63.5, then 64.
    const int midiVelocity = juce::jlimit (1, 127, (int) std::nearbyint (scaled));

    recordMidiIntoCapturingTracks (juce::MidiMessage::noteOn (kPadMidiChannel, note, (juce::uint8) midiVelocity), false, {}, 0);
    recordMidiIntoCapturingTracks (juce::MidiMessage::noteOff (kPadMidiChannel, note, (juce::uint8) 0), false, {},
                                   (int) (rate * kPadNoteSeconds));
}
