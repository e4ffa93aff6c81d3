/*
 * Loads Lua definition files and implements CreateElement. readLuaDefinitions runs a loaded chunk
 * under a LoadingScope that sets the two registry keys; each CreateElement call sees the path key,
 * converts its table in accumulate and appends a GroupRecord to the process-wide accumulator,
 * which is moved into the output after the chunk returns. Without the key, createAtRunTime
 * converts, interprets and registers an object at once. Table conversion recurses through
 * convertTable and convertPair, pushing each key onto a PropertyPath and inserting the path into
 * the tree.
 */
#include "defs/lua_definitions.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/error.h"
#include "core/memory.h"
#include "defs/definition_file.h"
#include "defs/definition_state.h"
#include "defs/object_handlers.h"
#include "defs/registry.h"
#include "platform/platform.h"
#include "script/binding.h"
#include "script/lua_state.h"
#include "script/lua_util.h"
#include "script/refs.h"
#include "script/script_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "3FF49DD9DB2C304";

constexpr uint64_t kInitialAccumulator = 8;
// The pattern captures the chunk name, the line digits and the message of a Lua syntax error.
constexpr const char* kSyntaxPattern = "^(.-):(%d+):%s(.+)$";
// Deepest subtable a property table may hold (the table itself is depth 0). A table that
// contains itself reaches it too, instead of recursing until the stack gives out.
constexpr int32_t kMaxTableDepth = 100;

// Light userdata stores only the pointers, so name and path must outlive the load; a null value
// stores nil, which clears the key.
void setLoadingKeys(lua_State* L, const char* name, const char* path) {
    const char* values[] = {name, path};
    const char* keys[] = {kLoadingNameKey, kLoadingPathKey};
    for (int i = 0; i < 2; ++i) {
        if (values[i]) {
            lua_pushlightuserdata(L, const_cast<char*>(values[i]));
        } else {
            lua_pushnil(L);
        }
        lua_setfield(L, LUA_REGISTRYINDEX, keys[i]);
    }
}

// The keys and the accumulator of one file's load, cleared however the load ends.
struct LoadingScope {
    lua_State* L;
    LoadingScope(lua_State* state, const char* name, const char* path) : L(state) {
        setLoadingKeys(L, name, path);
    }
    // The destructor also runs when a fatal report unwinds, so no keys and no accumulator outlive
    // the load.
    ~LoadingScope() {
        setLoadingKeys(L, nullptr, nullptr);
        definitionState().luaAccumulator.reset();
    }
};

// "chunk:line: message" becomes "file,line: message".
[[noreturn]] void reportSyntaxError(lua_State* L, const char* name) {
    // The message is copied because the pushes below change the stack.
    std::string whole = lua_tostring(L, -1);
    scriptState().refs.match.push(L);
    lua_pushstring(L, whole.c_str());
    lua_pushstring(L, kSyntaxPattern);
    // string.match returns nil when nothing matches, and the call pads the missing results, so the
    // checks below fail and the whole message is reported.
    lua_call(L, 2, 3);
    if (lua_isstring(L, -2) && lua_isstring(L, -1)) {
        std::string line = lua_tostring(L, -2);
        std::string message = lua_tostring(L, -1);
        FATAL("%s,%s: %s", name, line.c_str(), message.c_str());
    }
    FATAL("%s", whole.c_str());
    __builtin_unreachable();
}

// ---------------------------------------------------------------------------------------
// Tables to trees

struct TableConversion {
    lua_State* L;
    DefinitionTree& tree;
    // The keys leading to the pair being converted.
    PropertyPath path;
    int32_t line;
    const char* leadingKey; // a top-level key handed over before the others, or null
};

void deliver(TableConversion& run, int32_t depth, const char* key, const char* value,
             PropertyForm form) {
    // A fault from the push is raised before the path is inserted.
    raisePathFault(run.path, run.path.push(depth, key, value, form));
    if (!insertPath(run.tree, run.path, run.line))
        RAISE(ERROR_RECOVERABLE, "Cannot insert into terminal node");
}

// The text of the value on top of the stack: a string as it is, a function by its
// "0020" reference.
const char* valueText(lua_State* L, std::string& reference) {
    // A string's pointer is valid while the value stays on the stack. A function's reference text
    // lives in the caller's string, so it outlasts this call.
    if (lua_type(L, -1) == LUA_TSTRING) return lua_tostring(L, -1);
    handOver(L, -1, &reference);
    return reference.c_str();
}

void convertTable(TableConversion& run, int table, int32_t depth);

