#pragma once
// Conditions: boolean expressions over an actor's momentary state flags and its facing,
// written in property values (action requirements, conditional camera trackers).
//
// Words: TRUE and FALSE; the state words (ON_GROUND, MIDAIR, SLIDING,
// JUST_RECEIVED_DAMAGE, JUST_LANDED, JUST_DIED), true when any of their bits is set;
// FACING_ followed by a direction word, true when the facing equals that direction exactly
// (FACING_HORIZONTAL only for a facing of 3); AND, OR and NOT. Parentheses group. AND and
// OR have equal precedence and group to the right: A AND B OR C is A AND (B OR C).
//
// Every condition is checked when it is read, so that evaluation never meets a malformed
// expression: translation errors are fatal, since a definition with a broken condition
// cannot be used.
#include <cstdint>
#include <vector>

namespace qm {

enum ConditionKind : uint32_t {
    CONDITION_UNSET = 0,
    CONDITION_CONSTANT = 1,   // value 0 or 1
    CONDITION_STATE = 2,      // value: a mask of ActorStateFlag bits
    CONDITION_FACING = 3,     // value: a direction
    CONDITION_EXPRESSION = 4, // items
};

enum ConditionOperator : uint32_t {
    CONDITION_OPERAND = 0, // the item is its operand
    CONDITION_AND = 1,
    CONDITION_OR = 2,
    CONDITION_NOT = 3,
};

enum ActorStateFlag : uint32_t {
    STATE_ON_GROUND = 1,
    STATE_MIDAIR = 2,
    STATE_SLIDING = 4,
    STATE_JUST_RECEIVED_DAMAGE = 8,
    STATE_JUST_LANDED = 16,
    STATE_JUST_DIED = 32,
};

struct ConditionItem;

struct Condition {
    uint32_t kind = CONDITION_UNSET;  // ConditionKind
    uint32_t value = 0;               // constant, state mask or direction
    std::vector<ConditionItem> items; // an expression's operands and operators, in order
};

struct ConditionItem {
    uint32_t op = CONDITION_OPERAND; // ConditionOperator
    Condition operand;               // when op is CONDITION_OPERAND
};

// Reads the condition in [start, end) of text into an unset condition ("Overwriting
// existing value for condition" otherwise). A stray closing parenthesis is the recoverable
// "Unexpected closing parentheses". Fatal: "Could not translate string %s to a condition",
// "Can't begin with binary operator", "Binary operator strung together", "Hanging
// operator", and "Condition generation from %s [%d,%d) failed" for a condition that is an
// operator or nothing, or in which two operands, or an operand and NOT, follow each other
// without AND or OR between them.
void parseCondition(const char* text, int start, int end, Condition& condition);

bool evaluateCondition(const Condition& condition, uint32_t stateFlags, uint32_t facing);

} // namespace qm
