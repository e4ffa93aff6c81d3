/*
 * Tests the Dictionary, which files values by a bucket computed from their name. Iteration runs
 * through the buckets in order and, within one bucket, through insertion order. A lookup can
 * return the named value or the one after it in its bucket. A dictionary typed NVar_TVAR holds
 * wrappers made by tvarCreate and hands back the wrapped value and its tag on typed lookup and on
 * iteration. Destroying with true keeps the values and only frees the dictionary's own parts; with
 * false the values are destroyed too. The fixture keeps one map dictionary whose values supply
 * their own names.
 */
#include "core/dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fatal_cases.h"
#include "core/name_index.h"
#include "core/nvar_fixture.h"

namespace {

using qm::test::NamedRecord;

// Tests that destroy maps themselves set it to nullptr so TearDown does not destroy it again.
struct DictionaryTest : qm::test::NVarFixture {
    qm::Dictionary* maps = nullptr; // tag NVar_MAPINSTANCE, named by the record

    void SetUp() override {
        NVarFixture::SetUp();
        maps = qm::dictCreate(qm::NVar_MAPINSTANCE);
    }
    void TearDown() override {
        // Destroying with false also destroys the values, so the records made by addMap need no
        // other cleanup.
        if (maps) qm::dictDestroy(maps, false);
        NVarFixture::TearDown();
    }
    NamedRecord* addMap(const char* name) {
        auto* map = new NamedRecord{name, 0};
        // The record's own name decides the bucket and the duplicate check, and the tag must match
        // the dictionary's, which MisuseIsFatal shows is fatal otherwise.
        qm::dictAddOwnName(maps, map, qm::NVar_MAPINSTANCE);
        return map;
    }
};

// One step of iteration; the cursor is copied into a std::string so steps compare by text.
struct Step {
    std::string cursor;
    void* value;
    int32_t tag;
    bool operator==(const Step&) const = default;
};

// Starts from a null cursor and calls dictNext until it returns null. Each call moves the cursor
// to the current name and sets tag, which in a TVar dictionary is the wrapped value's tag.
std::vector<Step> iterate(const qm::Dictionary* dictionary) {
    std::vector<Step> steps;
    const char* cursor = nullptr;
    int32_t tag = 0;
    while (void* value = qm::dictNext(dictionary, &cursor, &tag))
        steps.push_back({cursor, value, tag});
    return steps;
}

TEST_F(DictionaryTest, IterationRunsThroughBucketsInOrderThenInsertionOrder) {
    // Buckets: enemy 27, hero 5, castle 27, MAIN_MENU 28, forest 0.
    NamedRecord* enemy = addMap("enemy");
    // Expected order: forest, bucket 0, then hero, 5. enemy and castle follow, both 27, in the
    // order added, and MAIN_MENU, 28, comes last.
    NamedRecord* hero = addMap("hero");
    NamedRecord* castle = addMap("castle");
    NamedRecord* menu = addMap("MAIN_MENU");
    NamedRecord* forest = addMap("forest");
    const int32_t tag = qm::NVar_MAPINSTANCE;
    EXPECT_EQ(iterate(maps), (std::vector<Step>{{"forest", forest, tag},
                                                {"hero", hero, tag},
                                                {"enemy", enemy, tag},
                                                {"castle", castle, tag},
                                                {"MAIN_MENU", menu, tag}}));
}

TEST_F(DictionaryTest, FindGivesTheNamedValueOrTheOneAfterItInItsBucket) {
    NamedRecord* enemy = addMap("enemy");
    NamedRecord* castle = addMap("castle");
    addMap("hero");
    EXPECT_EQ(qm::dictFind(maps, "enemy"), enemy);
    // With true the entry following "enemy" in its bucket comes back. castle is the last of that
    // bucket and hero is alone in its own, so both of those give nullptr.
    EXPECT_EQ(qm::dictFind(maps, "enemy", true), castle);
    EXPECT_EQ(qm::dictFind(maps, "castle", true), nullptr);
    EXPECT_EQ(qm::dictFind(maps, "hero", true), nullptr);
    EXPECT_EQ(qm::dictFind(maps, "cave"), nullptr);
    EXPECT_EQ(qm::dictFindTyped(maps, "castle", qm::NVar_MAPINSTANCE), castle);
    // dictAdd takes the name it is given for the bucket and the duplicate check.
    auto* harbour = new NamedRecord{"harbour", 0};
    qm::dictAdd(maps, harbour, "harbour");
    EXPECT_EQ(qm::dictFind(maps, "harbour"), harbour);
}

// Each wrapper carries a name and a tag of its own, so one dictionary can hold values of several
// tags.
TEST_F(DictionaryTest, TVarDictionariesSeeThroughTheirWrappers) {
    qm::Dictionary* mixed = qm::dictCreate(qm::NVar_TVAR);
    auto* player = new NamedRecord{"p", 1};
    auto* map = new NamedRecord{"m", 2};
    // dictAddOwnName takes the wrapper's name, which is allowed here because the value handed over
    // is the wrapper, tagged NVar_TVAR.
    qm::dictAddOwnName(mixed, qm::tvarCreate("hero", qm::NVar_PLAYER, player), qm::NVar_TVAR);
    qm::dictAddOwnName(mixed, qm::tvarCreate("forest", qm::NVar_MAPINSTANCE, map), qm::NVar_TVAR);
    // The typed lookup looks through the wrapper and returns the record itself.
    EXPECT_EQ(qm::dictFindTyped(mixed, "hero", qm::NVar_PLAYER), player);
    EXPECT_EQ(qm::dictFindTyped(mixed, "forest", qm::NVar_MAPINSTANCE), map);
    EXPECT_EQ(qm::dictFindTyped(mixed, "cave", qm::NVar_PLAYER), nullptr);
    EXPECT_EQ(iterate(mixed), (std::vector<Step>{{"forest", map, qm::NVar_MAPINSTANCE},
                                                 {"hero", player, qm::NVar_PLAYER}}));
    qm::dictDestroy(mixed, false);
    // Destroying with false counted both wrapped records, so the values went with the wrappers.
    EXPECT_EQ(destroyed, 2);
}

TEST_F(DictionaryTest, KeepingTheValuesOfATVarDictionaryFreesEveryWrapper) {
    // Several values in one bucket and in several buckets; the ASan run checks that every
    // wrapper and name is freed.
    qm::Dictionary* mixed = qm::dictCreate(qm::NVar_TVAR);
    // Names go in through dictAdd, which takes the name separately, since dictAddOwnName is
    // refused for TVar dictionaries.
    std::vector<NamedRecord*> values;
    for (const char* name : {"au", "br", "co", "dl", "ei", "hero", "forest"}) {
        values.push_back(new NamedRecord{name, 0});
        qm::dictAdd(mixed, qm::tvarCreate(name, qm::NVar_PLAYER, values.back()), name);
    }
    // Makes sure au and ei share a bucket, so a bucket with several wrappers is really exercised.
    ASSERT_EQ(qm::nameBucket("au"), qm::nameBucket("ei"));
    // With true, no record is destroyed and every id is untouched, so the test deletes the records
    // itself.
    qm::dictDestroy(mixed, true);
    EXPECT_EQ(destroyed, 0);
    for (NamedRecord* value : values)
        EXPECT_EQ(value->id, 0);
    for (NamedRecord* value : values)
        delete value;
}

// The value lives on the stack, so only keeping it is sound; nothing may be destroyed.
TEST_F(DictionaryTest, KeepingTheValuesOfAPlainDictionaryLeavesThemAlone) {
    NamedRecord hero{"hero", 0};
    qm::dictAddOwnName(maps, &hero, qm::NVar_MAPINSTANCE);
    qm::dictDestroy(maps, true);
    // Cleared so TearDown does not destroy the dictionary a second time.
    maps = nullptr;
    EXPECT_EQ(destroyed, 0);
}

TEST_F(DictionaryTest, MisuseIsFatal) {
    addMap("hero");
    NamedRecord other{"other", 0};
    qm::Dictionary* mixed = qm::dictCreate(qm::NVar_TVAR);
    // The record made here is destroyed with mixed at the end.
    qm::dictAdd(mixed, qm::tvarCreate("hero", qm::NVar_PLAYER, new NamedRecord{}), "hero");
    qm::test::expectFatalCases({
        {"duplicate name", [&] { qm::dictAdd(maps, &other, "hero"); },
         "An item with given name already exists in dictionary"},
        {"duplicate own name",
         [&] {
             NamedRecord twin{"hero", 0};
             qm::dictAddOwnName(maps, &twin, qm::NVar_MAPINSTANCE);
         },
         "An item with given name already exists in dictionary"},
        {"own name into a TVar dictionary",
         [&] { qm::dictAddOwnName(mixed, &other, qm::NVar_MAPINSTANCE); },
         "This function is not allowed to be used with dictionaries typed NVar_TVAR"},
        {"own name with another tag", [&] { qm::dictAddOwnName(maps, &other, qm::NVar_TVAR); },
         nullptr},
        {"typed find with another tag", [&] { qm::dictFindTyped(maps, "hero", qm::NVar_PLAYER); },
         nullptr},
        {"typed find of a differently wrapped value",
         [&] { qm::dictFindTyped(mixed, "hero", qm::NVar_MAPINSTANCE); }, nullptr},
    });
    // mixed is not part of the fixture, so it is destroyed here together with its wrapped record.
    qm::dictDestroy(mixed, false);
}

} // namespace
