/*
 * Finds, after motion, which bodies' hurt boxes meet other instances' hit boxes, and runs hit
 * scripts for the meetings that are new. The first pass gathers every instance whose shown sprite
 * has hit boxes. The second tests each hurtable body against all of them, storing the touching set
 * in hitBy and queuing only the pairs that were absent from the previous hitBy. Scripts run only
 * after both passes, so nothing they change alters which pairs were found in this update.
 */
#include "world/actors/hits.h"

#include <algorithm>
#include <lua.hpp>

#include "defs/condition.h"
#include "script/binding.h"
#include "script/lua_state.h"
#include "script/refs.h"
#include "world/actors/actor_definition.h"
#include "world/actors/actor_handle.h"
#include "world/actors/actor_instance_definition.h"
#include "world/actors/body.h"

namespace qm {
namespace {

// The test is half-open, so boxes that share only an edge don't meet; the sums are done in 64
// bits. Example: a box spanning 0..4 at x 10 covers 10..13, so a box starting at 14 misses it.
bool boxesMeet(const IntRect& a, const IntPair& at, const IntRect& b, const IntPair& bt) {
    return int64_t{at.x} + a.x1 < int64_t{bt.x} + b.x2 &&
           int64_t{bt.x} + b.x1 < int64_t{at.x} + a.x2 &&
           int64_t{at.y} + a.y1 < int64_t{bt.y} + b.y2 &&
           int64_t{bt.y} + b.y1 < int64_t{at.y} + a.y2;
}

bool anyMeet(const std::vector<IntRect>& hurt, const IntPair& hurtAt,
             const std::vector<IntRect>& hit, const IntPair& hitAt) {
    for (const IntRect& a : hurt) {
        for (const IntRect& b : hit) {
            if (boxesMeet(a, hurtAt, b, hitAt)) return true;
        }
    }
    return false;
}

struct Hitter {
    ActorInstance* instance;
    const std::vector<IntRect>* boxes;
};

struct NewHit {
    ActorInstance* hurt;
    ActorInstance* hitter;
};

// The overlaps of one body's hurt boxes; new ones are added to hits.
void touchBody(ActorInstance& body, const std::vector<IntRect>& hurt,
               const std::vector<Hitter>& hitters, std::vector<NewHit>& hits) {
    std::vector<const ActorInstance*> touching;
    for (const Hitter& hitter : hitters) {
        // An instance never hits itself.
        if (hitter.instance == &body ||
            !anyMeet(hurt, body.pixel, *hitter.boxes, hitter.instance->pixel))
            continue;
        touching.push_back(hitter.instance);
        // A hitter already in last update's hitBy is still touching, so it counts as no new hit.
        if (std::find(body.hitBy.begin(), body.hitBy.end(), hitter.instance) != body.hitBy.end())
            continue;
        body.stateFlags |= STATE_JUST_RECEIVED_DAMAGE;
        hits.push_back(NewHit{&body, hitter.instance});
    }
    // hitBy is replaced by this update's touching set, so a hitter that parted and then returns
    // counts as new again.
    body.hitBy = std::move(touching);
}

void runHitScript(lua_State* L, const NewHit& hit) {
    // A script run for an earlier hit may have released either instance.
    if (!actorInstanceLive(hit.hurt) || !actorInstanceLive(hit.hitter)) return;
    const CountedRef& script = hit.hurt->parent->hitScript;
    if (script.empty()) return;
    pushActorInstance(L, *hit.hurt);
    // The hurt instance becomes "self" only for this call; the hitter is pushed as the one
    // argument.
    RegistryRef self = takeRef(L);
    SelfScope scope(L, self);
    pushActorInstance(L, *hit.hitter);
    callFunction(L, script.id(), 1);
}

} // namespace

void hitsUpdate(const std::vector<ActorInstance*>& instances) {
    std::vector<Hitter> hitters;
    for (ActorInstance* instance : instances) {
        const Sprite* sprite = shownSprite(*instance);
        if (sprite && !sprite->hitboxes.empty())
            hitters.push_back(Hitter{instance, &sprite->hitboxes});
    }
    std::vector<NewHit> hits;
    for (ActorInstance* instance : instances) {
        const Sprite* sprite = shownSprite(*instance);
        // An instance that cannot be hurt in this update forgets its hitters, so meeting them
        // again later counts as new.
        if (hitters.empty() || !sprite || sprite->hurtboxes.empty() || !bodyBox(*instance)) {
            instance->hitBy.clear();
            continue;
        }
        touchBody(*instance, sprite->hurtboxes, hitters, hits);
    }
    lua_State* L = luaState();
    for (const NewHit& hit : hits)
        runHitScript(L, hit);
}

} // namespace qm
