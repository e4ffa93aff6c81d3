/*
 * Tests parseCondition and evaluateCondition. Text built from state names, facing names, TRUE,
 * FALSE, NOT, AND, OR and parentheses is parsed from a range into a Condition. The Condition is
 * then tested against a state flag mask and a facing value. Cases pin the bit behind each name and
 * the right grouping of AND and OR at equal precedence. They also cover the stored forms and the
 * fatal, recoverable and warning errors for malformed or repeated input.
 */
#include "defs/condition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/error.h"
#include "defs/value_fixture.h"

namespace {

using qm::test::attempt;
using qm::test::fatalMessage;

// Parses the whole text, range 0 to its length, into a fresh Condition.
qm::Condition parse(const char* text) {
    qm::Condition condition;
    qm::parseCondition(text, 0, static_cast<int>(std::strlen(text)), condition);
    return condition;
}

struct EvaluationCase {
    const char* text;
    uint32_t flags;
    uint32_t facing;
    bool expected;
};

TEST(Condition, EvaluatesStatesFacingsAndGrouping) {
    // These cases rely on ON_GROUND 1, MIDAIR 2, SLIDING 4, JUST_LANDED 16 and JUST_DIED 32. Right
    // grouping reads "ON_GROUND AND MIDAIR OR SLIDING" as ON_GROUND AND (MIDAIR OR SLIDING). With
    // flags 1|4 that is 1 and 4, true; with flags 4 alone, ON_GROUND fails.
    const EvaluationCase cases[] = {
        {"TRUE", 0, 0, true},
        {"FALSE", 63, 0, false},
        {"ON_GROUND OR MIDAIR", 2, 0, true},
        {"ON_GROUND OR MIDAIR", 4, 0, false},
        {"NOT JUST_DIED", 32, 0, false},
        {"NOT JUST_DIED", 0, 0, true},
        {"NOT NOT JUST_DIED", 32, 0, true},
        {"JUST_RECEIVED_DAMAGE", 8 | 1, 0, true},
        {"((JUST_LANDED))", 16, 0, true},
        {"ON_GROUND ()", 1, 0, true},
        // a facing test wants the facing exactly
        {"FACING_LEFT", 0, 1, true},
        {"FACING_LEFT", 0, 3, false},
        {"FACING_HORIZONTAL", 0, 3, true},
        {"FACING_HORIZONTAL", 0, 1, false},
        {"FACING_BACK AND SLIDING", 4, 32, true},
        // equal precedence, grouping to the right
        {"ON_GROUND AND MIDAIR OR SLIDING", 1 | 4, 0, true},
        {"ON_GROUND AND MIDAIR OR SLIDING", 4, 0, false},
        {"SLIDING OR ON_GROUND AND MIDAIR", 4, 0, true},
        {"SLIDING OR ON_GROUND AND MIDAIR", 1, 0, false},
        {"(ON_GROUND OR MIDAIR) AND SLIDING", 1, 0, false},
        {"(ON_GROUND OR MIDAIR) AND SLIDING", 1 | 4, 0, true},
        {"NOT (ON_GROUND OR MIDAIR)", 0, 0, true},
        {"NOT ON_GROUND AND NOT MIDAIR", 2, 0, false},
        {"FALSE AND (TRUE OR TRUE)", 0, 0, false},
        {"TRUE OR (FALSE AND FALSE)", 0, 0, true},
    };
    for (const EvaluationCase& c : cases) {
        qm::Condition condition = parse(c.text);
        EXPECT_EQ(qm::evaluateCondition(condition, c.flags, c.facing), c.expected)
            << c.text << " with flags " << c.flags << " facing " << c.facing;
    }
}

TEST(Condition, StoredForms) {
    qm::Condition single = parse("MIDAIR");
    EXPECT_EQ(single.kind, qm::CONDITION_STATE);
    EXPECT_EQ(single.value, 2u);
    qm::Condition facing = parse(" FACING_VERTICAL ");
    EXPECT_EQ(facing.kind, qm::CONDITION_FACING);
    // Surrounding spaces are ignored, and FACING_VERTICAL stores 12.
    EXPECT_EQ(facing.value, 12u);
    qm::Condition expression = parse("NOT TRUE AND (MIDAIR OR SLIDING)");
    ASSERT_EQ(expression.kind, qm::CONDITION_EXPRESSION);
    // The four items are NOT, TRUE as a constant operand, AND, and the parenthesized group. The
    // group is kept as a nested expression of three items: MIDAIR, OR, SLIDING.
    ASSERT_EQ(expression.items.size(), 4u);
    EXPECT_EQ(expression.items[0].op, qm::CONDITION_NOT);
    EXPECT_EQ(expression.items[1].operand.kind, qm::CONDITION_CONSTANT);
    EXPECT_EQ(expression.items[2].op, qm::CONDITION_AND);
    EXPECT_EQ(expression.items[3].operand.kind, qm::CONDITION_EXPRESSION);
    EXPECT_EQ(expression.items[3].operand.items.size(), 3u);
}

TEST(Condition, ReadsOnlyItsRange) {
    const char* text = "REQUIRE ON_GROUND) trailing";
    qm::Condition condition;
    // Range [8,17) covers exactly ON_GROUND, so the ')' after it and the words around it are never
    // read.
    qm::parseCondition(text, 8, 17, condition);
    EXPECT_TRUE(qm::evaluateCondition(condition, 1, 0));
    EXPECT_STREQ(text, "REQUIRE ON_GROUND) trailing"); // the text is not written to
}

TEST(Condition, MalformedConditionsAreFatal) {
    // Names match case-sensitively, and FACING_ needs a known suffix. Texts that split into tokens
    // but form no valid sequence of operands and operators fail with a message quoting the whole
    // text and the half-open range read.
    const std::pair<const char*, const char*> cases[] = {
        {"AND ON_GROUND", "Can't begin with binary operator"},
        {"ON_GROUND AND", "Hanging operator"},
        {"ON_GROUND NOT", "Hanging operator"},
        {"ON_GROUND AND OR MIDAIR", "Binary operator strung together"},
        {"ON_GROUND AND (OR MIDAIR)", "Can't begin with binary operator"},
        {"on_ground", "Could not translate string on_ground to a condition"},
        {"FACING_SIDEWAYS", "Could not translate string FACING_SIDEWAYS to a condition"},
        {"FACING_", "Could not translate string FACING_ to a condition"},
        // an operator alone, nothing at all, or operands not joined by AND or OR
        {"NOT", "Condition generation from NOT [0,3) failed"},
        {"(OR)", "Condition generation from (OR) [0,4) failed"},
        {"", "Condition generation from  [0,0) failed"},
        {"()", "Condition generation from () [0,2) failed"},
        {"ON_GROUND MIDAIR", "Condition generation from ON_GROUND MIDAIR [0,16) failed"},
        {"ON_GROUND NOT MIDAIR", "Condition generation from ON_GROUND NOT MIDAIR [0,20) failed"},
        {"NOT AND ON_GROUND", "Condition generation from NOT AND ON_GROUND [0,17) failed"},
        {"TRUE AND (MIDAIR SLIDING)",
         "Condition generation from TRUE AND (MIDAIR SLIDING) [0,25) failed"},
    };
    for (auto [text, message] : cases)
        EXPECT_EQ(fatalMessage([&] { parse(text); }), message);
    // The message names the whole text and the range that was read.
    qm::Condition condition;
    // Range [3,6) covers only NOT, which fails like a bare NOT, yet the message quotes the full
    // text.
    EXPECT_EQ(fatalMessage([&] { qm::parseCondition("x: NOT y", 3, 6, condition); }),
              "Condition generation from x: NOT y [3,6) failed");
}

TEST(Condition, StrayParenthesisAndOverwrite) {
    // A stray ')' is recoverable, unlike the malformed expressions above, which are fatal.
    EXPECT_EQ(attempt([] { parse("ON_GROUND )"); }),
              qm::test::recoverable("Unexpected closing parentheses"));
    qm::Condition condition = parse("TRUE");
    // Parsing into a condition that is already set warns and keeps the old value, so it still
    // evaluates true.
    EXPECT_EQ(attempt([&] { qm::parseCondition("FALSE", 0, 5, condition); }),
              qm::test::warning("Overwriting existing value for condition"));
    EXPECT_TRUE(qm::evaluateCondition(condition, 0, 0));
    // Given ERROR_WARNING, attempt reports ok and the parse replaces the condition with FALSE.
    EXPECT_EQ(attempt([&] { qm::parseCondition("FALSE", 0, 5, condition); }, qm::ERROR_WARNING),
              qm::test::ok());
    EXPECT_FALSE(qm::evaluateCondition(condition, 0, 0));
}

TEST(Condition, UnsetConditionsCannotBeEvaluated) {
    qm::Condition unset;
    // Evaluating a default Condition is fatal, with an empty message.
    EXPECT_EQ(fatalMessage([&] { qm::evaluateCondition(unset, 0, 0); }), "");
}

} // namespace
