/*
 * Turns a ProjectSnapshot into the project.xml tree and reads such a file back as ProjectMetadata.
 * buildProjectXml leaves out optional values that are unset, and loadProjectMetadata gives the
 * same defaults when they are absent. The reader refuses the whole file when it cannot be read as
 * a project, is nested too deeply or names a track beyond the engine's limit. Other bad values are
 * replaced or clamped one at a time, through helpers that parse in a wide type, check the range
 * and only then narrow. Track numbers count from 1 in the file and from 0 in memory, so each side
 * shifts them by one.
 */
#include "projects/ProjectPersistence.h"

#include "core/UntrustedText.h"
#include "core/UntrustedXml.h"
#include "engine/LoopEngine.h"
#include "projects/TrackFiles.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace bramble::ProjectPersistence
{

namespace
{
constexpr auto kRootTag = "brambletune-project";
constexpr double kMinTempoBpm = 20.0;
constexpr double kMaxTempoBpm = 999.0;
constexpr juce::int64 kMaxBeatsPerBar = 16;
constexpr juce::int64 kMaxLoopBars = 64;
// Caps a track's beats, and also the bar count of a track that states bars instead, before the two
// factors are multiplied.
constexpr juce::int64 kMaxBeats = 10000;
constexpr juce::int64 kMaxMidiChannel = 16;
constexpr juce::int64 kLowestSource = LoopEngine::kSourceDrumMachine;
constexpr float kMaxGain = 4.0f;

//==============================================================================
/** Reads a decimal integer the way the XML library does (leading blanks, a sign, digits up
        to the first other character, 0 without digits) but as 64 bits, saturating instead of
        wrapping.
    */
juce::int64 parseInteger (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    const auto negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    // The test runs before the multiplication, so nothing overflows. With 922337203685477580 read
    // so far, a next digit 7 gives exactly the 64-bit maximum, while an 8 makes the bound
    // 922337203685477579 and saturates. Once saturated, the value stays there for further digits.
    constexpr auto kLimit = std::numeric_limits<juce::int64>::max();
    juce::int64 value = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const auto digit = (juce::int64) (*p - '0');
        value = value > (kLimit - digit) / 10 ? kLimit : value * 10 + digit;
    }

    // The magnitude is at most the 64-bit maximum, so negating it fits. The lowest result is one
    // above the type's minimum, which leaves room for callers to subtract 1 from a track number.
    return negative ? -value : value;
}

/** A real as written by the XML library, or "nan", "inf" and out-of-range forms as
        non-finite values for the callers to replace. Text without a number reads as 0.
    */
double parseReal (const juce::String& text)
{
    // std::from_chars takes neither leading blanks nor a plus sign, so both are removed first. It
    // ignores the locale, so a decimal point reads the same everywhere. The string must stay alive
    // while begin and end point into it.
    const auto utf8 = text.trimStart().toStdString();
    auto* begin = utf8.data();
    auto* end = begin + utf8.size();

    if (begin != end && *begin == '+')
        ++begin;

    double value = 0.0;
    const auto [ptr, error] = std::from_chars (begin, end, value);

    // from_chars leaves value untouched here, so without this branch "1e999" would read as 0
    // instead of as a value the callers can tell is out of range.
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<double>::infinity();

    return error == std::errc() ? value : 0.0;
}

// The fallback stands only for an absent attribute; one that is present but empty or without
// digits reads as 0.
juce::int64 readInteger (const juce::XmlElement& e, const char* name, juce::int64 fallback)
{
    return e.hasAttribute (name) ? parseInteger (e.getStringAttribute (name)) : fallback;
}

// Clamps as 64 bits before narrowing: 4294967297 becomes high, where a plain cast to int would
// wrap it to 1. low and high must themselves fit an int, and the fallback is clamped too.
int readClamped (const juce::XmlElement& e, const char* name, juce::int64 fallback, juce::int64 low, juce::int64 high)
{
    return (int) std::clamp (readInteger (e, name, fallback), low, high);
}

double readReal (const juce::XmlElement& e, const char* name, double fallback)
{
    return e.hasAttribute (name) ? parseReal (e.getStringAttribute (name)) : fallback;
}

/** A float setting: its default when the value is absent or no finite float, else clamped. */
float readSetting (const juce::XmlElement& e, const char* name, float fallback, float low, float high)
{
    const auto value = readReal (e, name, fallback);

    // Checked before the cast because converting a double beyond float's range is undefined. A
    // value such as 1e300 therefore gives the fallback, while 7 is merely clamped to high.
    if (! std::isfinite (value) || std::abs (value) > (double) std::numeric_limits<float>::max())
        return fallback;

    return std::clamp ((float) value, low, high);
}

// Unlike readSetting, a gain that is too large goes to the nearest limit and not to the default:
// 1e300 and "inf" both give 4. Only NaN, which has no nearest limit, becomes unity.
float readGain (const juce::XmlElement& e)
{
    const auto value = readReal (e, "gain", 1.0);

    if (std::isnan (value))
        return 1.0f;

    if (std::isinf (value))
        return value > 0 ? kMaxGain : 0.0f;

    return std::clamp ((float) std::clamp (value, 0.0, (double) kMaxGain), 0.0f, kMaxGain);
}

// A refused name such as "../a.wav" comes back empty, the same as an absent one, so callers need
// only one test.
juce::String readFileName (const juce::XmlElement& e, const char* name)
{
    const auto value = e.getStringAttribute (name);
    return isPlainFileName (value) ? value : juce::String();
}

/** A device id, or empty when it is longer than any device's: it would swell the settings. */
juce::String readDeviceId (const juce::XmlElement& e, const char* name)
{
    const auto value = e.getStringAttribute (name);
    return value.length() <= UntrustedText::kMaxNameLength ? value : juce::String();
}

/** Tag names compare ignoring case, as the XML library's tag test does. */
bool isTag (const juce::XmlElement& e, const char* name)
{
    return e.getTagName().equalsIgnoreCase (name);
}

// Counts the element itself: a root alone is 1, and the root, "tracks" and "track" levels that
// buildProjectXml makes are 3.
int depthOf (const juce::XmlElement& e)
{
    int deepest = 0;

    for (auto* child : e.getChildIterator())
        deepest = std::max (deepest, depthOf (*child));

    return deepest + 1;
}
} // namespace

