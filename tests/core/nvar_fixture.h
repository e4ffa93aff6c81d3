#pragma once
// Stand-in records for the NVar tags whose real records live outside the core: the test
// registers handlers that count destructions, and puts the previous ones back after.
#include <gtest/gtest.h>

#include "core/container_state.h"
#include "core/nvar.h"

namespace qm::test {

// Named like a map instance or a mint: the name is the first field.
struct NamedRecord {
    const char* name;
    int id;
};

struct NVarFixture : ::testing::Test {
    static inline int destroyed = 0; // records destroyed through the registered handlers

    NVarHandlers saved[2]{}; // whatever was registered before, put back afterwards

    void SetUp() override {
        destroyed = 0;
        saved[0] = containerState().registered[NVar_MAPINSTANCE];
        saved[1] = containerState().registered[NVar_PLAYER];
        nvarRegister(NVar_MAPINSTANCE, {destroyNamed, nameOfNamed});
        nvarRegister(NVar_PLAYER, {destroyNamed, nullptr});
    }
    void TearDown() override {
        nvarRegister(NVar_MAPINSTANCE, saved[0]);
        nvarRegister(NVar_PLAYER, saved[1]);
    }

    static void destroyNamed(void* value) {
        ++destroyed;
        delete static_cast<NamedRecord*>(value);
    }
    static const char* nameOfNamed(const void* value) {
        return static_cast<const NamedRecord*>(value)->name;
    }
};

} // namespace qm::test
