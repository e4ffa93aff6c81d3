#pragma once
// Growable text buffers and the two scratch buffers.
//
// A TextBuffer is a tracked heap block plus its capacity; data is null (and capacity 0)
// until the first append creates it. It may hold several zero-terminated strings one
// after another, a string pool whose strings are addressed by their offsets, so an
// address into the block is only valid until the next append that grows it.
//
// The scratch buffers (ScratchText and ScratchFormat) live in the EngineState from start-up
// to shutdown, each holding the empty string when created. Formatting code writes its
// result there; a result stays valid until the next user of the same buffer. They are
// replaced, never grown: ensureScratchText/ensureScratchFormat throw the contents away.
#include <cstddef>

namespace qm {

struct TextBuffer {
    char* data = nullptr;     // tracked block, null until created
    std::size_t capacity = 0; // bytes in data
};

// The scratch side of the EngineState.
struct ScratchBuffers {
    TextBuffer text;              // ScratchText: viewport formatting, key names, names
    TextBuffer format;            // ScratchFormat: the format-string interpreter's buffer
    std::size_t formatLength = 0; // characters the format interpreter keeps in format
};

// The scratch part of the engine record.
ScratchBuffers& scratchBuffers();

// Appends text and its terminator. The write position is offset plus the length of the
// string at offset plus gap (0 extends that string, 1 starts a new one after its
// terminator); it is 0 when the buffer does not exist yet. When the text does not fit,
// the buffer becomes exactly the needed size with exact, otherwise twice that size.
// Stores the start of the appended text through start when given; returns the index
// just past the written terminator. text may point into the buffer itself.
std::size_t appendText(TextBuffer& buffer, const char* text, std::size_t gap, std::size_t offset,
                       std::size_t* start = nullptr, bool exact = false);

// Releases the block, if any, and leaves the buffer absent.
void freeText(TextBuffer& buffer);

// ScratchText and ScratchFormat in the EngineState.
TextBuffer& scratchText();
TextBuffer& scratchFormat();

// Start-up and shutdown. Creating them twice is an internal fault.
void scratchBuffersCreate();
void scratchBuffersDestroy();

// Replaces the buffer by an empty one of the smallest power of two not below size
// (ScratchFormat's length goes back to 0). Call only when the need exceeds the capacity.
void ensureScratchText(std::size_t size);
void ensureScratchFormat(std::size_t size);

} // namespace qm
