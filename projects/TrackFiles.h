#pragma once

#include "projects/TrackAudioFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace bramble::ProjectPersistence
{

//==============================================================================
/** A MIDI file larger than this is not parsed. */
static constexpr juce::int64 kMaxMidiFileBytes = 16 << 20;

/** A MIDI file with more events than this (all tracks, meta events included) is refused. */
static constexpr int kMaxMidiEvents = 200000;

/** Ticks per quarter note of the MIDI files written. */
static constexpr int kMidiTicksPerQuarter = 960;

/** "track-01.wav" for index 0: the number from 1, padded to two digits. */
juce::String trackAudioFileName (int index);

/** "track-01.mid" for index 0; the Live set export and the MIDI rewrite name the file too. */
juce::String trackMidiFileName (int index);

/** Fills an empty MIDI file with a tempo track and the loop's events (times in samples) as
    track 2. bpm above 0 converts to its tempo; otherwise one tick lasts one sample. A time
    signature of beatsPerBar/4 is added when beatsPerBar is above 0. False for sampleRate <= 0.
*/
bool buildLoopMidiFile (juce::MidiFile& out, const juce::MidiMessageSequence& events, double sampleRate, double bpm, int beatsPerBar);

/** Writes the loop's MIDI file so that the old one stays whole until the new one is on the
    disk. False, with the file untouched, when nothing could be written. Message thread.
*/
bool writeMidiSidecar (const juce::File& file, const juce::MidiMessageSequence& events, double sampleRate, double bpm, int beatsPerBar);

/** Reads a MIDI file's non-meta events into dest with times in samples at sampleRate, through
    the file's own tempo map; note-ons without a note-off get one. A file with only meta
    events gives an empty dest and true. Only a regular file of at most kMaxMidiFileBytes with
    at most kMaxMidiEvents events is read; bytes after its last track are ignored. Fails with
    the reason in error. Message thread.
*/
bool readTrackMidi (const juce::File& file, double sampleRate, juce::MidiMessageSequence& dest, juce::String& error);

} // namespace bramble::ProjectPersistence
