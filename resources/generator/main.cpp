// Synthesises the compiled-in drum recordings as Ogg Vorbis files and writes the C++ source
// that embeds them with a resource table. Output depends only on this program: fixed seeds,
// fixed stream serials and no time stamps, so two runs give byte-identical files. Files given
// with --embed (the icons) join the table as they are, named after the file: "play.svg" is
// "play_svg".
//
//   bramble_sample_generator --out DIR [--source FILE] [--embed FILE]... [--demo-wav DIR] [--threads N]
//                            [--measure]
//
// --measure prints the measures of the generated recordings, kit by kit.

#include "Catalogue.h"
#include "DemoWriter.h"
#include "MeasureReport.h"
#include "OggCodec.h"
#include "SoundMeasures.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace gen;

constexpr float kQualities[] = { 0.3f, 0.5f, 0.7f, 0.9f };
constexpr double kMaxStartStep = 0.04; // of the peak
constexpr double kTopPeakDb = -1.5;
constexpr double kLayerRangeDb = 6.0; // softest layer's loudness below the top layer's
constexpr float kPeakLimit = 0.93f; // decoded peak must stay below -0.5 dBFS (0.944)
constexpr double kFadeInSeconds = 0.0003; // the stroke's contact: no step at the first frame
constexpr double kEndDb = -49.0; // a file's closing fade starts once it is this far down
constexpr double kMinSeconds = 0.12;

std::uint64_t fnv1a64 (const void* data, std::size_t size)
{
    auto hash = 0xcbf29ce484222325ULL;
    const auto* bytes = static_cast<const unsigned char*> (data);

    for (std::size_t i = 0; i < size; ++i)
    {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }

    return hash;
}

std::uint64_t hashText (const std::string& s) { return fnv1a64 (s.data(), s.size()); }

struct Recording
{
    const StemDef* def = nullptr;
    int layer = 1;
    int roundRobin = 1;
    std::string name;
    Bytes ogg;
    Planar decoded;
    int decodedRate = 0;
    bool ok = false;
};

Channel renderDry (const Recording& r, const std::string& seed)
{
    const auto& def = *r.def;
    Take take;
    take.rate = def.rate;
    take.frames = static_cast<int> (def.seconds * def.rate);
    take.velocity = layerVelocity (r.layer, def.layers);
    take.identity = Random (hashText (def.stem));
    take.take = Random (hashText (seed));
    take.roundRobin = r.roundRobin - 1;
    take.roundRobins = def.roundRobins;
    return def.render (take);
}

/** The dry stroke in the room. A stereo stem with a correlation below 1 is heard by two
    microphones: the second side mixes in a second take of the same instrument. */
std::vector<Channel> renderInRoom (const Recording& r)
{
    const auto& def = *r.def;
    const auto left = renderDry (r, r.name);

    if (def.channels < 2 || def.correlation >= 1.0)
        return withRoom (left, def.room, def.channels, def.rate);

    auto right = renderDry (r, r.name + "/right");
    const auto other = std::sqrt (1.0 - def.correlation * def.correlation);

    for (std::size_t i = 0; i < right.size(); ++i)
        right[i] = def.correlation * left[i] + other * right[i];

    auto out = withRoom (left, def.room, 2, def.rate);
    out[1] = withRoom (right, def.room, 2, def.rate)[1];
    return out;
}

/** Where the closing fade starts: once the level in 25 ms windows has fallen kEndDb below its
    loudest window for good, at most at seven eighths of the longest file. */
std::size_t fadeStartFrame (const std::vector<Channel>& channels, double rate)
{
    const auto frames = channels[0].size();
    const auto window = static_cast<std::size_t> (0.025 * rate);
    std::vector<double> levels;

    for (std::size_t start = 0; start + window <= frames; start += window)
    {
        auto sum = 0.0;

        for (const auto& ch : channels)
            for (std::size_t i = start; i < start + window; ++i)
                sum += ch[i] * ch[i];

        levels.push_back (sum);
    }

    const auto loudest = levels.empty() ? 0.0 : *std::max_element (levels.begin(), levels.end());
    auto last = std::size_t { 0 };

    for (std::size_t w = 0; w < levels.size(); ++w)
        if (levels[w] > loudest * dbToGain (2.0 * kEndDb))
            last = w;

    const auto wanted = std::max ((last + 2) * window, static_cast<std::size_t> (kMinSeconds * rate));
    return std::min (wanted, frames - frames / 8);
}

