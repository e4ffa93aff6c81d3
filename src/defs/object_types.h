#pragma once
// Object types: the abstract and concrete type codes, their spellings, the type-line
// parser, and the GameObject record that every group of a definition becomes.
//
// Codes are fixed: scripts see them through element-type names and definition files spell
// them as keywords. Code 0 of either kind means "not given" while the reader merges a
// file's types with a group's; a finished object never has it.
//
// A GameObject owns its name (a tracked string) and, through the handlers of its type
// (object_handlers.h), its definition data. Records are copied by value between the
// reader's arrays and the registry, so a copy is a move: only one of them may be released.
#include <cstddef>
#include <cstdint>

#include "script/registry_ref.h"

namespace qm {

enum AbstractType : uint32_t {
    ABSTRACT_UNSET = 0,
    ABSTRACT_OBJECT = 1,
    ABSTRACT_INSTANCE = 2,
};
constexpr uint32_t kAbstractTypeCount = 3;

enum ConcreteType : uint32_t {
    CONCRETE_UNSET = 0,
    CONCRETE_TEST = 1,
    CONCRETE_KEYMAP = 2,
    CONCRETE_GAME = 3,
    CONCRETE_TILESET = 4,
    CONCRETE_CAMERA = 5,
    CONCRETE_MAP = 6,
    CONCRETE_ACTOR = 7,
    CONCRETE_FONT = 8,
    CONCRETE_MENU = 9,
    CONCRETE_SOUND = 10,
    CONCRETE_MUSIC = 11,
};
// The last code of a real type: every walk over the types goes from TEST up to it, so types
// added after MENU come after it in gathering, creation and look-up without a type.
constexpr uint32_t kLastConcreteType = CONCRETE_MUSIC;
constexpr uint32_t kConcreteTypeCount = kLastConcreteType + 1;

struct GameObject {
    uint32_t abstractType = ABSTRACT_UNSET; // OBJECT or INSTANCE
    uint32_t concreteType = CONCRETE_UNSET; // GAME ... MUSIC
    char* name = nullptr;                   // tracked, owned
    void* definition = nullptr;             // OBJECT: its data; INSTANCE: the OBJECT's
    void* instance = nullptr;               // INSTANCE: its own data; OBJECT: null
    // The cached "element": a raw registry id (kEmptyRefId for none), since records are
    // copied as bytes into the registry's chunks; staleObjectElement releases it.
    int32_t scriptReference = kEmptyRefId;
};

// ---------------------------------------------------------------------------------------
// Type lines

// Why a type line did not parse. Each fault has its fixed message (typeLineMessage).
enum class TypeLineFault {
    None,
    ExcessToken,     // "Excess token %s"
    NotConcrete,     // "Failed to interpret %s as concrete type"
    NotAbstract,     // "Failed to interpret %s as abstract type"
    MissingConcrete, // "Missing token for concrete type"
    MissingAbstract, // "Missing token for abstract type"
};

constexpr std::size_t kTypeTokenSize = 80; // tokens are cut at 79 characters

struct TypeLineScan {
    TypeLineFault fault = TypeLineFault::None;
    char token[kTypeTokenSize] = {}; // the token the fault names
    uint32_t abstractType = ABSTRACT_UNSET;
    uint32_t concreteType = CONCRETE_UNSET;
};

// The grammar without raising: whitespace-separated tokens, a concrete keyword and then an
// abstract one, matched exactly. The strict form needs both; the lenient form accepts
// either alone (a lone first token that is no concrete keyword is tried as abstract).
TypeLineScan scanTypeLine(const char* text, bool lenient);
// The fault's message, written into buffer.
void typeLineMessage(const TypeLineScan& scan, char* buffer, std::size_t size);

// The type parser: stores both codes on success (0 where the lenient form left one out);
// a failure is a recoverable error with the fault's message and leaves the outputs alone.
void parseTypeLine(const char* text, uint32_t* abstractType, uint32_t* concreteType, bool lenient);

// "<concrete> <abstract>" in lower case ("camera object") in a shared buffer valid until
// the next call. Only abstract 1-2 and concrete 1-11 have one (else fatal without message).
const char* elementTypeName(uint32_t abstractType, uint32_t concreteType);
// The keyword definition files write for a concrete type ("MAP"); "UNSET" out of range.
const char* concreteTypeKeyword(uint32_t concreteType);

} // namespace qm
