/*
 * Tests the object registry: how a list adopts or grows its storage, how findObject resolves names
 * across the game and global sets, and how definitions are loaded at start-up from common/main.txt
 * and each directory under games. makeGame builds named game records with shells so lookups have a
 * definition to return. RegistryTest resets error and definition state around each test.
 * StartupTest builds a game tree in a temporary folder beside the executable and makes it the
 * loading folder; its startup helper returns the fatal message, or "" on success.
 */
#include "defs/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/startup_definitions.h"
#include "core/error.h"
#include "core/memory.h"
#include "defs/defs_fixture.h"
#include "defs/object_handlers.h"
#include "platform/platform.h"
#include "script/script_state.h"
#include "support/fatal.h"
#include "world/game_definition.h"

namespace qm::test {
namespace {

constexpr SourceTag kSourceTag = "DA1C689C8A4F6C8";

// A named game object whose shell comes from createObjectShell, which gives the record the
// definition that lookups return.
GameObject makeGame(const char* name) {
    GameObject object = gameObjectCreate(ABSTRACT_OBJECT, CONCRETE_GAME, copyObjectName(name));
    createObjectShell(object, nullptr);
    return object;
}

void registerGame(ObjectList& list, const char* name) {
    GameObject object = makeGame(name);
    registerObjects(list, &object, 1, 0);
}

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetErrorState();
        resetDefinitions();
    }
    void TearDown() override { resetDefinitions(); }
};

TEST_F(RegistryTest, AdoptedArrayStaysAndRecordsNeverMove) {
    RecordArray<GameObject> objects;
    objects.create(32);
    objects.next() = makeGame("A");
    objects.commit();
    objects.next() = makeGame("B");
    objects.commit();
    GameObject* block = objects.release();
    ObjectList& list = globalObjects(CONCRETE_GAME);
    // An empty list adopts the caller's released block: registerObjects returns true, the first
    // record is the block itself and the 32-slot capacity is kept.
    EXPECT_TRUE(registerObjects(list, block, 2, 32));
    EXPECT_EQ(&objectAt(list, 0), block);
    EXPECT_EQ(list.capacity, 32u);

    std::vector<GameObject> more;
    for (int i = 0; i < 40; ++i)
        more.push_back(makeGame(std::to_string(i).c_str()));
    // The list already has records, so this block is not adopted: the call returns false and the
    // 40 records are added to the list, giving (2 + 40) * 2 = 84 slots.
    EXPECT_FALSE(registerObjects(list, more.data(), more.size(), 64));
    EXPECT_EQ(list.count, 42u);
    EXPECT_EQ(list.capacity, 84u); // twice the old count plus the added one
    // Growing the list does not move earlier records, so the second one is still at block + 1.
    EXPECT_EQ(&objectAt(list, 1), block + 1);
    // Each of the 42 names resolves, and query.object points at the registered record itself.
    for (uint64_t i = 0; i < list.count; ++i) {
        ObjectQuery query;
        query.name = objectAt(list, i).name;
        EXPECT_EQ(findObject(query), objectAt(list, i).definition);
        EXPECT_EQ(query.object, &objectAt(list, i));
    }
}

