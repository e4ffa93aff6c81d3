#include "world/game_stage.h"

#include "core/engine_state.h"
#include "defs/registry.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "3C9D27E80B4F1A6";

// A launch names a GAME object; running it needs the game world, which games do not have
// yet, so a found game cannot be launched either.
void createGameStage(StageEntry&, const StageRequest& request) {
    ObjectQuery query;
    query.name = request.name.c_str();
    query.concreteType = CONCRETE_GAME;
    if (!FindObject(query)) FATAL("Failed to find a game with name \"%s\"", request.name.c_str());
    FATAL_BARE();
}

} // namespace

const StageKindHandlers kGameStageHandlers{
    createGameStage, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

} // namespace qm