//==============================================================================
bool isPlainFileName (const juce::String& name)
{
    // JUCE takes a path starting with "~" as one from the home folder, so such a name would leave
    // the project folder even without a slash.
    return name.isNotEmpty() && name != "." && name != ".." && ! name.startsWithChar ('~')
           && ! name.containsAnyOf ("/\\") && ! name.containsChar (0);
}

std::unique_ptr<juce::XmlElement> buildProjectXml (const ProjectSnapshot& snapshot)
{
    auto root = std::make_unique<juce::XmlElement> (kRootTag);
    root->setAttribute ("version", 1);
    root->setAttribute ("sampleRate", snapshot.sampleRate);
    root->setAttribute ("saved", juce::Time::getCurrentTime().toISO8601 (true));
    root->setAttribute ("trackCount", snapshot.trackCount);

    if (snapshot.beatsPerBar > 0)
        root->setAttribute ("beatsPerBar", snapshot.beatsPerBar);

    if (snapshot.tempoBpm > 0)
        root->setAttribute ("tempoBpm", snapshot.tempoBpm);

    if (snapshot.rhythmStyle.isNotEmpty())
        root->setAttribute ("rhythmStyle", snapshot.rhythmStyle);

    if (snapshot.rhythmOn)
        root->setAttribute ("rhythmOn", 1);

    if (snapshot.loopBars > 0)
        root->setAttribute ("loopBars", snapshot.loopBars);

    // Track 0 is written as 1. No master leaves the attribute out, which reads back as -1.
    if (snapshot.masterTrack >= 0)
        root->setAttribute ("masterTrack", snapshot.masterTrack + 1);

    auto* tracks = root->createNewChildElement ("tracks");

    // One element per snapshot track, in the snapshot's order. saveProject finds a track's element
    // by its position to add the file sizes, so skipping or reordering tracks here would put sizes
    // on the wrong ones.
    for (const auto& t : snapshot.tracks)
    {
        auto* e = tracks->createNewChildElement ("track");
        e->setAttribute ("index", t.index + 1);
        e->setAttribute ("file", trackAudioFileName (t.index));
        e->setAttribute ("lengthSamples", t.lengthSamples);
        // Written for information, like the channels and the source's name: loadProjectMetadata
        // reads none of them. The test avoids a division by zero.
        e->setAttribute ("lengthSeconds", snapshot.sampleRate > 0 ? t.lengthSamples / snapshot.sampleRate : 0.0);
        e->setAttribute ("channels", t.getNumChannels());
        e->setAttribute ("inputSource", t.inputSource);
        e->setAttribute ("inputSourceName", t.inputSourceName);
        e->setAttribute ("gain", (double) t.gain);
        e->setAttribute ("muted", t.muted ? 1 : 0);
        e->setAttribute ("fxDriveOn", t.fxDriveOn ? 1 : 0);
        e->setAttribute ("fxFilterOn", t.fxFilterOn ? 1 : 0);
        e->setAttribute ("fxDelayOn", t.fxDelayOn ? 1 : 0);
        e->setAttribute ("fxReverbOn", t.fxReverbOn ? 1 : 0);
        e->setAttribute ("fxDrive", (double) t.fxDrive);
        e->setAttribute ("fxFilter", (double) t.fxFilter);
        e->setAttribute ("fxDelayMix", (double) t.fxDelayMix);
        e->setAttribute ("fxDelayFeedback", (double) t.fxDelayFeedback);
        e->setAttribute ("fxDelayTime", t.fxDelayTime);
        e->setAttribute ("fxReverbMix", (double) t.fxReverbMix);
        e->setAttribute ("fxReverbSize", (double) t.fxReverbSize);

        if (t.midiInDeviceId.isNotEmpty())
            e->setAttribute ("midiInDeviceId", t.midiInDeviceId);

        if (t.midiInChannel != 0)
            e->setAttribute ("midiInChannel", t.midiInChannel);

        if (t.midiOutDeviceId.isNotEmpty())
            e->setAttribute ("midiOutDeviceId", t.midiOutDeviceId);

        if (t.midiOutChannel != 0)
            e->setAttribute ("midiOutChannel", t.midiOutChannel);

        if (t.beats > 0)
            e->setAttribute ("beats", t.beats);

        // The same condition by which saveProject writes a MIDI file, so the name appears only
        // when the file does; the two must change together.
        if (t.midi.getNumEvents() > 0)
            e->setAttribute ("midiFile", trackMidiFileName (t.index));
    }

    return root;
}