TEST_F(RegistryTest, FirstRegisteredWinsAndTheGameSetShadowsTheGlobalSet) {
    registerGame(globalObjects(CONCRETE_GAME), "DUP");
    registerGame(globalObjects(CONCRETE_GAME), "DUP");
    registerGame(globalObjects(CONCRETE_GAME), "SHADOWED");
    registerGame(gameObjects(CONCRETE_GAME), "SHADOWED");

    ObjectQuery dup;
    dup.name = "DUP";
    dup.concreteType = CONCRETE_GAME;
    // Of the two records named DUP, the first registered, at index 0, is the one returned.
    EXPECT_EQ(findObject(dup), objectAt(globalObjects(CONCRETE_GAME), 0).definition);
    EXPECT_EQ(dup.foundType, CONCRETE_GAME);

    // Type 0 matches any concrete type. Either way SHADOWED resolves to the game-set record, even
    // though the global one was registered first.
    for (uint32_t type : {0u, uint32_t{CONCRETE_GAME}}) {
        ObjectQuery shadowed;
        shadowed.name = "SHADOWED";
        shadowed.concreteType = type;
        EXPECT_EQ(findObject(shadowed), objectAt(gameObjects(CONCRETE_GAME), 0).definition);
        EXPECT_EQ(shadowed.foundType, CONCRETE_GAME);
    }

    ObjectQuery wrongType;
    wrongType.name = "DUP";
    wrongType.concreteType = CONCRETE_MENU;
    // DUP exists only as CONCRETE_GAME, so a CONCRETE_MENU query finds nothing and leaves object
    // null and foundType 0.
    EXPECT_EQ(findObject(wrongType), nullptr);
    EXPECT_EQ(wrongType.object, nullptr);
    EXPECT_EQ(wrongType.foundType, 0u);
}

TEST_F(RegistryTest, InstancesAreNeverListed) {
    GameObject instance = gameObjectCreate(ABSTRACT_INSTANCE, CONCRETE_GAME, nullptr);
    ObjectList& list = gameObjects(CONCRETE_GAME);
    registerObjects(list, &instance, 1, 0);
    // Destroying a list that holds an instance record is fatal.
    EXPECT_TRUE(captureFatal([&] { objectListDestroy(list); }));
    // The aborted release left the list as it was.
    TRACKED_FREE(list.chunks[0].objects);
    arrayDestroy(list.chunks);
    nameIndexDestroy(list.names);
    list = ObjectList{};
}

// ---------------------------------------------------------------------------------------
// Start-up: a game tree in a folder beside the test executable, made the loading folder so
// that names resolve into it.

class StartupTest : public RegistryTest {
  protected:
    void SetUp() override {
        RegistryTest::SetUp();
        // The temporary root sits in the executable's directory; only its last path component
        // becomes the loading folder name.
        root = std::make_unique<TempDir>(platform::executableDirectory());
        folder = std::filesystem::path(root->path()).filename().string();
        scriptState().folders.loading = folder;
    }
    std::string write(const std::string& name, const std::string& text) {
        return root->write(name, text);
    }
    // The fatal report's message, or "" when start-up went through.
    std::string startup() {
        auto report = captureFatal([] { loadStartupDefinitions(); });
        return report ? reportMessage(*report) : "";
    }
    std::unique_ptr<TempDir> root;
    std::string folder;
};

TEST_F(StartupTest, LoadsCommonsAndEveryGame) {
    // FILES takes a value on the same line or on indented lines below it. Both are collected in
    // order, giving menus.txt and then fonts.txt.
    write("common/main.txt",
          "GAME OBJECT\n[COMMONS]\n  FILES: menus.txt\n  FILES:\n    fonts.txt\n");
    write("games/alpha/main.txt", "GAME OBJECTS\n[ALPHA]\n  FILES: a.txt\n[ALPHA_TOO]\n  GAME\n");
    // A tab between the type-line tokens and a directory name starting with a dot are both
    // accepted. games/readme.txt is a plain file, and no game comes from it.
    write("games/.beta/main.txt", "GAME\tOBJECT\n[BETA]\n  OBJECT\n");
    write("games/readme.txt", "not a game");
    ASSERT_EQ(startup(), "");

    ObjectList& games = globalObjects(CONCRETE_GAME);
    std::vector<std::string> names;
    for (uint64_t i = 0; i < games.count; ++i)
        names.push_back(objectAt(games, i).name);
    // COMMONS must come first, but the order of the games after it is not relied upon, so only
    // those are sorted.
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"COMMONS", "ALPHA", "ALPHA_TOO", "BETA"}));

    ObjectQuery commons;
    commons.name = "COMMONS";
    auto* game = static_cast<GameDefinition*>(findObject(commons));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->files, (std::vector<std::string>{"menus.txt", "fonts.txt"}));
    // A game's directory is the loading folder joined with the folder that holds its main.txt.
    EXPECT_EQ(game->directory, folder + "/common");
    ObjectQuery alpha;
    alpha.name = "ALPHA";
    game = static_cast<GameDefinition*>(findObject(alpha));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->name, "ALPHA");
    EXPECT_EQ(game->directory, folder + "/games/alpha");
}

