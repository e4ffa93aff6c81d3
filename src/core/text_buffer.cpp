/*
 * Implements TextBuffer appends and the pair of scratch buffers. appendText grows a buffer with
 * TRACKED_RESIZE and keeps its contents. The scratch buffers are only ever replaced through
 * replaceScratch, which frees the old block and allocates a fresh power-of-two block holding the
 * empty string. scratchBuffersCreate must run before any user of scratch and is fatal when either
 * buffer already exists.
 */
#include "core/text_buffer.h"

#include <bit>
#include <cstring>

#include "core/error.h"
#include "core/memory.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "FF069B3E0539ED0";

constexpr std::size_t kScratchInitial = 256;
// std::bit_ceil is undefined when its result cannot be represented. Capping size at 2^63 keeps the
// rounded capacity within a 64-bit size_t.
constexpr std::size_t kScratchLimit = std::size_t{1} << 63;

void growTo(TextBuffer& buffer, std::size_t capacity) {
    TRACKED_RESIZE(&buffer.data, capacity, 1);
    buffer.capacity = capacity;
}

// A fresh buffer holding the empty string; the old contents are dropped.
void replaceScratch(TextBuffer& buffer, std::size_t size) {
    if (size > kScratchLimit) FATAL_BARE();
    if (buffer.data) TRACKED_FREE(buffer.data);
    // The size is rounded up to a power of two: 300 becomes 512, and 256 stays 256.
    buffer.capacity = std::bit_ceil(size);
    buffer.data = static_cast<char*>(TRACKED_ALLOC(buffer.capacity));
    buffer.data[0] = '\0';
}

} // namespace

std::size_t appendText(TextBuffer& buffer, const char* text, std::size_t gap, std::size_t offset,
                       std::size_t* start, bool exact) {
    std::size_t position = 0;
    if (buffer.data) {
        if (offset >= buffer.capacity) FATAL_BARE();
        // With "ab" at offset 0: gap 1 writes at 3, after the terminator, while gap 0 writes at 2
        // over the terminator.
        position = offset + std::strlen(buffer.data + offset) + gap;
    }
    std::size_t length = std::strlen(text);
    std::size_t needed = position + length + 1;
    if (needed > buffer.capacity) {
        // Growing moves the block, so text that lives inside it is found again by offset.
        bool inside = buffer.data && text >= buffer.data && text < buffer.data + buffer.capacity;
        std::size_t textOffset = inside ? static_cast<std::size_t>(text - buffer.data) : 0;
        // Without exact, a need of 20 bytes gives a capacity of 40.
        growTo(buffer, exact ? needed : needed * 2);
        if (inside) text = buffer.data + textOffset;
    }
    // memmove is used because text may overlap the destination inside the same block.
    std::memmove(buffer.data + position, text, length + 1);
    if (start) *start = position;
    return needed;
}

void freeText(TextBuffer& buffer) {
    if (buffer.data) TRACKED_FREE(buffer.data);
    buffer.data = nullptr;
    buffer.capacity = 0;
}

TextBuffer& scratchText() {
    return scratchBuffers().text;
}
TextBuffer& scratchFormat() {
    return scratchBuffers().format;
}

void scratchBuffersCreate() {
    ScratchBuffers& scratch = scratchBuffers();
    if (scratch.text.data || scratch.format.data) FATAL_BARE();
    replaceScratch(scratch.text, kScratchInitial);
    replaceScratch(scratch.format, kScratchInitial);
    scratch.formatLength = 0;
}

void scratchBuffersDestroy() {
    ScratchBuffers& scratch = scratchBuffers();
    freeText(scratch.text);
    freeText(scratch.format);
    scratch.formatLength = 0;
}

void ensureScratchText(std::size_t size) {
    replaceScratch(scratchBuffers().text, size);
}

void ensureScratchFormat(std::size_t size) {
    replaceScratch(scratchBuffers().format, size);
    // formatLength goes back to 0 because the replaced buffer no longer holds the characters it
    // counted.
    scratchBuffers().formatLength = 0;
}

} // namespace qm
