#pragma once
// PropertyPath: one property line in its context, the form in which every property
// interpreter of the engine receives a property.
//
// The path is a stack of entries, outermost key first. All their strings live in one
// buffer: a key is written directly after its parent's string (root keys at offset 1,
// offset 0 holding the empty string) and a value directly after its key, so the buffer
// holds exactly the strings of the current path and is reused from line to line; once it
// and the entry array have grown, reading allocates nothing per line.
//
// Every read of an entry through the accessors counts as an access. An entry that leaves
// the stack without having been read was not understood by anyone: popping it is the
// fault "Unaccessed element". Pushes follow the indentation rules of definition files, so
// the reader, the tree walk and the Lua table conversion all report the same faults.
//
// The buffer and the entries are owned: unwinding out of a reader frees them.
#include <cstddef>
#include <cstdint>
#include <span>

namespace qm {

struct PathEntry {
    uint32_t offset;      // of its string in the path's buffer
    uint32_t accessCount; // reads by interpreters and tree insertions
    int32_t indentation;  // column of its line (the depth for replayed and Lua paths)
    uint8_t terminal;     // a bare item or a value: nothing may nest under it
    uint32_t end;         // just past its string's terminator: where a child's string goes
};

// How a line adds to the path.
enum class PropertyForm {
    Bare,     // KEY: one terminal entry
    Block,    // KEY colon: a non-terminal entry whose children follow
    KeyValue, // KEY colon VALUE: the key and, at the same indentation, its terminal value
};

enum class PathFault {
    None,
    Indentation, // "Indentation error"
    Unaccessed,  // "Unaccessed element \"%s\" in parsed data"
};

struct PathResult {
    PathFault fault = PathFault::None;
    uint32_t offset = 0;     // Unaccessed: the popped entry's string (valid until the next push)
    int32_t indentation = 0; // Unaccessed: the popped entry's indentation
};

class PropertyPath {
  public:
    PropertyPath();
    ~PropertyPath();
    PropertyPath(const PropertyPath&) = delete;
    PropertyPath& operator=(const PropertyPath&) = delete;

    uint32_t depth() const { return count_; }
    PathEntry& entry(uint32_t index) { return entries_[index]; }
    // An entry's text without counting an access.
    const char* text(uint32_t index) const { return strings_ + entries_[index].offset; }
    const char* textAt(uint32_t offset) const { return strings_ + offset; }

    // Adds one line's entries at the given indentation (value only for KeyValue).
    PathResult push(int32_t indentation, const char* key, const char* value, PropertyForm form);
    // Pops every entry, checking each for an access; stops at the first unaccessed one.
    PathResult popAll();
    // Forgets every entry without the check (after a fault has been reported).
    void clear() { count_ = 0; }

  private:
    PathResult popAbove(int32_t indentation);
    void append(const char* text, bool terminal, int32_t indentation);

    char* strings_ = nullptr;      // tracked; offset 0 holds ""
    std::size_t capacity_ = 0;     // bytes in strings_
    PathEntry* entries_ = nullptr; // tracked
    uint32_t count_ = 0;           // entries on the stack
    uint32_t entryCapacity_ = 0;   // room in entries_
};

// Raises the fault as a recoverable error (nothing for PathFault::None).
void raisePathFault(const PropertyPath& path, const PathResult& result);

// ---------------------------------------------------------------------------------------
// Reading a property. An interpreter working at depth d reads its key at d and the value
// at d + 1; each read counts as an access. A missing entry, or one with empty text, is the
// recoverable error "Missing property".

const char* readPathEntry(PropertyPath& path, uint32_t depth);
inline const char* propertyKey(PropertyPath& path, uint32_t depth) {
    return readPathEntry(path, depth);
}
inline const char* propertyValue(PropertyPath& path, uint32_t depth) {
    return readPathEntry(path, depth + 1);
}
// The index of the key at depth in keys (exact, case-sensitive); an unknown key is the
// recoverable error "Failed to interpret %s".
int propertyKeyIndex(PropertyPath& path, uint32_t depth, std::span<const char* const> keys);

} // namespace qm
