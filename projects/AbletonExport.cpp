#include "projects/AbletonExport.h"

#include "engine/LoopEngine.h"
#include "projects/AbletonExportTemplates.h"
#include "projects/DurableFile.h"
#include "projects/TrackFiles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace bramble::AbletonExport
{
namespace
{
constexpr int kFirstPointeeId = 17182;
constexpr int kFirstTrackId = 100;
constexpr double kMinVolume = 0.0003162277571;
constexpr double kMaxVolume = 1.99526238;
constexpr double kMinNoteBeats = 0.01;
// Closer than this to its tag, a loop's length in beats is the tag.
constexpr double kSameBeats = 1.0e-6;
constexpr int kUnitsPerPathLine = 20;

// A set read back is refused beyond this many bytes of text; the largest one written (every
// track holding the most MIDI events a take keeps) stays far below it.
constexpr size_t kMaxLiveSetTextBytes = 256 * 1024 * 1024;
constexpr int kReadChunkBytes = 64 * 1024;

//==============================================================================
struct Note
{
    int noteNumber = 0;
    double start = 0.0;
    double length = 0.0;
    int velocity = 1;
};

/** Characters that XML 1.0 cannot carry (C0 controls, surrogates, U+FFFE and U+FFFF) and the
    other control characters, which no name needs.
*/
bool isDroppedCharacter (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0xd800 && c <= 0xdfff) || c == 0xfffe || c == 0xffff
           || c > 0x10ffff;
}

/** Escapes the text for an attribute value and drops the characters it cannot carry. */
std::string attribute (const juce::String& text)
{
    std::string result;
    result.reserve (text.getNumBytesAsUTF8() + 16);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (isDroppedCharacter (c))
            continue;

        switch (c)
        {
            case '&': result += "&amp;"; break;
            case '"': result += "&quot;"; break;
            case '<': result += "&lt;"; break;
            case '>': result += "&gt;"; break;
            default:
            {
                char utf8[8] {};
                const auto numBytes = juce::CharPointer_UTF8 (utf8).getBytesRequiredFor (c);
                juce::CharPointer_UTF8 (utf8).write (c);
                result.append (utf8, numBytes);
                break;
            }
        }
    }

    return result;
}

/** Fixed-point with at most ten decimals, trailing zeros and point removed; never an exponent. */
void appendNumber (std::string& out, double value)
{
    // A value that is not a number has no place in the document.
    if (! std::isfinite (value))
        value = 0.0;

    std::array<char, 400> buffer {};
    const auto [end, error] = std::to_chars (buffer.data(), buffer.data() + buffer.size(), value,
                                             std::chars_format::fixed, 10);

    if (error != std::errc())
    {
        out += '0';
        return;
    }

    std::string_view text (buffer.data(), (size_t) (end - buffer.data()));

    if (text.find ('.') != std::string_view::npos)
    {
        while (text.back() == '0')
            text.remove_suffix (1);

        if (text.back() == '.')
            text.remove_suffix (1);
    }

    out += text == "-0" ? std::string_view ("0") : text;
}

std::string number (double value)
{
    std::string out;
    appendNumber (out, value);
    return out;
}

std::string decimal (juce::int64 value)
{
    return std::to_string (value);
}

std::string withFreshIds (std::string_view text, int& nextId)
{
    static constexpr std::string_view idToken { "@@ID@@" };

    std::string result;
    result.reserve (text.size() + 1024);

    for (size_t from = 0;;)
    {
        const auto at = text.find (idToken, from);
        result.append (text.substr (from, at == std::string_view::npos ? std::string_view::npos : at - from));

        if (at == std::string_view::npos)
            break;

        result += std::to_string (nextId++);
        from = at + idToken.size();
    }

    return result;
}

//==============================================================================
using Values = std::initializer_list<std::pair<std::string_view, std::string_view>>;

/** Replaces every placeholder of the template in one pass and appends the result to out (whose
    own growth keeps repeated appends linear).
    Filled-in text is never searched again, so a name holding "@@ID@@" stays a name.
*/
void appendFilled (std::string& out, std::string_view source, Values values)
{
    for (size_t from = 0;;)
    {
        const auto open = source.find ("@@", from);
        const auto close = open == std::string_view::npos ? std::string_view::npos : source.find ("@@", open + 2);

        if (close == std::string_view::npos)
        {
            out.append (source.substr (from));
            break;
        }

        const auto name = source.substr (open + 2, close - open - 2);
        const auto found = std::find_if (values.begin(), values.end(), [name] (const auto& v) { return v.first == name; });

        if (found == values.end())
        {
            // Not one of ours: keep the first "@@" and look again after it.
            out.append (source.substr (from, open + 2 - from));
            from = open + 2;
            continue;
        }

        out.append (source.substr (from, open - from));
        out.append (found->second);
        from = close + 2;
    }
}

