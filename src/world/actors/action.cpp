/*
 * Reads the ACTIONS block of an ACTOR object into Action records and completes them once the
 * actor's animations are known. readActions finds or creates an action by name and sends its
 * property through kActionKeys to a reader per key. MOTION lines pick the INIT, DURING or END set,
 * and readMotionModifier parses the text word by word into one MotionModifier appended to its
 * quantity's list. actionFinish runs later, after the actor's sequences are validated; it resolves
 * the animation names and gives each unset field its default.
 */
#include "world/actors/action.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/error.h"
#include "core/name_table.h"
#include "defs/key_table.h"
#include "defs/words.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "B30E5A3D5C7EB4A";

// ---------------------------------------------------------------------------------------
// Motion modifier text

// In MotionOperation order, from 1.
constexpr const char* kOperationNames[] = {"MAX", "MIN", "CONST", "INCREMENT", "DECREMENT"};
// Index 0 is HORIZONTAL, so readMotionModifier sets horizontal exactly when this word matched at
// index 0.
constexpr const char* kAxisNames[] = {"HORIZONTAL", "VERTICAL"};
// SPEED is another name for VELOCITY.
constexpr const char* kQuantityNames[] = {"POSITION", "VELOCITY", "SPEED", "ACCELERATION"};
// Parallel to kQuantityNames by index. For example, "SPEED" matches index 2 and maps to
// MOTION_VELOCITY, the same list as "VELOCITY".
constexpr MotionQuantity kQuantityOfName[] = {MOTION_POSITION, MOTION_VELOCITY, MOTION_VELOCITY,
                                              MOTION_ACCELERATION};

// The words of a modifier text, read one after the other.
struct ModifierWords {
    // The start of the whole text, kept so that the IF clause can be handed to parseCondition as
    // offsets into it.
    const char* text;
    // Read cursor, advanced by nextWordIn past each word read.
    const char* at;
    // One past the last character; parseCondition also uses it as the end offset of the IF clause.
    const char* end;
    // The word read last; current, refuse and the wordIndex lookups all read it.
    Word word;

    // A false result marks the end of the text. require turns it into a fatal error, and
    // readMotionModifier takes it to mean there is no IF clause.
    bool next() { return nextWordIn(at, end, word); }
    // The next word, which the syntax requires.
    void require() {
        if (!next()) FATAL("Token analysis error");
    }
    // A copy of the current word, used for the integer value and for error text.
    std::string current() const { return std::string(word.begin, word.end); }
    // Reports the current word as uninterpretable; the calls in readMotionModifier never continue
    // past it.
    void refuse() const { failInterpret(current().c_str()); }
};

// Any quantity other than position or velocity falls to the acceleration list. kQuantityOfName
// only yields the three single bits.
std::vector<MotionModifier>& listOf(MotionSet& set, MotionQuantity quantity) {
    switch (quantity) {
    case MOTION_POSITION:
        return set.position;
    case MOTION_VELOCITY:
        return set.velocity;
    default:
        return set.acceleration;
    }
}

// Only these two operations may target POSITION, and only they accept the optional BY before the
// value.
bool changesBy(uint32_t operation) {
    return operation == MOTION_INCREMENT || operation == MOTION_DECREMENT;
}

// ---------------------------------------------------------------------------------------
// Action properties

constexpr const char* kActionTypeNames[] = {"MOVEMENT", "ATTACK", "DEFEND", "IDLE", "RESPONSE"};

// wordIndex counts from 0 and ActionType from 1, hence the +1. For example, "DEFEND" is index 2,
// giving type 3 and intentional 1, while "IDLE" gives type 4 and intentional 0. A repeated TYPE
// warns, and the later value wins.
void readType(Action& action, PropertyPath& path, uint32_t depth) {
    const char* text = propertyValue(path, depth);
    if (action.type != ACTION_UNSET) warnOverwrite();
    int index = wordIndex(text, kActionTypeNames);
    if (index < 0) failInterpretAs(text, "action type");
    action.type = static_cast<uint32_t>(index + 1);
    action.intentional = action.type <= ACTION_DEFEND ? 1 : 0;
}

// Each line below ANIMATION is one element: an animation's name and how long it plays.
void readAnimation(Action& action, PropertyPath& path, uint32_t depth) {
    // The element is the line below ANIMATION, one level deeper than the key.
    readSequenceElement(*action.animation, path, depth + 1);
}

void readMotion(Action& action, PropertyPath& path, uint32_t depth) {
    static constexpr const char* kMoments[] = {"INIT", "DURING", "END"};
    MotionSet* const sets[] = {&action.init, &action.during, &action.end};
    // The moment key (INIT, DURING or END) sits one level below MOTION; its index selects the
    // matching entry of sets, which has the same order.
    int moment = propertyKeyIndex(path, depth + 1, kMoments);
    readMotionModifier(propertyValue(path, depth + 1), *sets[moment]);
}

void readCondition(PropertyPath& path, uint32_t depth, Condition& condition) {
    const char* text = propertyValue(path, depth);
    // The whole value is parsed, from offset 0 to its length.
    parseCondition(text, 0, static_cast<int>(std::strlen(text)), condition);
}

void readDuration(Action& action, PropertyPath& path, uint32_t depth) {
    const char* text = propertyValue(path, depth);
    if (action.duration != kUnsetInteger) warnOverwrite();
    // The two words map to negative constants, so they never collide with a positive update count.
    if (std::strcmp(text, "INDEFINITE") == 0) {
        action.duration = kDurationIndefinite;
    } else if (std::strcmp(text, "ANIMATION_LENGTH") == 0) {
        action.duration = kDurationAnimationLength;
    } else {
        int32_t updates = kUnsetInteger;
        interpretInteger(text, updates);
        // Only a positive count is accepted; for example, "0" or "-3" is fatal, while "30" lasts
        // 30 updates.
        if (updates <= 0) FATAL("Duration not positive");
        action.duration = updates;
    }
}

