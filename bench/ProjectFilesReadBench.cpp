/*
 * Times four cases of reading saved project data, on large inputs that the code generates itself.
 * A case first writes its input below the user's home folder, then enters its timed loop, which
 * calls the reader under test and reports an error if that reader fails, so a quick refusal cannot
 * pass for a quick read. The two MIDI cases share one writer and one loop and differ only in their
 * event counts. The other two time the parsing of project metadata and the planning of a load from
 * metadata parsed beforehand.
 */
#include "projects/ProjectLoadPlan.h"
#include "projects/ProjectPersistence.h"
#include "projects/TrackFiles.h"

#include <benchmark/benchmark.h>

// Reading a MIDI file with many unmatched note-ons or many tempo changes must take at most
// 50 ms (the framework's own pairing and tick conversion grow with the square); a project.xml
// of 64 tracks must read within 5 ms; the plan of 64 tracks that all name one WAV holding the
// most chunks it may, each just past a read buffer, within 100 ms (it runs on the message
// thread).

namespace
{
using namespace bramble::ProjectPersistence;

juce::File scratchFile (const char* name)
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
}

// Splits value into groups of seven bits, lowest first, then writes them back to front, because
// MIDI wants the highest group first and the top bit set on all but the last byte. Five bytes are
// enough, as 32 bits make at most five groups. For 200 the array holds 0x48, 0x81 and the stream
// gets 0x81, 0x48; 0 still yields one byte.
void appendVariableLength (juce::MemoryOutputStream& out, juce::uint32 value)
{
    juce::uint8 bytes[5];
    int n = 0;
    bytes[n++] = (juce::uint8) (value & 0x7f);

    while ((value >>= 7) > 0)
        bytes[n++] = (juce::uint8) (0x80 | (value & 0x7f));

    while (n > 0)
        out.writeByte ((char) bytes[--n]);
}

/** Type 1 at 960 ticks: tempo changes every 10 ticks in track 1, note-ons every 10 ticks in
    track 2, none of them switched off.
*/
juce::File writeMidi (const char* name, int numTempos, int numNoteOns)
{
    juce::MemoryOutputStream file;
    file.write ("MThd", 4);
    file.writeIntBigEndian (6);
    file.writeShortBigEndian (1);
    file.writeShortBigEndian (2);
    file.writeShortBigEndian (960);

    for (const auto track : { 0, 1 })
    {
        // The chunk header carries the length of the events, so they are collected here first and
        // copied behind it once their size is known.
        juce::MemoryOutputStream body;
        const auto count = track == 0 ? numTempos : numNoteOns;

        for (int i = 0; i < count; ++i)
        {
            // The first event sits at tick 0 and the others 10 ticks after their predecessor, so
            // event i of either track falls on tick 10 * i.
            appendVariableLength (body, i == 0 ? 0 : 10);

            if (track == 0)
            {
                // Cycles through 200 tempos, from 400000 to 599000 microseconds per quarter note,
                // so neighbouring changes always differ. The first is stored as 06 1a 80.
                const auto micros = 400000 + (i % 200) * 1000;
                const juce::uint8 tempo[] = { 0xff, 0x51, 3, (juce::uint8) (micros >> 16), (juce::uint8) (micros >> 8), (juce::uint8) micros };
                body.write (tempo, sizeof (tempo));
            }
            else
            {
                const juce::uint8 noteOn[] = { 0x90, 60, 100 };
                body.write (noteOn, sizeof (noteOn));
            }
        }

        const juce::uint8 end[] = { 0, 0xff, 0x2f, 0 };
        body.write (end, sizeof (end));
        file.write ("MTrk", 4);
        file.writeIntBigEndian ((int) body.getDataSize());
        file << body.getMemoryBlock();
    }

    const auto target = scratchFile (name);
    target.replaceWithData (file.getData(), file.getDataSize());
    return target;
}

void readMidi (benchmark::State& state, const juce::File& file)
{
    juce::MidiMessageSequence events;
    juce::String error;

    for (auto _ : state)
    {
        if (! readTrackMidi (file, 48000.0, events, error))
            state.SkipWithError (error.toRawUTF8());

        benchmark::DoNotOptimize (events.getNumEvents());
    }
}

void ReadMidiEightyThousandUnmatchedNoteOns (benchmark::State& state)
{
    // A single tempo keeps the tick conversion simple and leaves the unmatched notes as the load.
    // The file is written before readMidi enters its loop, so writing is not timed.
    readMidi (state, writeMidi ("unmatched.mid", 1, 80000));
}

void ReadMidiTwentyThousandTempoChanges (benchmark::State& state)
{
    // Notes share their ticks with the tempo changes: the last one, at tick 199990, has 19,999
    // tempo spans before it that count towards its time.
    readMidi (state, writeMidi ("tempos.mid", 20000, 20000));
}