std::string fill (std::string_view source, Values values)
{
    size_t extra = 0;

    for (const auto& value : values)
        extra += value.second.size();

    std::string out;
    out.reserve (source.size() + extra + 1024);
    appendFilled (out, source, values);
    return out;
}

void trimEnd (std::string& text)
{
    while (! text.empty() && juce::CharacterFunctions::isWhitespace (text.back()))
        text.pop_back();
}

//==============================================================================
/** The path as UTF-16LE code units and a terminating zero, four hex digits a unit, 20 units a line. */
std::string pathData (const juce::String& path)
{
    std::vector<juce::uint16> units;
    units.reserve ((size_t) path.length() + 1);

    for (auto p = path.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (juce::uint32) p.getAndAdvance();

        if (c >= 0x10000)
        {
            units.push_back ((juce::uint16) (0xd800 + ((c - 0x10000) >> 10)));
            units.push_back ((juce::uint16) (0xdc00 + ((c - 0x10000) & 0x3ff)));
        }
        else
        {
            units.push_back ((juce::uint16) c);
        }
    }

    units.push_back (0);

    static constexpr std::string_view digits { "0123456789ABCDEF" };
    std::string out;
    out.reserve (units.size() * 4 + units.size() / kUnitsPerPathLine + 1);

    for (size_t i = 0; i < units.size(); ++i)
    {
        for (const auto byte : { units[i] & 0xff, units[i] >> 8 })
        {
            out += digits[(size_t) (byte >> 4) & 15];
            out += digits[(size_t) byte & 15];
        }

        if ((i + 1) % kUnitsPerPathLine == 0)
            out += '\n';
    }

    trimEnd (out);
    return out;
}

std::string pathHint (const juce::File& folder)
{
    auto parts = juce::StringArray::fromTokens (folder.getFullPathName().replaceCharacter ('\\', '/'), "/", {});
    parts.removeEmptyStrings();

    if (! parts.isEmpty() && parts[0].endsWithChar (':'))
        parts.remove (0);

    std::string out;

    for (int i = 0; i < parts.size(); ++i)
        out += "<RelativePathElement Id=\"" + decimal (i) + "\" Dir=\"" + attribute (parts[i]) + "\" />\n";

    trimEnd (out);
    return out;
}

