#include "world/game_stage.h"

#include "core/error.h"
#include "world/game_definition.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "3C9D27E80B4F1A6";

// A launch names a GAME object; running it needs the game world, which games do not have
// yet, so a found game cannot be launched either.
void createGameStage(StageEntry&, const StageRequest& request) {
    if (!findGameDefinition(request.name.c_str()))
        FATAL("Failed to find a game with name \"%s\"", request.name.c_str());
    FATAL_BARE();
}

} // namespace

const StageKindHandlers kGameStageHandlers{
    createGameStage, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

} // namespace qm
