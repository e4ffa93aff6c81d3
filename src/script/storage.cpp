#include "script/storage.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "core/error.h"
#include "platform/platform.h"
#include "script/element.h"
#include "script/paths.h"
#include "script/save_folder.h"
#include "script/script_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "F6F3F94EEBF972C";

constexpr const char* kOutsideStorage =
    "File name used with Storage falls outside of the storage directory";
constexpr const char* kKeyTooLong = "Storage key too long";

RegistryRef& cacheRef() {
    return scriptState().refs.storageCache;
}

struct KeyPaths {
    std::string directory; // the storage folder, without a trailing separator
    std::string file;      // the key's file inside it
    bool outside = false;  // in the player's data folder, whose parents may be missing
};

// Names that would resolve to the folder itself or its parent, or that the file system
// would cut short at a zero byte, can never name a key's own file.
bool reservedKey(const char* key, size_t length) {
    return length == 0 || std::strcmp(key, ".") == 0 || std::strcmp(key, "..") == 0 ||
           std::memchr(key, '\0', length) != nullptr;
}

// The key's paths; the Lua argument error for argument 2 when the key would reach
// outside the storage folder.
KeyPaths keyPaths(lua_State* L, const char* key, size_t length) {
    KeyPaths paths;
    StorageFolder folder = storageFolder();
    paths.directory = folder.path;
    paths.outside = folder.outside;
    paths.file = paths.directory + platform::kPathSeparator + key;
    if (reservedKey(key, length) || directoryOf(paths.file) != paths.directory)
        luaL_argerror(L, 2, kOutsideStorage);
    return paths;
}

// Pushes the cache entry of the key (a table {time, contents}) or nil.
void pushCacheEntry(lua_State* L, const char* key, size_t length) {
    cacheRef().push(L);
    lua_pushlstring(L, key, length);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void setCacheEntry(lua_State* L, const char* key, size_t length, int64_t time,
                   const std::string* contents) {
    cacheRef().push(L);
    lua_pushlstring(L, key, length);
    if (contents) {
        lua_createtable(L, 2, 0);
        lua_pushnumber(L, static_cast<lua_Number>(time));
        lua_rawseti(L, -2, 1);
        lua_pushlstring(L, contents->data(), contents->size());
        lua_rawseti(L, -2, 2);
    } else {
        lua_pushnil(L);
    }
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void dropCacheEntry(lua_State* L, const char* key, size_t length) {
    setCacheEntry(L, key, length, 0, nullptr);
}

int storageIndex(lua_State* L) {
    checkElement(L, 1, kStorageType);
    size_t length = 0;
    const char* key = luaL_checklstring(L, 2, &length);
    KeyPaths paths = keyPaths(L, key, length);
    if (!platform::fileExists(paths.file)) {
        lua_pushnil(L);
        return 1;
    }
    int64_t time = 0;
    if (!platform::modificationTime(paths.file, time)) FATAL_BARE();
    pushCacheEntry(L, key, length);
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 1);
        bool fresh = lua_tonumber(L, -1) == static_cast<lua_Number>(time);
        lua_pop(L, 1);
        if (fresh) {
            lua_rawgeti(L, -1, 2);
            return 1;
        }
    }
    lua_pop(L, 1);
    std::string contents;
    if (!platform::readFile(paths.file, contents)) FATAL_BARE();
    setCacheEntry(L, key, length, time, &contents);
    lua_pushlstring(L, contents.data(), contents.size());
    return 1;
}

// Inside a game's folder only the last level is made (a missing game folder is a fault); in
// the player's data folder every missing level is.
platform::FileResult makeStorageFolder(const KeyPaths& paths) {
    return paths.outside ? platform::createDirectories(paths.directory)
                         : platform::createDirectory(paths.directory);
}

void writeKey(const KeyPaths& paths, const std::string& bytes) {
    platform::FileResult made = makeStorageFolder(paths);
    bool ready = made == platform::FileResult::Ok ||
                 (made == platform::FileResult::Exists && platform::isDirectory(paths.directory));
    if (!ready) FATAL("Could not create storage directory at %s", paths.directory.c_str());
    if (!platform::replaceFile(paths.directory, paths.file, bytes))
        FATAL("Could not write storage file %s: %s", paths.file.c_str(), std::strerror(errno));
}

void deleteKey(const KeyPaths& paths) {
    platform::FileResult deleted = platform::deleteFile(paths.file);
    if (deleted != platform::FileResult::Ok && deleted != platform::FileResult::Missing)
        FATAL("Could not delete file %s", paths.file.c_str());
    // The folder goes with its last key; while other keys remain this fails harmlessly.
    platform::FileResult removed = platform::removeDirectory(paths.directory);
    if (removed == platform::FileResult::Failed)
        FATAL("Could not delete directory %s", paths.directory.c_str());
}

int storageNewIndex(lua_State* L) {
    checkElement(L, 1, kStorageType);
    size_t length = 0;
    const char* key = luaL_checklstring(L, 2, &length);
    if (!lua_isnil(L, 3) && lua_type(L, 3) != LUA_TSTRING) luaL_typerror(L, 3, "string or nil");
    KeyPaths paths = keyPaths(L, key, length);
    // A key no file can be named after was never stored: reading it gives nil, but writing
    // or deleting it is the script's mistake, not a fault of the disk.
    if (!platform::nameFits(paths.directory, length)) luaL_argerror(L, 2, kKeyTooLong);
    if (scriptState().storageReadOnly) return 0;
    if (lua_isnil(L, 3)) {
        deleteKey(paths);
    } else {
        size_t size = 0;
        const char* value = lua_tolstring(L, 3, &size);
        writeKey(paths, std::string(value, size));
    }
    dropCacheEntry(L, key, length);
    return 0;
}

} // namespace

const ElementType kStorageType = [] {
    ElementType type;
    type.name = "storage";
    type.index = storageIndex;
    type.newindex = storageNewIndex;
    return type;
}();

void registerStorageGlobal(lua_State* L) {
    registerElementType(L, kStorageType);
    lua_newtable(L);
    cacheRef() = takeRef(L);
    newElement(L, kStorageType, &cacheRef());
    lua_setglobal(L, "Storage");
}

void clearStorageCache() {
    lua_State* L = scriptState().lua;
    if (!L || cacheRef().empty()) return;
    lua_newtable(L);
    cacheRef() = takeRef(L);
}

} // namespace qm