Planar renderRecording (const Recording& r)
{
    const auto& def = *r.def;
    auto channels = renderInRoom (r);
    auto peak = 1.0e-12;

    for (auto& ch : channels)
    {
        auto dcBlock = OnePole::withCutoff (def.rate, 12.0);
        const auto fadeIn = std::max<std::size_t> (2, static_cast<std::size_t> (kFadeInSeconds * def.rate));

        for (std::size_t i = 0; i < ch.size(); ++i)
        {
            ch[i] = dcBlock.highPass (ch[i]);

            if (i < fadeIn)
                ch[i] *= 0.5 - 0.5 * std::cos (kPi * static_cast<double> (i) / static_cast<double> (fadeIn));
        }
    }

    // The file lasts until its sound has died away; the last eighth is a fade.
    const auto fadeStart = fadeStartFrame (channels, def.rate);
    const auto frames = fadeStart + fadeStart / 7;
    const auto fadeFrames = frames - fadeStart;

    for (auto& ch : channels)
    {
        ch.resize (frames);

        for (std::size_t i = fadeStart; i < frames; ++i)
            ch[i] *= 0.5 + 0.5 * std::cos (kPi * static_cast<double> (i - fadeStart) / static_cast<double> (fadeFrames));

        for (auto x : ch)
            peak = std::max (peak, std::abs (x));
    }

    // Strokes are balanced by loudness; only the loudest ones are held back by their peak.
    Planar out;

    for (const auto& ch : channels)
        out.emplace_back (ch.begin(), ch.end());

    const auto v = layerVelocity (r.layer, def.layers);
    const auto target = def.loudnessDb - kLayerRangeDb * (1.0 - v) / 0.7;
    const auto gain = std::min (dbToGain (target - measures::strokeLoudnessDb (out, def.rate)),
                                dbToGain (kTopPeakDb) / peak);

    for (auto& ch : out)
        for (auto& x : ch)
            x = static_cast<float> (x * gain);

    return out;
}

void makeRecording (Recording& r)
{
    auto audio = renderRecording (r);
    const auto serial = static_cast<int> (hashText (r.name) & 0x7fffffffu);

    // Lossy coding can overshoot the input's peak: scale down and encode again when it does.
    // Its noise before a stroke that opens the file can leave a step at the first frame: a
    // higher quality then spreads less of it.
    for (auto quality : kQualities)
        for (int attempt = 0; attempt < 6; ++attempt)
        {
            r.ogg = encodeVorbis (audio, r.def->rate, quality, serial);
            r.decoded = decodeVorbis (r.ogg, r.decodedRate);

            if (r.decoded.empty() || r.decoded[0].empty())
                return;

            const auto peak = static_cast<float> (measures::peakOf (r.decoded));

            if (peak < kPeakLimit)
            {
                r.ok = true;

                if (measures::startStep (r.decoded) <= kMaxStartStep)
                    return;

                break;
            }

            const auto gain = 0.9f / peak;

            for (auto& ch : audio)
                for (auto& x : ch)
                    x *= gain;
        }
}

bool writeFile (const std::filesystem::path& path, const void* data, std::size_t size)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (static_cast<const char*> (data), static_cast<std::streamsize> (size));
    return static_cast<bool> (out);
}

std::string fileNameFor (const std::string& resourceName)
{
    return resourceName.substr (0, resourceName.size() - 4) + ".ogg";
}

/** One row of the resource table: the file that is compiled in and its bytes. */
struct TableRow
{
    std::string name;
    std::filesystem::path file;
    const Bytes* bytes = nullptr;
};