// The pair on top of the stack: its key at -2, its value at -1.
void convertPair(TableConversion& run, int32_t depth) {
    lua_State* L = run.L;
    int keyType = lua_type(L, -2);
    int valueType = lua_type(L, -1);
    bool textValue = valueType == LUA_TSTRING || valueType == LUA_TFUNCTION;
    std::string reference;
    // Numeric keys are array entries: each becomes a bare item, and only string or function values
    // are accepted.
    if (keyType == LUA_TNUMBER) {
        if (!textValue) {
            RAISE(ERROR_RECOVERABLE, "Expected string or function value, received %s",
                  lua_typename(L, valueType));
        } else {
            deliver(run, depth, valueText(L, reference), nullptr, PropertyForm::Bare);
        }
    } else if (keyType == LUA_TSTRING) {
        const char* key = lua_tostring(L, -2);
        if (valueType == LUA_TTABLE) {
            // The subtable sits on top of the stack, so its absolute index there is used for the
            // recursive traversal.
            raisePathFault(run.path, run.path.push(depth, key, nullptr, PropertyForm::Block));
            convertTable(run, lua_gettop(L), depth + 1);
        } else if (!textValue) {
            RAISE(ERROR_RECOVERABLE, "Expected table, string or function value, received %s",
                  lua_typename(L, valueType));
        } else {
            deliver(run, depth, key, valueText(L, reference), PropertyForm::KeyValue);
        }
    } else {
        RAISE(ERROR_RECOVERABLE, "Expected string or number key, received %s",
              lua_typename(L, keyType));
    }
}

// The leading key's pair, when the table has one, ahead of the traversal.
void convertLeadingPair(TableConversion& run, int table) {
    lua_State* L = run.L;
    lua_pushstring(L, run.leadingKey);
    // The key is pushed twice: rawget consumes one copy, leaving the key at -2 and the value at -1
    // as convertPair expects; both are popped afterwards.
    lua_pushvalue(L, -1);
    lua_rawget(L, table);
    if (!lua_isnil(L, -1)) convertPair(run, 0);
    lua_pop(L, 2);
}

bool isLeadingPair(const TableConversion& run, int32_t depth) {
    // Only the top level is matched, so the traversal skips just the pair already converted; a
    // nested key with the same name converts normally.
    return depth == 0 && run.leadingKey && lua_type(run.L, -2) == LUA_TSTRING &&
           std::strcmp(lua_tostring(run.L, -2), run.leadingKey) == 0;
}

void convertTable(TableConversion& run, int table, int32_t depth) {
    lua_State* L = run.L;
    if (depth > kMaxTableDepth) RAISE(ERROR_RECOVERABLE, "Table nested too deeply");
    // Each level pushes a key, a value and temporaries; when the stack cannot grow, the error is
    // fatal.
    if (!lua_checkstack(L, 4)) FATAL_BARE();
    if (depth == 0 && run.leadingKey) convertLeadingPair(run, table);
    lua_pushnil(L);
    // This holds at every depth, so an empty subtable is an error too.
    if (!lua_next(L, table)) RAISE(ERROR_RECOVERABLE, "Empty property table");
    do {
        if (!isLeadingPair(run, depth)) convertPair(run, depth);
        // Only the value is popped; lua_next needs the key to continue.
        lua_pop(L, 1);
    } while (lua_next(L, table));
}

// ---------------------------------------------------------------------------------------
// CreateElement's two situations

// Messages name the definition file unless the call comes from another file that the
// definition file ran; a file that cannot be identified counts as the definition file.
bool callerIsLoadingFile(const lua_Debug& caller, const char* loadingPath) {
    // A chunk not loaded from a file counts as the definition file. Comparing file identities
    // rather than path strings matches two spellings of the same file.
    if (caller.source[0] != '@') return true;
    platform::FileIdentity callerFile;
    platform::FileIdentity loadingFile;
    if (!platform::fileIdentity(caller.source + 1, callerFile) ||
        !platform::fileIdentity(loadingPath, loadingFile))
        return true;
    return callerFile == loadingFile;
}

const char* leadingKeyOf(uint32_t abstractType, uint32_t concreteType) {
    const ObjectHandlers* handlers = findObjectHandlers(abstractType, concreteType);
    return handlers ? handlers->leadingKey : nullptr;
}

void accumulate(lua_State* L, const char* name, uint32_t abstractType, uint32_t concreteType,
                const char* loadingPath) {
    lua_getfield(L, LUA_REGISTRYINDEX, kLoadingNameKey);
    std::string file = static_cast<const char*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    int32_t line = -1;
    lua_Debug caller;
    // Level 1 is the function that called CreateElement; when it cannot be inspected, the line
    // stays -1 and the definition file's name is kept.
    if (lua_getstack(L, 1, &caller) && lua_getinfo(L, "Sl", &caller)) {
        line = caller.currentline;
        if (!callerIsLoadingFile(caller, loadingPath)) file = caller.short_src;
    }
    GroupRecord record{abstractType, concreteType, copyObjectName(name), {}, line};
    definitionTreeCreate(record.tree, name, file.c_str());
    char context[kErrorMessageSize];
    // Conversion messages get the prefix "file,line: name: ".
    std::snprintf(context, sizeof context, "%s,%d: %s: ", file.c_str(), line, name);
    // Argument 3 is the property table. On failure the record is released before the fatal report,
    // so its tree and name copy are not left behind.
    int cls = tryFrame(0, context, [&] {
        tableToDefinitionTree(L, 3, record.tree, line, leadingKeyOf(abstractType, concreteType));
    });
    if (cls != 0) {
        releaseRecord(record);
        FRAME_FATAL();
    }
    RecordArray<GroupRecord>& accumulator = definitionState().luaAccumulator;
    // The accumulator is created lazily on the first call of a load.
    if (!accumulator.exists()) accumulator.create(kInitialAccumulator);
    accumulator.append(record);
}

