/*
 * Builds logical lines from a file read in 64 KiB chunks. refill loads the next chunk and holds
 * back a trailing CR so that a CR LF split across two reads still folds. readPhysical scans
 * ordinary text with runEnd, copies it into the growable line buffer through put, and interprets
 * separators, escapes and comments. next joins physical lines until one ends without a
 * continuation, then terminates the result. position_ and filled_ index the chunk that refill,
 * peek and readPhysical all share.
 */
#include "defs/line_source.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/memory.h"
#include "defs/text_reader.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "AD40300221D973D";

constexpr std::size_t kChunkSize = 64 * 1024;
constexpr std::size_t kInitialLine = 128;

// Bytes that end a run of ordinary text.
constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> special{};
    for (unsigned char c : {'\n', ':', '#', '\\', '\0'})
        special[c] = true;
    return special;
}();

// Folds every CR LF of [0, size) into LF; returns the new size.
std::size_t foldLineEnds(char* data, std::size_t size) {
    // With no CR there is nothing to copy; otherwise compaction starts at the first CR and works
    // in place, since the output never outgrows the input. For example, "a\r\nb" becomes "a\nb",
    // size 3.
    auto* first = static_cast<char*>(std::memchr(data, '\r', size));
    if (!first) return size;
    std::size_t written = static_cast<std::size_t>(first - data);
    for (std::size_t read = written; read < size; ++read) {
        if (data[read] == '\r' && read + 1 < size && data[read + 1] == '\n') continue;
        data[written++] = data[read];
    }
    return written;
}

// The first byte of [begin, end) that ends a run of ordinary text, or end. Sixteen bytes
// are compared at a time where the processor allows it; the table finishes the rest.
const char* runEnd(const char* begin, const char* end) {
    const char* run = begin;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i colon = _mm_set1_epi8(':');
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i zero = _mm_setzero_si128();
    while (end - run >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run));
        __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, feed), _mm_cmpeq_epi8(bytes, colon)),
                         _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, hash),
                                                   _mm_cmpeq_epi8(bytes, backslash)),
                                      _mm_cmpeq_epi8(bytes, zero)));
        int mask = _mm_movemask_epi8(hit);
        // The lowest set bit of the mask is the first matching byte in memory order.
        if (mask != 0) return run + __builtin_ctz(static_cast<unsigned>(mask));
        run += 16;
    }
#endif
    while (run < end && !kSpecial[static_cast<unsigned char>(*run)])
        ++run;
    return run;
}

} // namespace

LineSource::LineSource(std::FILE* file) : file_(file) {
    chunk_ = static_cast<char*>(TRACKED_ALLOC(kChunkSize));
    line_ = static_cast<char*>(TRACKED_ALLOC(kInitialLine));
    capacity_ = kInitialLine;
    // text() is an empty string even before the first next().
    line_[0] = '\0';
}

LineSource::~LineSource() {
    TRACKED_FREE(chunk_);
    TRACKED_FREE(line_);
    std::fclose(file_);
}

// position_ and filled_ are reset first. The loop repeats when a read folds to nothing: a read
// holding just a CR is held back and leaves size 0. Returns false only at the end of the file with
// no bytes left.
bool LineSource::refill() {
    position_ = filled_ = 0;
    while (!atEnd_) {
        std::size_t start = 0;
        if (pendingReturn_) {
            // The CR held back from the last read goes first, so a following LF folds with it.
            chunk_[start++] = '\r';
            pendingReturn_ = false;
        }
        // The read fills only what remains after the restored CR, so the chunk never overflows.
        std::size_t read = std::fread(chunk_ + start, 1, kChunkSize - start, file_);
        if (read == 0) {
            // A CR at the very end of the file is an ordinary character.
            atEnd_ = true;
            // A held-back CR at the end of the file stays as one ordinary byte.
            filled_ = start;
            break;
        }
        std::size_t size = start + read;
        if (chunk_[size - 1] == '\r') {
            pendingReturn_ = true;
            --size;
        }
        filled_ = foldLineEnds(chunk_, size);
        if (filled_ > 0) break;
    }
    return filled_ > 0;
}

int LineSource::peek() {
    if (position_ == filled_ && !refill()) return EOF;
    // The byte is returned as unsigned, so bytes of 0x80 and above cannot be mistaken for EOF.
    return static_cast<unsigned char>(chunk_[position_]);
}

void LineSource::put(const char* text, std::size_t count) {
    // The extra byte keeps room for the terminator that next writes. Capacity doubles until the
    // data fits: with 128 bytes, 120 used and 20 more, it grows to 256.
    if (length_ + count + 1 > capacity_) {
        std::size_t grown = capacity_ * 2;
        while (length_ + count + 1 > grown)
            grown *= 2;
        TRACKED_RESIZE(&line_, grown, 1);
        capacity_ = grown;
    }
    std::memcpy(line_ + length_, text, count);
    length_ += count;
}

// Returns None when the file yields no byte, End at an LF or at the end of the file after some
// bytes, and Continued after a backslash that ends a line or the file.
LineSource::Physical LineSource::readPhysical() {
    bool any = false;
    bool cut = false; // a comment or a NUL ended the text; skip to the line's end
    for (;;) {
        // Once any byte has been seen, the end of the file ends this line, so a last line with no
        // LF still counts.
        if (position_ == filled_ && !refill()) return any ? Physical::End : Physical::None;
        any = true;
        const char* begin = chunk_ + position_;
        const char* end = chunk_ + filled_;
        if (cut) {
            // While skipping after a comment, the rest of the line is dropped, across chunks if
            // need be.
            auto* feed = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
            position_ = feed ? static_cast<std::size_t>(feed - chunk_) + 1 : filled_;
            if (feed) return Physical::End;
            continue;
        }
        const char* run = runEnd(begin, end);
        put(begin, static_cast<std::size_t>(run - begin));
        position_ = static_cast<std::size_t>(run - chunk_);
        // The run reached the chunk's end without a special byte, so the loop refills and the line
        // goes on across chunks.
        if (run == end) continue;
        char c = chunk_[position_++];
        switch (c) {
        case '\n':
            return Physical::End;
        case ':':
            put(kSeparator);
            break;
        case '\\': {
            // peek may refill, so an escape split across two chunks still works; the increment
            // that follows consumes the escaped byte.
            int next = peek();
            // A backslash at the very end of the file is dropped; the next readPhysical returns
            // None, which ends the logical line.
            if (next == EOF) return Physical::Continued;
            ++position_;
            switch (next) {
            case '\n':
                return Physical::Continued;
            case ':':
            case '#':
            case '\\':
                put(static_cast<char>(next));
                break;
            case 'n':
                put('\n');
                break;
            case 't':
                put('\t');
                break;
            // The backslash is kept and the NUL still ends the text.
            case '\0':
                put('\\');
                cut = true;
                break;
            default:
                put('\\');
                put(static_cast<char>(next));
                break;
            }
            break;
        }
        default: // '#' or NUL
            cut = true;
            break;
        }
    }
}

// Each physical line read, including a continued one, advances lineNumber_, so the number ends up
// at the logical line's last physical line. Returns false only when the first read finds nothing.
bool LineSource::next() {
    length_ = 0;
    bool any = false;
    for (;;) {
        Physical physical = readPhysical();
        if (physical == Physical::None) break;
        any = true;
        ++lineNumber_;
        if (physical == Physical::End) break;
    }
    // There is always room here, because put reserves a byte beyond the characters.
    line_[length_] = '\0';
    return any;
}

} // namespace qm
