// What scripts hand the engine that it must not trust: userdata with metatables of their
// own, and property tables that nest without end.
#include <gtest/gtest.h>

#include <string>

#include "e2e/engine_run.h"

namespace qm::test {
namespace {

// Each test writes its menus as common/menus.txt and runs the "stages" fixture for two unpaced
// frames, so INIT runs and its prints reach stdout before the run ends.
class ScriptValuesTest : public ::testing::Test {
  protected:
    // The extra files come by value, so appending menus.txt changes only this copy and not the
    // caller's list.
    void start(const std::string& menus,
               std::vector<std::pair<std::string, std::string>> files = {}) {
        files.emplace_back("common/menus.txt", "MENU OBJECT\n" + menus);
        run = runEngineBinary("stages", {"--frames", "2", "--unpaced"}, files);
    }
    EngineRun run;
};

// A script-made metatable whose type field is the number 2 or 1 is still answered as "userdata" by
// EType, while a string type ('made up') is passed back as it stands.
TEST_F(ScriptValuesTest, ANumericTypeOnAScriptMadeMetatableIsAPlainUserdata) {
    start("[MAIN_MENU]\n"
          "    INIT_SCRIPT: local u = newproxy(true) getmetatable(u).type = 2 "
          "print(pcall(EType, u)) getmetatable(u).type = 1 print(pcall(EType, u)) "
          "getmetatable(u).type = 'made up' print(pcall(EType, u))\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "true\tuserdata\ntrue\tuserdata\ntrue\tmade up\n");
}

// The report of a script error names the type of "self"; a forged one is a plain userdata.
TEST_F(ScriptValuesTest, AForgedSelfIsReportedAsAUserdataContext) {
    // Replacing the global self with a proxy whose metatable says type 1 must not make the fatal
    // report claim an engine context.
    start("[MAIN_MENU]\n"
          "    INIT_SCRIPT: local u = newproxy(true) getmetatable(u).type = 1 self = u "
          "error('forged')\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("forged"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\nActive context at the time of error: userdata context\n"),
              std::string::npos)
        << run.err;
}

TEST_F(ScriptValuesTest, ACyclicTableInALuaDefinitionFileIsNestedTooDeeply) {
    start("[MAIN_MENU]\n    IS_FULLSCREEN\n",
          {{"common/main.txt", "GAME OBJECT\n[COMMONS]\n    FILES:\n        menus.txt\n"
                               "        cameras.lua\n"},
           {"common/cameras.lua",
            "local t = {}\nt.A = t\nCreateElement('X', 'CAMERA OBJECT', t)\n"}});
    EXPECT_EQ(run.status, 1);
    // rfind with position 0 only matches at the start, so this checks stderr begins with "ERROR ".
    EXPECT_EQ(run.err.rfind("ERROR ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("\ncameras.lua,3: X: Table nested too deeply\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
}

// The same cycle built inside INIT_SCRIPT fails at the call: 'before' is printed, 'after' never
// is, and the message has no file and line prefix.
TEST_F(ScriptValuesTest, ACyclicTableAtRunTimeIsAFatalReportWithTheMessage) {
    start("[MAIN_MENU]\n"
          "    INIT_SCRIPT: print('before') local t = {} t.A = t "
          "CreateElement('X', 'CAMERA OBJECT', t) print('after')\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "before\n");
    EXPECT_EQ(run.err.rfind("ERROR ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("\nTable nested too deeply\n"), std::string::npos) << run.err;
}

} // namespace
} // namespace qm::test