TEST_F(StartupTest, EmptyGamesDirectoryIsFine) {
    // With an empty games directory, COMMONS is the only game registered.
    write("common/main.txt", "GAME OBJECT\n[COMMONS]\n  GAME\n");
    std::filesystem::create_directories(root->path() + "/games");
    EXPECT_EQ(startup(), "");
    EXPECT_EQ(globalObjects(CONCRETE_GAME).count, 1u);
}

TEST_F(StartupTest, FatalMessages) {
    struct StartupCase {
        const char* rule;
        std::vector<std::pair<std::string, std::string>> files;
        std::string message;
    };
    // Open failures name the full path under the executable's directory, not the path relative to
    // the loading folder.
    const std::string base = platform::executableDirectory() + "/" + folder + "/";
    const std::string commons = "GAME OBJECT\n[COMMONS]\n  GAME\n";
    const StartupCase cases[] = {
        {"no common/main.txt",
         {{"games/a/main.txt", commons}},
         "Failure to open file in path " + base + "common/main.txt\n"},
        {"common typed otherwise",
         {{"common/main.txt", "MENU OBJECT\n[COMMONS]\n  K\n"}},
         "Entry point file common/main.txt should have type GAME OBJECT\n"},
        {"common without type line",
         {{"common/main.txt", "[COMMONS]\n  GAME OBJECT\n"}},
         "Entry point file common/main.txt should have type GAME OBJECT\n"},
        {"no COMMONS",
         {{"common/main.txt", "GAME OBJECT\n[COMMON]\n  GAME\n"}},
         "Failed to find a game object with name COMMONS in common/main.txt\n"},
        {"no games directory",
         {{"common/main.txt", commons}},
         "Failed to open games directory: Directory does not exist\n"},
        {"games is a file",
         {{"common/main.txt", commons}, {"games", "x"}},
         "Failed to open games directory\n"},
        {"game directory without main.txt",
         {{"common/main.txt", commons}, {"games/.x/notes.txt", ""}},
         "Failure to open file in path " + base + "games/.x/main.txt\n"},
        {"game typed otherwise",
         {{"common/main.txt", commons}, {"games/g/main.txt", "GAME INSTANCE\n[G]\n  K\n"}},
         "Entry point file games/g/main.txt should have type GAME OBJECT\n"},
    };
    for (const StartupCase& c : cases) {
        SCOPED_TRACE(c.rule);
        // Each case starts from an empty root. Definitions and the loading folder are reset
        // afterwards, so one case's files and registrations do not reach the next.
        std::filesystem::remove_all(root->path());
        std::filesystem::create_directories(root->path());
        for (const auto& [name, text] : c.files)
            write(name, text);
        EXPECT_EQ(startup(), c.message);
        resetDefinitions();
        scriptState().folders.loading = folder;
    }
}

TEST_F(StartupTest, ShutdownReleasesBothSets) {
    write("common/main.txt", "GAME OBJECT\n[COMMONS]\n  GAME\n");
    std::filesystem::create_directories(root->path() + "/games");
    ASSERT_EQ(startup(), "");
    registerGame(gameObjects(CONCRETE_GAME), "RUNNING");
    // Both the global and the game set are emptied, so even COMMONS is no longer found afterwards.
    releaseStartupDefinitions();
    EXPECT_EQ(globalObjects(CONCRETE_GAME).count, 0u);
    EXPECT_EQ(gameObjects(CONCRETE_GAME).count, 0u);
    ObjectQuery commons;
    commons.name = "COMMONS";
    EXPECT_EQ(findObject(commons), nullptr);
}

} // namespace
} // namespace qm::test
