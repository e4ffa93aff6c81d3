/*
 * Tests the easing readers and the easing step. readBernsteinFormula turns "(step (control
 * points))" text into a step and binomially weighted Bernstein coefficients. readEaser fills an
 * Easer from the lines of an easing block held in a PropertyPath, and completeEaser checks and
 * defaults the result. The running tests feed successive targets through ease and easeValue with
 * one EaseState carried between calls, so each expected vector holds the value after each update.
 * Faults come back through attempt as ok, warning or recoverable outcomes, or through
 * fatalMessage.
 */
#include "defs/easing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "defs/property_path.h"
#include "defs/value_fixture.h"

namespace {

using qm::test::attempt;
using qm::test::ok;
using qm::test::Outcome;
using qm::test::recoverable;

using BernsteinFormula = qm::test::ScratchTest;
using EasingBlock = qm::test::ScratchTest;
using Easing = qm::test::ScratchTest;

// Builds a Bernstein easer directly from formula text, without the block reader; time reversal is
// set by hand because the formula has no place for it.
qm::Easer bernstein(const char* formula, bool reversal = false) {
    qm::Easer easer;
    easer.type = qm::EASER_BERNSTEIN;
    qm::readBernsteinFormula(easer, formula);
    easer.timeReversal = reversal;
    return easer;
}

TEST_F(BernsteinFormula, WeightsAreBinomial) {
    qm::Easer linear = bernstein("(0.5)");
    EXPECT_EQ(linear.step, 0.5);
    // Two weights: the curve's fixed end points 0 and 1, with no control points between them.
    EXPECT_EQ(linear.weights, (std::vector<double>{0, 1}));
    qm::Easer cubic = bernstein(" ( 0.25 ( 0.1 0.9 ) ) ");
    ASSERT_EQ(cubic.weights.size(), 4u);
    // Points 0, 0.1, 0.9, 1 times the binomial coefficients 1, 3, 3, 1 give 0, 0.3, 2.7, 1.
    const double expected[] = {0, 0.3, 2.7, 1};
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(cubic.weights[k], expected[k]) << k;
    EXPECT_DOUBLE_EQ(qm::bernsteinCurve(cubic, 0), 0);
    EXPECT_DOUBLE_EQ(qm::bernsteinCurve(cubic, 1), 1);
    // At t = 0.5 every basis term is 1/8 times its weight, so (0 + 0.3 + 2.7 + 1) / 8 = 0.5.
    EXPECT_DOUBLE_EQ(qm::bernsteinCurve(cubic, 0.5), 0.5);
    qm::Easer quartic = bernstein("(1 (1 2 3))");
    // Points 0, 1, 2, 3, 1 times coefficients 1, 4, 6, 4, 1; control points above 1 are read as
    // given.
    const double weights[] = {0, 4, 12, 12, 1};
    for (int k = 0; k < 5; ++k)
        EXPECT_DOUBLE_EQ(quartic.weights[k], weights[k]) << k;
}

TEST_F(BernsteinFormula, SyntaxErrors) {
    // The ranges in the messages are half-open character offsets into the whole formula, e.g.
    // [5,7) is " y" after "(0.5)".
    const std::pair<const char*, Outcome> cases[] = {
        {"0.5", recoverable("Failed to find an opening paren")},
        {"x(0.5)", recoverable("Unexpected characters in range [0,1) of string \"x(0.5)\"")},
        {"(0.5) y", recoverable("Unexpected characters in range [5,7) of string \"(0.5) y\"")},
        {"(0.5 0.6)", recoverable("Unexpected characters in range [4,8) of string \"(0.5 0.6)\"")},
        {"(0.5 (0.1) x)",
         recoverable("Unexpected characters in range [10,12) of string \"(0.5 (0.1) x)\"")},
        {"(0.5 x (0.1))",
         recoverable("Unexpected characters in range [4,7) of string \"(0.5 x (0.1))\"")},
        {"()", recoverable("Missing token for step value")},
        {"( (0.1))", recoverable("Missing token for step value")},
        {"(abc)", recoverable("Failed to interpret abc as a double")},
        {"(0.5 (0.1 x))", recoverable("Failed to interpret x as a double")},
        {"(0.5", recoverable("Range made of characters \"()\" unterminated")},
    };
    for (const auto& [text, outcome] : cases) {
        qm::Easer easer;
        EXPECT_EQ(attempt([&] { qm::readBernsteinFormula(easer, text); }), outcome) << text;
        // A failed parse leaves no partial weights in the easer.
        EXPECT_TRUE(easer.weights.empty()) << text;
    }
}

TEST_F(BernsteinFormula, StepOutsideTheRangeIsFatal) {
    // The step must lie in (0, 1]: zero, above one, negative and NaN all end in a fatal report
    // rather than a recoverable one.
    for (const char* text : {"(0)", "(1.5)", "(-0.5)", "(nan)"}) {
        qm::Easer easer;
        EXPECT_EQ(qm::test::fatalMessage([&] { qm::readBernsteinFormula(easer, text); }),
                  "Easer step value outside allowed range")
            << text;
    }
    qm::Easer full;
    EXPECT_EQ(attempt([&] { qm::readBernsteinFormula(full, "(1)"); }), ok());
    // A second formula read into the same easer warns instead of failing.
    EXPECT_EQ(attempt([&] { qm::readBernsteinFormula(full, "(1)"); }),
              qm::test::warning("Overwriting existing value"));
}

// ---------------------------------------------------------------------------------------
// Easing blocks

// Reads one property line of an easing block: the block's own key at depth 0, the easer's
// entries below it.
class BlockReader {
  public:
    // Key-value lines are leaves and bare keys are items, except a bare BERNSTEIN at indentation
    // 4, which opens a block whose FORMULA and TIME_REVERSAL lines follow at indentation 8. A
    // block line is only pushed; every other line marks the block's own key read and hands the
    // path to readEaser at depth 1.
    Outcome line(int indentation, const char* key, const char* value = nullptr) {
        qm::PropertyForm form = value ? qm::PropertyForm::KeyValue : qm::PropertyForm::Bare;
        if (indentation == 4 && !value && std::string(key) == "BERNSTEIN")
            form = qm::PropertyForm::Block;
        EXPECT_EQ(path_.push(indentation, key, value, form).fault, qm::PathFault::None);
        if (form == qm::PropertyForm::Block) return ok();
        // Counts an access of the POSITION_EASING entry so that allRead's popAll does not report
        // it as unread.
        ++path_.entry(0).accessCount;
        return attempt([&] { qm::readEaser(easer, path_, 1); });
    }
    void start() {
        // Opens the easing block at depth 0; it must come before any call to line.
        EXPECT_EQ(path_.push(0, "POSITION_EASING", nullptr, qm::PropertyForm::Block).fault,
                  qm::PathFault::None);
    }
    // Every entry of the block was read.
    bool allRead() { return path_.popAll().fault == qm::PathFault::None; }

