/*
 * Exercises the planning of a project load, which settles for each track what would be read and
 * what the whole costs, before any audio is loaded. The helpers write small audio files, some with
 * headers that overstate their content, and a project.xml that names them. The table test parses
 * that XML into metadata, hands it with a folder and limits to the planner, and compares the
 * resulting entries. The remaining tests check the budget arithmetic and that the memory figures
 * respect the process's resource limits.
 */
#include "ProjectTestTools.h"
#include "engine/LoopEngine.h"
#include "projects/ProjectLoadPlan.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
namespace PP = bramble::ProjectPersistence;
using Source = PP::EntryLoad::Source;

constexpr double kRate = 48000.0;
// Ten seconds at kRate; kInitial below is one second. Fixtures of 4800 or 9600 samples therefore
// stay under both.
constexpr int kMaxLoop = 480000;
constexpr int kInitial = 48000;
// The cast comes before the shift because 1 << 31 does not fit a 32-bit int. One less than this,
// 2147483647, is also the length that the track lines state.
constexpr juce::int64 kFrames31 = (juce::int64) 1 << 31;

PP::LoadLimits limitsWithBudget (juce::int64 budget)
{
    PP::LoadLimits limits;
    limits.maxLoopSamples = kMaxLoop;
    limits.initialLoopSamples = kInitial;
    limits.channels = 2;
    limits.budgetBytes = budget;
    return limits;
}

// 2^40 bytes, far more than the small fixtures cost, so in cases using it the lengths are decided
// by files and loop limits, not by the budget.
const auto kAmple = limitsWithBudget ((juce::int64) 1 << 40);

void writeWav (const juce::File& file, int channels, int samples)
{
    // FileOutputStream appends when the file already exists, so a case must use a name that is not
    // yet in its folder. The ASSERT below leaves only this helper; the caller carries on.
    std::unique_ptr<juce::OutputStream> out = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (PP::writeWavToStream (out, bramble::test::makeAudio (channels, samples), kRate));
}

void writeFlacSilence (const juce::File& file, int samples)
{
    juce::FlacAudioFormat flac;
    // A raw pointer because a successfully created writer takes ownership of the stream.
    // Destroying the writer at the end of the function is what finishes the file, so it must not
    // be read before this returns.
    auto* stream = new juce::FileOutputStream (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream, kRate, 2, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();

    // Writes one-second blocks, the last one shortened to what remains: 960000 samples take 20
    // full blocks.
    for (int done = 0; done < samples; done += silence.getNumSamples())
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (silence, 0, std::min (silence.getNumSamples(), samples - done)));
}

void putBigEndian (juce::MemoryOutputStream& out, juce::uint32 value)
{
    out.writeIntBigEndian ((int) value);
}

/** A 16-bit stereo AIFF whose COMM chunk claims frames while its sound chunk holds dataBytes. */
void writeLyingAiff (const juce::File& file, juce::uint32 frames, int dataBytes)
{
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    // The FORM size counts all that follows it: the AIFF tag, COMM header and body, SSND header,
    // its two leading fields, then the samples. With 16 data bytes that is 62, and the 8 bytes of
    // FORM header make a file of 70.
    putBigEndian (out, (juce::uint32) (4 + 8 + 18 + 8 + 8 + dataBytes));
    out.write ("AIFF", 4);
    out.write ("COMM", 4);
    // COMM's body is 2 bytes of channels, 4 of frames, 2 of bit depth and 10 of sample rate. Only
    // the frame count is untrue; the sizes stay consistent, so the file still parses.
    putBigEndian (out, 18);
    out.writeShortBigEndian (2);
    putBigEndian (out, frames);
    out.writeShortBigEndian (16);
    const juce::uint8 rate48k[10] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };
    out.write (rate48k, sizeof (rate48k));
    out.write ("SSND", 4);
    putBigEndian (out, (juce::uint32) (8 + dataBytes));
    // SSND's offset and block size, both zero. They are the 8 added to dataBytes in the chunk size
    // above.
    putBigEndian (out, 0);
    putBigEndian (out, 0);

    for (int i = 0; i < dataBytes; ++i)
        out.writeByte ((char) i);

    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
}

