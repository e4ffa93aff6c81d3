#include "app/stage_stack.h"

#include <cstring>

#include "app/app_state.h"
#include "core/error.h"
#include "core/memory.h"
#include "core/scan.h"
#include "script/lua_state.h"
#include "script/refs.h"
#include "world/world.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "63D0A9E4F17B25C";

// Requests one frame's pass carries out at most: a stage whose INIT launches itself would
// otherwise keep the pass going until memory runs out.
constexpr size_t kMaxRequestsPerPass = 4096;

StageState& stages() {
    return appState().stages;
}

const StageKindHandlers& handlersOf(int32_t kind) {
    if (kind < STAGE_MENU || kind > STAGE_MAP || !stages().kinds[kind]) FATAL_BARE();
    return *stages().kinds[kind];
}

// Names are copied as the text utilities copy them (an empty name is a fault of the
// caller), and whole: one with a zero byte inside reaches the stage kind as given, where it
// names nothing.
std::string copyName(const char* name, size_t length) {
    char* head = copyRange(name, 0, length);
    std::string owned = head;
    TRACKED_FREE(head);
    return owned.append(name + owned.size(), length - owned.size());
}

void queueNamedLaunch(int32_t kind, std::string name, int argument) {
    StageRequest request;
    request.type = REQUEST_LAUNCH;
    request.kind = kind;
    request.name = std::move(name);
    request.argument = argument;
    stages().requests.push_back(std::move(request));
}

void releaseHandOver(int ref) {
    if (ref == kEmptyRefId) return;
    lua_State* L = luaState();
    lua_getfield(L, LUA_REGISTRYINDEX, kHandOverKey);
    luaL_unref(L, -1, ref);
    lua_pop(L, 1);
}

void launch(const StageRequest& request) {
    StageState& s = stages();
    if (request.kind == STAGE_GAME) s.gameLaunchQueued = false;
    const StageKindHandlers& kind = handlersOf(request.kind);
    StageEntry entry;
    entry.kind = request.kind;
    entry.serial = ++s.lastSerial;
    kind.create(entry, request);
    s.stack.push_back(entry);
    kind.start(s.stack.back(), request.argument);
}

// How many stages a close request removes, counted from the top.
size_t closeCount(const StageRequest& request) {
    const std::vector<StageEntry>& stack = stages().stack;
    size_t count = stack.size();
    if (request.mode == CLOSE_ALL) return count;
    for (size_t depth = 0; depth < count; ++depth) {
        const StageEntry& entry = stack[count - 1 - depth];
        if (request.mode == CLOSE_SELF && entry.serial == request.caller)
            return depth + 1 < count ? depth + 1 : 0; // never the bottom stage
        if (request.mode == CLOSE_UNTIL && depth > 0 && entry.serial == request.target)
            return depth;
    }
    return 0;
}

void closeTop() {
    StageState& s = stages();
    StageEntry entry = s.stack.back();
    handlersOf(entry.kind).close(entry);
    s.stack.pop_back();
}

void close(const StageRequest& request) {
    StageState& s = stages();
    size_t count = closeCount(request);
    for (size_t i = 0; i < count; ++i)
        closeTop();
    if (count > 0 && !s.stack.empty()) {
        StageEntry& top = s.stack.back();
        handlersOf(top.kind).resume(top, request.results);
    } else {
        // Nobody receives the results: do not leave them waiting in the hand-over table.
        releaseHandOver(request.results);
    }
}

// The serial of the stage whose backing table's "name" is the string at nameIndex (equal
// in length too), searching below the caller, nearest first; 0 for none.
uint64_t findBelowCaller(lua_State* L, int nameIndex) {
    const std::vector<StageEntry>& stack = stages().stack;
    int32_t depth = stages().updateDepth;
    for (int32_t i = static_cast<int32_t>(stack.size()) - 2 - depth; i >= 0; --i) {
        int ref = handlersOf(stack[i].kind).backingTable(stack[i]);
        if (ref == kEmptyRefId) continue;
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_getfield(L, -1, "name");
        bool match = lua_type(L, -1) == LUA_TSTRING && lua_rawequal(L, -1, nameIndex);
        lua_pop(L, 2);
        if (match) return stack[i].serial;
    }
    return 0;
}

// Argument index must be nil, absent or a table; a table is handed over and its
// reference returned, kEmptyRefId otherwise.
int optionalTable(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return kEmptyRefId;
    if (!lua_istable(L, index)) luaL_typerror(L, index, "nil or table");
    return handOver(L, index);
}

// (name, args): the stage named by the whole string, with its optional args table.
void queueScriptLaunch(lua_State* L, int32_t kind) {
    size_t length = 0;
    const char* name = luaL_checklstring(L, 1, &length);
    int argument = optionalTable(L, 2);
    queueNamedLaunch(kind, copyName(name, length), argument);
}

int launchMenu(lua_State* L) {
    queueScriptLaunch(L, STAGE_MENU);
    return 0;
}

int launchGame(lua_State* L) {
    // A second launch in the same frame would reach the loader while the first game is
    // active; it is refused the same way.
    if (activeGame() || stages().gameLaunchQueued)
        luaL_error(L, "Cannot launch game when a game is already active");
    queueScriptLaunch(L, STAGE_GAME);
    stages().gameLaunchQueued = true;
    return 0;
}

// The serial of the stage at the current update depth (0 with an empty stack).
uint64_t callerSerial() {
    const StageState& s = stages();
    int32_t index = static_cast<int32_t>(s.stack.size()) - 1 - s.updateDepth;
    return index >= 0 ? s.stack[index].serial : 0;
}