    qm::Easer easer;

  private:
    qm::PropertyPath path_;
};

TEST_F(EasingBlock, Keywords) {
    BlockReader instant;
    instant.start();
    EXPECT_EQ(instant.line(4, "INSTANT"), ok());
    EXPECT_EQ(instant.easer.type, qm::EASER_INSTANT);
    EXPECT_TRUE(instant.allRead());

    BlockReader constant;
    constant.start();
    EXPECT_EQ(constant.line(4, "CONSTANT", "12"), ok());
    EXPECT_EQ(constant.easer.type, qm::EASER_CONSTANT);
    EXPECT_EQ(constant.easer.rate, 12);
    // A second keyword overwrites the type with a warning.
    EXPECT_EQ(constant.line(4, "INSTANT"), qm::test::warning("Overwriting existing value"));
    EXPECT_TRUE(constant.allRead());

    // CONSTANT takes an integer rate from 1 to 100; both ends pass, and 0, 101 and non-numbers are
    // recoverable.
    const std::pair<const char*, Outcome> rates[] = {
        {"0", recoverable("Constant easing value 0 outside allowed range")},
        {"101", recoverable("Constant easing value 101 outside allowed range")},
        {"fast", recoverable("Failed to interpret fast as an integer")},
        {"100", ok()},
        {"1", ok()},
    };
    for (const auto& [rate, outcome] : rates) {
        BlockReader reader;
        reader.start();
        EXPECT_EQ(reader.line(4, "CONSTANT", rate), outcome) << rate;
    }

    BlockReader unknown;
    unknown.start();
    // A bare word outside the known keywords fails.
    EXPECT_EQ(unknown.line(4, "LINEAR"), recoverable("Failed to interpret LINEAR"));
}

TEST_F(EasingBlock, BernsteinLines) {
    BlockReader block;
    block.start();
    EXPECT_EQ(block.line(4, "BERNSTEIN"), ok());
    // "(0.5 (0.2))" has one control point, so the easer ends with three weights.
    EXPECT_EQ(block.line(8, "FORMULA", "(0.5 (0.2))"), ok());
    EXPECT_EQ(block.line(8, "TIME_REVERSAL", "YES"), ok());
    EXPECT_TRUE(block.allRead());
    EXPECT_EQ(block.easer.type, qm::EASER_BERNSTEIN);
    EXPECT_EQ(block.easer.step, 0.5);
    // YES reads as 1.
    EXPECT_EQ(block.easer.timeReversal, 1);
    EXPECT_EQ(block.easer.weights.size(), 3u);
    EXPECT_EQ(attempt([&] { qm::completeEaser(block.easer); }), ok());

    BlockReader direct;
    direct.start();
    // BERNSTEIN with a value takes the formula on the same line, leaving time reversal unset until
    // completeEaser defaults it to 0.
    EXPECT_EQ(direct.line(4, "BERNSTEIN", "(0.25)"), ok());
    EXPECT_TRUE(direct.allRead());
    EXPECT_EQ(direct.easer.step, 0.25);
    EXPECT_EQ(direct.easer.timeReversal, qm::kUnsetBoolean);
    EXPECT_EQ(attempt([&] { qm::completeEaser(direct.easer); }), ok());
    EXPECT_EQ(direct.easer.timeReversal, 0);

    BlockReader twice;
    twice.start();
    EXPECT_EQ(twice.line(4, "BERNSTEIN"), ok());
    EXPECT_EQ(twice.line(8, "FORMULA", "(0.5)"), ok());
    EXPECT_EQ(twice.line(8, "FORMULA", "(0.5)"), qm::test::warning("Overwriting existing value"));
}

TEST_F(EasingBlock, Completion) {
    qm::Easer unset;
    // A default Easer has no type, so it cannot be completed.
    EXPECT_EQ(attempt([&] { qm::completeEaser(unset); }),
              recoverable("Missing essential information for easer"));
    BlockReader reversalOnly;
    reversalOnly.start();
    EXPECT_EQ(reversalOnly.line(4, "BERNSTEIN"), ok());
    EXPECT_EQ(reversalOnly.line(8, "TIME_REVERSAL", "NO"), ok());
    // A Bernstein block that gives its reversal but no formula is incomplete.
    EXPECT_EQ(attempt([&] { qm::completeEaser(reversalOnly.easer); }),
              recoverable("Missing essential information for bernstein easer formula"));
}

// ---------------------------------------------------------------------------------------
// Running

std::vector<int32_t> run(const qm::Easer& easer, qm::EaseState& state, int32_t& value,
                         std::vector<int32_t> targets) {
    // Each target is eased from the previous output, and the last value is written back through
    // value so later calls continue from it.
    std::vector<int32_t> outputs;
    for (int32_t target : targets) {
        value = qm::ease(easer, state, value, target);
        outputs.push_back(value);
    }
    return outputs;
}

TEST_F(Easing, LinearCurveReachesTheTargetInTwoUpdates) {
    qm::Easer easer = bernstein("(0.5)");
    qm::EaseState state;
    int32_t value = 0;
    // With step 0.5 the curve is sampled at t = 0.5 and then t = 1: 0 + 100 * 0.5 = 50, then 100.
    // Reaching the end clears the state, putting state.start back to unset.
    EXPECT_EQ(run(easer, state, value, {100, 100}), (std::vector<int32_t>{50, 100}));
    EXPECT_FALSE(state.active);
    EXPECT_EQ(state.start, qm::kUnsetInteger);
    // A finished easing starts afresh.
    EXPECT_EQ(run(easer, state, value, {0}), (std::vector<int32_t>{50}));
}

TEST_F(Easing, TimeReversalRunsBackAlongTheCurve) {
    qm::Easer reversing = bernstein("(0.25)", true);
    qm::EaseState state;
    int32_t value = 0;
    // Step 0.25 gives 25 and 50; when the target turns back to 0 the reversing easer walks back
    // down the same curve from t = 0.5, giving 25 and then 0.
    EXPECT_EQ(run(reversing, state, value, {100, 100, 0, 0}),
              (std::vector<int32_t>{25, 50, 25, 0}));
    EXPECT_FALSE(state.active);
    // Turning around twice.
    value = 0;
    EXPECT_EQ(run(reversing, state, value, {100, 100, 0, 100, 100, 100}),
              (std::vector<int32_t>{25, 50, 25, 50, 75, 100}));

    qm::Easer plain = bernstein("(0.25)", false);
    qm::EaseState fresh;
    value = 0;
    // Without reversal a new target restarts from the current value: 50 + (0 - 50) * 0.25 = 37.5,
    // truncated to 37.
    EXPECT_EQ(run(plain, fresh, value, {100, 100, 0}), (std::vector<int32_t>{25, 50, 37}));
}

TEST_F(Easing, RestartsWhenSomeoneElseMovedTheValue) {
    qm::Easer easer = bernstein("(0.25)", true);
    qm::EaseState state;
    int32_t value = 0;
    run(easer, state, value, {100});
    // The value differs from the easer's last output, so easing starts over from 60: 60 + (100 -
    // 60) * 0.25 = 70.
    value = 60;
    EXPECT_EQ(run(easer, state, value, {100}), (std::vector<int32_t>{70}));
    EXPECT_EQ(state.start, 60);
}

TEST_F(Easing, CurveTruncatesTowardZero) {
    qm::Easer easer = bernstein("(0.5 (0.1 0.9))");
    qm::EaseState state;
    int32_t value = 0;
    // The curve is 0.5 at t = 0.5, and -7 * 0.5 = -3.5 truncates toward zero to -3, not -4.
    EXPECT_EQ(run(easer, state, value, {-7}), (std::vector<int32_t>{-3}));
}

TEST_F(Easing, InstantAndConstantEasers) {
    qm::Easer instant;
    instant.type = qm::EASER_INSTANT;
    qm::Easer constant;
    constant.type = qm::EASER_CONSTANT;
    constant.rate = 10;
    qm::EaseState state;
    EXPECT_EQ(qm::easeValue(instant, state, 5, 95), 95);
    // A constant easer moves by its rate per call and stops at the target: 5 + 10 = 15, 90 only
    // reaches 95, and 90 toward 0 drops by 10 to 80.
    EXPECT_EQ(qm::easeValue(constant, state, 5, 95), 15);
    EXPECT_EQ(qm::easeValue(constant, state, 90, 95), 95);
    EXPECT_EQ(qm::easeValue(constant, state, 90, 0), 80);
}

} // namespace
