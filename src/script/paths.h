#pragma once
// Path resolution: every file name a game gives (definition files, images, the window icon,
// Storage keys, AbsPath) becomes a full path relative to the folder of the game being
// loaded or run, beside the executable.
//
// The base folder is, in this order, the loading folder, the active game folder, the
// COMMONS folder, or nothing (FolderSettings in the ScriptState; their owners set them).
// The name is used verbatim: ".." and absolute names are not interpreted, and the
// separators of the join stay doubled (tripled with no base folder), which the file system
// accepts.
#include <string>

namespace qm {

// executable directory + "/" + base folder + "/" + name. A null name, or an executable
// directory that cannot be found, is a fatal error without message.
std::string resolvePath(const char* name);

// The directory part of path without its final separator, splitting at the last '/' or
// '\'. A result shorter than 2 characters (no separator, or only the root) is a fatal
// error without message.
std::string directoryOf(const std::string& path);

} // namespace qm
