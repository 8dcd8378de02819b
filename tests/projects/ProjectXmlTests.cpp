/*
 * Tests how project XML is written and read back. Snapshots go to a file through writeSnapshotXml
 * and hand-written text through writeText; loadProjectMetadata reads the file, and the result is
 * compared with the snapshot or with literal values. An out-of-range value is clamped, replaced or
 * dropped and the load succeeds, but a file of the wrong shape, size or encoding, or with a track
 * index above 64, fails with a message. Track indices are zero-based in memory and one-based in
 * the XML. Both writing helpers empty and reuse one scratch folder, so a file must be read before
 * the next is written.
 */
#include "ProjectTestTools.h"

#include <regex>

namespace
{

using namespace bramble::ProjectPersistence;
using bramble::test::makeScratchFolder;
using bramble::test::makeTrack;

juce::File writeSnapshotXml (const ProjectSnapshot& snapshot)
{
    const auto file = makeScratchFolder ("xml").getChildFile ("project.xml");
    EXPECT_TRUE (buildProjectXml (snapshot)->writeTo (file));
    return file;
}

juce::File writeText (const juce::String& text)
{
    const auto file = makeScratchFolder ("xml").getChildFile ("project.xml");
    EXPECT_TRUE (file.replaceWithText (text));
    return file;
}

ProjectMetadata readText (const juce::String& text, int defaultTrackCount = 2)
{
    return loadProjectMetadata (writeText (text), defaultTrackCount);
}

// Puts both arguments in unescaped. Callers use single quotes around attribute values, which XML
// permits and a C++ literal need not escape. The two elements added here count towards the nesting
// depth tested below.
juce::String project (const juce::String& rootAttributes, const juce::String& tracks = {})
{
    return "<brambletune-project " + rootAttributes + "><tracks>" + tracks + "</tracks></brambletune-project>";
}

// Several values sit on the edge the reader clamps to: feedback 0.9, delay time 4, MIDI output
// channel 16. They must come back unchanged, so raising one of them here would break the round
// trip.
TrackSnapshot richTrack()
{
    auto t = makeTrack (5, 2, 64);
    // The audio holds 64 samples, so reading back 1234 shows that the stored length comes from
    // this field and not from the buffer.
    t.lengthSamples = 1234;
    t.inputSource = -3;
    t.inputSourceName = "Inputs 2 + 3";
    t.gain = 0.3f;
    t.muted = true;
    t.fxDriveOn = t.fxFilterOn = t.fxDelayOn = t.fxReverbOn = true;
    t.fxDrive = 0.7f;
    t.fxFilter = 0.1f;
    // More digits than a float holds: the stored text must be exact enough to give back the same
    // float, as expectSameTrack allows no tolerance.
    t.fxDelayMix = 0.123456789f;
    t.fxDelayFeedback = 0.9f;
    t.fxDelayTime = 4;
    t.fxReverbMix = 0.45f;
    t.fxReverbSize = 0.99f;
    t.midiInDeviceId = "in-1";
    t.midiInChannel = 10;
    t.midiOutDeviceId = "out-2";
    t.midiOutChannel = 16;
    t.beats = 8;
    t.midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 10.0);
    return t;
}

