#include "projects/TrackFiles.h"

#include "core/UntrustedText.h"
#include "projects/DurableFile.h"

#include <array>
#include <cmath>

namespace bramble::ProjectPersistence
{

namespace
{
constexpr double kUnityFactorTolerance = 1.0e-9;

juce::String trackFileName (int index, const char* extension)
{
    return "track-" + juce::String (index + 1).paddedLeft ('0', 2) + extension;
}

/** The tracks of a standard MIDI file, each in time order with ticks as time stamps. */
using MidiTracks = std::vector<std::vector<juce::MidiMessage>>;

/** True when the channel or system message that starts at data (or continues the running
    status) has all of its data bytes: as many as its status byte asks for, each below 0x80.
    System exclusive and meta events carry their own lengths and always pass.
*/
bool hasItsDataBytes (const juce::uint8* data, int size, juce::uint8 lastStatusByte)
{
    const auto explicitStatus = *data >= 0x80;
    const auto status = explicitStatus ? *data : lastStatusByte;

    if (status < 0x80 || status == 0xf0 || status == 0xf7 || status == 0xff)
        return true;

    const auto first = explicitStatus ? 1 : 0;
    const auto needed = juce::MidiMessage::getMessageLengthFromFirstByte (status) - 1;

    if (size - first < needed)
        return false;

    for (int i = first; i < first + needed; ++i)
        if (data[i] >= 0x80)
            return false;

    return true;
}

/** One track chunk's events, read as the framework's MIDI file reader reads them (running
    status, an end at the first malformed event), and ordered the same way: by tick, a
    note-off before a note-on of the same tick. A message that lacks its data bytes is
    malformed. False, with the reading stopped, once more than budget events were read; the
    events read are taken from budget.
*/
bool readTrackChunk (const juce::uint8* data, int size, size_t& budget, std::vector<juce::MidiMessage>& events)
{
    double tick = 0.0;
    juce::uint8 lastStatusByte = 0;

    while (size > 0)
    {
        const auto delay = juce::MidiMessage::readVariableLengthValue (data, size);

        if (! delay.isValid())
            break;

        data += delay.bytesUsed;
        size -= delay.bytesUsed;
        tick += delay.value;

        if (size <= 0 || ! hasItsDataBytes (data, size, lastStatusByte))
            break;

        int used = 0;
        juce::MidiMessage m (data, size, used, lastStatusByte, tick);

        if (used <= 0)
            break;

        if (budget == 0)
            return false;

        --budget;
        data += used;
        size -= used;

        if ((*m.getRawData() & 0xf0) != 0xf0)
            lastStatusByte = *m.getRawData();

        events.push_back (std::move (m));
    }

    const auto before = [] (const juce::MidiMessage& a, const juce::MidiMessage& b) {
        return a.getTimeStamp() < b.getTimeStamp() || (a.getTimeStamp() == b.getTimeStamp() && a.isNoteOff() && b.isNoteOn());
    };

    if (! std::is_sorted (events.begin(), events.end(), before))
        std::stable_sort (events.begin(), events.end(), before);

    return true;
}

/** How parseMidiFile ended. */
enum class MidiParse
{
    ok,
    notMidi,
    tooManyEvents
};

/** Parses a whole standard MIDI file. Bytes after its last track are ignored, as common
    readers ignore them.
*/
MidiParse parseMidiFile (const juce::MemoryBlock& bytes, int& timeFormat, MidiTracks& tracks)
{
    auto* data = static_cast<const juce::uint8*> (bytes.getData());
    auto size = bytes.getSize();

    const auto readChunkHeader = [&] (juce::uint32& id, juce::uint32& length) {
        if (size < 8)
            return false;

        id = juce::ByteOrder::bigEndianInt (data);
        length = juce::ByteOrder::bigEndianInt (data + 4);
        data += 8;
        size -= 8;
        return length <= size;
    };

    juce::uint32 id = 0, length = 0;

    if (! readChunkHeader (id, length) || id != juce::ByteOrder::bigEndianInt ("MThd") || length < 6)
        return MidiParse::notMidi;

    const auto fileType = juce::ByteOrder::bigEndianShort (data);
    const auto numTracks = juce::ByteOrder::bigEndianShort (data + 2);
    timeFormat = (short) juce::ByteOrder::bigEndianShort (data + 4);
    data += length;
    size -= length;

    if (fileType > 2 || (fileType == 0 && numTracks != 1))
        return MidiParse::notMidi;

    auto budget = (size_t) kMaxMidiEvents;

    for (int t = 0; t < numTracks; ++t)
    {
        if (! readChunkHeader (id, length))
            return MidiParse::notMidi;

        if (id == juce::ByteOrder::bigEndianInt ("MTrk"))
            if (! readTrackChunk (data, (int) length, budget, tracks.emplace_back()))
                return MidiParse::tooManyEvents;

        data += length;
        size -= length;
    }

    return MidiParse::ok;
}

struct TempoPoint
{
    double tick = 0.0;
    double seconds = 0.0;
    double secondsPerTick = 0.0;
};

/** The file's tempo changes as points from which seconds run on linearly. */
std::vector<TempoPoint> buildTempoMap (const MidiTracks& tracks, int ticksPerQuarter)
{
    std::vector<std::pair<double, double>> changes;

    for (const auto& track : tracks)
        for (const auto& m : track)
            if (m.isTempoMetaEvent())
                changes.emplace_back (m.getTimeStamp(), m.getTempoSecondsPerQuarterNote());

    std::stable_sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    const auto tickLength = 1.0 / ticksPerQuarter;
    std::vector<TempoPoint> points { { 0.0, 0.0, 0.5 * tickLength } };

    for (const auto& [tick, secondsPerQuarter] : changes)
    {
        auto& last = points.back();
        const auto seconds = last.seconds + (tick - last.tick) * last.secondsPerTick;

        if (tick == last.tick)
            last.secondsPerTick = tickLength * secondsPerQuarter;
        else
            points.push_back ({ tick, seconds, tickLength * secondsPerQuarter });
    }

    return points;
}
} // namespace

//==============================================================================
juce::String trackAudioFileName (int index)
{
    return trackFileName (index, ".wav");
}

juce::String trackMidiFileName (int index)
{
    return trackFileName (index, ".mid");
}

//==============================================================================
bool buildLoopMidiFile (juce::MidiFile& out, const juce::MidiMessageSequence& events, double sampleRate, double bpm, int beatsPerBar)
{
    if (! (sampleRate > 0))
        return false;

    out.setTicksPerQuarterNote (kMidiTicksPerQuarter);

    const auto tempoMode = bpm > 0;
    const auto microsPerQuarter = tempoMode ? std::round (60000000.0 / bpm) : std::round (960000000.0 / sampleRate);
    const auto ticksPerSample = tempoMode ? bpm * kMidiTicksPerQuarter / (sampleRate * 60.0) : 1.0;

    juce::MidiMessageSequence tempoTrack;
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent ((int) microsPerQuarter), 0.0);