/** A WAV whose data chunk claims 4 GB; only `frames` follow. */
void writeLyingWav (const juce::File& file, int frames)
{
    // Starts from a valid file so that the data chunk's size is the one field that is wrong.
    writeWav (file, 2, frames);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    auto* data = static_cast<char*> (bytes.getData());

    // Starts past the 12-byte RIFF/WAVE header and goes byte by byte, so chunks ahead of the data
    // chunk need no parsing. The bound keeps both the id and the size field inside the buffer.
    for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
    {
        if (std::memcmp (data + i, "data", 4) == 0)
        {
            // WAV sizes are little-endian, hence the swap on big-endian hosts only.
            const auto claimed = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0xfffffff0);
            std::memcpy (data + i + 4, &claimed, 4);
            // Stopping at the first match keeps sample bytes that happen to spell the same id from
            // being overwritten.
            break;
        }
    }

    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// The attributes go in unescaped, so callers must pass well-formed name="value" pairs.
juce::String trackLine (int index, const juce::String& attributes)
{
    return "<track index=\"" + juce::String (index) + "\" " + attributes + "/>";
}

// Goes through real XML and the real parser, so the planner gets metadata as a load would produce
// it. Lines keep their order, which the expected entries rely on.
PP::ProjectMetadata readProject (const juce::File& folder, const juce::StringArray& tracks)
{
    const auto xml = folder.getChildFile ("project.xml");
    xml.replaceWithText ("<brambletune-project version=\"1\" sampleRate=\"48000\"><tracks>" + tracks.joinIntoString ("")
                         + "</tracks></brambletune-project>");
    return PP::loadProjectMetadata (xml, 2);
}
} // namespace