//==============================================================================
/** Writes text gzip-compressed to target through a synced temporary file renamed over it. */
bool writeCompressed (const juce::File& target, const juce::String& text)
{
    DurableFile file (target);
    juce::int64 bytesWritten = 0;

    {
        const auto out = file.openStream();

        if (out == nullptr)
            return false;

        {
            juce::GZIPCompressorOutputStream gzip (*out, 6, juce::GZIPCompressorOutputStream::windowBitsGZIP);

            if (! gzip.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
                return false;

            gzip.flush();
        }

        // The compressor's last flush reports nothing: only the file stream's status tells.
        out->flush();

        if (out->getStatus().failed())
            return false;

        bytesWritten = out->getPosition();
    }

    // A short write leaves the status clean: compare what reached the file.
    if (file.getTemporaryFile().getSize() != bytesWritten || file.sync().failed())
        return false;

    // The rename replaces a link at the target rather than writing through it.
    return file.commit().wasOk();
}

/** The sets in the folder's top level, other than keep. */
juce::Array<juce::File> otherSetsIn (const juce::File& folder, const juce::File& keep)
{
    juce::Array<juce::File> sets;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.als", juce::File::findFiles))
        if (entry.getFile() != keep && ! entry.getFile().isSymbolicLink())
            sets.add (entry.getFile());

    return sets;
}

/** The text of a gzip-compressed set; nothing when it cannot be read or is too long. */
std::optional<std::string> readSetText (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return std::nullopt;

    juce::GZIPDecompressorInputStream gzip (&in, false, juce::GZIPDecompressorInputStream::gzipFormat);
    std::string text;
    std::vector<char> chunk ((size_t) kReadChunkBytes);

    for (;;)
    {
        const auto read = gzip.read (chunk.data(), kReadChunkBytes);

        if (read <= 0)
            break;

        if (text.size() + (size_t) read > kMaxLiveSetTextBytes)
            return std::nullopt;

        text.append (chunk.data(), (size_t) read);
    }

    // A set cut short, or anything but a set, lacks the closing tag at its end.
    static constexpr std::string_view close = "</Ableton>";
    trimEnd (text);

    if (text.size() < close.size() || text.compare (text.size() - close.size(), close.size(), close) != 0)
        return std::nullopt;

    return text;
}

/** Replaces what lies between open and close, the first ones from from on; false without them. */
bool replaceBetween (std::string& text, std::string_view open, std::string_view close, const std::string& with)
{
    const auto start = text.find (open);

    if (start == std::string::npos)
        return false;

    const auto inner = start + open.size();
    const auto end = text.find (close, inner);

    if (end == std::string::npos)
        return false;

    text.replace (inner, end - inner, with);
    return true;
}

/** Points each sample reference of a set's text at the file of its name in folder, with that
    file's size. False when a reference is broken or names anything but a plain file name.
*/
bool pointSamplesInto (std::string& text, const juce::File& folder)
{
    static constexpr std::string_view refOpen = "<FileRef>", refClose = "</FileRef>", nameOpen = "<Name Value=\"";
    const auto hint = pathHint (folder);
    std::string out;
    out.reserve (text.size() + 4096);
    size_t position = 0;

    for (;;)
    {
        const auto start = text.find (refOpen, position);

        if (start == std::string::npos)
            break;

        const auto end = text.find (refClose, start);

        if (end == std::string::npos)
            return false;

        auto block = text.substr (start, end - start);
        const auto nameStart = block.find (nameOpen);
        const auto nameEnd = nameStart == std::string::npos ? nameStart : block.find ('"', nameStart + nameOpen.size());

        if (nameEnd == std::string::npos)
            return false;

        // The names written are plain: anything that would need unescaping or leads elsewhere is refused.
        const auto name = juce::String::fromUTF8 (block.data() + nameStart + nameOpen.size(), (int) (nameEnd - nameStart - nameOpen.size()));

        if (name.isEmpty() || name.containsAnyOf ("/\\&<>") || name == "." || name == "..")
            return false;

        const auto file = folder.getChildFile (name);

        if (! replaceBetween (block, "<Data>", "</Data>", "\n\n" + pathData (file.getFullPathName()) + "\n\t\t\t")
            || ! replaceBetween (block, "<PathHint>", "</PathHint>", "\n\n" + hint + "\n\t\t\t\t")
            || ! replaceBetween (block, "<FileSize Value=\"", "\"", decimal (file.existsAsFile() ? file.getSize() : 0)))
            return false;

        out.append (text, position, start - position);
        out += block;
        position = end;
    }

    out.append (text, position, std::string::npos);
    text = std::move (out);
    return true;
}

//==============================================================================
/** The notes that start inside the loop. A note-on is ended by the next note-off of its note
    and channel or by a repeated note-on of them, which is how the framework pairs a sequence;
    done here in one pass over the sorted events.
*/
std::vector<Note> collectNotes (const juce::MidiMessageSequence& midi, int lengthSamples, double beats)
{
    std::vector<const juce::MidiMessage*> events;
    events.reserve ((size_t) midi.getNumEvents());

    for (const auto* holder : midi)
        events.push_back (&holder->message);

    std::stable_sort (events.begin(), events.end(), [] (const auto* a, const auto* b) { return a->getTimeStamp() < b->getTimeStamp(); });

    // Per note and channel, the event index of the note it ends, -1 when none is sounding.
    std::array<int, 16 * 128> sounding {};
    sounding.fill (-1);

    const auto loopEnd = (double) lengthSamples;
    std::vector<double> ends (events.size(), -1.0);

    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& m = *events[i];

        if (! m.isNoteOnOrOff())
            continue;

        const auto key = (size_t) ((m.getChannel() - 1) * 128 + m.getNoteNumber());

        if (sounding[key] >= 0)
        {
            ends[(size_t) sounding[key]] = m.getTimeStamp();
            sounding[key] = -1;
        }

        if (m.isNoteOn())
            sounding[key] = (int) i;
    }

    const auto beatsPerSample = beats / (double) lengthSamples;
    std::vector<Note> notes;

    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& m = *events[i];
        const auto t = m.getTimeStamp();

        if (! m.isNoteOn() || t < 0.0 || t >= loopEnd)
            continue;

        const auto end = ends[i] > t ? std::min (ends[i], loopEnd) : loopEnd;

        Note note;
        note.noteNumber = m.getNoteNumber();
        note.start = t * beatsPerSample;
        note.length = std::max ((end - t) * beatsPerSample, kMinNoteBeats);
        note.velocity = juce::jlimit (1, 127, (int) m.getVelocity());
        notes.push_back (note);
    }

    return notes;
}

