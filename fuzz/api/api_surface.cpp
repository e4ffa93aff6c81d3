// Prints the script surface of the engine as a Lua chunk that returns, per element type
// name, its fields, writable keys, methods and metamethods. The script-API fuzzer's driver
// reads it, so every element type the engine registers is fuzzed without a hand-kept list.
#include <cstdio>
#include <string>
#include <vector>

#include "app/lua_setup_plan.h"
#include "script/element.h"
#include "script/lua_state.h"
#include "script/script_state.h"

namespace {

// Wraps text in double quotes and puts a backslash before each quote or backslash, so the name
// reads back as the same Lua string: a"b prints as "a\"b".
std::string quoted(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\') out += '\\';
        out += *c;
    }
    return out + "\"";
}

// Items are printed as given, so callers pass quoted strings or bare numbers; each is followed by
// ", ", which a Lua table constructor accepts even after the last one.
void printList(const char* name, const std::vector<std::string>& items) {
    std::printf("    %s = {", name);
    for (const std::string& item : items)
        std::printf("%s, ", item.c_str());
    std::printf("},\n");
}

void printType(const qm::ElementType& type) {
    std::vector<std::string> fields;
    std::vector<std::string> mask;
    std::vector<std::string> methods;
    std::vector<std::string> metamethods;
    for (const char* field : type.fieldNames)
        fields.push_back(quoted(field));
    for (const qm::MaskEntry& entry : type.mask)
        mask.push_back(entry.field ? quoted(entry.field) : std::to_string(entry.key));
    for (const luaL_Reg& method : type.methods)
        methods.push_back(quoted(method.name));
    // __pairs and __ipairs are listed for every type; the other five only when the type sets that
    // handler.
    const std::pair<const char*, bool> handlers[] = {{"__index", type.index != nullptr},
                                                     {"__newindex", type.newindex != nullptr},
                                                     {"__tostring", type.tostring != nullptr},
                                                     {"__eq", type.eq != nullptr},
                                                     {"__len", type.len != nullptr},
                                                     {"__pairs", true},
                                                     {"__ipairs", true}};
    for (const auto& [name, present] : handlers)
        if (present) metamethods.push_back(quoted(name));
    std::printf("  [%s] = {\n", quoted(type.name).c_str());
    printList("fields", fields);
    printList("mask", mask);
    printList("methods", methods);
    printList("metamethods", metamethods);
    std::printf("  },\n");
}

} // namespace

int main() {
    // The state must be started first, since the loop below reads the types it registered from
    // scriptState().
    qm::luaStartup(qm::engineSetupPlan());
    std::printf("return {\n");
    for (const qm::ElementType* type : qm::scriptState().types)
        printType(*type);
    std::printf("}\n");
    qm::luaShutdown();
    return 0;
}
