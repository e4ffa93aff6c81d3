/*
 * Decides a file's kind by its extension, sends text files to the text reader and Lua files to the
 * Lua reader, and builds objects from trees read earlier. interpretGroupRecord creates the object,
 * records where it was defined, builds its shell, feeds every tree property through the object's
 * interpreter, then completes it. A guard frees the tree and, unless every step finished, releases
 * the object.
 */
#include "defs/definition_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/memory.h"
#include "defs/lua_definitions.h"
#include "defs/object_handlers.h"
#include "defs/registry.h"
#include "defs/text_reader.h"
#include "platform/platform.h"
#include "script/paths.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "8BD8B5718A24ABF";

// The extension as the platform's path splitter gives it, dot included, into a buffer of
// this size: a longer one counts as none.
constexpr std::size_t kExtensionBuffer = 10;

void interpretProperty(void* object, PropertyPath& path) {
    interpretObjectProperty(*static_cast<GameObject*>(object), path, 0);
}

// Releases what interpretGroupRecord has built unless it got to the end.
struct InterpretGuard {
    GroupRecord& record;
    GameObject& object;
    bool done = false;
    ~InterpretGuard() {
        if (record.tree.strings.data) definitionTreeDestroy(record.tree);
        if (!done) releaseRecord(object);
    }
};

} // namespace

bool isLuaDefinitionName(const char* name) {
    const char* base = name;
    // Only the last path component is searched for a dot, so "data.d/file" has no extension.
    for (const char* at = name; *at; ++at) {
        if (*at == '/' || *at == '\\') base = at + 1;
    }
    const char* dot = std::strrchr(base, '.');
    // The buffer holds the dot, the extension and a terminator. ".lua" needs 5 of the 10 bytes,
    // and an extension of nine or more characters counts as none.
    if (!dot || std::strlen(dot) + 1 > kExtensionBuffer) return false;
    return std::strcmp(dot, ".lua") == 0;
}

void requireDefinitionFile(const char* name) {
    if (isLuaDefinitionName(name)) return;
    std::string path = resolvePath(name);
    // A directory counts as unopenable. The file is opened only to test it and is closed at once.
    std::FILE* file =
        platform::isDirectory(path.c_str()) ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file) RAISE(ERROR_RECOVERABLE, "Failure to open file in path %s", path.c_str());
    std::fclose(file);
}

void loadDefinitionFile(const char* name, ReadMode mode, uint32_t* abstractType,
                        uint32_t* concreteType, const DefinitionOutput& output) {
    *abstractType = 0;
    *concreteType = 0;
    if (output.trees) output.trees->reset();
    if (output.objects) output.objects->reset();
    std::string path = resolvePath(name);
    if (!isLuaDefinitionName(name)) {
        readTextDefinitions(path.c_str(), name, mode, abstractType, concreteType, output);
        return;
    }
    if (mode == ReadTypes) return;
    if (mode == ReadObjects) FATAL_BARE();
    // Without a trees array the records go to a local array discarded on return, so the file is
    // still run and checked.
    RecordArray<GroupRecord> discarded;
    readLuaDefinitions(path.c_str(), name, output.trees ? *output.trees : discarded);
}

void interpretGroupRecord(GroupRecord& record, GameObject& out) {
    GameObject object = gameObjectCreate(record.abstractType, record.concreteType,
                                         copyObjectName(record.name ? record.name : ""));
    InterpretGuard guard{record, object};
    const char* file = groupFileName(record);
    noteObjectPlace(object, file, record.line);
    // Creating and completing report with the group's context, as they do for a group read
    // straight from a text file.
    char context[kErrorMessageSize] = "";
    if (file) std::snprintf(context, sizeof context, "%s,%d: %s: ", file, record.line, object.name);
    FATAL_IN_CONTEXT(context, [&] { createObjectShell(object, file); });
    walkDefinitionTree(record.tree, &object, interpretProperty);
    FATAL_IN_CONTEXT(context, [&] { completeObject(object); });
    out = object;
    // Set only after out is filled, so an error in any earlier step leaves the guard to release
    // the object.
    guard.done = true;
}

} // namespace qm
