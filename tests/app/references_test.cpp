// The two references in docs/ are checked against the engine itself, so they cannot fall
// behind it: every script global, element type (with every field, writable field and
// method) and trigger the engine registers must be named in docs/scripting.md, and every
// object type and every key of the definition readers' key tables in docs/definitions.md.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/lua_setup_plan.h"
#include "defs/object_types.h"
#include "defs/script_container.h"
#include "script/element.h"
#include "script/lua_state.h"
#include "script/script_state.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool namesInCode(const std::string& text, const std::string& name) {
    return text.find("`" + name + "`") != std::string::npos;
}

// The part of a reference under the heading that names `title` in code, up to the next
// heading of the same or a higher level; "" when there is no such heading.
std::string sectionOf(const std::string& text, const std::string& title) {
    std::regex heading("(^|\n)(#+) [^\n]*`" +
                       std::regex_replace(title, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                       "`[^\n]*\n");
    std::smatch found;
    if (!std::regex_search(text, found, heading)) return "";
    std::size_t start = static_cast<std::size_t>(found.position(0) + found.length(0));
    std::string level = found[2].str();
    std::size_t end = start;
    while ((end = text.find("\n#", end)) != std::string::npos) {
        std::size_t hashes = text.find_first_not_of('#', end + 1) - (end + 1);
        if (hashes <= level.size() && text[end + 1 + hashes] == ' ') break;
        ++end;
    }
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The globals a bare state has: Lua's own, which its manual documents.
std::set<std::string> bareGlobals() {
    std::set<std::string> names;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) names.insert(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    lua_close(L);
    return names;
}

std::vector<std::string> engineGlobals(lua_State* L) {
    std::set<std::string> bare = bareGlobals();
    std::vector<std::string> names;
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && !bare.count(lua_tostring(L, -2)))
            names.emplace_back(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    return names;
}

// What a script sees of each registered element type, missing from the reference.
std::vector<std::string> missingScriptNames(lua_State* L, const std::string& reference) {
    std::vector<std::string> missing;
    for (const std::string& name : engineGlobals(L)) {
        if (!namesInCode(reference, name)) missing.push_back("global " + name);
    }
    for (const ElementType* type : scriptState().types) {
        std::string section = sectionOf(reference, type->name);
        if (section.empty()) {
            missing.push_back(std::string("element type \"") + type->name + "\"");
            continue;
        }
        std::vector<std::string> names(type->fieldNames.begin(), type->fieldNames.end());
        for (const MaskEntry& entry : type->mask)
            if (entry.field) names.emplace_back(entry.field);
        for (const luaL_Reg& method : type->methods)
            if (method.name) names.emplace_back(method.name);
        for (const std::string& name : names) {
            if (!namesInCode(section, name))
                missing.push_back(std::string("\"") + type->name + "\" field or method " + name);
        }
    }
    for (const TriggerNameSet* set :
         {&kStageDefinitionNames, &kStageLuaNames, &kMintDefinitionNames, &kMintLuaNames}) {
        for (const char* trigger : *set)
            if (!namesInCode(reference, trigger))
                missing.push_back(std::string("trigger ") + trigger);
    }
    return missing;
}

TEST(References, TheScriptingReferenceNamesEverythingTheEngineRegisters) {
    resetErrorState();
    scriptState().shuttingDown = false;
    luaStartup(engineSetupPlan());
    std::string reference = readText(std::filesystem::path(QM_DOCS_DIR) / "scripting.md");
    for (const std::string& name : missingScriptNames(luaState(), reference))
        ADD_FAILURE() << "docs/scripting.md does not name the " << name;
    luaShutdown();
}

// One key table of a definition reader, as its source writes it.
struct KeyTable {
    std::string file; // under src/
    std::string name; // the table's name
    std::vector<std::string> keys;
};

// The text of a constant "NAME = \"TEXT\"" in the same source, for keys written by name.
std::string constantText(const std::string& source, const std::string& name) {
    std::smatch found;
    if (std::regex_search(source, found, std::regex(name + R"re((\[\])?\s*=\s*"([A-Z0-9_]+)")re")))
        return found[2].str();
    return "";
}

// Every "KeyReader<...> kName[] = { ... };" of the sources, with the key of each entry.
std::vector<KeyTable> keyTables() {
    std::vector<KeyTable> tables;
    const std::filesystem::path root = QM_SOURCE_DIR;
    const std::regex table(R"re(KeyReader<[^>]*>\s+(\w+)\[\]\s*=\s*\{)re");
    const std::regex entry(R"re(\{\s*("([A-Z0-9_]+)"|(k\w+))\s*,)re");
    for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
        if (file.path().extension() != ".cpp") continue;
        std::string source = readText(file.path());
        for (std::sregex_iterator at(source.begin(), source.end(), table), end; at != end; ++at) {
            std::size_t open = static_cast<std::size_t>(at->position(0) + at->length(0));
            std::string body = source.substr(open, source.find("};", open) - open);
            KeyTable found{std::filesystem::relative(file.path(), root).string(), (*at)[1], {}};
            for (std::sregex_iterator key(body.begin(), body.end(), entry); key != end; ++key) {
                std::string text =
                    (*key)[2].matched ? (*key)[2].str() : constantText(source, (*key)[3].str());
                found.keys.push_back(text.empty() ? "(constant " + (*key)[3].str() + ")" : text);
            }
            tables.push_back(found);
        }
    }
    return tables;
}

TEST(References, TheDefinitionsReferenceNamesEveryObjectTypeAndKey) {
    std::string reference = readText(std::filesystem::path(QM_DOCS_DIR) / "definitions.md");
    std::vector<std::string> missing;
    for (uint32_t type = CONCRETE_KEYMAP; type <= kLastConcreteType; ++type) {
        if (sectionOf(reference, concreteTypeKeyword(type)).empty())
            missing.push_back(std::string("object type ") + concreteTypeKeyword(type));
    }
    std::vector<KeyTable> tables = keyTables();
    ASSERT_FALSE(tables.empty()) << "no key table found under " << QM_SOURCE_DIR;
    for (const KeyTable& table : tables) {
        for (const std::string& key : table.keys) {
            if (!namesInCode(reference, key))
                missing.push_back("key " + key + " (" + table.name + " in " + table.file + ")");
        }
    }
    for (const std::string& name : missing)
        ADD_FAILURE() << "docs/definitions.md does not name the " << name;
}

// The check finds what a reference leaves out: a section without one of its names is caught.
TEST(References, ASectionIsFoundByItsHeadingAndEndsAtTheNextOne) {
    const std::string text = "# Top\n## `canvas`\n- `Move`\n### deeper\n- `x`\n## `canvas tile`\n"
                             "- `z`\n";
    EXPECT_EQ(sectionOf(text, "canvas"), "- `Move`\n### deeper\n- `x`");
    EXPECT_EQ(sectionOf(text, "canvas tile"), "- `z`\n");
    EXPECT_EQ(sectionOf(text, "canvas layer"), "");
    EXPECT_FALSE(namesInCode(sectionOf(text, "canvas"), "z"));
}

} // namespace
} // namespace qm::test
