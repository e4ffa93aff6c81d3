#pragma once
// The records a definition file is read into, and the arrays that carry them.
//
// A RecordArray is the contiguous output array of the reader: it always has room for one
// more record than it holds (the reader builds the next group in place at index count),
// and it owns its records: destroying the array releases each one (a GroupRecord's name
// and tree; a GameObject through the handlers of its type), so an unwinding reader leaves
// nothing behind. release() hands the block over to a new owner, such as the registry
// adopting it as a list's storage.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/memory.h"
#include "defs/definition_tree.h"
#include "defs/object_types.h"

namespace qm {

struct GroupRecord {
    uint32_t abstractType = ABSTRACT_UNSET;
    uint32_t concreteType = CONCRETE_UNSET;
    char* name = nullptr; // tracked, owned
    DefinitionTree tree;  // its properties; carries the group's name and file name
    int32_t line = -1;    // the group's header line (-1: made at run time by a script)
};

// The file name messages about the group carry, or null.
inline const char* groupFileName(const GroupRecord& record) {
    return treeFileName(record.tree);
}

// Frees the name and the tree; the record is empty afterwards.
void releaseRecord(GroupRecord& record);
// Releases the object by its type (object_handlers.h).
void releaseRecord(GameObject& object);

namespace detail {
constexpr const char* kRecordArrayTag = "8EAC285B54E8BDA";
} // namespace detail

template <class T> class RecordArray {
    static_assert(std::is_trivially_copyable_v<T>, "records are moved as bytes");

  public:
    RecordArray() = default;
    ~RecordArray() { reset(); }
    RecordArray(RecordArray&& other) noexcept { *this = std::move(other); }
    RecordArray& operator=(RecordArray&& other) noexcept {
        if (this != &other) {
            reset();
            std::swap(data_, other.data_);
            std::swap(capacity_, other.capacity_);
            std::swap(count_, other.count_);
        }
        return *this;
    }
    RecordArray(const RecordArray&) = delete;
    RecordArray& operator=(const RecordArray&) = delete;

    bool exists() const { return data_ != nullptr; }
    T* data() const { return data_; }
    uint64_t capacity() const { return capacity_; }
    uint64_t count() const { return count_; }
    T& operator[](uint64_t index) const { return data_[index]; }

    // A fresh, empty array (the previous contents are released).
    void create(uint64_t capacity) {
        reset();
        data_ =
            static_cast<T*>(trackedAlloc(capacity * sizeof(T), detail::kRecordArrayTag, __LINE__));
        capacity_ = capacity;
    }
    // The record being built: the one past the last.
    T& next() { return data_[count_]; }
    // Takes the record at next() in; the capacity doubles when count + 1 reaches it.
    void commit() {
        ++count_;
        if (count_ + 1 >= capacity_) grow(capacity_ * 2);
    }
    // Appends a record, doubling the capacity when full (the Lua accumulator's rule).
    void append(const T& record) {
        if (count_ == capacity_) grow(capacity_ * 2);
        data_[count_++] = record;
    }
    // Gives up the block; the caller owns the records and the storage from here on.
    T* release() {
        T* block = data_;
        data_ = nullptr;
        capacity_ = count_ = 0;
        return block;
    }
    // Releases every record and the block.
    void reset() {
        for (uint64_t i = 0; i < count_; ++i)
            releaseRecord(data_[i]);
        if (data_) trackedFree(data_, detail::kRecordArrayTag, __LINE__);
        data_ = nullptr;
        capacity_ = count_ = 0;
    }

  private:
    void grow(uint64_t capacity) {
        trackedResize(reinterpret_cast<void**>(&data_), capacity, sizeof(T),
                      detail::kRecordArrayTag, __LINE__);
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    uint64_t capacity_ = 0;
    uint64_t count_ = 0;
};

} // namespace qm
