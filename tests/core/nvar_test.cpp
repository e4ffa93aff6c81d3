/*
 * Checks that destroy and name calls are dispatched by tag. The built-in holders (box, TVar,
 * block, pair) pass destruction down to what they hold, and the fixture's counting handlers for
 * NVar_PLAYER and NVar_MAPINSTANCE show which records were reached. Holders are built in tracked
 * memory, so destroying them releases memory that TRACKED_ALLOC handed out. Each misuse case is
 * expected to end in a fatal report, all but one without a message.
 */
#include "core/nvar.h"

#include <gtest/gtest.h>

#include "core/arc2.h"
#include "core/fatal_cases.h"
#include "core/memory.h"
#include "core/nvar_fixture.h"

namespace {

// The TRACKED_ macros in this unit report this tag as the caller's location.
constexpr qm::SourceTag kSourceTag = "0A09B0DFB93E785";

using NVarTest = qm::test::NVarFixture;
using qm::test::NamedRecord;

// Holders are tracked blocks the owner fills in.
template <class Holder> Holder* makeHolder(const Holder& contents) {
    // The holder's bytes come from TRACKED_ALLOC so that nvarDestroy can release them as tracked
    // memory; the contents are then copied in by assignment.
    auto* holder = static_cast<Holder*>(TRACKED_ALLOC(sizeof(Holder)));
    *holder = contents;
    return holder;
}

TEST_F(NVarTest, HoldersDestroyWhatTheyHoldByItsTag) {
    // The box tags its content as NVar_PLAYER, so destroying the box calls the fixture's
    // destroyNamed on the record and destroyed becomes 1.
    qm::nvarDestroy(qm::NVar_BOX,
                    makeHolder(qm::NVarBox{qm::NVar_PLAYER, new NamedRecord{"p", 1}}));
    EXPECT_EQ(destroyed, 1);
    // A box in a TVar: destruction goes down through both tags.
    qm::TVar* tvar = qm::tvarCreate("boxed", qm::NVar_BOX,
                                    makeHolder(qm::NVarBox{qm::NVar_PLAYER, new NamedRecord{}}));
    // Destroying the TVar reaches the box it holds and then the player record inside it, which is
    // the second destroyNamed call.
    qm::nvarDestroy(qm::NVar_TVAR, tvar);
    EXPECT_EQ(destroyed, 2);
    // Blocks and pairs are plain tracked memory (the ASan run checks they are freed).
    qm::nvarDestroy(qm::NVar_BLOCK, TRACKED_ALLOC(16));
    qm::nvarDestroy(qm::NVar_PAIR, makeHolder(qm::NVarPair{TRACKED_ALLOC(4), TRACKED_ALLOC(4)}));
    // The first half of this pair is null, so pair destruction has to handle an empty side.
    qm::nvarDestroy(qm::NVar_PAIR, makeHolder(qm::NVarPair{nullptr, TRACKED_ALLOC(4)}));
}

TEST_F(NVarTest, NamesComeFromTheTagsAccessor) {
    char name[] = "source";
    qm::TVar* tvar = qm::tvarCreate(name, qm::NVar_PLAYER, new NamedRecord{});
    // Changing the caller's buffer after tvarCreate leaves the TVar's name as it was, so the TVar
    // holds its own copy.
    name[0] = 'S'; // the TVar owns a copy
    EXPECT_STREQ(qm::nvarName(qm::NVar_TVAR, tvar), "source");
    NamedRecord map{"harbour", 1};
    // For NVar_MAPINSTANCE the name comes from nameOfNamed, which reads the record's first field.
    EXPECT_STREQ(qm::nvarName(qm::NVar_MAPINSTANCE, &map), "harbour");
    qm::nvarDestroy(qm::NVar_TVAR, tvar);
}

TEST_F(NVarTest, MisuseIsFatal) {
    // Its null name makes nameOfNamed return null, and nvarName treats that as fatal for a map
    // instance.
    NamedRecord record{nullptr, 0};
    qm::TVar nameless{nullptr, qm::NVar_BLOCK, nullptr};
    qm::test::expectFatalCases({
        {"destroy of tag 0", [&] { qm::nvarDestroy(0, &record); }, nullptr},
        {"destroy of tag 13", [&] { qm::nvarDestroy(13, &record); }, nullptr},
        {"destroy of a tag without handlers", [&] { qm::nvarDestroy(qm::NVar_MINT, &record); },
         nullptr},
        {"name of a tag without names", [&] { qm::nvarName(qm::NVar_BLOCK, &record); }, nullptr},
        {"name of a nameless value", [&] { qm::nvarName(qm::NVar_MAPINSTANCE, &record); }, nullptr},
        {"nameless TVar", [&] { qm::nvarName(qm::NVar_TVAR, &nameless); }, nullptr},
        {"registering a built-in tag", [] { qm::nvarRegister(qm::NVar_BOX, {}); }, nullptr},
        {"registering tag 13", [] { qm::nvarRegister(13, {}); }, nullptr},
        {"TVar with an empty name", [] { qm::tvarCreate("", qm::NVar_BLOCK, nullptr); },
         "Invalid range"},
    });
    // No failing call got as far as a destroy handler, so nothing was counted.
    EXPECT_EQ(destroyed, 0);
}

} // namespace
