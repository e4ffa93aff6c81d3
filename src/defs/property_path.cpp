/*
 * Keeps the stack of keys and values from the definition's root down to the property being read.
 * It stores them as one growing string buffer plus an entry array holding each string's offset,
 * end, indentation, terminal flag and access count. Each parsed line calls push, which first pops
 * entries at the same or deeper indentation and then appends. Readers go through readPathEntry,
 * which counts each read, so an entry nothing read is reported as unaccessed when it is popped.
 */
#include "defs/property_path.h"

#include <cstring>

#include "core/memory.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "B7DC72B6FC8E7AC";

constexpr std::size_t kInitialStrings = 128;
constexpr uint32_t kInitialEntries = 8;

} // namespace

PropertyPath::PropertyPath() {
    strings_ = static_cast<char*>(TRACKED_ALLOC(kInitialStrings));
    // Byte 0 stays an empty string and the first entry is written from offset 1, so no real
    // entry's text starts at offset 0.
    strings_[0] = '\0';
    capacity_ = kInitialStrings;
    entries_ = static_cast<PathEntry*>(TRACKED_ALLOC(kInitialEntries * sizeof(PathEntry)));
    entryCapacity_ = kInitialEntries;
}

PropertyPath::~PropertyPath() {
    TRACKED_FREE(strings_);
    TRACKED_FREE(entries_);
}

void PropertyPath::append(const char* text, bool terminal, int32_t indentation) {
    // The new string goes directly after the one on top: its parent, or its key.
    std::size_t offset = count_ > 0 ? entries_[count_ - 1].end : 1;
    std::size_t length = std::strlen(text);
    std::size_t needed = offset + length + 1;
    if (needed > capacity_) {
        // Grows to double the capacity or to exactly what is needed, whichever is larger; capacity
        // 128 with 300 needed grows to 300.
        std::size_t grown = capacity_ * 2 > needed ? capacity_ * 2 : needed;
        TRACKED_RESIZE(&strings_, grown, 1);
        capacity_ = grown;
    }
    std::memcpy(strings_ + offset, text, length + 1);
    if (count_ == entryCapacity_) {
        TRACKED_RESIZE(&entries_, entryCapacity_ * 2, sizeof(PathEntry));
        entryCapacity_ *= 2;
    }
    // A new entry starts with zero accesses. The terminal flag marks a value or a bare key,
    // neither of which may have children.
    entries_[count_++] = {static_cast<uint32_t>(offset), 0, indentation,
                          static_cast<uint8_t>(terminal), static_cast<uint32_t>(needed)};
}

PathResult PropertyPath::popAbove(int32_t indentation) {
    // Entries are removed from the top down. The first unread one stops the pop and is reported,
    // leaving any entries below it on the stack.
    while (count_ > 0 && entries_[count_ - 1].indentation >= indentation) {
        const PathEntry& top = entries_[--count_];
        if (top.accessCount == 0) return {PathFault::Unaccessed, top.offset, top.indentation};
    }
    return {};
}

PathResult PropertyPath::push(int32_t indentation, const char* key, const char* value,
                              PropertyForm form) {
    if (count_ > 0 && entries_[count_ - 1].indentation < indentation) {
        // Deeper than the top: a child of it, which only a block key can have.
        if (entries_[count_ - 1].terminal) return {PathFault::Indentation, 0};
    } else {
        // A block key that got no children before its siblings resumed.
        if (count_ > 0 && !entries_[count_ - 1].terminal) return {PathFault::Indentation, 0};
        PathResult popped = popAbove(indentation);
        if (popped.fault != PathFault::None) return popped;
        // The remaining top is shallower, so the new key would become its child, which a terminal
        // top cannot take.
        if (count_ > 0 && entries_[count_ - 1].terminal) return {PathFault::Indentation, 0};
    }
    append(key, form == PropertyForm::Bare, indentation);
    // A key-value line adds two entries at the same indentation: the key as a non-terminal block,
    // with its value as a terminal entry on top of it.
    if (form == PropertyForm::KeyValue) append(value, true, indentation);
    return {};
}

PathResult PropertyPath::popAll() {
    // INT32_MIN is the lowest indentation possible, so every entry is at or above it and all are
    // popped.
    return popAbove(INT32_MIN);
}

void raisePathFault(const PropertyPath& path, const PathResult& result) {
    switch (result.fault) {
    case PathFault::None:
        break;
    case PathFault::Indentation:
        RAISE(ERROR_RECOVERABLE, "Indentation error");
        break;
    case PathFault::Unaccessed:
        RAISE(ERROR_RECOVERABLE, "Unaccessed element \"%s\" in parsed data",
              path.textAt(result.offset));
        break;
    }
}

const char* readPathEntry(PropertyPath& path, uint32_t depth) {
    // An empty string counts as missing as well, and no access is counted for it.
    if (depth >= path.depth() || path.text(depth)[0] == '\0') {
        RAISE(ERROR_RECOVERABLE, "Missing property");
        return "";
    }
    // The count only needs to be nonzero for popAbove to accept the entry.
    ++path.entry(depth).accessCount;
    return path.text(depth);
}

int propertyKeyIndex(PropertyPath& path, uint32_t depth, std::span<const char* const> keys) {
    const char* key = propertyKey(path, depth);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Keys compare exactly and the first match wins; key "B" among {"A", "B"} gives 1.
        if (std::strcmp(key, keys[i]) == 0) return static_cast<int>(i);
    }
    RAISE(ERROR_RECOVERABLE, "%s %s", "Failed to interpret", key);
    return -1;
}

} // namespace qm