bool readFile (const std::filesystem::path& path, Bytes& bytes)
{
    std::ifstream in (path, std::ios::binary);
    bytes.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    return static_cast<bool> (in) || in.eof();
}

/** "play.svg" -> "play_svg". */
std::string resourceNameForFile (const std::filesystem::path& file)
{
    auto name = file.filename().string();
    std::replace (name.begin(), name.end(), '.', '_');
    return name;
}

/** The embedding source: one .incbin per row in name order into a single blob, and the
    sorted table of names, offsets and sizes. Each row carries its file's hash so that the
    source text changes whenever a file does (compiler caches key on the text). */
bool writeSource (const std::filesystem::path& path, const std::vector<TableRow>& sorted)
{
    std::string text;
    text += "// Generated by bramble_sample_generator: the compiled-in drum recordings and icons. Do not edit.\n\n";
    text += "#include \"resources/BrambleResourceTable.h\"\n\n";
    text += "__asm__ (\"\\t.pushsection .rodata.bramble_resources,\\\"a\\\"\\n\"\n";
    text += "         \"\\t.balign 16\\n\"\n";
    text += "         \"\\t.globl bramble_resource_blob\\n\"\n";
    text += "         \"\\t.hidden bramble_resource_blob\\n\"\n";
    text += "         \"bramble_resource_blob:\\n\"\n";

    for (const auto& row : sorted)
    {
        const auto file = std::filesystem::absolute (row.file).string();

        if (file.find_first_of ("\"\\\n") != std::string::npos)
        {
            std::fprintf (stderr, "Unsupported characters in path: %s\n", file.c_str());
            return false;
        }

        text += "         \"\\t.incbin \\\"" + file + "\\\"\\n\"\n";
    }

    text += "         \"\\t.byte 0\\n\"\n";
    text += "         \"\\t.popsection\\n\");\n\n";
    text += "namespace bramble::resources::detail\n{\n\n";
    text += "const ResourceEntry kEntries[] = {\n";

    std::size_t offset = 0;

    for (const auto& row : sorted)
    {
        char line[256];
        std::snprintf (line, sizeof (line), "    { \"%s\", %zuu, %zuu }, // %016llx\n", row.name.c_str(), offset,
                       row.bytes->size(),
                       static_cast<unsigned long long> (fnv1a64 (row.bytes->data(), row.bytes->size())));
        text += line;
        offset += row.bytes->size();
    }

    text += "};\n\n";
    text += "const int kNumEntries = " + std::to_string (sorted.size()) + ";\n\n";
    text += "} // namespace bramble::resources::detail\n";
    return writeFile (path, text.data(), text.size());
}

int usage()
{
    std::fprintf (stderr, "usage: bramble_sample_generator --out DIR [--source FILE] [--embed FILE]... [--demo-wav DIR] [--threads N] [--measure]\n");
    return 2;
}

} // namespace

