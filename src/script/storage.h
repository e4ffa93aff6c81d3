#pragma once
// Storage: the script global that reads and writes a game's saved data as a table of
// strings, one file per key in the storage folder of the running game (of COMMONS while
// no game runs): the "storage" folder inside the game's folder, or its place in the
// player's data folder when the game's folder is read-only (save_folder.h).
//
// What must stay true, because it holds players' saves:
//  - a key never leaves the storage folder: keys with a separator, "", ".", ".." and keys
//    with a zero byte are refused with a Lua argument error before any file is touched;
//  - a write replaces the key's file atomically (see platform::replaceFile), so a crash
//    leaves the previous save whole, and the bytes are stored verbatim (zero bytes and
//    line ends included);
//  - reads are cached per key (its string form, so Storage[1] and Storage["1"] are one
//    key) and validated by the file's modification time in whole seconds; a write or
//    delete through Storage drops that key's entry, so a read always returns what was
//    last written, even within the same second. clearStorageCache() drops every entry:
//    at every game launch and close and every 2048 frames.
//  - a key longer than the file system allows in a file name reads as nil; writing or
//    deleting it is the Lua argument error "Storage key too long" for argument 2.
// The storage folder is created by the first write (with its missing parents when it lies
// in the player's data folder) and removed with its last key.
// File-system failures are fatal reports; a refused write says which file and why.
// While scriptState().storageReadOnly is set (a content check), writes and deletes are
// checked as usual and then touch nothing, and reads still see the disk.
#include <lua.hpp>

namespace qm {

struct ElementType;
extern const ElementType kStorageType;

// Registers the "storage" type, creates the read cache and sets the Storage global.
void registerStorageGlobal(lua_State* L);

// Empties the read cache (nothing to do before registerStorageGlobal or after shutdown).
void clearStorageCache();

} // namespace qm