void registerCreated(GameObject& object) {
    // The completed object may be of another abstract type; such an object needs no registration
    // and is only released.
    if (object.abstractType != ABSTRACT_OBJECT) {
        // An instance has placed itself while it was completed.
        releaseRecord(object);
        return;
    }
    if (!object.name || !object.definition || !object.concreteType) FATAL_BARE();
    bool gameRunning = definitionState().registry.gameRunning;
    ObjectList& list =
        gameRunning ? gameObjects(object.concreteType) : globalObjects(object.concreteType);
    registerObjects(list, &object, 1, 0);
    // Clearing the object after registration leaves it nothing to release.
    object = GameObject{};
}

void createAtRunTime(lua_State* L, const char* name, uint32_t abstractType, uint32_t concreteType) {
    // The caller's position becomes the tree's origin.
    luaL_where(L, 1);
    std::string origin = lua_tostring(L, -1);
    lua_pop(L, 1);
    GroupRecord record{abstractType, concreteType, copyObjectName(name), {}, -1};
    GameObject object;
    definitionTreeCreate(record.tree, name, nullptr, origin.c_str());
    int cls = tryFrame(0, nullptr, [&] {
        tableToDefinitionTree(L, 3, record.tree, -1, leadingKeyOf(abstractType, concreteType));
        interpretGroupRecord(record, object);
        registerCreated(object);
    });
    // The record is released whether interpretation succeeded or failed.
    releaseRecord(record);
    if (cls != 0) FRAME_FATAL();
}

} // namespace

void tableToDefinitionTree(lua_State* L, int index, DefinitionTree& tree, int32_t line,
                           const char* leadingKey) {
    // The index is made absolute so that the pushes made during conversion do not move it.
    index = absoluteIndex(L, index);
    int top = lua_gettop(L);
    TableConversion run{L, tree, {}, line, leadingKey};
    int cls = tryFrame(0, nullptr, [&] { convertTable(run, index, 0); });
    if (cls == 0) return;
    // The stack is restored first, dropping whatever the interrupted traversal left on it.
    lua_settop(L, top);
    // Recoverable errors are raised again with their message; any other class stays fatal.
    if (cls == ERROR_RECOVERABLE) {
        RAISE(ERROR_RECOVERABLE, "%s", latestMessage());
        return;
    }
    FRAME_FATAL();
}

int createElement(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    const char* types = luaL_checkstring(L, 2);
    luaL_checktype(L, 3, LUA_TTABLE);
    uint32_t abstractType = 0;
    uint32_t concreteType = 0;
    guard(L, {.arg = 2, .mask = 0},
          [&] { parseTypeLine(types, &abstractType, &concreteType, false); });
    // The presence of the path key distinguishes a file load from a call at run time.
    lua_getfield(L, LUA_REGISTRYINDEX, kLoadingPathKey);
    const char* loadingPath =
        lua_islightuserdata(L, -1) ? static_cast<const char*>(lua_touserdata(L, -1)) : nullptr;
    lua_pop(L, 1);
    if (loadingPath) {
        accumulate(L, name, abstractType, concreteType, loadingPath);
    } else {
        createAtRunTime(L, name, abstractType, concreteType);
    }
    return 0;
}

void registerCreateElement(lua_State* L) {
    lua_register(L, "CreateElement", createElement);
}

void readLuaDefinitions(const char* path, const char* name, RecordArray<GroupRecord>& output) {
    lua_State* L = luaState();
    int top = lua_gettop(L);
    // The message handler sits below the chunk, so lua_pcall can refer to it by its stack index.
    lua_pushcfunction(L, luaMessageHandler);
    int handler = lua_gettop(L);
    int status = luaL_loadfile(L, path);
    if (status == LUA_ERRSYNTAX) reportSyntaxError(L, name);
    if (status == LUA_ERRFILE) FATAL("%s: Cannot access file", name);
    if (status != 0) FATAL_BARE();
    {
        // The keys are set only after a successful load and are cleared before the stack is reset.
        LoadingScope scope(L, name, path);
        if (lua_pcall(L, 0, 0, handler) != 0) {
            std::string message = lua_tostring(L, -1);
            FATAL("%s", message.c_str());
        }
        RecordArray<GroupRecord>& accumulator = definitionState().luaAccumulator;
        // A file that never calls CreateElement still yields an existing, empty array.
        if (!accumulator.exists()) accumulator.create(1);
        output = std::move(accumulator);
    }
    // Removes the handler and anything the chunk left on the stack.
    lua_settop(L, top);
}

void resetDefinitionLoading() {
    definitionState().luaAccumulator.reset();
    // The keys are cleared only when a Lua state exists.
    if (lua_State* L = scriptState().lua) setLoadingKeys(L, nullptr, nullptr);
}

} // namespace qm