int main (int argc, char** argv)
{
    std::string outFolder, sourceFile, demoFolder;
    std::vector<std::filesystem::path> embedded;
    auto threads = static_cast<int> (std::max (1u, std::thread::hardware_concurrency()));
    auto measure = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];

        if (arg == "--measure")
        {
            measure = true;
            continue;
        }

        if (i + 1 >= argc)
            return usage();

        const std::string value = argv[++i];

        if (arg == "--out")
            outFolder = value;
        else if (arg == "--source")
            sourceFile = value;
        else if (arg == "--embed")
            embedded.emplace_back (value);
        else if (arg == "--demo-wav")
            demoFolder = value;
        else if (arg == "--threads")
            threads = std::max (1, std::atoi (value.c_str()));
        else
            return usage();
    }

    if (outFolder.empty())
        return usage();

    const auto started = std::chrono::steady_clock::now();
    std::vector<Recording> recordings;

    for (const auto& def : catalogue())
        for (int layer = 1; layer <= def.layers; ++layer)
            for (int rr = 1; rr <= def.roundRobins; ++rr)
            {
                Recording r;
                r.def = &def;
                r.layer = layer;
                r.roundRobin = rr;
                r.name = resourceName (def.stem, layer, rr);
                recordings.push_back (std::move (r));
            }

    // Longest recordings first, so the threads finish together.
    std::vector<std::size_t> order (recordings.size());

    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;

    std::stable_sort (order.begin(), order.end(), [&] (auto a, auto b) {
        return recordings[a].def->seconds * recordings[a].def->channels
               > recordings[b].def->seconds * recordings[b].def->channels;
    });

    std::atomic<std::size_t> next { 0 };
    std::vector<std::thread> pool;

    for (int t = 0; t < threads; ++t)
        pool.emplace_back ([&] {
            for (auto i = next++; i < order.size(); i = next++)
                makeRecording (recordings[order[i]]);
        });

    for (auto& t : pool)
        t.join();

    std::error_code error;
    std::filesystem::create_directories (outFolder, error);
    std::vector<const Recording*> sorted;
    std::size_t totalBytes = 0;

    for (const auto& r : recordings)
    {
        if (! r.ok)
        {
            std::fprintf (stderr, "Failed to make %s\n", r.name.c_str());
            return 1;
        }

        if (! writeFile (std::filesystem::path (outFolder) / fileNameFor (r.name), r.ogg.data(), r.ogg.size()))
        {
            std::fprintf (stderr, "Cannot write into %s\n", outFolder.c_str());
            return 1;
        }

        sorted.push_back (&r);
        totalBytes += r.ogg.size();
    }

    std::sort (sorted.begin(), sorted.end(), [] (auto* a, auto* b) { return a->name < b->name; });

    // Recordings of an earlier catalogue that no longer exist.
    std::set<std::string> written;

    for (const auto* r : sorted)
        written.insert (fileNameFor (r->name));

    for (const auto& entry : std::filesystem::directory_iterator (outFolder, error))
        if (entry.path().extension() == ".ogg" && written.count (entry.path().filename().string()) == 0)
            std::filesystem::remove (entry.path(), error);

    if (! sourceFile.empty())
    {
        std::vector<TableRow> rows;
        std::vector<Bytes> embeddedBytes (embedded.size());

        for (const auto* r : sorted)
            rows.push_back ({ r->name, std::filesystem::path (outFolder) / fileNameFor (r->name), &r->ogg });

        for (std::size_t i = 0; i < embedded.size(); ++i)
        {
            if (! readFile (embedded[i], embeddedBytes[i]) || embeddedBytes[i].empty())
            {
                std::fprintf (stderr, "Cannot read %s\n", embedded[i].string().c_str());
                return 1;
            }

            rows.push_back ({ resourceNameForFile (embedded[i]), embedded[i], &embeddedBytes[i] });
        }

        std::sort (rows.begin(), rows.end(), [] (const auto& a, const auto& b) { return a.name < b.name; });

        for (std::size_t i = 1; i < rows.size(); ++i)
            if (rows[i].name == rows[i - 1].name)
            {
                std::fprintf (stderr, "Two resources are called %s\n", rows[i].name.c_str());
                return 1;
            }

        if (! writeSource (sourceFile, rows))
        {
            std::fprintf (stderr, "Cannot write %s\n", sourceFile.c_str());
            return 1;
        }
    }

    std::map<std::string, DecodedSound> sounds;

    for (const auto& r : recordings)
        sounds[r.name] = { &r.decoded, r.decodedRate };

    if (! demoFolder.empty())
    {
        std::filesystem::create_directories (demoFolder, error);

        if (! writeDemos (demoFolder, sounds))
        {
            std::fprintf (stderr, "Cannot write the demo into %s\n", demoFolder.c_str());
            return 1;
        }
    }

    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

    if (measure)
        printMeasures (sounds);

    std::printf ("%zu drum recordings from %zu stems, %zu bytes, %.2f s on %d threads\n", recordings.size(),
                 catalogue().size(), totalBytes, elapsed, threads);
    return 0;
}
