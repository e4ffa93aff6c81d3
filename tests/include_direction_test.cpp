#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace qm {
namespace {

// The folders of src/ from the bottom up. A file may include headers of its own folder and
// of the folders listed before it, never of one listed after it. The world's rooms for
// actors, cameras and players sit below the game and map core of world/ itself.
const std::vector<std::string> kLayers = {
    "platform", "core",         "script",        "defs",          "stage", "audio", "gfx",
    "text",     "world/actors", "world/cameras", "world/players", "world", "menu",  "app"};

// Includes allowed to go up, as "file -> header", each with the reason it must. Keep this
// empty: an entry here is a debt, not a licence.
const std::map<std::string, std::string> kAllowedUpward = {};

int layerOf(const std::string& folder) {
    for (std::size_t i = 0; i < kLayers.size(); ++i)
        if (kLayers[i] == folder) return static_cast<int>(i);
    return -1;
}

struct Include {
    std::string file;   // relative to src/
    std::string header; // as written between the quotes or angle brackets
    int line;
    bool angled; // <header> rather than "header"
};

// The folder of the order a path under src/ lies in: the longest one it starts with, so a
// room inside a folder counts as its own; otherwise its first component ("" for a file at
// the top).
std::string folderOf(const std::string& path) {
    std::string best;
    for (const std::string& layer : kLayers)
        if (path.rfind(layer + "/", 0) == 0 && layer.size() > best.size()) best = layer;
    if (!best.empty()) return best;
    std::size_t slash = path.find('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// The libraries whose headers only some folders may see, by the lowest folder allowed:
// nothing below the script runtime talks to Lua, nothing below audio to SDL.
struct LibraryRoom {
    const char* prefix; // what the header's name starts with
    const char* folder; // the lowest folder that may include it
};
const LibraryRoom kLibraryRooms[] = {
    {"lua", "script"},    {"lauxlib", "script"}, {"lualib", "script"},
    {"luajit", "script"}, {"SDL", "audio"},
};

// The folder an included header belongs to: its first path component for the engine's own
// headers, the library's lowest folder for Lua and SDL, "" for any other system header.
std::string headerFolder(const std::string& header, bool angled) {
    for (const LibraryRoom& room : kLibraryRooms)
        if (header.rfind(room.prefix, 0) == 0) return room.folder;
    if (angled) return "";
    return folderOf(header);
}

std::vector<Include> includesOf(const std::filesystem::path& root) {
    const std::regex directive(R"re(^\s*#\s*include\s*([<"])([^">]+)[">])re");
    std::vector<Include> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            std::smatch match;
            if (std::regex_search(text, match, directive))
                found.push_back({entry.path().lexically_relative(root).generic_string(),
                                 match[2].str(), line, match[1].str() == "<"});
        }
    }
    return found;
}

// One message per include that goes up (or names no known folder), exceptions aside.
std::vector<std::string> wrongIncludes(const std::filesystem::path& root,
                                       std::set<std::string>& exceptionsUsed) {
    std::vector<std::string> wrong;
    for (const Include& include : includesOf(root)) {
        std::string target = headerFolder(include.header, include.angled);
        if (target.empty()) continue;
        int from = layerOf(folderOf(include.file));
        int to = layerOf(target);
        std::string where = include.file + ":" + std::to_string(include.line);
        if (from < 0 || to < 0) {
            wrong.push_back(where + " includes \"" + include.header + "\" outside the folders");
            continue;
        }
        if (to <= from) continue;
        std::string key = include.file + " -> " + include.header;
        if (kAllowedUpward.count(key)) {
            exceptionsUsed.insert(key);
            continue;
        }
        wrong.push_back(where + " (" + kLayers[from] + ") includes \"" + include.header + "\" (" +
                        kLayers[to] + "), a folder above it");
    }
    return wrong;
}

// A file's module: its path without the extension, so a header and its source count as one.
std::string moduleOf(const std::string& path) {
    return path.substr(0, path.rfind('.'));
}