//==============================================================================
TEST (ProjectLoadPlan, EveryTrackIsBoundedByWhatItsFileHoldsAndTheSumByTheBudget)
{
    // The defaults describe an ordinary readable track, so rows spell out only what differs: {
    // none, 0, true, true } is unreadable, and a fifth value of true marks it missing.
    struct Expected
    {
        Source source;
        int lengthSamples;
        bool installed = true;
        bool unreadable = false;
        bool missing = false;
    };

    // One row of the table. make creates the files in the folder it is given and returns the track
    // lines; entries holds one item per line, in order; an empty noteOfFirst demands that the
    // first entry has no note.
    struct Case
    {
        const char* what;
        std::function<juce::StringArray (const juce::File& folder)> make;
        PP::LoadLimits limits;
        bool ok;
        std::vector<Expected> entries;
        juce::String noteOfFirst;
    };

    // Both helpers state the greatest 32-bit length, so a shorter result must come from the file
    // or the limits. The case lambdas capture them by reference, so they have to outlive the
    // table.
    const auto stated = [] (int index) { return trackLine (index, "lengthSamples=\"2147483647\""); };
    const auto withFile = [] (int index, const char* file) { return trackLine (index, "file=\"" + juce::String (file) + "\" lengthSamples=\"2147483647\""); };

    std::vector<Case> cases = {
        { "64 tracks of the greatest length and no audio: nothing is made, each is missing",
          [&] (const juce::File&) {
              // The budget of a single byte passes only if these 64 entries together cost
              // practically nothing, whatever length they state.
              juce::StringArray lines;

              for (int i = 1; i <= 64; ++i)
                  lines.add (stated (i));

              return lines;
          },
          limitsWithBudget (1),
          true,
          std::vector<Expected> (64, Expected { Source::none, 0, true, false, true }),
          "Track 1: audio missing, and no loop of the project is there to give it a length; left empty" },
        { "a missing file beside one that is there: silence no longer than the loop that is there",
          [&] (const juce::File& folder) {
              writeWav (folder.getChildFile ("t.wav"), 2, 4800);
              return juce::StringArray { stated (1), withFile (2, "t.wav") };
          },
          kAmple,
          true,
          { { Source::silence, 4800 }, { Source::audio, 4800 } },
          "Track 1: audio missing, restored as silent loop of 4800 samples (project.xml states 2147483647; the longest loop there "
          "holds 4800)" },
        { "a missing file whose unreadable file an earlier load kept stays unreadable",
          [&] (const juce::File& folder) {
              writeWav (folder.getChildFile ("t.wav"), 2, 4800);
              // track-01.wav itself is not written. The kept sibling is what turns the entry into
              // an unreadable one, instead of the 4800 samples of silence the previous case
              // expects.
              folder.getChildFile ("track-01.unreadable.wav").replaceWithText ("damaged");
              return juce::StringArray { withFile (1, "track-01.wav"), withFile (2, "t.wav") };
          },
          kAmple,
          true,
          { { Source::none, 0, true, true }, { Source::audio, 4800 } },
          {} },
        { "a 70-byte AIFF claiming 2^31 - 1 frames holds 4",
          [&] (const juce::File& folder) {
              // A 16-bit stereo frame takes 4 bytes, so 16 data bytes hold 4 frames.
              writeLyingAiff (folder.getChildFile ("a.aiff"), (juce::uint32) (kFrames31 - 1), 16);
              EXPECT_EQ (folder.getChildFile ("a.aiff").getSize(), 70);
              return juce::StringArray { withFile (1, "a.aiff") };
          },
          kAmple,
          true,
          { { Source::audio, 4 } },
          {} },
        { "a WAV whose data chunk claims 4 GB holds what follows",
          [&] (const juce::File& folder) {
              writeLyingWav (folder.getChildFile ("w.wav"), 1000);
              return juce::StringArray { withFile (1, "w.wav") };
          },
          kAmple,
          true,
          { { Source::audio, 1000 } },
          {} },
        { "a FLAC of long silence is real content: the engine's maximum",
          [&] (const juce::File& folder) {
              // 960000 samples of silence compress to very little, so a small file is no proof of
              // a false length here. The result is cut to kMaxLoop, 480000.
              writeFlacSilence (folder.getChildFile ("s.flac"), 2 * kMaxLoop);
              return juce::StringArray { withFile (1, "s.flac") };
          },
          kAmple,
          true,
          { { Source::audio, kMaxLoop } },
          {} },
        { "... and bounded by the budget",
          [&] (const juce::File& folder) {
              // Two different tracks naming one file are both charged. The budget equals their two
              // trackLoadBytes, 15360000 bytes, and must still be exceeded, so the plan has to
              // count something beyond those.
              writeFlacSilence (folder.getChildFile ("s.flac"), 2 * kMaxLoop);
              return juce::StringArray { withFile (1, "s.flac"), withFile (2, "s.flac") };
          },
          limitsWithBudget (2 * PP::trackLoadBytes (kAmple, kMaxLoop)),
          false,
          { { Source::audio, kMaxLoop }, { Source::audio, kMaxLoop } },
          {} },
        { "the same track 200 times: only its last entry is read, counted once",
          [&] (const juce::File& folder) {
              // All 200 lines carry index 1. The budget has room for one track plus 76800 bytes,
              // so charging each duplicate would overrun it.
              writeWav (folder.getChildFile ("t.wav"), 2, 4800);
              juce::StringArray lines;

              for (int i = 0; i < 200; ++i)
                  lines.add (withFile (1, "t.wav"));

              return lines;
          },
          limitsWithBudget (PP::trackLoadBytes (kAmple, 4800) + 2 * 2 * 4800 * 4),
          true,
          [] {
              std::vector<Expected> e (200, Expected { Source::audio, 4800, false });
              e.back().installed = true;
              return e;
          }(),
          {} },
        { "the stated length cuts a longer file; an empty or unreadable file gives nothing",
          [&] (const juce::File& folder) {
              writeWav (folder.getChildFile ("t.wav"), 1, 9600);
              folder.getChildFile ("empty.wav").replaceWithText ("");
              folder.getChildFile ("text.wav").replaceWithText ("no audio here");
              ::mkfifo (folder.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), 0600);
              // The pipe has no writer, and a plain blocking open for reading would wait for one
              // indefinitely, so this case would hang if the planner opened it that way.
              return juce::StringArray { trackLine (1, "file=\"t.wav\" lengthSamples=\"4800\""), withFile (2, "empty.wav"),
                                         withFile (3, "text.wav"), withFile (4, "pipe.wav") };
          },
          kAmple,
          true,
          { { Source::audio, 4800 }, { Source::none, 0, true, true }, { Source::none, 0, true, true }, { Source::none, 0, true, true } },
          {} },
        { "a file of another size than recorded is taken as found",
          [&] (const juce::File& folder) {
              // The recorded 12 bytes do not match the file, so the stated 4800 is disregarded too
              // and all 9600 samples count. Without fileBytes, the case above is cut to 4800.
              writeWav (folder.getChildFile ("t.wav"), 2, 9600);
              return juce::StringArray { trackLine (1, "file=\"t.wav\" lengthSamples=\"4800\" fileBytes=\"12\"") };
          },
          kAmple,
          true,
          { { Source::audio, 9600 } },
          "Track 1: audio file does not match project.xml (interrupted save); loaded as found" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = bramble::test::makeScratchFolder ("load-plan");
        // make runs while the argument is evaluated, so the audio files exist before project.xml
        // is written.
        const auto metadata = readProject (folder, c.make (folder));
        ASSERT_TRUE (metadata.ok) << metadata.error;

        const auto plan = PP::planProjectLoad (metadata, folder, c.limits);
        EXPECT_EQ (plan.ok, c.ok) << plan.error;
        // Ties the verdict to the sum: a plan is accepted exactly when its bytes fit the budget,
        // and the next check wants the amount quoted in the error only on refusal.
        EXPECT_EQ (plan.bytes <= c.limits.budgetBytes, c.ok) << plan.bytes;
        EXPECT_EQ (plan.error.contains (PP::describeBytes (plan.bytes)), ! c.ok) << plan.error;
        // Fatal, because the loop below indexes both vectors by the same k.
        ASSERT_EQ (plan.entries.size(), c.entries.size());

        for (size_t k = 0; k < c.entries.size(); ++k)
        {
            SCOPED_TRACE ((int) k);
            EXPECT_EQ (plan.entries[k].source, c.entries[k].source) << plan.entries[k].skipReason;
            EXPECT_EQ (plan.entries[k].lengthSamples, c.entries[k].lengthSamples);
            EXPECT_EQ (plan.entries[k].installed, c.entries[k].installed);
            EXPECT_EQ (plan.entries[k].unreadable, c.entries[k].unreadable);
            EXPECT_EQ (plan.entries[k].missing, c.entries[k].missing);
        }

        EXPECT_EQ (plan.entries.front().note, c.noteOfFirst);
    }
}

