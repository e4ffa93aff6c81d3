/*
 * Builds the actor test fixture. SetUp writes two small one-colour images that actor definitions
 * name as sprites. readActor parses a HERO actor and returns its definition, and makeInstance
 * creates the single motionless instance the fixture owns. update runs one map update in a fixed
 * order: controls, then actions, then motion. The name helpers turn the action slots into text
 * that tests can compare.
 */
#include "world/actor_fixture.h"

#include "defs/direction.h"
#include "world/actors/action_stack.h"
#include "world/actors/controls.h"
#include "world/actors/motion.h"

namespace qm::test {

void ActorTest::SetUp() {
    ObjectsTest::SetUp();
    png("red.png", 2, 3, kRed);
    png("blue.png", 2, 3, kBlue);
}

void ActorTest::TearDown() {
    // The instance points at an actor read through the base fixture, so it is released first.
    instance_.reset();
    ObjectsTest::TearDown();
}

ActorObject& ActorTest::readActor(const std::string& body) {
    std::optional<std::string> report = read("ACTOR OBJECT\n[HERO]\n" + body);
    EXPECT_EQ(report, std::nullopt);
    return definition<ActorObject>("HERO");
}

ActorInstance& ActorTest::makeInstance(ActorObject& actor, uint32_t facing) {
    // Each call frees the previous instance, so a reference from an earlier call must not be used
    // after the next one.
    instance_ = std::make_unique<ActorInstance>();
    ActorInstance& instance = *instance_;
    instance.name = "hero";
    instance.parent = &actor;
    instance.facing = facing;
    instance.position = IntPair{0, 0};
    instance.velocity = IntPair{0, 0};
    instance.acceleration = IntPair{0, 0};
    instance.pixel = IntPair{0, 0};
    instance.progress.assign(actor.controls.count(), SequenceProgress{});
    instance.intent.held.assign(actor.actions.count(), 0);
    return instance;
}

void ActorTest::update(ActorInstance& instance, uint32_t pressed, uint32_t held) {
    // frame_ is passed and then advanced, so the first update sees frame 100.
    controlsRecognise(instance, pressed, held, frame_++);
    actionsUpdate(instance);
    motionUpdate(instance, world_);
}

int32_t ActorTest::actionNumber(const ActorObject& actor, const char* name) {
    return actor.actions.indexOf(name);
}

std::string ActorTest::runningAction(const ActorInstance& instance, int32_t k) {
    return instance.parent->actions.at(static_cast<std::size_t>(instance.actions.slots[k].action))
        .name;
}

std::string ActorTest::running(const ActorInstance& instance) {
    std::string names;
    for (int32_t k = 0; k < instance.actions.count; ++k) {
        if (k > 0) names.push_back(' ');
        names.append(runningAction(instance, k));
    }
    return names;
}

} // namespace qm::test
