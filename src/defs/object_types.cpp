/*
 * Converts between numeric type codes and the words that spell them, and parses a definition's
 * type line. scanTypeLine reads tokens one at a time into the scan's buffer and stops at the first
 * fault. typeLineMessage turns that fault into text, and parseTypeLine raises it as a recoverable
 * error. The token left in the buffer is the one the message names. elementTypeName writes the
 * lower-case "<concrete> <abstract>" name scripts see into a buffer kept in the definition state.
 */
#include "defs/object_types.h"

#include <cstdio>
#include <cstring>

#include "core/error.h"
#include "core/name_table.h"
#include "core/scan.h"
#include "defs/definition_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "784C3FF873E8958";

// Position n must hold the keyword of code n, because matchConcrete returns the position found as
// the code; "MAP" sits at index 6, which is CONCRETE_MAP.
constexpr const char* kConcreteKeywords[kConcreteTypeCount] = {
    "UNSET", "TEST",  "KEYMAP", "GAME", "TILESET", "CAMERA",
    "MAP",   "ACTOR", "FONT",   "MENU", "SOUND",   "MUSIC",
};
// The same order as the keywords; used only to build element type names.
constexpr const char* kConcreteNames[kConcreteTypeCount] = {
    "unset", "test",  "keymap", "game", "tileset", "camera",
    "map",   "actor", "font",   "menu", "sound",   "music",
};
constexpr const char* kAbstractNames[kAbstractTypeCount] = {"unset", "object", "instance"};

// Singular and plural spellings map to one code, so "ACTOR INSTANCE" and "ACTOR INSTANCES" parse
// alike.
constexpr NamedValue<uint32_t> kAbstractKeywords[] = {
    {"OBJECT", ABSTRACT_OBJECT},
    {"OBJECTS", ABSTRACT_OBJECT},
    {"INSTANCE", ABSTRACT_INSTANCE},
    {"INSTANCES", ABSTRACT_INSTANCE},
};

bool matchConcrete(const char* token, uint32_t* code) {
    int index = wordIndex(token, kConcreteKeywords);
    if (index < 0) return false;
    *code = static_cast<uint32_t>(index);
    return true;
}

bool matchAbstract(const char* token, uint32_t* code) {
    const uint32_t* found = findNamed(kAbstractKeywords, token);
    if (!found) return false;
    *code = *found;
    return true;
}

// Reads the next token into scan.token; false when the text has none left.
bool nextToken(const char* text, std::size_t& position, TypeLineScan& scan) {
    return nextWord(text, position, SIZE_MAX, scan.token, sizeof scan.token, &position);
}

TypeLineScan& fail(TypeLineScan& scan, TypeLineFault fault) {
    scan.fault = fault;
    // A failed scan reports both codes as unset, even one already matched, so callers never see
    // half of a line.
    scan.abstractType = ABSTRACT_UNSET;
    scan.concreteType = CONCRETE_UNSET;
    return scan;
}

// Nothing may follow the last keyword.
TypeLineScan& requireEnd(const char* text, std::size_t position, TypeLineScan& scan) {
    if (nextToken(text, position, scan)) return fail(scan, TypeLineFault::ExcessToken);
    // On success the buffer is cleared, so the last keyword read is not left behind as if it were
    // a faulty token.
    scan.token[0] = '\0';
    return scan;
}

} // namespace

TypeLineScan scanTypeLine(const char* text, bool lenient) {
    TypeLineScan scan;
    std::size_t position = 0;
    if (!nextToken(text, position, scan))
        return lenient ? scan : fail(scan, TypeLineFault::MissingConcrete);
    if (matchConcrete(scan.token, &scan.concreteType)) {
        if (!nextToken(text, position, scan))
            return lenient ? scan : fail(scan, TypeLineFault::MissingAbstract);
        if (!matchAbstract(scan.token, &scan.abstractType))
            return fail(scan, TypeLineFault::NotAbstract);
        return requireEnd(text, position, scan);
    }
    // Strict "OBJECT" fails here as NotConcrete, naming "OBJECT", because the strict form must
    // start with a concrete keyword.
    if (!lenient) return fail(scan, TypeLineFault::NotConcrete);
    // A lone abstract keyword leaves the concrete type to the file.
    if (!matchAbstract(scan.token, &scan.abstractType))
        return fail(scan, TypeLineFault::NotAbstract);
    // Lenient "OBJECT MAP" fails here as ExcessToken naming "MAP", since a concrete keyword is
    // only accepted before the abstract one.
    return requireEnd(text, position, scan);
}

void typeLineMessage(const TypeLineScan& scan, char* buffer, std::size_t size) {
    switch (scan.fault) {
    case TypeLineFault::None:
        buffer[0] = '\0';
        break;
    case TypeLineFault::ExcessToken:
        std::snprintf(buffer, size, "%s %s", "Excess token", scan.token);
        break;
    case TypeLineFault::NotConcrete:
        std::snprintf(buffer, size, "%s %s %s %s", "Failed to interpret", scan.token, "as",
                      "concrete type");
        break;
    case TypeLineFault::NotAbstract:
        std::snprintf(buffer, size, "%s %s %s %s", "Failed to interpret", scan.token, "as",
                      "abstract type");
        break;
    case TypeLineFault::MissingConcrete:
        std::snprintf(buffer, size, "%s %s %s", "Missing token", "for", "concrete type");
        break;
    case TypeLineFault::MissingAbstract:
        std::snprintf(buffer, size, "%s %s %s", "Missing token", "for", "abstract type");
        break;
    }
}

void parseTypeLine(const char* text, uint32_t* abstractType, uint32_t* concreteType, bool lenient) {
    TypeLineScan scan = scanTypeLine(text, lenient);
    if (scan.fault != TypeLineFault::None) {
        // snprintf cuts the message to kErrorMessageSize, so a long token is truncated rather than
        // overflowing the buffer.
        char message[kErrorMessageSize];
        typeLineMessage(scan, message, sizeof message);
        RAISE(ERROR_RECOVERABLE, "%s", message);
        return;
    }
    *abstractType = scan.abstractType;
    *concreteType = scan.concreteType;
}

const char* concreteTypeKeyword(uint32_t concreteType) {
    // An out-of-range code falls back to index CONCRETE_UNSET, so it yields "UNSET" instead of a
    // read past the table.
    return kConcreteKeywords[concreteType < kConcreteTypeCount ? concreteType : CONCRETE_UNSET];
}

const char* elementTypeName(uint32_t abstractType, uint32_t concreteType) {
    // Code 0 of either kind is fatal here, as is any concrete code past MUSIC. For example, (1, 5)
    // passes and gives "camera object".
    if (abstractType < ABSTRACT_OBJECT || abstractType > ABSTRACT_INSTANCE ||
        concreteType < CONCRETE_TEST || concreteType > kLastConcreteType)
        FATAL_BARE();
    char* buffer = definitionState().elementTypeName;
    std::snprintf(buffer, sizeof definitionState().elementTypeName, "%s %s",
                  kConcreteNames[concreteType], kAbstractNames[abstractType]);
    return buffer;
}

} // namespace qm
