#pragma once
// Actor tests: ACTOR objects read from definition text (with one-colour sprite images),
// and unplaced instances of them driven update by update through the controls, the
// action state machine and the motion step.
#include <memory>
#include <string>

#include "defs/objects_fixture.h"
#include "world/actors/actor_definition.h"
#include "world/actors/actor_instance_definition.h"
#include "world/actors/body.h"

namespace qm::test {

class ActorTest : public ObjectsTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Reads "ACTOR OBJECT\n[HERO]\n" followed by body; fails the test on a report.
    ActorObject& readActor(const std::string& body);
    // A completed, unplaced instance of the actor at position (0, 0), motionless.
    ActorInstance& makeInstance(ActorObject& actor, uint32_t facing);

    // One update as a map runs it, with the pressed and held game buttons of this update
    // given directly; the engine frame advances by one.
    void update(ActorInstance& instance, uint32_t pressed = 0, uint32_t held = 0);

    // The action number of the named action, and of the action in slot k.
    int32_t actionNumber(const ActorObject& actor, const char* name);
    std::string runningAction(const ActorInstance& instance, int32_t k);
    // The names of the running actions, newest first, separated by blanks.
    std::string running(const ActorInstance& instance);

    uint32_t frame_ = 100;                    // the engine frame of the next update
    const BodyWorld* world_ = nullptr;        // what the motion step applies, or nothing
    std::unique_ptr<ActorInstance> instance_; // the one instance of a test
};

} // namespace qm::test