    if (beatsPerBar > 0)
    {
        // The standard 24 MIDI clocks per click and 8 thirty-seconds per quarter note.
        const juce::uint8 bytes[] = { 0xff, 0x58, 0x04, (juce::uint8) std::min (beatsPerBar, 255), 2, 24, 8 };
        tempoTrack.addEvent (juce::MidiMessage (bytes, (int) sizeof (bytes), 0.0));
    }

    out.addTrack (tempoTrack);

    if (std::abs (ticksPerSample - 1.0) < kUnityFactorTolerance)
    {
        out.addTrack (events);
        return true;
    }

    juce::MidiMessageSequence scaled;

    for (const auto* holder : events)
        scaled.addEvent (holder->message.withTimeStamp (holder->message.getTimeStamp() * ticksPerSample));

    out.addTrack (scaled);
    return true;
}

bool writeMidiSidecar (const juce::File& file, const juce::MidiMessageSequence& events, double sampleRate, double bpm, int beatsPerBar)
{
    juce::MidiFile midi;

    if (! buildLoopMidiFile (midi, events, sampleRate, bpm, beatsPerBar))
        return false;

    juce::MemoryOutputStream bytes;

    if (! midi.writeTo (bytes, 1))
        return false;

    return DurableFile::replaceWithData (file, bytes.getData(), bytes.getDataSize()).wasOk();
}

