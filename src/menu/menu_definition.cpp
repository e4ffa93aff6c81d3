/*
 * Builds a MenuDefinition from the properties of a MENU object. makeMenu creates it with its stage
 * script container, kMenuKeys sends each property line to a reader, and completeMenu fills in
 * defaults once the object is read. IS_FULLSCREEN conflicts with POSITION and DIMENSIONS, and
 * either order is fatal. The keymap, canvas and mints are made by their first line. Later,
 * inheritFromMainMenu links the appearance to MAIN_MENU's once, and mintsInDictionaryOrder orders
 * the mints as a name dictionary would.
 */
#include "menu/menu_definition.h"

#include <algorithm>
#include <cstring>

#include "core/error.h"
#include "core/name_index.h"
#include "defs/key_table.h"
#include "defs/metadata.h"
#include "defs/property_site.h"
#include "defs/registry.h"
#include "defs/script_container.h"
#include "defs/value_messages.h"
#include "gfx/canvas.h"
#include "world/players/keymap.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "D2E86A4F03B91C7";

// The key's presence means true; a repeated IS_OVERLAY or HIDES_WHEN_INACTIVE warns and still sets
// 1.
void setFlag(uint8_t& flag) {
    if (flag != kUnsetFlag) warnOverwrite();
    flag = 1;
}

void setFullscreen(MenuDefinition& menu, PropertyPath&, uint32_t) {
    // Fatal if POSITION or DIMENSIONS came first, and also on a second IS_FULLSCREEN.
    if (menu.displayType != MENU_DISPLAY_UNSET)
        FATAL("Menu being set fullscreen already seems to have a display type");
    menu.displayType = MENU_DISPLAY_FULLSCREEN;
}

// POSITION and DIMENSIONS make the menu a positioned one.
void setPositioned(MenuDefinition& menu) {
    // Fatal after IS_FULLSCREEN; POSITION followed by DIMENSIONS passes, since the type is already
    // positioned.
    if (menu.displayType == MENU_DISPLAY_FULLSCREEN)
        FATAL("Attempted to provide position or dimensions for fullscreen menu");
    menu.displayType = MENU_DISPLAY_POSITIONED;
}

void readPosition(MenuDefinition& menu, PropertyPath& path, uint32_t depth) {
    setPositioned(menu);
    readRectanglePosition(path, depth, menu.bounds);
}

void readDimensions(MenuDefinition& menu, PropertyPath& path, uint32_t depth) {
    setPositioned(menu);
    readRectangleSize(path, depth, menu.bounds);
}

void readCameraName(MenuDefinition& menu, PropertyPath& path, uint32_t depth) {
    const char* name = propertyValue(path, depth);
    // A later NAME warns and replaces the earlier one; cameraSite records the context of the line
    // that wins, for later reports.
    if (!menu.cameraName.empty()) warnOverwrite();
    menu.cameraName = name;
    menu.cameraSite = currentPropertySite().context;
}

constexpr KeyReader<MenuDefinition> kCameraKeys[] = {
    {"NAME", readCameraName},
    {"BOUNDS", [](MenuDefinition& m, PropertyPath& p,
                  uint32_t d) { readViewportRectangle(p, d, m.cameraBounds); }},
};

// A block whose keys, one level down, come from another table.
template <const auto& Table>
void readBlock(MenuDefinition& menu, PropertyPath& path, uint32_t depth) {
    // Consumes the block's own key before its children are read one level deeper.
    propertyKey(path, depth);
    readKeyTable<MenuDefinition>(Table, menu, path, depth + 1);
}

// The menu's own keymap, made by its first line.
void readKeymap(MenuDefinition& menu, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    // Made by the first KEYMAP line and owned by the menu; later lines add to the same keymap.
    if (!menu.keymap) menu.keymap = new Keymap;
    keymapRead(*menu.keymap, path, depth + 1);
}

// MINTS: a mint name at depth + 1 (found, or made in naming order), its keys below it.
void readMints(MenuDefinition& menu, PropertyPath& path, uint32_t depth) {
    // Linear search by name. E.g. MINTS A, then MINTS B, then MINTS A again gives two mints, A
    // first, and the third line adds to A. The mint's keys sit two levels below MINTS, past the
    // name.
    const char* name = propertyValue(path, depth);
    Mint* mint = nullptr;
    for (const auto& own : menu.mints) {
        if (own->name == name) mint = own.get();
    }
    if (!mint) mint = menu.mints.emplace_back(std::make_unique<Mint>(name)).get();
    readMint(*mint, path, depth + 2);
}

void readCanvas(MenuDefinition& menu, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    // Made by the first CANVAS line; later lines read into the same canvas.
    if (!menu.canvas) menu.canvas = canvasCreate(CANVAS_MENU);
    canvasRead(*menu.canvas, path, depth + 1);
}