// Compares with exact equality, floats included, so writing too few digits fails. inputSourceName
// is left to the attribute test, which looks for it in the written text.
void expectSameTrack (const TrackSnapshot& s, const TrackMetadata& m)
{
    EXPECT_EQ (m.index, s.index);
    EXPECT_EQ (m.lengthSamples, s.lengthSamples);
    EXPECT_EQ (m.inputSource, s.inputSource);
    EXPECT_EQ (m.gain, s.gain);
    EXPECT_EQ (m.muted, s.muted);
    EXPECT_EQ (m.fxDriveOn, s.fxDriveOn);
    EXPECT_EQ (m.fxFilterOn, s.fxFilterOn);
    EXPECT_EQ (m.fxDelayOn, s.fxDelayOn);
    EXPECT_EQ (m.fxReverbOn, s.fxReverbOn);
    EXPECT_EQ (m.fxDrive, s.fxDrive);
    EXPECT_EQ (m.fxFilter, s.fxFilter);
    EXPECT_EQ (m.fxDelayMix, s.fxDelayMix);
    EXPECT_EQ (m.fxDelayFeedback, s.fxDelayFeedback);
    EXPECT_EQ (m.fxDelayTime, s.fxDelayTime);
    EXPECT_EQ (m.fxReverbMix, s.fxReverbMix);
    EXPECT_EQ (m.fxReverbSize, s.fxReverbSize);
    EXPECT_EQ (m.midiInDeviceId, s.midiInDeviceId);
    EXPECT_EQ (m.midiInChannel, s.midiInChannel);
    EXPECT_EQ (m.midiOutDeviceId, s.midiOutDeviceId);
    EXPECT_EQ (m.midiOutChannel, s.midiOutChannel);
    EXPECT_EQ (m.beats, s.beats);
    EXPECT_EQ (m.file, trackAudioFileName (s.index));
    EXPECT_EQ (m.midiFile, s.midi.getNumEvents() > 0 ? trackMidiFileName (s.index) : juce::String());
    // The writer puts out no sizes, and -1 is how the reader marks a size that was not written.
    EXPECT_EQ (m.fileBytes, -1);
}

