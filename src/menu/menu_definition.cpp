#include "menu/menu_definition.h"

#include "core/error.h"
#include "defs/key_table.h"
#include "defs/metadata.h"
#include "defs/script_container.h"
#include "defs/value_messages.h"
#include "world/keymap.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "D2E86A4F03B91C7";

MenuDefinition& menuOf(const GameObject& object) {
    return *static_cast<MenuDefinition*>(object.definition);
}

void setFlag(uint8_t& flag) {
    if (flag != kUnsetFlag) warnOverwrite();
    flag = 1;
}

void setFullscreen(MenuDefinition& menu, PropertyPath&, uint32_t) {
    if (menu.displayType != MENU_DISPLAY_UNSET)
        FATAL("Menu being set fullscreen already seems to have a display type");
    menu.displayType = MENU_DISPLAY_FULLSCREEN;
}

// POSITION and DIMENSIONS make the menu a positioned one.
void setPositioned(MenuDefinition& menu) {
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

// MINTS and BORDER wait for the mint appearance and border readers.
constexpr KeyReader<MenuDefinition> kAppearanceKeys[] = {
    {"BACKGROUND_COLOR", [](MenuDefinition& m, PropertyPath& p,
                            uint32_t d) { readColor(p, d, m.backgroundColor, true); }},
    {"MINTS", nullptr},
    {"BORDER", nullptr},
};

void readCameraName(MenuDefinition& menu, PropertyPath& path, uint32_t depth) {
    const char* name = propertyValue(path, depth);
    if (!menu.cameraName.empty()) warnOverwrite();
    menu.cameraName = name;
}

constexpr KeyReader<MenuDefinition> kCameraKeys[] = {
    {"NAME", readCameraName},
    {"BOUNDS", [](MenuDefinition& m, PropertyPath& p,
                  uint32_t d) { readViewportRectangle(p, d, m.cameraBounds); }},
};

// A block whose keys, one level down, come from another table.
template <const auto& Table>
void readBlock(MenuDefinition& menu, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    readKeyTable<MenuDefinition>(Table, menu, path, depth + 1);
}

// The menu's own keymap, made by its first line.
void readKeymap(MenuDefinition& menu, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    if (!menu.keymap) menu.keymap = new Keymap;
    keymapRead(*menu.keymap, path, depth + 1);
}

// MINTS and CANVAS wait for the mint and canvas readers.
constexpr KeyReader<MenuDefinition> kMenuKeys[] = {
    {"MINTS", nullptr},
    {"CANVAS", nullptr},
    {"APPEARANCE", readBlock<kAppearanceKeys>},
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

void createMenu(GameObject& object, const char*) {
    auto* menu = new MenuDefinition;
    menu->scripts = containerCreate(kStageDefinitionNames, kStageLuaNames);
    object.definition = menu;
}

void interpretMenu(GameObject& object, PropertyPath& path, uint32_t depth) {
    MenuDefinition& menu = menuOf(object);
    readKeyTableOrScript<MenuDefinition>(kMenuKeys, menu, *menu.scripts, path, depth);
}

void completeMenu(GameObject& object) {
    MenuDefinition& menu = menuOf(object);
    if (menu.overlay == kUnsetFlag) menu.overlay = 0;
    if (menu.hidesWhenInactive == kUnsetFlag) menu.hidesWhenInactive = 0;
    if (menu.displayType == MENU_DISPLAY_UNSET) menu.displayType = MENU_DISPLAY_FULLSCREEN;
    if (menu.displayType == MENU_DISPLAY_FULLSCREEN) resetRectangleFull(menu.bounds);
    completeRectangle(menu.bounds, false);
    if (menu.keymap) keymapFinish(*menu.keymap);
    if (menu.cameraName.empty()) menu.cameraName = kDefaultCameraName;
    completeRectangle(menu.cameraBounds, true);
}

} // namespace

MenuDefinition::MenuDefinition() {
    initRectangle(bounds, false, false, nullptr);
    initRectangle(cameraBounds, true, true, nullptr);
}

MenuDefinition::~MenuDefinition() {
    delete keymap;
    if (scripts) containerDestroy(scripts);
    releaseMetadata(metadata);
}

const ObjectHandlers kMenuObjectHandlers{createMenu, interpretMenu, completeMenu,
                                         destroyDefinition<MenuDefinition>,
                                         definitionMetadata<MenuDefinition>};

} // namespace qm