TEST (ProjectLoadPlan, TheBudgetIsHalfTheFreeMemoryAndAtMostEveryTrackAtItsLongest)
{
    const auto most = (juce::int64) LoopEngine::kMaxTracks * PP::trackLoadBytes (kAmple, kMaxLoop);

    // 10 samples are charged as the initial 48000, giving 768000 bytes; a length above that floor
    // is charged as it is, 7680000 for kMaxLoop.
    EXPECT_EQ (PP::trackLoadBytes (kAmple, 10), 2 * 2 * (juce::int64) kInitial * 4);
    EXPECT_EQ (PP::trackLoadBytes (kAmple, kMaxLoop), 2 * 2 * (juce::int64) kMaxLoop * 4);
    EXPECT_EQ (PP::loadBudgetBytes (kAmple, 1000), 500);
    // Half of 4 * most is 2 * most, so the cap decides; with 1000 bytes free, the halving does.
    EXPECT_EQ (PP::loadBudgetBytes (kAmple, 4 * most), most);
    EXPECT_GT (PP::availableMemoryBytes(), 0);
}

TEST (ProjectLoadPlan, TheFreeMemoryIsBoundedByTheProcesssLimits)
{
    constexpr juce::int64 kHeadroom = (juce::int64) 512 << 20;

    for (const auto resource : { RLIMIT_AS, RLIMIT_DATA })
    {
        SCOPED_TRACE (resource == RLIMIT_AS ? "address space" : "data");
        // The callback fills these by reference, so it has to run in this process for the checks
        // below to see the readings.
        juce::int64 headroom = 0, available = 0;
        const auto run = bramble::test::runUnderSoftLimit (resource, kHeadroom, [&] {
            headroom = PP::processLimitHeadroomBytes();
            available = PP::availableMemoryBytes();
        });

        // Skipping leaves the whole test, so a low hard limit on the address space means the data
        // limit is not tried either.
        if (run == bramble::test::LimitedRun::hardLimitTooLow)
            GTEST_SKIP() << "the hard limit is below what the test sets";

        ASSERT_EQ (run, bramble::test::LimitedRun::ran);

        // Other threads may map a little meanwhile.
        EXPECT_LE (headroom, kHeadroom);
        // The lower bound rules out a reading of zero or one unrelated to the limit, with 256 MB
        // of slack for memory mapped in between.
        EXPECT_GT (headroom, kHeadroom / 2);
        EXPECT_LE (available, headroom);
    }
}
