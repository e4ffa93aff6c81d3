/*
 * Builds sound files for tests in memory from 16-bit samples. toneSamples makes a sine wave, and
 * wavBytes writes a 44-byte RIFF header followed by the samples, low byte first. oggBytes runs
 * libvorbis's VBR encoder and gathers the Ogg pages it produces into a string. The encoder's order
 * is fixed: the three header packets go onto pages of their own, then samples are fed in chunks
 * and each chunk is drained, then an end-of-input write is made and a final flush follows.
 */
#include "support/audio_files.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace qm::test {
namespace {

// Writes the low byte first and drops every byte above the count. For example, 0x1234 with bytes 2
// gives 0x34 then 0x12.
void appendLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A page is its header bytes followed by its body bytes.
void appendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

// Hands the encoder's finished blocks to the stream and the stream's full pages to out.
void drainEncoder(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream,
                  std::string& out) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page))
                appendPage(out, page);
        }
    }
}

} // namespace

std::vector<int16_t> toneSamples(double seconds, double frequency) {
    // The count is truncated: 0.5 s at 22050 Hz gives 11025 samples. An amplitude of 16000 out of
    // 32767 leaves headroom.
    std::vector<int16_t> samples(static_cast<size_t>(seconds * kTestSampleRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<int16_t>(16000.0 * std::sin(2.0 * std::numbers::pi * frequency *
                                                    static_cast<double>(i) / kTestSampleRate));
    return samples;
}

std::string wavBytes(const std::vector<int16_t>& samples) {
    // Two bytes per sample, so 1000 samples give a dataSize of 2000.
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size counts everything after this field. That is 4 bytes for WAVE, 24 for the fmt
    // chunk with its header and 8 for the data header, 36 in all, plus the data.
    appendLittleEndian(out, 36 + dataSize, 4);
    out += "WAVEfmt ";
    appendLittleEndian(out, 16, 4);
    appendLittleEndian(out, 1, 2); // PCM
    appendLittleEndian(out, 1, 2); // mono
    appendLittleEndian(out, kTestSampleRate, 4);
    // The byte rate is 22050 × 2 bytes per mono frame, which is 44100. Block align is 2 and there
    // are 16 bits per sample.
    appendLittleEndian(out, kTestSampleRate * 2, 4);
    appendLittleEndian(out, 2, 2);
    appendLittleEndian(out, 16, 2);
    out += "data";
    appendLittleEndian(out, dataSize, 4);
    for (int16_t sample : samples)
        appendLittleEndian(out, static_cast<uint16_t>(sample), 2);
    return out;
}

std::string oggBytes(const std::vector<int16_t>& samples) {
    vorbis_info info;
    vorbis_info_init(&info);
    // Mono at quality 0.3. Without a working encoder no file can be made, so the process aborts.
    if (vorbis_encode_init_vbr(&info, 1, kTestSampleRate, 0.3f) != 0) std::abort();
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::string out;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Flush, unlike pageout, forces the three headers out onto pages before any audio packet
    // enters the stream.
    while (ogg_stream_flush(&stream, &page))
        appendPage(out, page);

    constexpr size_t kChunk = 1024;
    for (size_t start = 0; start < samples.size(); start += kChunk) {
        // The last chunk may be shorter: 2500 samples are fed as 1024, 1024 and 452.
        size_t count = std::min(kChunk, samples.size() - start);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (size_t i = 0; i < count; ++i)
            buffer[0][i] = static_cast<float>(samples[start + i]) / 32768.0f;
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drainEncoder(dsp, block, stream, out);
    }
    // Writing zero samples marks the end of input, so the encoder releases its last blocks. The
    // final flush then emits the last, partly filled page.
    vorbis_analysis_wrote(&dsp, 0);
    drainEncoder(dsp, block, stream, out);
    while (ogg_stream_flush(&stream, &page))
        appendPage(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace qm::test
