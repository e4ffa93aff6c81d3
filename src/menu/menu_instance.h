#pragma once
// Running menus: the menu stage kind and the "menu instance" element scripts see as self.
//
// A menu instance is made from a MENU object when a launch request for it is carried out
// and lives until its stage closes. Scripts reach it through one element (cached, so every
// read yields the same handle) whose fields live in a backing table: "name", "scripts"
// (the instance's own copy of the definition's script container), and "args" and
// "results" as the stage stack stores them. When the menu closes its element goes stale.
#include <cstdint>

#include "defs/stage_kind.h"

namespace qm {

struct ElementType;
struct GameObject;
struct MenuDefinition;
struct ScriptContainer;

struct MenuInstance {
    const GameObject* object = nullptr;         // the MENU object, at a stable address
    const MenuDefinition* definition = nullptr; // its data
    ScriptContainer* scripts = nullptr;         // the instance's copy; owned
    int element = -2;                           // registry reference of the element
    int backing = -2;                           // registry reference of the backing table
    uint32_t lastUpdatedFrame = 0;              // frame counter of its last update
};

extern const ElementType kMenuInstanceType;
extern const StageKindHandlers kMenuStageHandlers;

} // namespace qm