//==============================================================================
ProjectMetadata loadProjectMetadata (const juce::File& projectXml, int defaultTrackCount)
{
    // ok stays false until the last lines, so each early return is a failure that carries its
    // error.
    ProjectMetadata result;
    result.projectFile = projectXml;

    if (! projectXml.existsAsFile())
    {
        result.error = "project file does not exist";
        return result;
    }

    std::unique_ptr<juce::XmlElement> root;

    if (const auto read = UntrustedXml::readFile (projectXml, kMaxProjectXmlBytes, root); read.failed())
    {
        result.error = "not a Brambletune project XML: " + read.getErrorMessage();
        return result;
    }

    if (root == nullptr || ! isTag (*root, kRootTag))
    {
        result.error = "not a Brambletune project XML";
        return result;
    }

    if (depthOf (*root) > kMaxProjectXmlDepth)
    {
        result.error = "not a Brambletune project XML: it is nested deeper than " + juce::String (kMaxProjectXmlDepth) + " levels.";
        return result;
    }

    constexpr juce::int64 kMaxTracks = LoopEngine::kMaxTracks;

    const auto rate = readReal (*root, "sampleRate", 0.0);
    result.sampleRate = std::isfinite (rate) && rate > 0 ? rate : 0.0;
    result.trackCount = (int) std::clamp (readInteger (*root, "trackCount", defaultTrackCount), (juce::int64) 0, kMaxTracks);
    result.beatsPerBar = readClamped (*root, "beatsPerBar", 0, 0, kMaxBeatsPerBar);

    // 0 means no tempo, so it must not be raised to the minimum. A positive tempo is clamped: 5
    // becomes 20, and infinity becomes 999.
    const auto tempo = readReal (*root, "tempoBpm", 0.0);
    result.tempoBpm = std::isnan (tempo) || tempo <= 0 ? 0.0 : std::clamp (tempo, kMinTempoBpm, kMaxTempoBpm);
    result.rhythmStyle = root->getStringAttribute ("rhythmStyle");
    result.rhythmOn = root->getBoolAttribute ("rhythmOn", false);
    result.loopBars = readClamped (*root, "loopBars", 0, 0, kMaxLoopBars);

    // Keeps "names no master" (-1) apart from "names one that cannot exist": a value of 0 becomes
    // -1 after the shift and is stored as kNoSuchTrack.
    if (root->hasAttribute ("masterTrack"))
    {
        const auto master = readInteger (*root, "masterTrack", 0) - 1;
        result.masterTrack = master >= 0 && master < kMaxTracks ? (int) master : ProjectMetadata::kNoSuchTrack;
    }

    int legacyBeatsPerBar = 0;

    const juce::XmlElement* tracks = nullptr;

    for (auto* e : root->getChildIterator())
    {
        if (isTag (*e, "tracks"))
        {
            tracks = e;
            break;
        }
    }

    if (tracks != nullptr)
    {
        for (auto* e : tracks->getChildIterator())
        {
            if (! isTag (*e, "track"))
                continue;

            // A missing or unreadable index reads as 0 and becomes -1, so that element is skipped
            // without failing the load. Two elements with the same index are both kept, in file
            // order.
            const auto index = readInteger (*e, "index", 0) - 1;

            if (index < 0)
                continue;

            if (index >= kMaxTracks)
            {
                // Drops the tracks already read, so a refused file hands on no partial list.
                result.tracks.clear();
                result.error = "project lists track " + juce::String (index + 1) + "; at most " + juce::String (kMaxTracks)
                               + " tracks are supported";
                return result;
            }

            TrackMetadata t;
            t.index = (int) index;
            t.lengthSamples = readClamped (*e, "lengthSamples", 0, 0, std::numeric_limits<int>::max());

            // An out-of-range source becomes -1 instead of being clamped, since the nearest valid
            // number would select a different input.
            const auto source = readInteger (*e, "inputSource", -1);
            t.inputSource = source < kLowestSource || source > std::numeric_limits<int>::max() ? -1 : (int) source;

            t.gain = readGain (*e);
            t.muted = e->getBoolAttribute ("muted", false);
            t.fxDriveOn = e->getBoolAttribute ("fxDriveOn", false);
            t.fxFilterOn = e->getBoolAttribute ("fxFilterOn", false);
            t.fxDelayOn = e->getBoolAttribute ("fxDelayOn", false);
            t.fxReverbOn = e->getBoolAttribute ("fxReverbOn", false);
            // The fallbacks here repeat TrackMetadata's initial values; change both together.
            t.fxDrive = readSetting (*e, "fxDrive", 0.3f, 0.0f, 1.0f);
            t.fxFilter = readSetting (*e, "fxFilter", -0.5f, -1.0f, 1.0f);
            t.fxDelayMix = readSetting (*e, "fxDelayMix", 0.35f, 0.0f, 1.0f);
            t.fxDelayFeedback = readSetting (*e, "fxDelayFeedback", 0.35f, 0.0f, 0.9f);
            t.fxDelayTime = readClamped (*e, "fxDelayTime", 2, 0, TrackEffects::kNumDelayTimes - 1);
            t.fxReverbMix = readSetting (*e, "fxReverbMix", 0.3f, 0.0f, 1.0f);
            t.fxReverbSize = readSetting (*e, "fxReverbSize", 0.5f, 0.0f, 1.0f);
            t.midiInDeviceId = readDeviceId (*e, "midiInDeviceId");
            t.midiInChannel = readClamped (*e, "midiInChannel", 0, 0, kMaxMidiChannel);
            t.midiOutDeviceId = readDeviceId (*e, "midiOutDeviceId");
            t.midiOutChannel = readClamped (*e, "midiOutChannel", 0, 0, kMaxMidiChannel);
            t.beats = readClamped (*e, "beats", 0, 0, kMaxBeats);

            // Without a beat count, the length comes from bars times beats per bar: 4 bars of 3
            // make 12 beats. Both factors are capped first, so the product is at most 160000
            // before the final cap of 10000.
            if (t.beats == 0)
            {
                const auto bars = std::clamp (readInteger (*e, "bars", 0), (juce::int64) 0, kMaxBeats);
                const auto perBar = std::clamp (readInteger (*e, "beatsPerBar", 0), (juce::int64) 0, kMaxBeatsPerBar);

                if (bars > 0 && perBar > 0)
                {
                    t.beats = (int) std::min (bars * perBar, kMaxBeats);

                    // The first such track also supplies the project's bar length, used below only
                    // when the root gives none.
                    if (legacyBeatsPerBar == 0)
                        legacyBeatsPerBar = (int) perBar;
                }
            }

            t.file = readFileName (*e, "file");
            t.midiFile = readFileName (*e, "midiFile");
            // Any negative size becomes -1, meaning unknown; 0 stays a stated size.
            t.fileBytes = std::max ((juce::int64) -1, readInteger (*e, "fileBytes", -1));
            t.midiFileBytes = std::max ((juce::int64) -1, readInteger (*e, "midiFileBytes", -1));

            // The listed tracks win over a smaller stated count: a trackCount of 2 with a track
            // numbered 8 gives 8.
            result.trackCount = std::max (result.trackCount, t.index + 1);
            result.tracks.push_back (std::move (t));
        }
    }

    if (result.beatsPerBar == 0)
        result.beatsPerBar = legacyBeatsPerBar;

    // Raised only now, after the tracks have had their say, so a project without any still has one
    // track.
    result.trackCount = std::max (1, result.trackCount);
    result.ok = true;
    return result;
}

} // namespace bramble::ProjectPersistence