std::string keyTracks (const std::vector<Note>& notes)
{
    std::map<int, std::vector<const Note*>> byNote;

    for (const auto& note : notes)
        byNote[note.noteNumber].push_back (&note);

    std::string out;
    out.reserve (notes.size() * 130 + byNote.size() * 80);

    int keyTrack = 0;
    int noteId = 1;

    for (const auto& [noteNumber, group] : byNote)
    {
        out += "<KeyTrack Id=\"" + decimal (keyTrack++) + "\">\n<Notes>\n";

        for (const auto* note : group)
        {
            out += "<MidiNoteEvent Time=\"";
            appendNumber (out, note->start);
            out += "\" Duration=\"";
            appendNumber (out, note->length);
            out += "\" Velocity=\"" + decimal (note->velocity) + "\" OffVelocity=\"64\" IsEnabled=\"true\" NoteId=\""
                   + decimal (noteId++) + "\" />\n";
        }

        out += "</Notes>\n<MidiKey Value=\"" + decimal (noteNumber) + "\" />\n</KeyTrack>\n";
    }

    trimEnd (out);
    return out;
}

double tempoOf (const ProjectPersistence::ProjectSnapshot& snapshot)
{
    if (snapshot.projectBpm > 0.0 && std::isfinite (snapshot.projectBpm))
        return juce::jlimit (20.0, 999.0, snapshot.projectBpm);

    if (snapshot.tempoBpm > 0.0 && std::isfinite (snapshot.tempoBpm))
        return juce::jlimit (20.0, 999.0, snapshot.tempoBpm);

    return 120.0;
}

} // namespace

//==============================================================================
juce::String trackNameFor (const ProjectPersistence::TrackSnapshot& track)
{
    const auto source = track.inputSource;

    if (source >= 0)
        return "Input " + juce::String ((juce::int64) source + 1);

    switch (source)
    {
        case LoopEngine::kSourceNone: return "MIDI Only";
        case LoopEngine::kSourceHarmonies: return "Harmonies";
        case LoopEngine::kSourceVoiceInput: return "Harmonizer Voice";
        case LoopEngine::kSourceDrumMachine: return "Drum Machine";
        default: break;
    }

    return track.inputSourceName.isNotEmpty() ? track.inputSourceName : juce::String ("Stereo");
}

juce::File liveSetFileFor (const juce::File& projectFolder)
{
    return projectFolder.getChildFile (projectFolder.getFileName() + ".als");
}

juce::String buildLiveSetXml (const ProjectPersistence::ProjectSnapshot& snapshot, const juce::File& projectFolder)
{
    return buildLiveSetXml (snapshot, projectFolder, projectFolder);
}

