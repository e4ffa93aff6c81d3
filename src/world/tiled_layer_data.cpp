/*
 * Decodes a Tiled tile layer's "data" into one 32-bit global id per cell and maps the id's flip
 * bits to engine transforms. tiledLayerCells picks the decoding by "encoding". CSV data is a JSON
 * array checked by numbersOf. Base64 data is decoded by base64Decode, optionally inflated by
 * inflateExactly, and then assembled four bytes per cell in fromBase64. Every path checks that
 * exactly the expected number of cells comes out and reports any mismatch with the layer's place.
 */
#include "world/tiled_layer_data.h"

#include <zlib.h>

#include "core/error.h"
#include "defs/transform.h"

namespace qm {
namespace {

// Decoded value of a base64 letter, or -1.
int base64Value(char c) {
    // Letters map to the standard base64 alphabet order: A-Z give 0-25, a-z give 26-51, digits
    // give 52-61, then '+' and '/'.
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Whitespace may break the text into lines; '=' pads the end.
std::string base64Decode(const char* text, std::size_t length, const std::string& place) {
    std::string bytes;
    // Every four letters give at most three bytes, so this reserve covers unpadded input.
    bytes.reserve(length / 4 * 3);
    uint32_t buffer = 0;
    int bits = 0;
    std::size_t letters = 0, padding = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int value = base64Value(c);
        // A letter after any '=' is refused, so padding can only close the text.
        if (value < 0 || padding > 0) tiledFail(place, "data is not base64");
        ++letters;
        // Each letter shifts in 6 bits, and a byte is emitted whenever 8 or more are pending.
        // Older bits that shift off the top of the buffer were already emitted.
        buffer = buffer << 6 | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>(buffer >> bits & 0xFF));
        }
    }
    // Letters and '=' together must fill groups of four. Three letters and one '=' carry 18 bits
    // and give 2 bytes, with the last 2 bits dropped.
    if ((letters + padding) % 4 != 0 || padding > 2) tiledFail(place, "base64 data is truncated");
    return bytes;
}

// zlib or gzip (told apart by their headers), into exactly size bytes.
std::string inflateExactly(const std::string& packed, std::size_t size, const std::string& place) {
    std::string bytes(size, '\0');
    z_stream stream{};
    // A window of 15 plus 32 tells zlib to detect either a zlib or a gzip header on its own.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) tiledFail(place, "data does not inflate");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_out = static_cast<uInt>(size);
    // A single Z_FINISH call into a buffer of exactly size bytes means any data beyond size cannot
    // fit.
    const int result = inflate(&stream, Z_FINISH);
    // avail_out is read before inflateEnd, and this count remains valid for the checks below.
    const std::size_t produced = size - stream.avail_out;
    inflateEnd(&stream);
    if (result == Z_STREAM_END && produced == size) return bytes;
    // For a size of 400 bytes, a stream that still had output pending when the buffer filled is
    // reported as "more than 100 cells".
    if (result == Z_BUF_ERROR || (result == Z_OK && stream.avail_out == 0))
        tiledFail(place, "data holds more than " + std::to_string(size / 4) + " cells");
    // The stream ended early: 200 bytes produced against 400 wanted reports "data holds 50 cells,
    // not 100".
    if (result == Z_STREAM_END)
        tiledFail(place, "data holds " + std::to_string(produced / 4) + " cells, not " +
                             std::to_string(size / 4));
    tiledFail(place, "compressed data is damaged or truncated");
}

std::vector<uint32_t> numbersOf(const JsonValue& data, int64_t cells, const std::string& place) {
    // The array length must equal the layer's cell count exactly, before any values are read.
    if (static_cast<int64_t>(data.Size()) != cells)
        tiledFail(place, "data holds " + std::to_string(data.Size()) + " cells, not " +
                             std::to_string(cells));
    std::vector<uint32_t> gids;
    gids.reserve(static_cast<std::size_t>(cells));
    for (const JsonValue& value : data.GetArray()) {
        // IsUint accepts only whole numbers from 0 to 2^32-1, so negative or fractional entries
        // are refused.
        if (!value.IsUint()) tiledFail(place, "data holds a value that is not a tile id");
        gids.push_back(value.GetUint());
    }
    return gids;
}

std::vector<uint32_t> fromBase64(const JsonValue& data, const std::string& compression,
                                 int64_t cells, const std::string& place) {
    if (!data.IsString()) tiledFail(place, "base64 data is not a string");
    std::string bytes = base64Decode(data.GetString(), data.GetStringLength(), place);
    // Each cell takes four bytes, so a 10 by 10 layer needs 400 bytes after decoding and
    // inflating.
    const std::size_t size = static_cast<std::size_t>(cells) * 4;
    if (compression == "zlib" || compression == "gzip") {
        bytes = inflateExactly(bytes, size, place);
    } else if (compression == "zstd") {
        tiledFail(place, "zstd compression is not supported: save the map with zlib, gzip or "
                         "no compression");
    } else if (!compression.empty()) {
        tiledFail(place, "unknown compression \"" + compression + "\"");
    }
    // This check catches uncompressed data of the wrong length; inflated data already has exactly
    // size bytes.
    if (bytes.size() != size)
        tiledFail(place, "data holds " + std::to_string(bytes.size() / 4) + " cells, not " +
                             std::to_string(cells));
    std::vector<uint32_t> gids(static_cast<std::size_t>(cells));
    for (std::size_t i = 0; i < gids.size(); ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 4 * i);
        // Bytes are little-endian: 01 00 00 80 give 0x80000001, which is tile id 1 with the
        // horizontal flip bit set.
        gids[i] =
            uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    }
    return gids;
}

} // namespace

std::vector<uint32_t> tiledLayerCells(const JsonValue& layer, int64_t cells,
                                      const std::string& place) {
    const JsonValue* data = jsonMember(layer, "data");
    if (!data) tiledFail(place, "missing data (chunks of infinite maps are not read)");
    // A layer without "encoding" is read as CSV.
    const std::string encoding = jsonString(layer, "encoding", place, "csv");
    if (encoding == "csv") {
        if (!data->IsArray()) tiledFail(place, "data is not an array");
        return numbersOf(*data, cells, place);
    }
    if (encoding != "base64") tiledFail(place, "unknown encoding \"" + encoding + "\"");
    return fromBase64(*data, jsonString(layer, "compression", place, ""), cells, place);
}

uint32_t tiledTransform(uint32_t gid) {
    const bool h = gid & kTiledFlipHorizontal;
    const bool v = gid & kTiledFlipVertical;
    const bool d = gid & kTiledFlipDiagonal;
    // Each of the eight turns and flips of a square as one flip (or none) and one turn.
    if (!d) {
        if (h && v) return TRANSFORM_HALF;
        if (h) return TRANSFORM_HORIZONTAL_FLIP;
        if (v) return TRANSFORM_VERTICAL_FLIP;
        return 0;
    }
    // With the diagonal bit, the flips combine into a quarter or three-quarter turn, with a
    // vertical or horizontal flip where needed. For example, diagonal plus horizontal alone is a
    // plain quarter turn.
    if (h && v) return TRANSFORM_HORIZONTAL_FLIP | TRANSFORM_QUARTER;
    if (h) return TRANSFORM_QUARTER;
    if (v) return TRANSFORM_THREE_QUARTERS;
    return TRANSFORM_VERTICAL_FLIP | TRANSFORM_QUARTER;
}

} // namespace qm