// Read one level below INTERRUPTION; each key sets its own field, so any of them may be left for
// actionFinish to default.
constexpr KeyReader<Action> kInterruptionKeys[] = {
    {"INTERRUPTIBLE_AT_WILL",
     [](Action& a, PropertyPath& p, uint32_t d) { readBoolean(p, d, a.interruptibleAtWill); }},
    {"INTERRUPTIBLE_BY_RESPONSES",
     [](Action& a, PropertyPath& p, uint32_t d) { readBoolean(p, d, a.interruptibleByResponses); }},
    {"CONDITION",
     [](Action& a, PropertyPath& p, uint32_t d) { readCondition(p, d, a.interruption); }},
};

void readInterruption(Action& action, PropertyPath& path, uint32_t depth) {
    // The sub-keys sit one level below the INTERRUPTION key.
    readKeyTable<Action>(kInterruptionKeys, action, path, depth + 1);
}

// REQUIREMENTS and TRIGGERS are one property under two names.
constexpr KeyReader<Action> kActionKeys[] = {
    {"TYPE", readType},
    {"ANIMATION", readAnimation},
    {"MOTION", readMotion},
    {"REQUIREMENTS",
     [](Action& a, PropertyPath& p, uint32_t d) { readCondition(p, d, a.requirement); }},
    {"TRIGGERS",
     [](Action& a, PropertyPath& p, uint32_t d) { readCondition(p, d, a.requirement); }},
    {"DURATION", readDuration},
    {"INTERRUPTION", readInterruption},
    {"SOUND", [](Action& a, PropertyPath& p, uint32_t d) { readSoundName(p, d, a.sound); }},
};

// ---------------------------------------------------------------------------------------
// Completion

Condition constantCondition(bool value) {
    // Used as defaults by actionFinish: true for a missing requirement, false for a missing
    // interruption.
    Condition condition;
    condition.kind = CONDITION_CONSTANT;
    condition.value = value ? 1 : 0;
    return condition;
}

} // namespace

// TYPE is checked first, because the defaults below depend on it. A RESPONSE must carry a
// requirement and defaults both interruption flags to 0. Any other type gets a requirement that
// always holds and flags of 1. For every type, a missing DURATION becomes indefinite and a missing
// interruption condition never holds.
void actionFinish(Action& action, const void* animations, ElementLookup animationNumber) {
    if (action.type == ACTION_UNSET) missingEssentialFor("TYPE");
    validateSequence(*action.animation, animations, animationNumber);
    if (action.intentional == kUnsetBoolean) missingEssentialFor("intentional start data");
    const bool response = action.type == ACTION_RESPONSE;
    if (action.requirement.kind == CONDITION_UNSET) {
        if (response) FATAL("Responses are required to have triggers");
        action.requirement = constantCondition(true);
    }
    if (action.duration == kUnsetInteger) action.duration = kDurationIndefinite;
    if (action.interruptibleAtWill == kUnsetBoolean) action.interruptibleAtWill = response ? 0 : 1;
    if (action.interruptibleByResponses == kUnsetBoolean)
        action.interruptibleByResponses = response ? 0 : 1;
    if (action.interruption.kind == CONDITION_UNSET) action.interruption = constantCondition(false);
}

// The action's name is the value at depth, and its property key is two levels below.
void readActions(NamedRecords<Action>& actions, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    Action& action = actions.findOrAdd(propertyValue(path, depth));
    readKeyTable<Action>(kActionKeys, action, path, depth + 2);
}

// Worked example: "INCREMENT HORIZONTAL VELOCITY BY 30 IF FACING_LEFT" gives operation 4 and
// horizontal true. The modifier goes to the velocity list, BY is skipped and the value is 30. The
// condition is parsed from the text after IF.
void readMotionModifier(const char* text, MotionSet& set) {
    ModifierWords words{text, text, text + std::strlen(text), {}};
    MotionModifier modifier;
    words.require();
    int operation = wordIndex(words.word.view(), kOperationNames);
    // The operation word is optional; without it the operation stays at the MOTION_CONST default
    // and the first word must be the axis.
    if (operation >= 0) {
        modifier.operation = static_cast<uint32_t>(operation + 1);
        words.require();
    }
    int axis = wordIndex(words.word.view(), kAxisNames);
    if (axis < 0) words.refuse();
    modifier.horizontal = axis == 0;
    words.require();
    int quantityName = wordIndex(words.word.view(), kQuantityNames);
    if (quantityName < 0) words.refuse();
    MotionQuantity quantity = kQuantityOfName[quantityName];
    // A position can only be moved by an amount: setting or bounding it would teleport.
    if (quantity == MOTION_POSITION && !changesBy(modifier.operation))
        FATAL("Restricted motion modifier effect for position");
    words.require();
    // BY is skipped only after INCREMENT or DECREMENT; after any other operation the word is read
    // as the integer value.
    if (changesBy(modifier.operation) && words.word.is("BY")) words.require();
    int32_t value = kUnsetInteger;
    interpretInteger(words.current().c_str(), value);
    modifier.value = value;
    // The only word allowed after the value is IF; anything else is refused.
    if (words.next()) {
        if (!words.word.is("IF")) words.refuse();
        // The condition covers everything from just after IF to the end of the text, passed as
        // offsets.
        parseCondition(text, static_cast<int>(words.at - text), static_cast<int>(words.end - text),
                       modifier.condition);
    }
    // Appended, so the modifiers of a quantity keep their reading order.
    listOf(set, quantity).push_back(std::move(modifier));
}

} // namespace qm