juce::String buildLiveSetXml (const ProjectPersistence::ProjectSnapshot& snapshot, const juce::File& folder,
                              const juce::File& finalFolder)
{
    const auto sampleRate = snapshot.sampleRate;

    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return {};

    const auto tempo = tempoOf (snapshot);
    int pointeeId = kFirstPointeeId;
    int trackId = kFirstTrackId;
    std::map<juce::String, int> nameCounts;

    // Room for every track at once: growing a text of megabytes step by step costs more than
    // filling it.
    size_t expectedBytes = 0;

    for (const auto& track : snapshot.tracks)
        expectedBytes += std::strlen (AbletonExportTemplates::audioTrack) + std::strlen (AbletonExportTemplates::audioClip)
                         + std::strlen (AbletonExportTemplates::midiTrack) + std::strlen (AbletonExportTemplates::midiClip)
                         + (size_t) track.midi.getNumEvents() * 70;

    std::string tracks;
    tracks.reserve (expectedBytes);
    const auto hint = pathHint (finalFolder);
    const auto rate = number (std::round (sampleRate));

    for (const auto& track : snapshot.tracks)
    {
        if (track.lengthSamples < 1)
            continue;

        auto name = trackNameFor (track);
        const auto count = ++nameCounts[name];

        if (count > 1)
            name << " (" << count << ")";

        const auto seconds = (double) track.lengthSamples / sampleRate;
        // The beats the loop holds at the set's tempo: a whole-beat tag can round them.
        const auto held = tempo * seconds / 60.0;
        const auto beats = track.beats >= 1 && std::abs (held - track.beats) < kSameBeats ? (double) track.beats : held;
        const auto beatsText = number (beats);
        const auto colour = decimal (((track.index % 60) + 60) % 60);
        const auto nameText = attribute (name);

        const auto wavName = ProjectPersistence::trackAudioFileName (track.index);
        const auto wav = folder.getChildFile (wavName);
        const auto wavExists = wav.existsAsFile();

        const auto audioClip = fill (AbletonExportTemplates::audioClip,
                                     { { "BEATS", beatsText },
                                       { "NAME", nameText },
                                       { "COLOR", colour },
                                       { "FRAMES", decimal (track.lengthSamples) },
                                       { "SAMPLE_RATE", rate },
                                       { "MOD_DATE", decimal (wavExists ? wav.getLastModificationTime().toMilliseconds() / 1000 : 0) },
                                       { "FILE_NAME", attribute (wavName) },
                                       { "PATH_DATA", pathData (finalFolder.getChildFile (wavName).getFullPathName()) },
                                       { "PATH_HINT", hint },
                                       { "FILE_SIZE", decimal (wavExists ? wav.getSize() : 0) },
                                       { "SECONDS", number (seconds) } });

        const auto gain = std::isfinite (track.gain) ? (double) track.gain : 1.0;

        if (! tracks.empty())
            tracks += '\n';

        appendFilled (tracks, withFreshIds (AbletonExportTemplates::audioTrack, pointeeId),
                      { { "TRACK_ID", decimal (trackId) },
                        { "NAME", nameText },
                        { "COLOR", colour },
                        { "VOLUME", number (juce::jlimit (kMinVolume, kMaxVolume, gain)) },
                        { "SPEAKER", track.muted ? "false" : "true" },
                        { "CLIP", audioClip } });

        const auto notes = collectNotes (track.midi, track.lengthSamples, beats);

        if (notes.empty())
        {
            trackId += 1;
            continue;
        }

        const auto midiName = attribute (name + " MIDI");
        const auto midiClip = fill (AbletonExportTemplates::midiClip, { { "BEATS", beatsText },
                                                                        { "NAME", midiName },
                                                                        { "COLOR", colour },
                                                                        { "KEY_TRACKS", keyTracks (notes) },
                                                                        { "NEXT_NOTE_ID", decimal ((juce::int64) notes.size() + 1) } });

        tracks += '\n';
        appendFilled (tracks, withFreshIds (AbletonExportTemplates::midiTrack, pointeeId),
                      { { "TRACK_ID", decimal (trackId + 1) }, { "NAME", midiName }, { "COLOR", colour }, { "CLIP", midiClip } });
        trackId += 2;
    }

    if (tracks.empty())
        return {};

    const auto document = fill (AbletonExportTemplates::liveSet,
                                { { "TRACKS", tracks }, { "TEMPO", number (tempo) }, { "NEXT_ID", decimal (pointeeId) } });

    return juce::String::fromUTF8 (document.data(), (int) document.size());
}

bool writeLiveSet (const ProjectPersistence::ProjectSnapshot& snapshot, const juce::File& projectFolder)
{
    return writeLiveSet (snapshot, projectFolder, projectFolder);
}

bool writeLiveSet (const ProjectPersistence::ProjectSnapshot& snapshot, const juce::File& folder, const juce::File& finalFolder)
{
    const auto target = folder.getChildFile (liveSetFileFor (finalFolder).getFileName());
    const auto text = buildLiveSetXml (snapshot, folder, finalFolder);

    // A set named after what the folder was called before is out of date.
    for (const auto& stale : otherSetsIn (folder, target))
        stale.deleteFile();

    if (text.isEmpty())
    {
        target.deleteFile();
        return false;
    }

    return writeCompressed (target, text);
}

bool relocateLiveSet (const juce::File& projectFolder)
{
    const auto target = liveSetFileFor (projectFolder);
    auto sets = otherSetsIn (projectFolder, target);

    if (target.existsAsFile() && ! target.isSymbolicLink())
        sets.insert (0, target);

    if (sets.isEmpty())
        return false;

    auto text = readSetText (sets.getFirst());
    const auto relocated = text.has_value() && pointSamplesInto (*text, projectFolder)
                           && writeCompressed (target, juce::String::fromUTF8 (text->data(), (int) text->size()));

    // One that cannot be pointed here goes too: the next save writes a new one.
    for (const auto& set : sets)
        if (set != target || ! relocated)
            set.deleteFile();

    return relocated;
}

} // namespace bramble::AbletonExport
