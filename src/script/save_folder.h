#pragma once
// Where each game keeps its saves. A game whose folder the player may write keeps them in
// the "storage" folder inside it, as a build or a developer's install always did. A game
// installed read-only (a system-wide package) keeps them in the player's data folder:
// $XDG_DATA_HOME/quillmere/games/FOLDER/storage (XDG_DATA_HOME defaults to ~/.local/share),
// and COMMONS in $XDG_DATA_HOME/quillmere/common/storage, so no game folder can clash with
// it. Storage's keys, atomic writes and read cache are the same in both places.
//
// What must stay true:
//  - the environment only ever names a directory: a value that is not an absolute path is
//    ignored (XDG_DATA_HOME then falls back on HOME). Without an absolute HOME there is no
//    data folder, and the saves stay inside the game's folder, where a write fails with the
//    usual report;
//  - a game's folder name is used as one path component: only "common" and "games/NAME"
//    (NAME neither "." nor "..") own saves in the data folder; any other base folder keeps
//    its saves inside it;
//  - the choice is made per game when it launches (COMMONS's at start) and holds until its
//    next launch; a Storage access in a folder not chosen for yet makes the choice then.
#include <string>

namespace qm {

// The folder Storage keeps the keys of the base folder of the moment in, without a trailing
// separator.
struct StorageFolder {
    std::string path;     // resolvePath("storage") when inside; otherwise in the data folder
    bool outside = false; // in the data folder: missing parents are created with it
};
StorageFolder storageFolder();

// Decides, for the game whose files lie in folder (relative to the content directory),
// whether its saves stay inside its folder, and keeps the choice.
void chooseSaveFolder(const std::string& folder);

// The storage folder the game in folder would use if launched now, as an absolute path
// without doubled separators or a trailing one (for the player to read).
std::string saveFolderPath(const std::string& folder);

// The player's data folder without a trailing separator: $XDG_DATA_HOME when absolute,
// otherwise $HOME/.local/share when HOME is absolute, otherwise "".
std::string playerDataHome();

// The folder that owns the saves of a base folder: "common" or "games/NAME" (its first
// components, separators of either kind, empty components skipped); "" for any other.
std::string saveOwner(const std::string& folder);

} // namespace qm
