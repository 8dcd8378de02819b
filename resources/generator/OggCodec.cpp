/*
 * Turns planar float audio into Ogg Vorbis bytes and back, entirely in memory. Encoding passes
 * samples through libvorbis analysis into packets, and libogg gathers the packets into pages that
 * are appended to the result. Decoding lets vorbisfile pull bytes through a read callback and
 * collects the samples channel by channel. Both directions return an empty result when the library
 * refuses to start.
 */
#include "OggCodec.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace gen
{

namespace
{

// Header and body lie in separate buffers owned by the ogg stream, so they are copied before the
// next call on that stream can reuse them.
void appendPage (Bytes& out, const ogg_page& page)
{
    out.insert (out.end(), page.header, page.header + page.header_len);
    out.insert (out.end(), page.body, page.body + page.body_len);
}

struct MemorySource
{
    const Bytes* data;
    std::size_t position;
};

// Follows the fread contract: it returns whole items, and 0 once the data is used up, which
// vorbisfile takes as the end. With 1000 bytes left, a request for 4096 single bytes gives 1000,
// then 0.
std::size_t readMemory (void* dest, std::size_t size, std::size_t count, void* source)
{
    auto& s = *static_cast<MemorySource*> (source);
    const auto wanted = size * count;
    const auto available = s.data->size() - s.position;
    const auto n = std::min (wanted, available);
    std::memcpy (dest, s.data->data() + s.position, n);
    s.position += n;
    return size > 0 ? n / size : 0;
}

} // namespace

Bytes encodeVorbis (const Planar& audio, int rate, float quality, int serial)
{
    Bytes out;
    const auto channels = static_cast<int> (audio.size());

    if (channels == 0)
        return out;

    vorbis_info info;
    vorbis_info_init (&info);

    if (vorbis_encode_init_vbr (&info, channels, rate, quality) != 0)
    {
        vorbis_info_clear (&info);
        return out;
    }

    vorbis_comment comment;
    vorbis_comment_init (&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init (&dsp, &info);
    vorbis_block block;
    vorbis_block_init (&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init (&stream, serial);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout (&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin (&stream, &header);
    ogg_stream_packetin (&stream, &headerComment);
    ogg_stream_packetin (&stream, &headerCode);

    ogg_page page;

    // Flushing forces the three headers out now, so the first audio packet starts on a fresh page,
    // as Vorbis in Ogg requires.
    while (ogg_stream_flush (&stream, &page) != 0)
        appendPage (out, page);

    // The first channel sets the length; every other channel must hold at least as many frames.
    const auto frames = audio[0].size();
    constexpr std::size_t kChunk = 1024;
    std::size_t position = 0;
    auto ended = false;

    while (! ended)
    {
        const auto n = std::min (kChunk, frames - position);

        // Writing 0 frames marks the end of the input, so 2500 frames go in as 1024, 1024, 452 and
        // 0. Only then can a page carry the end flag that stops the outer loop.
        if (n == 0)
        {
            vorbis_analysis_wrote (&dsp, 0);
        }
        else
        {
            auto** buffer = vorbis_analysis_buffer (&dsp, static_cast<int> (n));

            for (std::size_t c = 0; c < audio.size(); ++c)
                std::copy_n (audio[c].data() + position, n, buffer[c]);

            vorbis_analysis_wrote (&dsp, static_cast<int> (n));
            position += n;
        }

        while (vorbis_analysis_blockout (&dsp, &block) == 1)
        {
            vorbis_analysis (&block, nullptr);
            vorbis_bitrate_addblock (&block);
            ogg_packet packet;

            while (vorbis_bitrate_flushpacket (&dsp, &packet) != 0)
            {
                ogg_stream_packetin (&stream, &packet);

                while (ogg_stream_pageout (&stream, &page) != 0)
                {
                    appendPage (out, page);

                    if (ogg_page_eos (&page) != 0)
                        ended = true;
                }
            }
        }
    }

    ogg_stream_clear (&stream);
    vorbis_block_clear (&block);
    vorbis_dsp_clear (&dsp);
    vorbis_comment_clear (&comment);
    vorbis_info_clear (&info);
    return out;
}

Planar decodeVorbis (const Bytes& data, int& rate)
{
    Planar out;
    MemorySource source { &data, 0 };
    ov_callbacks callbacks {};
    // With no seek callback the source is read as a plain forward stream.
    callbacks.read_func = readMemory;
    OggVorbis_File file;

    if (ov_open_callbacks (&source, &file, nullptr, 0, callbacks) != 0)
        return out;

    const auto* info = ov_info (&file, -1);
    rate = static_cast<int> (info->rate);
    out.resize (static_cast<std::size_t> (info->channels));

    for (;;)
    {
        float** pcm = nullptr;
        int section = 0;
        const auto n = ov_read_float (&file, &pcm, 4096, &section);

        if (n <= 0)
            break;

        // n counts frames per channel and may be below 4096; pcm points into the decoder's own
        // buffers, so the samples are copied before the next read.
        for (std::size_t c = 0; c < out.size(); ++c)
            out[c].insert (out[c].end(), pcm[c], pcm[c] + n);
    }

    ov_clear (&file);
    return out;
}

} // namespace gen