constexpr KeyReader<MenuDefinition> kMenuKeys[] = {
    {"MINTS", readMints},
    {"CANVAS", readCanvas},
    {"APPEARANCE",
     [](MenuDefinition& m, PropertyPath& p, uint32_t d) {
         propertyKey(p, d);
         readMenuAppearance(m.appearance, p, d + 1);
     }},
    {"POSITION", readPosition},
    {"DIMENSIONS", readDimensions},
    {"IS_FULLSCREEN", setFullscreen},
    {"IS_OVERLAY", [](MenuDefinition& m, PropertyPath&, uint32_t) { setFlag(m.overlay); }},
    {"KEYMAP", readKeymap},
    {"CAMERA", readBlock<kCameraKeys>},
    {"HIDES_WHEN_INACTIVE",
     [](MenuDefinition& m, PropertyPath&, uint32_t) { setFlag(m.hidesWhenInactive); }},
    {"METADATA",
     [](MenuDefinition& m, PropertyPath& p, uint32_t d) { readMetadata(m.metadata, p, d); }},
};

// The object and name are not used; the scripts container made here is what the destructor
// releases.
MenuDefinition* makeMenu(const GameObject&, const char*) {
    auto* menu = new MenuDefinition;
    menu->scripts = containerCreate(kStageDefinitionNames, kStageLuaNames);
    return menu;
}

void completeMenu(MenuDefinition& menu) {
    // Unset flags default to 0, and an unset display type becomes fullscreen.
    if (menu.overlay == kUnsetFlag) menu.overlay = 0;
    if (menu.hidesWhenInactive == kUnsetFlag) menu.hidesWhenInactive = 0;
    if (menu.displayType == MENU_DISPLAY_UNSET) menu.displayType = MENU_DISPLAY_FULLSCREEN;
    // Fullscreen bounds are reset to the full area before completion. false here and true for the
    // camera follow the header: menu bounds end with no infinity or omission, while camera bounds
    // may keep them.
    if (menu.displayType == MENU_DISPLAY_FULLSCREEN) resetRectangleFull(menu.bounds);
    completeRectangle(menu.bounds, false);
    if (menu.keymap) keymapFinish(*menu.keymap);
    if (menu.cameraName.empty()) menu.cameraName = kDefaultCameraName;
    completeRectangle(menu.cameraBounds, true);
    for (const auto& mint : menu.mints)
        completeMint(*mint);
    if (menu.canvas) canvasFinish(*menu.canvas);
}

} // namespace

MenuDefinition::MenuDefinition() {
    // The flags match completeMenu: the menu bounds allow neither infinity nor omission, and the
    // camera bounds allow both.
    initRectangle(bounds, false, false, nullptr);
    initRectangle(cameraBounds, true, true, nullptr);
}

MenuDefinition::~MenuDefinition() {
    delete keymap;
    if (canvas) canvasDestroy(canvas);
    if (scripts) containerDestroy(scripts);
}

std::vector<Mint*> mintsInDictionaryOrder(const MenuDefinition& menu) {
    std::vector<Mint*> order;
    for (const auto& mint : menu.mints)
        order.push_back(mint.get());
    // stable_sort keeps naming order inside one bucket, e.g. mints named X, Y, Z in buckets 3, 1,
    // 3 come out Y, X, Z.
    std::stable_sort(order.begin(), order.end(), [](const Mint* a, const Mint* b) {
        return nameBucket(a->name.c_str()) < nameBucket(b->name.c_str());
    });
    return order;
}

void inheritFromMainMenu(MenuDefinition& menu, const GameObject& object) {
    // The flag makes this run once per MENU object, however many instances are made.
    if (menu.inherited) return;
    menu.inherited = true;
    // MAIN_MENU skips the lookup. Any other menu keeps its own values when no MAIN_MENU object is
    // found.
    if (std::strcmp(object.name, kMainMenuName) != 0) {
        ObjectQuery query;
        query.name = kMainMenuName;
        query.concreteType = CONCRETE_MENU;
        if (findObject(query)) {
            auto& main = *static_cast<MenuDefinition*>(query.definition);
            inheritMenuAppearance(menu.appearance, main.appearance);
        }
    }
    // Runs after the menu's own inheritance, so the mints also receive the values the menu took
    // from MAIN_MENU.
    for (const auto& mint : menu.mints)
        inheritMintAppearance(mint->appearance, menu.appearance.mints);
}

const ObjectHandlers kMenuObjectHandlers =
    definitionHandlers<MenuDefinition, makeMenu, readKeysOrScript<MenuDefinition, kMenuKeys>,
                       completeMenu>();

} // namespace qm
