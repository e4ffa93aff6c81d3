#include "defs/definition_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "defs/defs_fixture.h"
#include "defs/property_path.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

constexpr SourceTag kSourceTag = "7910DCE9F4E6624";

// ---------------------------------------------------------------------------------------
// Reading a property

TEST(PropertyPathAccess, ReadsCountAndMissingEntriesFail) {
    PropertyPath path;
    ASSERT_EQ(path.push(4, "KEY", "VALUE", PropertyForm::KeyValue).fault, PathFault::None);
    EXPECT_STREQ(propertyKey(path, 0), "KEY");
    EXPECT_STREQ(propertyValue(path, 0), "VALUE");
    EXPECT_EQ(path.entry(0).accessCount, 1u);
    EXPECT_EQ(path.entry(1).accessCount, 1u);
    // Both strings sit after the empty string at offset 0, the value right after its key.
    EXPECT_EQ(path.entry(0).offset, 1u);
    EXPECT_EQ(path.entry(1).offset, 5u);

    int cls = tryFrame(0, nullptr, [&] { propertyValue(path, 1); });
    EXPECT_EQ(cls, ERROR_RECOVERABLE);
    EXPECT_STREQ(latestMessage(), "Missing property");

    const char* const keys[] = {"OTHER", "KEY"};
    EXPECT_EQ(propertyKeyIndex(path, 0, keys), 1);
    const char* const none[] = {"OTHER", "key"};
    cls = tryFrame(0, nullptr, [&] { propertyKeyIndex(path, 0, none); });
    EXPECT_EQ(cls, ERROR_RECOVERABLE);
    EXPECT_STREQ(latestMessage(), "Failed to interpret KEY");
}

TEST(PropertyPathAccess, EmptyTextCountsAsMissing) {
    PropertyPath path;
    path.push(0, "", nullptr, PropertyForm::Bare);
    int cls = tryFrame(0, nullptr, [&] { propertyKey(path, 0); });
    EXPECT_EQ(cls, ERROR_RECOVERABLE);
    EXPECT_STREQ(latestMessage(), "Missing property");
}

TEST(PropertyPathAccess, KeysReuseTheBufferAfterTheirParent) {
    PropertyPath path;
    path.push(0, "BLOCK", nullptr, PropertyForm::Block);
    path.push(4, "LONGER_KEY", "1", PropertyForm::KeyValue);
    path.entry(0).accessCount = path.entry(1).accessCount = path.entry(2).accessCount = 1;
    path.push(4, "K", "2", PropertyForm::KeyValue);
    ASSERT_EQ(path.depth(), 3u);
    EXPECT_EQ(path.entry(1).offset, 7u);
    EXPECT_STREQ(path.text(1), "K");
    EXPECT_EQ(path.entry(2).offset, 9u);
    EXPECT_STREQ(path.text(2), "2");
    EXPECT_EQ(path.popAll().fault, PathFault::Unaccessed);
}

// ---------------------------------------------------------------------------------------
// Walking a tree

struct Replay {
    std::vector<std::string> paths; // each delivered path, entries joined by '/'
    std::string failOn;             // a key whose delivery raises a recoverable error
    std::string skip;               // a key whose value is not read
};

void record(void* target, PropertyPath& path) {
    auto& replay = *static_cast<Replay*>(target);
    std::string joined;
    for (uint32_t i = 0; i < path.depth(); ++i) {
        if (i > 0) joined += '/';
        joined += path.text(i);
        if (path.text(i) != replay.skip) ++path.entry(i).accessCount;
    }
    replay.paths.push_back(joined);
    if (std::string(path.text(0)) == replay.failOn) RAISE(ERROR_RECOVERABLE, "%s", "bad value");
}

TEST(WalkDefinitionTree, ReplaysEveryLeafInFileOrder) {
    resetErrorState();
    TextRead read = readTrees("GAME OBJECT\n[G]\n  A: 1\n  B:\n    X: 2\n    Y\n  A: 3\n  C\n");
    ASSERT_EQ(read.records.count(), 1u);
    ASSERT_EQ(dumpTree(read.records[0].tree), "A{1 3} B{X=2 Y} C");
    Replay replay;
    walkDefinitionTree(read.records[0].tree, &replay, record);
    EXPECT_EQ(replay.paths, (std::vector<std::string>{"A/1", "A/3", "B/X/2", "B/Y", "C"}));
}

