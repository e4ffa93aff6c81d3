// scripts/install-tree, which `make install` runs: a build's saves never reach an install,
// and the player's saves in an install survive installing again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, so a nested path such as games/g/storage/save can be written
// into an empty tree. Writes in binary, so the text is stored byte for byte.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Returns the whole file as bytes. A file that cannot be opened reads as an empty string, so the
// expectation that compares it fails and nothing is thrown.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class InstallTreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so the pattern has to be a writable array. Each
        // test gets a fresh root of its own.
        char pattern[] = "/tmp/quillmere-install-XXXXXX";
        root = mkdtemp(pattern);
    }
    // Removes the build tree, the prefix and everything the script wrote under them.
    void TearDown() override { fs::remove_all(root); }
    int install() {
        // The script takes the build tree and the prefix as its two arguments. std::system returns
        // the shell's status, so 0 means the script succeeded.
        std::string command = std::string(QM_SCRIPTS_DIR) + "/install-tree " +
                              (root / "build").string() + " " + (root / "prefix").string();
        return std::system(command.c_str());
    }
    fs::path root;
};

TEST_F(InstallTreeTest, StorageFoldersAreNeitherCopiedNorTouched) {
    const fs::path build = root / "build", share = root / "prefix/share/quillmere";
    // Each storage folder directly under common or under a game holds saves made while running
    // from the build. images/storage is an ordinary folder of that name, so it must still be
    // copied.
    const std::vector<std::pair<std::string, std::string>> built = {
        {"quillmere", "engine"},
        {"common/main.txt", "commons v2"},
        {"common/storage/k", "saved by make run"},
        {"games/g/main.txt", "game g v2"},
        {"games/g/storage/save", "saved by make run"},
        {"games/g/images/storage/tile.png", "a picture in a folder of that name"},
        {"games/new/main.txt", "new game"},
        {"games/new/storage/save", "saved by make run"},
    };
    for (const auto& [name, text] : built)
        writeFile(build / name, text);
    // What a player already has: an older install and their saves.
    writeFile(share / "games/g/main.txt", "game g v1");
    writeFile(share / "games/g/storage/save", "the player's save");
    writeFile(share / "common/storage/k", "the player's commons save");

    ASSERT_EQ(install(), 0);

    EXPECT_EQ(readFile(share / "quillmere"), "engine");
    EXPECT_EQ(readFile(share / "common/main.txt"), "commons v2");
    EXPECT_EQ(readFile(share / "games/g/main.txt"), "game g v2");
    EXPECT_EQ(readFile(share / "games/new/main.txt"), "new game");
    EXPECT_EQ(readFile(share / "games/g/images/storage/tile.png"),
              "a picture in a folder of that name");
    // Installing again leaves the player's saves as they were.
    EXPECT_EQ(readFile(share / "games/g/storage/save"), "the player's save");
    EXPECT_EQ(readFile(share / "common/storage/k"), "the player's commons save");
    // Exactly one entry: the build's save was not added beside the player's.
    EXPECT_EQ(std::distance(fs::directory_iterator(share / "games/g/storage"), {}), 1);
    // A game that is new in the build gets no storage folder at all.
    EXPECT_FALSE(fs::exists(share / "games/new/storage"));
    EXPECT_EQ(fs::read_symlink(root / "prefix/bin/quillmere"), share / "quillmere");
}

} // namespace
} // namespace qm::test
