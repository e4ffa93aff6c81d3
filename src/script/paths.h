#pragma once
// Path resolution: every file name a game gives (definition files, images, the window icon,
// Storage keys, AbsPath) becomes a full path relative to the folder of the game being
// loaded or run, inside the content directory.
//
// The content directory holds common/ and games/. It is the executable's own directory
// when common/ lies beside the executable (a build, a developer's install); otherwise,
// when the installed layout holds it, share/games/quillmere under the parent of the
// executable's directory (the engine in /usr/games, its content in
// /usr/share/games/quillmere), so a packaged install needs no links.
//
// The base folder is, in this order, the loading folder, the active game folder, the
// COMMONS folder, or nothing (FolderSettings in the ScriptState; their owners set them).
// The name is used verbatim: ".." and absolute names are not interpreted, and the
// separators of the join stay doubled (tripled with no base folder), which the file system
// accepts.
#include <string>

namespace qm {

// The folders of the content directory, as the folder settings name them.
constexpr const char* kCommonsFolder = "common";
constexpr const char* kGamesFolder = "games";

// The content directory, ending in '/'; empty when the executable's directory cannot be
// found.
std::string contentDirectory();

// The base folder of the moment (loading, active game, COMMONS, or "" when none is set).
const char* currentBaseFolder();

// content directory + "/" + base folder + "/" + name. A null name, or a content
// directory that cannot be found, is a fatal error without message.
std::string resolvePath(const char* name);

// The directory part of path without its final separator, splitting at the last '/' or
// '\'. A result shorter than 2 characters (no separator, or only the root) is a fatal
// error without message.
std::string directoryOf(const std::string& path);

} // namespace qm