//==============================================================================
TEST (ProjectXml, RoundTripsEveryStoredField)
{
    struct Case
    {
        const char* name;
        std::function<void (ProjectSnapshot&)> build;
    };

    // In these cases trackCount must cover the highest index, or the reader raises it and the
    // comparison fails: index 5 with a count of 7 and index 11 with a count of 12 both leave it
    // alone.
    const Case cases[] = {
        { "no tracks", [] (ProjectSnapshot& s) { s.trackCount = 0; } },
        { "a default mono track", [] (ProjectSnapshot& s) { s.tracks.push_back (makeTrack (0, 1, 16)); } },
        { "every field set, root conditionals present",
          [] (ProjectSnapshot& s) {
              s.sampleRate = 44100.0;
              s.beatsPerBar = 3;
              s.tempoBpm = 97.123456789;
              s.loopBars = 4;
              s.rhythmStyle = "funk";
              s.rhythmOn = true;
              s.trackCount = 7;
              s.tracks.push_back (makeTrack (1, 2, 8));
              s.tracks.push_back (richTrack());
          } },
        { "a gain of 3 and gaps in the indices",
          [] (ProjectSnapshot& s) {
              s.trackCount = 12;
              s.tracks.push_back (makeTrack (2, 2, 8));
              s.tracks.back().gain = 3.0f;
              s.tracks.push_back (makeTrack (11, 1, 8));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProjectSnapshot s;
        s.sampleRate = 48000.0;
        s.trackCount = 2;
        // Compared with nothing below. Were it written in place of tempoBpm, the case with a tempo
        // of 97.123456789 would read back 133 and fail.
        s.projectBpm = 133.0;
        c.build (s);

        const auto m = loadProjectMetadata (writeSnapshotXml (s), 2);
        ASSERT_TRUE (m.ok) << m.error;
        EXPECT_EQ (m.trackCount, std::max (1, s.trackCount));
        EXPECT_EQ (m.sampleRate, s.sampleRate);
        EXPECT_EQ (m.beatsPerBar, s.beatsPerBar);
        EXPECT_EQ (m.tempoBpm, s.tempoBpm);
        EXPECT_EQ (m.loopBars, s.loopBars);
        EXPECT_EQ (m.rhythmStyle, s.rhythmStyle);
        EXPECT_EQ (m.rhythmOn, s.rhythmOn);
        ASSERT_EQ (m.tracks.size(), s.tracks.size());

        for (size_t i = 0; i < s.tracks.size(); ++i)
            expectSameTrack (s.tracks[i], m.tracks[i]);
    }
}

TEST (ProjectXml, WritesAttributesInOrderAndOnlyWhenTheirConditionHolds)
{
    // Leaves the whole test when xmllint is missing, so the checks on the raw text at the end are
    // skipped too.
    BRAMBLE_REQUIRE_TOOL ("xmllint");

    const juce::StringArray rootAlways { "version", "sampleRate", "saved", "trackCount" };
    const juce::StringArray rootAll { "version", "sampleRate", "saved", "trackCount", "beatsPerBar", "tempoBpm", "rhythmStyle", "rhythmOn", "loopBars" };
    const juce::StringArray trackAlways { "index", "file", "lengthSamples", "lengthSeconds", "channels", "inputSource", "inputSourceName", "gain",
                                          "muted", "fxDriveOn", "fxFilterOn", "fxDelayOn", "fxReverbOn", "fxDrive", "fxFilter", "fxDelayMix",
                                          "fxDelayFeedback", "fxDelayTime", "fxReverbMix", "fxReverbSize" };
    auto trackAll = trackAlways;
    trackAll.addArray (juce::StringArray { "midiInDeviceId", "midiInChannel", "midiOutDeviceId", "midiOutChannel", "beats", "midiFile" });

    ProjectSnapshot plain;
    plain.sampleRate = 48000.0;
    plain.tracks.push_back (makeTrack (0, 2, 8));
    plain.tracks.back().muted = false;

    ProjectSnapshot full;
    full.sampleRate = 48000.0;
    full.beatsPerBar = 4;
    full.tempoBpm = 120.0;
    full.rhythmStyle = "rock";
    full.rhythmOn = true;
    full.loopBars = 2;
    full.tracks.push_back (richTrack());

    const std::tuple<const char*, const ProjectSnapshot*, juce::StringArray, juce::StringArray> cases[] = {
        { "conditionals absent", &plain, rootAlways, trackAlways },
        { "conditionals present", &full, rootAll, trackAll },
    };

    for (const auto& [name, snapshot, rootNames, trackNames] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = writeSnapshotXml (*snapshot);

        for (const auto& [path, expected] : { std::pair { juce::String ("/brambletune-project"), rootNames },
                                              std::pair { juce::String ("/brambletune-project/tracks/track[1]"), trackNames } })
        {
            // Asks for one position more than expected: with 4 names the loop runs to 5, so a
            // surplus attribute turns up as a fifth name, where a loop to 4 would miss one at the
            // end. The file's path goes in as $0, so the shell does not split or expand it.
            juce::String script = "for i in $(seq 1 " + juce::String (expected.size() + 1) + "); do xmllint --xpath \"name(" + path
                                  + "/@*[$i])\" \"$0\"; echo; done";
            const auto run = bramble::test::runTool ({ "/bin/sh", "-c", script, file.getFullPathName() });
            auto names = juce::StringArray::fromLines (run.output.trimEnd());
            names.removeEmptyStrings();
            EXPECT_EQ (names.joinIntoString (" "), expected.joinIntoString (" ")) << path;
        }
    }

    const auto text = writeSnapshotXml (full).loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("sampleRate=\"48000.0\""));
    EXPECT_TRUE (text.contains ("inputSourceName=\"Inputs 2 + 3\""));

    const auto saved = buildProjectXml (plain)->getStringAttribute ("saved").toStdString();
    // The time changes from run to run, so its form is checked: milliseconds, then Z or an offset
    // such as +02:00. regex_match needs the whole string to fit.
    EXPECT_TRUE (std::regex_match (saved, std::regex (R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d))"))) << saved;
}

TEST (ProjectXml, ReadsHandWrittenAndOlderFiles)
{
    const auto track = [] (const juce::String& attributes) { return "<track " + attributes + "/>"; };

    struct Case
    {
        const char* name;
        juce::String text;
        int defaultTrackCount;
        std::function<void (const ProjectMetadata&)> check;
    };

    // The default track count fills in for a missing attribute alone: without trackCount the
    // result is 2 or 1 as passed in, yet trackCount='0' gives 1 with a default of 2.
    const Case cases[] = {
        { "no trackCount, no tracks", project (""), 2, [] (const auto& m) { EXPECT_EQ (m.trackCount, 2); } },
        { "no trackCount, state blob", project (""), 1, [] (const auto& m) { EXPECT_EQ (m.trackCount, 1); } },
        { "trackCount 0", project ("trackCount='0'"), 2, [] (const auto& m) { EXPECT_EQ (m.trackCount, 1); } },
        { "no tracks element", "<brambletune-project trackCount='3'/>", 2,
          [] (const auto& m) {
              EXPECT_EQ (m.trackCount, 3);
              EXPECT_TRUE (m.tracks.empty());
          } },
        { "tag case ignored", "<BrambleTune-Project trackCount='3'><TRACKS><Track index='1'/></TRACKS></BrambleTune-Project>", 2,
          [] (const auto& m) { EXPECT_EQ (m.tracks.size(), 1u); } },
        { "missing or zero index dropped, index 7 raises trackCount",
          project ("trackCount='2'", track ("") + track ("index='0'") + track ("index='7'")), 2,
          [] (const auto& m) {
              // Of the three tracks, the one without an index and the one with index 0 are
              // dropped. Index 7 becomes 6 in memory and needs 7 tracks, so the written count of 2
              // is raised.
              ASSERT_EQ (m.tracks.size(), 1u);
              EXPECT_EQ (m.tracks[0].index, 6);
              EXPECT_EQ (m.trackCount, 7);
          } },
        { "absent track attributes keep their defaults", project ("", track ("index='1'")), 2,
          [] (const auto& m) {
              ASSERT_EQ (m.tracks.size(), 1u);
              const TrackMetadata defaults;
              auto t = m.tracks[0];
              t.index = -1;
              EXPECT_EQ (t.gain, defaults.gain);
              EXPECT_EQ (t.fxFilter, defaults.fxFilter);
              EXPECT_EQ (t.fxDelayTime, defaults.fxDelayTime);
              EXPECT_EQ (t.inputSource, -1);
              EXPECT_EQ (t.midiInChannel, 0);
              EXPECT_TRUE (t.midiInDeviceId.isEmpty() && t.file.isEmpty() && t.midiFile.isEmpty());
          } },
        { "flags as the XML library reads them", project ("rhythmOn=' yes'", track ("index='1' muted='true'") + track ("index='2' muted='0'")), 2,
          [] (const auto& m) {
              // juce::XmlElement skips leading white space and judges a flag by its first
              // character, so ' yes' and 'true' are true and '0' is false.
              EXPECT_TRUE (m.rhythmOn);
              EXPECT_TRUE (m.tracks[0].muted);
              EXPECT_FALSE (m.tracks[1].muted);
          } },
        { "rhythmOn false", project ("rhythmOn='false'"), 2, [] (const auto& m) { EXPECT_FALSE (m.rhythmOn); } },
        { "older bars and beatsPerBar", project ("", track ("index='1' bars='2' beatsPerBar='3'") + track ("index='2' beats='8' bars='5' beatsPerBar='4'")), 2,
          [] (const auto& m) {
              // Without beats, the length is bars times beatsPerBar: 2 * 3 = 6. The second track
              // has beats, so 8 stands and its 5 * 4 = 20 is ignored. The root names no
              // beatsPerBar here, so the first track's 3 is taken and not the second's 4.
              EXPECT_EQ (m.tracks[0].beats, 6);
              EXPECT_EQ (m.tracks[1].beats, 8);
              EXPECT_EQ (m.beatsPerBar, 3);
          } },
        { "the root's beatsPerBar wins", project ("beatsPerBar='5'", track ("index='1' bars='2' beatsPerBar='3'")), 2,
          [] (const auto& m) { EXPECT_EQ (m.beatsPerBar, 5); } },
        { "written sizes", project ("", track ("index='1' fileBytes='123456789012' midiFileBytes='-5'")), 2,
          [] (const auto& m) {
              // Past the 32-bit range, so the size has to be held in 64 bits. A negative size is
              // read as -1, the same as one not written.
              EXPECT_EQ (m.tracks[0].fileBytes, 123456789012);
              EXPECT_EQ (m.tracks[0].midiFileBytes, -1);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto m = readText (c.text, c.defaultTrackCount);
        ASSERT_TRUE (m.ok) << m.error;
        c.check (m);
    }
}

TEST (ProjectXml, ClampsOrReplacesValuesOutOfRange)
{
    struct Case
    {
        juce::String rootAttributes, trackAttributes;
        std::function<void (const ProjectMetadata&, const TrackMetadata&)> check;
    };

    // Numbers too big for an int must saturate and not wrap: -2147483649 wrapped to 32 bits would
    // be 2147483647 and clamp to 64, but 1 is expected.
    const Case cases[] = {
        { "trackCount='2000000000'", "", [] (const auto& m, const auto&) { EXPECT_EQ (m.trackCount, 64); } },
        { "trackCount='99999999999'", "", [] (const auto& m, const auto&) { EXPECT_EQ (m.trackCount, 64); } },
        { "trackCount='-2147483649'", "", [] (const auto& m, const auto&) { EXPECT_EQ (m.trackCount, 1); } },
        { "trackCount='2'", "index='64'", [] (const auto& m, const auto& t) { EXPECT_EQ (m.trackCount, 64);
              // Index 64 is the last one allowed: it becomes 63 and raises the count from 2 to 64.
              // One more is refused, as the test of bad files shows.
              EXPECT_EQ (t.index, 63); } },
        { "sampleRate='0' tempoBpm='1e9' beatsPerBar='1000' loopBars='-3'", "",
          [] (const auto& m, const auto&) {
              EXPECT_EQ (m.sampleRate, 0.0);
              EXPECT_EQ (m.tempoBpm, 999.0);
              EXPECT_EQ (m.beatsPerBar, 16);
              EXPECT_EQ (m.loopBars, 0);
          } },
        { "sampleRate='nan' tempoBpm='5' loopBars='1000'", "",
          [] (const auto& m, const auto&) {
              // A rate that is not a number reads as 0.0, the same as a written 0. A tempo of 5 is
              // lifted to 20, but a tempo of 0 stays 0 in the next case, so 0 is let through
              // although it lies outside the range of 20 to 999.
              EXPECT_EQ (m.sampleRate, 0.0);
              EXPECT_EQ (m.tempoBpm, 20.0);
              EXPECT_EQ (m.loopBars, 64);
          } },
        { "tempoBpm='0'", "", [] (const auto& m, const auto&) { EXPECT_EQ (m.tempoBpm, 0.0); } },
        { "tempoBpm='nan'", "", [] (const auto& m, const auto&) { EXPECT_EQ (m.tempoBpm, 0.0); } },
        { "", "gain='nan'", [] (const auto&, const auto& t) { EXPECT_EQ (t.gain, 1.0f); } },
        { "", "gain='inf'", [] (const auto&, const auto& t) { EXPECT_EQ (t.gain, 4.0f); } },
        { "", "gain='-1e308'", [] (const auto&, const auto& t) { EXPECT_EQ (t.gain, 0.0f); } },
        { "", "gain='1e400'", [] (const auto&, const auto& t) { EXPECT_EQ (t.gain, 4.0f); } },
        { "", "gain='3.0'", [] (const auto&, const auto& t) { EXPECT_EQ (t.gain, 3.0f); } },
        { "", "gain='7.5'", [] (const auto&, const auto& t) { EXPECT_EQ (t.gain, 4.0f); } },
        { "", "fxDrive='nan' fxFilter='inf' fxDelayMix='-1e308' fxReverbSize='1e308'",
          [] (const auto&, const auto& t) {
              // The effect settings treat these values unlike gain: -1e308 clamps gain to 0 but
              // gives fxDelayMix 0.35. Both 1e308 values are finite as doubles yet beyond a
              // float's range of about 3.4e38, and they are replaced like nan and inf.
              EXPECT_EQ (t.fxDrive, 0.3f);
              EXPECT_EQ (t.fxFilter, -0.5f);
              EXPECT_EQ (t.fxDelayMix, 0.35f);
              EXPECT_EQ (t.fxReverbSize, 0.5f);
          } },
        { "", "fxDrive='2' fxFilter='-3' fxDelayFeedback='1' fxDelayTime='9' fxReverbMix='-0.5'",
          [] (const auto&, const auto& t) {
              EXPECT_EQ (t.fxDrive, 1.0f);
              EXPECT_EQ (t.fxFilter, -1.0f);
              EXPECT_EQ (t.fxDelayFeedback, 0.9f);
              EXPECT_EQ (t.fxDelayTime, 4);
              EXPECT_EQ (t.fxReverbMix, 0.0f);
          } },
        { "", "inputSource='-2147483648' midiInChannel='99' midiOutChannel='-1' beats='-8' lengthSamples='-5'",
          [] (const auto&, const auto& t) {
              // The lowest int is replaced with -1, while -4000000 in the next case is kept, so
              // negative sources are accepted down to some bound between the two.
              EXPECT_EQ (t.inputSource, -1);
              EXPECT_EQ (t.midiInChannel, 16);
              EXPECT_EQ (t.midiOutChannel, 0);
              EXPECT_EQ (t.beats, 0);
              EXPECT_EQ (t.lengthSamples, 0);
          } },
        { "", "inputSource='-4000000' beats='20000' lengthSamples='99999999999'",
          [] (const auto&, const auto& t) {
              EXPECT_EQ (t.inputSource, -4000000);
              EXPECT_EQ (t.beats, 10000);
              // Larger than an int, so the length saturates at its maximum; keeping the low 32
              // bits would give 1215752191.
              EXPECT_EQ (t.lengthSamples, std::numeric_limits<int>::max());
          } },
        // Device ids reach the settings: one longer than any device's is dropped.
        { "", "midiInDeviceId='" + juce::String::repeatedString ("d", 300000) + "' midiOutDeviceId='" + juce::String::repeatedString ("o", 256) + "'",
          [] (const auto&, const auto& t) {
              EXPECT_TRUE (t.midiInDeviceId.isEmpty());
              EXPECT_EQ (t.midiOutDeviceId, juce::String::repeatedString ("o", 256));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.rootAttributes + " | " + c.trackAttributes.substring (0, 200)).toStdString());
        // A track without an index is dropped on reading, and the size check below would then find
        // no track.
        const auto attributes = c.trackAttributes.contains ("index=") ? c.trackAttributes : "index='1' " + c.trackAttributes;
        const auto m = readText (project (c.rootAttributes, "<track " + attributes + "/>"));
        ASSERT_TRUE (m.ok) << m.error;
        ASSERT_EQ (m.tracks.size(), 1u);
        c.check (m, m.tracks[0]);
    }
}

TEST (ProjectXml, IgnoresFileNamesThatLeaveTheFolder)
{
    // Names that lead out of the project folder or into a sub-folder. The form ~/x counts as an
    // absolute path to juce::File, and the backslash form is refused although a backslash is an
    // ordinary character in a Linux file name.
    for (const auto* name : { "../x.wav", "/tmp/x.wav", "~/x", "sub/x.wav", "sub\\x.wav", "..", "." })
    {
        SCOPED_TRACE (name);
        auto e = juce::XmlElement ("track");
        e.setAttribute ("index", 1);
        e.setAttribute ("file", name);
        e.setAttribute ("midiFile", name);
        // The header is left off because this text goes into the middle of a document, where an
        // XML declaration is not allowed.
        const auto m = readText (project ("", e.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine())));
        ASSERT_EQ (m.tracks.size(), 1u);
        EXPECT_TRUE (m.tracks[0].file.isEmpty());
        EXPECT_TRUE (m.tracks[0].midiFile.isEmpty());
    }

    // Plain names must still pass, a space included; a reader that dropped all names would satisfy
    // the loop above.
    const auto m = readText (project ("", "<track index='1' file='track-01.wav' midiFile='my loop.mid'/>"));
    EXPECT_EQ (m.tracks[0].file, "track-01.wav");
    EXPECT_EQ (m.tracks[0].midiFile, "my loop.mid");
}

TEST (ProjectXml, RefusesBadFilesWithAClearMessage)
{
    // levels counts the root and the tracks element, so levels - 2 elements are added: 17 gives 15
    // of them and goes one over the limit of 16.
    const auto nested = [] (int levels) { return project ("", juce::String::repeatedString ("<a>", levels - 2) + juce::String::repeatedString ("</a>", levels - 2)); };

    // The comment's text alone has kMaxProjectXmlBytes characters, so the markup around it takes
    // the file over the limit. The document is otherwise well formed.
    const auto huge = project ("", "<!--" + juce::String::repeatedString ("x", (int) kMaxProjectXmlBytes) + "-->");

    // A track index above 64 is refused, though a trackCount above 64 is clamped. The message
    // quotes 99999999999 in full, so the number must not be squeezed into an int before it is
    // reported.
    const std::pair<juce::String, juce::String> cases[] = {
        { "", "not a Brambletune project XML" },
        { "not xml at all", "not a Brambletune project XML" },
        { "<other-root/>", "not a Brambletune project XML" },
        { huge, "larger than 1 MiB" },
        { nested (17), "nested deeper than 16" },
        { nested (30000), "nested deeper than" },
        { project ("", "<track index='1'><?x?>text</track>"), "processing instruction" },
        { project ("", "<!ELEMENT b>"), "declaration" },
        { project ("rhythmStyle='@'"), "UTF-8" },
        { project ("", "<track index='65'/>"), "project lists track 65; at most 64 tracks are supported" },
        { project ("", "<track index='99999999999'/>"), "project lists track 99999999999; at most 64 tracks are supported" },
    };

    for (const auto& [text, error] : cases)
    {
        SCOPED_TRACE (error);
        const auto file = makeScratchFolder ("bad").getChildFile ("project.xml");
        auto bytes = text.toStdString();

        // A stray byte that is no UTF-8.
        if (const auto at = bytes.find ('@'); at != std::string::npos)
            bytes[at] = '\xff';

        // replaceWithData with no bytes deletes the file in JUCE, and the load would then report a
        // missing file and not a bad one.
        if (bytes.empty())
            file.create();
        else
            file.replaceWithData (bytes.data(), bytes.size());

        const auto m = loadProjectMetadata (file, 2);
        EXPECT_FALSE (m.ok);
        EXPECT_TRUE (m.error.contains (error)) << m.error;
        EXPECT_TRUE (m.tracks.empty());
        EXPECT_EQ (m.projectFile, file);
    }

    // The deepest nesting still accepted, one level short of the 17 refused above.
    EXPECT_TRUE (readText (nested (16)).ok);

    const auto folder = makeScratchFolder ("folder");
    for (const auto& missing : { folder.getChildFile ("absent.xml"), folder })
    {
        const auto m = loadProjectMetadata (missing, 2);
        EXPECT_FALSE (m.ok);
        EXPECT_EQ (m.error, "project file does not exist");
        EXPECT_EQ (m.projectFile, missing);
    }

    EXPECT_EQ (readText ("<other-root/>").error, "not a Brambletune project XML");
}

} // namespace