bool readTrackMidi (const juce::File& file, double sampleRate, juce::MidiMessageSequence& dest, juce::String& error)
{
    dest.clear();
    const auto path = file.getFullPathName();

    if (! (sampleRate > 0))
    {
        error = "invalid sample rate for MIDI load";
        return false;
    }

    if (! file.existsAsFile())
    {
        error = "missing " + path;
        return false;
    }

    if (const auto regular = UntrustedText::checkRegularFile (file); regular.failed())
    {
        error = "could not read " + path + ": " + regular.getErrorMessage();
        return false;
    }

    // Too large, or no longer a regular file.
    juce::MemoryBlock bytes;

    if (UntrustedText::readBytes (file, kMaxMidiFileBytes, bytes).failed())
    {
        error = "could not parse " + path;
        return false;
    }

    MidiTracks tracks;
    int timeFormat = 0;
    const auto parsed = parseMidiFile (bytes, timeFormat, tracks);

    if (parsed == MidiParse::tooManyEvents)
    {
        error = "more than " + juce::String (kMaxMidiEvents) + " events in " + path;
        return false;
    }

    if (parsed != MidiParse::ok)
        timeFormat = 0;

    // Time base 0, or SMPTE frames of 0 ticks, gives times that cannot be converted.
    if (timeFormat == 0 || (timeFormat < 0 && (timeFormat & 0xff) == 0))
    {
        error = "could not parse " + path;
        return false;
    }

    const auto smpte = timeFormat < 0;
    const auto ticksPerSecond = smpte ? (double) (-(timeFormat >> 8) * (timeFormat & 0xff)) : 0.0;
    const auto tempoMap = smpte ? std::vector<TempoPoint>() : buildTempoMap (tracks, timeFormat & 0x7fff);

    size_t numEvents = 0;

    for (const auto& track : tracks)
        numEvents += track.size();

    std::vector<juce::MidiMessage> all;
    all.reserve (numEvents);
    auto sorted = true;

    for (const auto& track : tracks)
    {
        // A note-on of a note still sounding first gets a note-off at the same time.
        std::array<bool, 16 * 128> sounding {};
        size_t point = 0;
        const auto trackStart = all.size();

        for (const auto& m : track)
        {
            if (m.isMetaEvent())
                continue;

            const auto tick = m.getTimeStamp();
            double seconds = 0.0;

            if (smpte)
            {
                seconds = tick / ticksPerSecond;
            }
            else
            {
                while (point + 1 < tempoMap.size() && tempoMap[point + 1].tick < tick)
                    ++point;

                const auto& p = tempoMap[point];
                seconds = p.seconds + (tick - p.tick) * p.secondsPerTick;
            }

            const auto time = seconds * sampleRate;

            if (m.isNoteOnOrOff())
            {
                auto& on = sounding[(size_t) ((m.getChannel() - 1) * 128 + m.getNoteNumber())];

                if (m.isNoteOn() && on)
                    all.push_back (juce::MidiMessage::noteOff (m.getChannel(), m.getNoteNumber()).withTimeStamp (time));

                on = m.isNoteOn();
            }

            all.push_back (m.withTimeStamp (time));
        }

        if (trackStart > 0 && all.size() > trackStart && all[trackStart].getTimeStamp() < all[trackStart - 1].getTimeStamp())
            sorted = false;
    }

    // Later tracks go after the events already there at the same time.
    if (! sorted)
        std::stable_sort (all.begin(), all.end(), [] (const auto& a, const auto& b) { return a.getTimeStamp() < b.getTimeStamp(); });

    for (const auto& m : all)
        dest.addEvent (m);

    return true;
}

} // namespace bramble::ProjectPersistence