void LoadProjectXmlOfSixtyFourTracks (benchmark::State& state)
{
    ProjectSnapshot snapshot;
    snapshot.sampleRate = 48000.0;
    snapshot.trackCount = 64;

    for (int i = 0; i < 64; ++i)
    {
        TrackSnapshot t;
        t.index = i;
        t.lengthSamples = 480000;
        // Only the XML reaches the disk, so a single sample replaces the 480000 claimed above.
        t.audio.setSize (2, 1);
        t.midiInDeviceId = "midi-in-" + juce::String (i);
        // Stays within MIDI channels 1 to 16: index 15 gets 16 and index 16 starts again at 1.
        t.midiInChannel = 1 + i % 16;
        t.beats = 16;
        t.midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0.0);
        snapshot.tracks.push_back (std::move (t));
    }

    const auto file = scratchFile ("project.xml");
    buildProjectXml (snapshot)->writeTo (file);

    for (auto _ : state)
    {
        const auto metadata = loadProjectMetadata (file, 2);

        if (! metadata.ok)
            state.SkipWithError (metadata.error.toRawUTF8());

        benchmark::DoNotOptimize (metadata.tracks.size());
    }
}

void PlanSixtyFourTracksOfTheMostChunks (benchmark::State& state)
{
    const auto folder = scratchFile ("plan-chunks");
    // Clears what an interrupted run may have left, as the folder is otherwise removed only at the
    // end.
    folder.deleteRecursively();
    folder.createDirectory();

    // 1,023 chunks of 64 KiB + 2 before one second of 24-bit stereo.
    juce::MemoryOutputStream body;
    body.write ("WAVEfmt ", 8);
    body.writeInt (16);
    body.writeShort (1);
    body.writeShort (2);
    body.writeInt (48000);
    body.writeInt (48000 * 6);
    body.writeShort (6);
    body.writeShort (24);

    // With the format chunk these make 1,023 chunks before the data chunk and 1,024 in total.
    // Their size, 65538, is even, so RIFF needs no padding byte after them.
    for (int i = 0; i < 1022; ++i)
    {
        body.write ("junk", 4);
        body.writeInt (64 * 1024 + 2);
        body.writeRepeatedByte (0, 64 * 1024 + 2);
    }

    body.write ("data", 4);
    body.writeInt (48000 * 6);
    body.writeRepeatedByte (0, 48000 * 6);

    juce::MemoryOutputStream wav;
    wav.write ("RIFF", 4);
    // The body already starts with WAVE, which the RIFF size counts, so its size goes in
    // unchanged: about 67 MB, well within an int.
    wav.writeInt ((int) body.getDataSize());
    wav << body.getMemoryBlock();
    folder.getChildFile ("track.wav").replaceWithData (wav.getData(), wav.getDataSize());

    juce::String xml ("<brambletune-project version=\"1\" sampleRate=\"48000\"><tracks>");

    for (int i = 1; i <= 64; ++i)
        xml << "<track index=\"" << i << "\" file=\"track.wav\" lengthSamples=\"48000\"/>";

    folder.getChildFile ("project.xml").replaceWithText (xml + "</tracks></brambletune-project>");
    const auto metadata = loadProjectMetadata (folder.getChildFile ("project.xml"), 2);
    LoadLimits limits;
    limits.maxLoopSamples = 600 * 48000;
    limits.initialLoopSamples = 65024;
    limits.channels = 2;
    // The cast binds before the shift, which therefore runs in 64 bits; the result would not fit
    // an int.
    limits.budgetBytes = (juce::int64) 1 << 40;

    for (auto _ : state)
    {
        const auto plan = planProjectLoad (metadata, folder, limits);

        // The tracks name the same file, so the first entry stands for the rest. The test for an
        // empty list must come before entries[0] is read.
        if (! plan.ok || plan.entries.empty() || plan.entries[0].source != EntryLoad::Source::audio)
            state.SkipWithError ("the plan did not read the track");

        benchmark::DoNotOptimize (plan.bytes);
    }

    folder.deleteRecursively();
}
} // namespace

BENCHMARK (PlanSixtyFourTracksOfTheMostChunks)->Unit (benchmark::kMillisecond);
BENCHMARK (ReadMidiEightyThousandUnmatchedNoteOns)->Unit (benchmark::kMillisecond);
BENCHMARK (ReadMidiTwentyThousandTempoChanges)->Unit (benchmark::kMillisecond);
BENCHMARK (LoadProjectXmlOfSixtyFourTracks)->Unit (benchmark::kMillisecond);