// The class and message a walk of the text's one group ends with (0 and "" when clean).
std::pair<int, std::string> walkFault(const char* text, Replay& replay) {
    resetErrorState();
    TextRead read = readTrees(text);
    int cls =
        tryFrame(0, nullptr, [&] { walkDefinitionTree(read.records[0].tree, &replay, record); });
    return {cls, cls ? latestMessage() : ""};
}

TEST(WalkDefinitionTree, CallbackErrorsComeBackWithFileLineAndGroup) {
    Replay replay;
    replay.failOn = "B";
    EXPECT_EQ(walkFault("GAME OBJECT\n[G]\n  A: 1\n\n  B: 2\n", replay),
              std::pair(int{ERROR_RECOVERABLE}, std::string("t.txt,5: G: bad value")));
    EXPECT_EQ(frameDepth(), 0);
}

// An unread entry is reported at the line of its own node, whether the next push or the end
// of the walk finds it.
TEST(WalkDefinitionTree, UnreadPropertiesAreUnaccessedAtTheirLine) {
    struct UnreadCase {
        const char* skip;
        const char* message;
    };
    const UnreadCase cases[] = {
        {"1", "t.txt,3: G: Unaccessed element \"1\" in parsed data"},
        {"2", "t.txt,6: G: Unaccessed element \"2\" in parsed data"},
        {"B", "t.txt,5: G: Unaccessed element \"B\" in parsed data"},
        {"C", "t.txt,7: G: Unaccessed element \"C\" in parsed data"},
    };
    for (const UnreadCase& c : cases) {
        SCOPED_TRACE(c.skip);
        Replay replay;
        replay.skip = c.skip;
        EXPECT_EQ(walkFault("GAME OBJECT\n[G]\n  A: 1\n  B:\n    X: 3\n    Y: 2\n  C\n", replay),
                  std::pair(int{ERROR_RECOVERABLE}, std::string(c.message)));
    }
}

// A tree from no file locates the fault by the script that made it, or not at all.
TEST(WalkDefinitionTree, UnreadPropertiesOfTreesFromNoFile) {
    for (const char* origin : {"probe:4: ", static_cast<const char*>(nullptr)}) {
        DefinitionTree tree;
        definitionTreeCreate(tree, "G", nullptr, origin);
        PropertyPath path;
        path.push(0, "A", "1", PropertyForm::KeyValue);
        insertPath(tree, path, -1);
        Replay replay;
        replay.skip = "1";
        resetErrorState();
        int cls = tryFrame(0, nullptr, [&] { walkDefinitionTree(tree, &replay, record); });
        EXPECT_EQ(cls, ERROR_RECOVERABLE);
        EXPECT_EQ(latestMessage(), std::string(origin ? "probe:4: G: " : "") +
                                       "Unaccessed element \"1\" in parsed data");
        definitionTreeDestroy(tree);
    }
}

TEST(InsertPath, BareItemsTakeNoChildren) {
    DefinitionTree tree;
    definitionTreeCreate(tree, "G", nullptr);
    PropertyPath path;
    path.push(0, "ITEM", nullptr, PropertyForm::Bare);
    EXPECT_TRUE(insertPath(tree, path, 1));
    // A key of the same name does not descend into the bare item but beside it.
    PropertyPath keyed;
    keyed.push(0, "ITEM", "v", PropertyForm::KeyValue);
    EXPECT_TRUE(insertPath(tree, keyed, 2));
    EXPECT_EQ(dumpTree(tree, true), "ITEM@1 ITEM=v@2");
    EXPECT_EQ(treeFileName(tree), nullptr);
    // Growing past the first eight children keeps them all in order.
    for (int i = 0; i < 20; ++i) {
        PropertyPath more;
        std::string key = "K";
        key += std::to_string(i);
        more.push(0, key.c_str(), nullptr, PropertyForm::Bare);
        insertPath(tree, more, 3);
    }
    EXPECT_EQ(tree.root.count, 22u);
    EXPECT_STREQ(treeString(tree, tree.root.children[21].name), "K19");
    definitionTreeDestroy(tree);
}

} // namespace
} // namespace qm::test
