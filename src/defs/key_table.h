#pragma once
// Property schemas as data: a table of keys, each with the reader of its property, read by
// one generic interpreter.
//
// A reader receives the record, the path and the depth of its key; it reads the value (or
// hands the block below the key on) through the path accessors, so every entry it uses
// counts as accessed. A key whose reader is null names a block whose element type has no
// reader yet: it is refused exactly like an unknown key, and giving it its reader is a
// change of that one line.
#include <cstdint>
#include <cstring>
#include <span>

#include "defs/property_path.h"
#include "defs/value_messages.h"

namespace qm {

struct ScriptContainer;

template <class Record> struct KeyReader {
    const char* key;                                                  // exact, upper case
    void (*read)(Record& record, PropertyPath& path, uint32_t depth); // null: not readable yet
};

// The reader of key in the table, or null when the key is unknown or not readable yet.
template <class Record>
const KeyReader<Record>* findKeyReader(std::span<const KeyReader<Record>> table, const char* key) {
    for (const KeyReader<Record>& entry : table) {
        if (std::strcmp(entry.key, key) == 0) return entry.read ? &entry : nullptr;
    }
    return nullptr;
}

// Reads the property whose key is at depth through its reader; returns false, having read
// only the key, when the table has no reader for it.
template <class Record>
bool tryKeyTable(std::span<const KeyReader<Record>> table, Record& record, PropertyPath& path,
                 uint32_t depth) {
    const KeyReader<Record>* entry = findKeyReader(table, propertyKey(path, depth));
    if (!entry) return false;
    entry->read(record, path, depth);
    return true;
}

// The same, an unknown key being the recoverable error "Failed to interpret <key>".
template <class Record>
void readKeyTable(std::span<const KeyReader<Record>> table, Record& record, PropertyPath& path,
                  uint32_t depth) {
    if (!tryKeyTable(table, record, path, depth)) failInterpret(propertyKey(path, depth));
}

// The same as a read function of definitionHandlers, for a record whose every property is
// in one key table.
template <class Record, const auto& Keys>
void readKeys(Record& record, PropertyPath& path, uint32_t depth) {
    readKeyTable<Record>(Keys, record, path, depth);
}

// The script properties of GAME and MENU objects ("SCRIPTS", "<NAME>_SCRIPT"): anything
// else is "Failed to interpret <key>".
void readScriptProperty(ScriptContainer& scripts, PropertyPath& path, uint32_t depth);

// The table's keys first; a key it has no reader for is offered to the scripts.
template <class Record>
void readKeyTableOrScript(std::span<const KeyReader<Record>> table, Record& record,
                          ScriptContainer& scripts, PropertyPath& path, uint32_t depth);

// The same as a read function of definitionHandlers, for a record with its own "scripts".
template <class Record, const auto& Keys>
void readKeysOrScript(Record& record, PropertyPath& path, uint32_t depth) {
    readKeyTableOrScript<Record>(Keys, record, *record.scripts, path, depth);
}

template <class Record>
void readKeyTableOrScript(std::span<const KeyReader<Record>> table, Record& record,
                          ScriptContainer& scripts, PropertyPath& path, uint32_t depth) {
    if (!tryKeyTable(table, record, path, depth)) readScriptProperty(scripts, path, depth);
}

} // namespace qm
