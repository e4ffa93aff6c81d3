/*
 * Stage handlers for a launched game. Create resolves the stage name to a GAME object and launches
 * it, storing the GameInstance in the entry until close. Start and resume store the handed-over
 * table in the game table as "args" or "results" and then run INIT or RETURN. Update and draw
 * forward each frame, and close runs EXIT and the teardown.
 */
#include "world/game_stage.h"

#include "core/error.h"
#include "defs/script_container.h"
#include "script/lua_state.h"
#include "world/game_definition.h"
#include "world/game_instance.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "3C9D27E80B4F1A6";

GameInstance& gameOf(const StageEntry& entry) {
    return *static_cast<GameInstance*>(entry.object);
}

// A name with a zero byte inside names no game: object names are C strings.
void createGameStage(StageEntry& entry, const StageRequest& request) {
    const std::string& name = request.name;
    GameDefinition* definition =
        name.find('\0') == std::string::npos ? findGameDefinition(name.c_str()) : nullptr;
    if (!definition) FATAL("Failed to find a game with name \"%s\"", name.c_str());
    GameInstance* game = gameLaunch(*definition, false);
    // A non-shared launch returns the new instance, so a null here is fatal without message.
    if (!game) FATAL_BARE();
    entry.object = game;
    entry.opaque = entry.blocksUpdate = entry.blocksInput = true;
}

void startGameStage(StageEntry& entry, int argument) {
    GameInstance& game = gameOf(entry);
    storeHandedOverTable(game.table.id(), "args", argument);
    gameRunTrigger(game, STAGE_TRIGGER_INIT);
}

// ESCAPE without modifiers pauses the game, and so does START on any pad no keymap took.
void updateGameStage(StageEntry& entry) {
    gameUpdate(gameOf(entry));
    InputSnapshot& input = frameInput();
    // The game has already updated this frame when the pause check queues PAUSE_MENU.
    if (input.inputAllowed && (takePress(input.pressed, SLOT_ESCAPE, 0) ||
                               takeAnyPadPress(input.pressed, PAD_BUTTON_START)))
        queueLaunch(STAGE_MENU, "PAUSE_MENU", kEmptyRefId);
}

void drawGameStage(StageEntry& entry) {
    gameDraw(gameOf(entry));
}

void closeGameStage(StageEntry& entry) {
    gameClose(gameOf(entry));
    // The teardown deleted the instance, so the entry no longer points at it.
    entry.object = nullptr;
}

void resumeGameStage(StageEntry& entry, int results) {
    GameInstance& game = gameOf(entry);
    storeHandedOverTable(game.table.id(), "results", results);
    gameRunTrigger(game, STAGE_TRIGGER_RETURN);
}

int gameBackingTable(const StageEntry& entry) {
    return gameOf(entry).table.id();
}

} // namespace

const StageKindHandlers kGameStageHandlers{
    createGameStage, startGameStage,  updateGameStage,  drawGameStage,
    closeGameStage,  resumeGameStage, gameBackingTable,
};

} // namespace qm