void queueCloseOf(int32_t mode, uint64_t target, int results) {
    StageRequest request;
    request.type = REQUEST_CLOSE;
    request.mode = mode;
    request.caller = callerSerial();
    request.target = target;
    request.results = results;
    stages().requests.push_back(std::move(request));
}

int closeSelf(lua_State* L) {
    queueClose(CLOSE_SELF, optionalTable(L, 1));
    return 0;
}

int closeUntil(lua_State* L) {
    luaL_checkstring(L, 1);
    if (!lua_isnoneornil(L, 2) && !lua_istable(L, 2)) luaL_typerror(L, 2, "nil or table");
    uint64_t target = findBelowCaller(L, 1);
    if (!target) luaL_argerror(L, 1, "No window with given name exists on stack below the caller");
    queueCloseOf(CLOSE_UNTIL, target, optionalTable(L, 2));
    return 0;
}

int closeAll(lua_State*) {
    queueClose(CLOSE_ALL, kEmptyRefId);
    return 0;
}

} // namespace

void registerStageKind(StageKind kind, const StageKindHandlers* handlers) {
    stages().kinds[kind] = handlers;
}

void stagesCreate() {
    StageState& s = stages();
    s.stack.reserve(8);
    s.requests.reserve(8);
}

void stagesDestroy() {
    StageState& s = stages();
    s.stack = {};
    s.requests = {};
}

bool stagesEmpty() {
    return stages().stack.empty();
}

void queueLaunch(int32_t kind, const char* name, int argument) {
    queueNamedLaunch(kind, name ? copyName(name, std::strlen(name)) : std::string(), argument);
}

void queueClose(int32_t mode, int results) {
    queueCloseOf(mode, 0, results);
}

void storeHandedOverTable(int backingRef, const char* key, int handOverRef) {
    if (handOverRef == kEmptyRefId) return;
    lua_State* L = luaState();
    RegistryRef table = RegistryRef::adopt(takeOver(L, handOverRef, LUA_TTABLE));
    lua_rawgeti(L, LUA_REGISTRYINDEX, backingRef);
    table.push(L);
    lua_setfield(L, -2, key);
    lua_pop(L, 1);
}

void* stageObjectFromTop(int32_t depth, int32_t* kind) {
    const std::vector<StageEntry>& stack = stages().stack;
    if (depth < 0 || static_cast<size_t>(depth) >= stack.size()) return nullptr;
    const StageEntry& entry = stack[stack.size() - 1 - static_cast<size_t>(depth)];
    if (kind) *kind = entry.kind;
    return entry.object;
}

void setStageFlags(const void* object, bool opaque, bool blocksUpdate, bool blocksInput) {
    for (StageEntry& entry : stages().stack) {
        if (entry.object != object) continue;
        entry.opaque = opaque;
        entry.blocksUpdate = blocksUpdate;
        entry.blocksInput = blocksInput;
    }
}

void pushStage(int32_t kind, const char* name) {
    StageRequest request;
    request.type = REQUEST_LAUNCH;
    request.kind = kind;
    request.name = name;
    launch(request);
}

void updateStages() {
    StageState& s = stages();
    for (int32_t depth = 0; depth < static_cast<int32_t>(s.stack.size()); ++depth) {
        s.updateDepth = depth;
        StageEntry& entry = s.stack[s.stack.size() - 1 - depth];
        handlersOf(entry.kind).update(entry);
        if (entry.blocksUpdate) break;
        if (entry.blocksInput) appState().input.inputAllowed = false;
    }
}

void drawStages() {
    StageState& s = stages();
    if (s.stack.empty()) return;
    size_t first = 0;
    for (size_t i = s.stack.size(); i-- > 0;) {
        if (s.stack[i].opaque) {
            first = i;
            break;
        }
    }
    for (size_t i = first; i < s.stack.size(); ++i)
        handlersOf(s.stack[i].kind).draw(s.stack[i]);
}

void runRequests() {
    StageState& s = stages();
    // Requests made while these are carried out (an INIT that launches) join the queue, so
    // a chain of launches keeps its timing; a chain that does not end is fatal.
    for (size_t i = 0; i < s.requests.size(); ++i) {
        if (i == kMaxRequestsPerPass)
            FATAL("More than %zu stage requests in one frame", kMaxRequestsPerPass);
        StageRequest request = std::move(s.requests[i]);
        if (request.type == REQUEST_LAUNCH)
            launch(request);
        else
            close(request);
    }
    s.requests.clear();
}

void closeRemainingStages() {
    StageState& s = stages();
    while (!s.stack.empty())
        closeTop();
    for (const StageRequest& request : s.requests) {
        releaseHandOver(request.argument);
        releaseHandOver(request.results);
    }
    s.requests.clear();
    s.gameLaunchQueued = false;
}

void relaunchGame(const char* name) {
    StageState& s = stages();
    size_t game = s.stack.size();
    while (game > 0 && s.stack[game - 1].kind != STAGE_GAME)
        --game;
    if (game == 0) return;
    while (s.stack.size() >= game)
        closeTop();
    pushStage(STAGE_GAME, name);
}

void registerStageFunctions(lua_State* L) {
    lua_register(L, "LaunchMenu", launchMenu);
    lua_register(L, "LaunchGame", launchGame);
    lua_register(L, "CloseSelf", closeSelf);
    lua_register(L, "CloseUntil", closeUntil);
    lua_register(L, "CloseAll", closeAll);
}

} // namespace qm
