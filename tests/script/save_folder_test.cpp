#include "script/save_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "script/lua_fixture.h"
#include "script/paths.h"
#include "script/script_state.h"
#include "script/storage.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Sets or unsets an environment variable for the life of the object.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        set(value);
    }
    ~ScopedVariable() { set(saved_ ? saved_->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    void set(const char* value) {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(SaveFolderTest, ThePlayersDataFolderComesOnlyFromAbsolutePaths) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data", "/home/ada", "/data"},
        {"/data/", "/home/ada", "/data"},
        {"/", "/home/ada", "/"},
        // Unset, empty or relative: the default under HOME.
        {nullptr, "/home/ada", "/home/ada/.local/share"},
        {"", "/home/ada", "/home/ada/.local/share"},
        {"data", "/home/ada/", "/home/ada/.local/share"},
        {"./data", "/", "/.local/share"},
        // No absolute HOME either: no data folder at all.
        {nullptr, "home/ada", ""},
        {"relative", "", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        ScopedVariable xdg("XDG_DATA_HOME", c.xdg);
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(playerDataHome(), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

TEST(SaveFolderTest, OnlyCommonsAndOneGameFolderOwnSaves) {
    struct Case {
        const char* folder;
        const char* owner;
    };
    const Case cases[] = {
        {"common", "common"},
        {"common/menus", "common"},
        {"/common", "common"},
        {"games/meadow", "games/meadow"},
        {"games//meadow/sub\\deeper", "games/meadow"},
        {"games\\meadow", "games/meadow"},
        {"games", ""},
        {"games/..", ""},
        {"games/.", ""},
        {"games/../common", ""},
        {"elsewhere/games/meadow", ""},
        {"commons", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saveOwner(c.folder), c.owner) << c.folder;
}

constexpr LuaRegistrar kStorageRegistrars[] = {registerStorageGlobal};
const LuaSetupPlan kStoragePlan{.storage = kStorageRegistrars};

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A game folder "games/NAME" beside the test executable (a build's layout: writable), and
// a data folder of its own for the player.
class SaveFolderStorageTest : public LuaTest {
  protected:
    const LuaSetupPlan& plan() override { return kStoragePlan; }
    void SetUp() override {
        LuaTest::SetUp();
        char pattern[] = "/tmp/quillmere-data-XXXXXX";
        data = mkdtemp(pattern);
        xdg.emplace("XDG_DATA_HOME", data.c_str());
        name = "save-folder-test-" + std::to_string(getpid());
        folder = std::string(kGamesFolder) + "/" + name;
        game = fs::path(contentDirectory()) / folder;
        fs::create_directories(game);
        scriptState().folders.activeGame = folder;
    }
    void TearDown() override {
        scriptState().folders.activeGame.reset();
        scriptState().savesInside.clear();
        xdg.reset();
        fs::remove_all(game);
        std::error_code ignored; // games/ goes only when no other test left a game in it
        fs::remove(game.parent_path(), ignored);
        fs::remove_all(data);
        LuaTest::TearDown();
    }
    fs::path outside() const {
        return fs::path(data) / "quillmere" / kGamesFolder / name / "storage";
    }

    std::string data, name, folder;
    fs::path game;
    std::optional<ScopedVariable> xdg;
};

TEST_F(SaveFolderStorageTest, AWritableGameFolderKeepsItsSavesInside) {
    chooseSaveFolder(folder);
    run("Storage.k = 'v' k = Storage.k");
    EXPECT_EQ(global("k"), "v");
    EXPECT_EQ(contents(game / "storage/k"), "v");
    EXPECT_FALSE(fs::exists(data + "/quillmere"));
    StorageFolder chosen = storageFolder();
    EXPECT_EQ(chosen.path, resolvePath("storage"));
    EXPECT_FALSE(chosen.outside);
    EXPECT_EQ(saveFolderPath(folder), (game / "storage").string());
}

// The choice made at launch holds: a game found read-only then saves in the data folder,
// made with every missing level, under the same key rules; its last key takes the storage
// folder with it, as inside a game's folder.
TEST_F(SaveFolderStorageTest, AGameChosenOutsideSavesInTheDataFolderMadeWithItsParents) {
    scriptState().savesInside[std::string(kGamesFolder) + "/" + name] = false;
    StorageFolder chosen = storageFolder();
    EXPECT_EQ(chosen.path, outside().string());
    EXPECT_TRUE(chosen.outside);

    run("Storage.k = 'v' Storage.other = 'w' k = Storage.k");
    EXPECT_EQ(global("k"), "v");
    EXPECT_EQ(contents(outside() / "k"), "v");
    EXPECT_FALSE(fs::exists(game / "storage"));
    EXPECT_NE(attempt("Storage['a/b'] = 'v'")
                  .find("File name used with Storage falls outside of the storage directory"),
              std::string::npos);
    run("Storage.k = nil Storage.other = nil k = Storage.k");
    EXPECT_EQ(global("k"), "nil");
    EXPECT_FALSE(fs::exists(outside()));
    EXPECT_TRUE(fs::exists(outside().parent_path()));
}

// A new launch chooses again, from the folder as it is then.
TEST_F(SaveFolderStorageTest, LaunchingChoosesAgain) {
    scriptState().savesInside[std::string(kGamesFolder) + "/" + name] = false;
    chooseSaveFolder(folder + "/sub");
    EXPECT_FALSE(storageFolder().outside);
}

// Without a data folder a read-only game has nowhere else to go: its saves stay inside.
TEST_F(SaveFolderStorageTest, WithoutADataFolderSavesStayInside) {
    scriptState().savesInside[std::string(kGamesFolder) + "/" + name] = false;
    ScopedVariable noXdg("XDG_DATA_HOME", nullptr);
    ScopedVariable noHome("HOME", nullptr);
    StorageFolder chosen = storageFolder();
    EXPECT_EQ(chosen.path, resolvePath("storage"));
    EXPECT_FALSE(chosen.outside);
}

} // namespace
} // namespace qm::test