// Pairs of modules under folder that include each other, as "a <-> b": a knot no order of
// files can untie, even inside one room.
std::vector<std::string> mutualIncludes(const std::filesystem::path& root,
                                        const std::string& folder) {
    std::map<std::string, std::set<std::string>> uses;
    for (const Include& include : includesOf(root)) {
        if (include.angled || include.file.rfind(folder + "/", 0) != 0) continue;
        std::string from = moduleOf(include.file);
        std::string to = moduleOf(include.header);
        if (from != to) uses[from].insert(to);
    }
    std::vector<std::string> knots;
    for (const auto& [module, targets] : uses)
        for (const std::string& target : targets)
            if (module < target && uses.count(target) && uses[target].count(module))
                knots.push_back(module + " <-> " + target);
    return knots;
}

TEST(IncludeDirectionTest, NoFolderOfTheEngineIncludesAFolderAboveIt) {
    std::set<std::string> exceptionsUsed;
    EXPECT_EQ(wrongIncludes(QM_SOURCE_DIR, exceptionsUsed), std::vector<std::string>{});
    // An exception nothing needs any more goes from the table.
    for (const auto& [key, reason] : kAllowedUpward)
        EXPECT_TRUE(exceptionsUsed.count(key)) << "unused exception: " << key;
}

TEST(IncludeDirectionTest, NoTwoModulesOfTheWorldIncludeEachOther) {
    EXPECT_EQ(mutualIncludes(QM_SOURCE_DIR, "world"), std::vector<std::string>{});
}

// Every folder of src/ has its place in the order, so no file escapes the check.
TEST(IncludeDirectionTest, EveryFolderHasItsPlace) {
    std::set<std::string> folders;
    const std::filesystem::path root = QM_SOURCE_DIR;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_directory())
            folders.insert(entry.path().lexically_relative(root).generic_string());
    EXPECT_EQ(folders, std::set<std::string>(kLayers.begin(), kLayers.end()));
}

// The checks on a small tree: sideways and downward includes pass, one going up is named,
// and two modules of the world that include each other are a knot.
TEST(IncludeDirectionTest, AnIncludeGoingUpIsReported) {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("qm_include_direction_" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "gfx");
    std::filesystem::create_directories(root / "menu");
    std::ofstream(root / "gfx" / "canvas.cpp")
        << "#include \"gfx/canvas.h\"\n#include \"core/error.h\"\n#include <SDL.h>\n"
           "#include \"menu/menu_instance.h\"\n";
    std::ofstream(root / "menu" / "mint.h") << "#pragma once\n#include \"world/camera.h\"\n";
    std::filesystem::create_directories(root / "world" / "cameras");
    std::ofstream(root / "world" / "cameras" / "camera.cpp")
        << "#include \"world/actors/actor.h\"\n#include \"world/players/player.h\"\n"
           "#include \"world/world.h\"\n";
    std::filesystem::create_directories(root / "core");
    std::filesystem::create_directories(root / "defs");
    std::ofstream(root / "core" / "pool.cpp") << "#include <vector>\n#include <lua.hpp>\n";
    std::ofstream(root / "defs" / "color.cpp")
        << "#include \"lauxlib.h\"\n#include <SDL2/SDL_rect.h>\n#include <lua.h>\n";
    std::ofstream(root / "world" / "world.cpp") << "#include \"world/cameras/camera.h\"\n";
    std::set<std::string> exceptionsUsed;
    std::vector<std::string> wrong = wrongIncludes(root, exceptionsUsed);
    std::vector<std::string> knots = mutualIncludes(root, "world");
    std::filesystem::remove_all(root);
    EXPECT_EQ(knots, std::vector<std::string>{"world/cameras/camera <-> world/world"});
    std::sort(wrong.begin(), wrong.end());
    EXPECT_EQ(
        wrong,
        (std::vector<std::string>{
            "core/pool.cpp:2 (core) includes \"lua.hpp\" (script), a folder above it",
            "defs/color.cpp:2 (defs) includes \"SDL2/SDL_rect.h\" (audio), a folder above it",
            "gfx/canvas.cpp:4 (gfx) includes \"menu/menu_instance.h\" (menu), a folder above it",
            "world/cameras/camera.cpp:2 (world/cameras) includes \"world/players/player.h\" "
            "(world/players), a folder above it",
            "world/cameras/camera.cpp:3 (world/cameras) includes \"world/world.h\" (world), a "
            "folder above it",
        }));
}

} // namespace
} // namespace qm
