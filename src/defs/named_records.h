#pragma once
// Records of one object found or created by name (an actor's sprites, animation sequences
// and controls), numbered once reading is over.
//
// Reading finds a record by name or appends a new one. Locking then numbers the records
// the way the engine's locked Arc2 numbers its entries: by the bucket of the name's hash
// (name_index.h), and in order of creation within a bucket. Those numbers are what other
// records refer to (a sequence element names a sprite by its number in the sprite store,
// controls are tried in their order), so they must not depend on anything else. Records
// never move in memory; after locking they are only read.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/name_index.h"

namespace qm {

// T has a std::string member "name".
template <class T> class NamedRecords {
  public:
    // The record of that name, created (named, otherwise default) on first use.
    T& findOrAdd(const char* name) {
        auto [entry, added] = byName_.try_emplace(name, nullptr);
        if (added) {
            records_.push_back(std::make_unique<T>());
            records_.back()->name = name;
            entry->second = records_.back().get();
        }
        return *entry->second;
    }
    T* find(const char* name) const {
        auto found = byName_.find(name);
        return found == byName_.end() ? nullptr : found->second;
    }

    // Numbers the records; a second lock changes nothing.
    void lock() {
        if (locked_) return;
        std::stable_sort(records_.begin(), records_.end(), [](const auto& a, const auto& b) {
            return nameBucket(a->name.c_str()) < nameBucket(b->name.c_str());
        });
        for (std::size_t i = 0; i < records_.size(); ++i)
            numbers_.emplace(records_[i]->name, static_cast<int32_t>(i));
        locked_ = true;
    }
    bool locked() const { return locked_; }
    // The record's number once locked, or -1 when no record has the name.
    int32_t indexOf(const char* name) const {
        auto found = numbers_.find(name);
        return found == numbers_.end() ? -1 : found->second;
    }

    std::size_t count() const { return records_.size(); }
    // By number once locked, else by order of creation.
    T& at(std::size_t index) const { return *records_[index]; }

  private:
    std::vector<std::unique_ptr<T>> records_;
    std::unordered_map<std::string, T*> byName_;
    std::unordered_map<std::string, int32_t> numbers_;
    bool locked_ = false;
};

} // namespace qm
