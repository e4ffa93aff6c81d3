/*
 * Tests the text interpreters for integers, doubles and booleans, the format scanner, and the
 * pair, dimension and rectangle interpreters built on it. Each call runs inside attempt, which
 * turns whatever the call raises into an Outcome. That Outcome is compared with ok(),
 * recoverable(message) or warning(message). Most tests are tables of cases with a SCOPED_TRACE
 * naming the input. Outputs start at their unset markers, because an interpreter that finds a
 * value already set warns instead of writing, unless the warning class is passed to attempt.
 */
#include "defs/scalars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/error.h"
#include "defs/property_path.h"
#include "defs/scan_format.h"
#include "defs/value_fixture.h"

namespace {

using IntegerInterpreter = qm::test::ScratchTest;
using DoubleInterpreter = qm::test::ScratchTest;
using BooleanInterpreter = qm::test::ScratchTest;
using ScalarInterpreters = qm::test::ScratchTest;
using ScanFormat = qm::test::ScratchTest;
using PairInterpreter = qm::test::ScratchTest;
using DimensionInterpreter = qm::test::ScratchTest;
using RectangleInterpreter = qm::test::ScratchTest;

using qm::test::attempt;
using qm::test::ok;
using qm::test::Outcome;
using qm::test::recoverable;

// Builds the exact message the format scanner raises on a mismatch, quoting both texts; for
// example, formatError("(3X4)", "(ixi)") gives String "(3X4)" failed to be interpreted in format
// "(ixi)".
std::string formatError(const std::string& text, const std::string& format) {
    return "String \"" + text + "\" failed to be interpreted in format \"" + format + "\"";
}

// ---------------------------------------------------------------------------------------
// Integers, doubles, booleans

struct IntegerCase {
    // value is only compared when valid is true; failing cases check the message alone.
    const char* text;
    bool valid;
    int32_t value;
};

// The cases pin the accepted shape: surrounding blanks of any kind, an optional sign fixed to the
// digits, and decimal digits only ("007" is 7, "0x10" fails). Nothing may follow the number, and
// the result must fit in int32_t.
TEST_F(IntegerInterpreter, FollowsTheLongConversionWithin32Bits) {
    const IntegerCase cases[] = {
        {"42", true, 42},
        {"  -7 \t", true, -7},
        {"+5", true, 5},
        {"\n8\n", true, 8},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483647", true, -2147483647},
        // outside 32 bits fails even though long holds it here
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"- 3", false, 0},
        {"abc", false, 0},
        {"12abc", false, 0},
        {"1 2", false, 0},
        {"0x10", false, 0},
        {"1.5", false, 0},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        // Starting at the unset marker keeps the interpreter from treating the variable as already
        // set and warning instead of parsing.
        int32_t value = qm::kUnsetInteger;
        Outcome outcome = attempt([&] { qm::interpretInteger(c.text, value); });
        if (c.valid) {
            EXPECT_EQ(outcome, ok());
            EXPECT_EQ(value, c.value);
        } else {
            // The message embeds the raw text unquoted, so "12abc" fails with "Failed to interpret
            // 12abc as an integer".
            EXPECT_EQ(outcome,
                      recoverable(std::string("Failed to interpret ") + c.text + " as an integer"));
        }
    }
}

// An exponent and a leading dot are accepted; "1e400" is beyond the double range and fails like
// any malformed text, as does trailing text or a second number.
TEST_F(DoubleInterpreter, FollowsTheDoubleConversion) {
    struct Case {
        const char* text;
        bool valid;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5}, {" -2e3 ", true, -2000}, {".25", true, 0.25},
        {"7", true, 7},     {"1e400", false, 0},     {"abc", false, 0},
        {"1.5x", false, 0}, {"", false, 0},          {"1.5 2", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        double value = qm::kUnsetDouble;
        Outcome outcome = attempt([&] { qm::interpretDouble(c.text, value); });
        if (c.valid) {
            EXPECT_EQ(outcome, ok());
            // EXPECT_DOUBLE_EQ allows a few units of rounding, so -2e3 matches -2000 exactly
            // enough.
            EXPECT_DOUBLE_EQ(value, c.value);
        } else {
            EXPECT_EQ(outcome,
                      recoverable(std::string("Failed to interpret ") + c.text + " as a double"));
        }
    }
}

// Matching is exact and case-sensitive: lower case, a leading blank, abbreviations, digits and the
// empty string all fail.
TEST_F(BooleanInterpreter, AcceptsExactlyTheFourWords) {
    const std::pair<const char*, uint8_t> valid[] = {
        {"TRUE", 1}, {"YES", 1}, {"FALSE", 0}, {"NO", 0}};
    for (auto [text, expected] : valid) {
        uint8_t value = qm::kUnsetBoolean;
        EXPECT_EQ(attempt([&] { qm::interpretBoolean(text, value); }), ok()) << text;
        EXPECT_EQ(value, expected) << text;
    }
    for (const char* text : {"true", " TRUE", "Y", "1", ""}) {
        uint8_t value = qm::kUnsetBoolean;
        EXPECT_EQ(attempt([&] { qm::interpretBoolean(text, value); }),
                  recoverable(std::string("Failed to interpret ") + text + " as true/false"))
            << text;
        // A failed boolean parse leaves the variable at its unset marker rather than writing a
        // default.
        EXPECT_EQ(value, qm::kUnsetBoolean);
    }
}

// Starting values 3, 0.5 and 0 all count as set, so the boolean's unset marker is not 0 and each
// interpreter warns and keeps the old value.
TEST_F(ScalarInterpreters, RefuseToOverwriteUnlessTheWarningIsSuppressed) {
    int32_t integer = 3;
    double real = 0.5;
    uint8_t flag = 0;
    const Outcome overwrite = qm::test::warning("Overwriting existing value");
    EXPECT_EQ(attempt([&] { qm::interpretInteger("4", integer); }), overwrite);
    EXPECT_EQ(attempt([&] { qm::interpretDouble("4", real); }), overwrite);
    EXPECT_EQ(attempt([&] { qm::interpretBoolean("YES", flag); }), overwrite);
    EXPECT_EQ(integer, 3);
    // A script's setter suppresses the warning and the value is replaced.
    EXPECT_EQ(attempt([&] { qm::interpretInteger("4", integer); }, qm::ERROR_WARNING), ok());
    EXPECT_EQ(attempt([&] { qm::interpretDouble("4", real); }, qm::ERROR_WARNING), ok());
    EXPECT_EQ(attempt([&] { qm::interpretBoolean("YES", flag); }, qm::ERROR_WARNING), ok());
    EXPECT_EQ(integer, 4);
    EXPECT_EQ(real, 4.0);
    EXPECT_EQ(flag, 1);
}

// 1e308 is finite and below the largest double, so it counts as set; NaN is not the unset marker
// either.
TEST_F(ScalarInterpreters, AnyValueBeyondTheLargestDoubleIsUnset) {
    EXPECT_TRUE(qm::doubleIsUnset(qm::kUnsetDouble));
    EXPECT_FALSE(qm::doubleIsUnset(1e308));
    EXPECT_FALSE(qm::doubleIsUnset(std::nan("")));
}

// Builds a two-level path whose second entry holds " 12"; readInteger takes the value at depth 1,
// and the leading blank is trimmed by the integer interpreter.
TEST_F(ScalarInterpreters, ReadTheValueAfterTheKeyAndMarkItRead) {
    qm::PropertyPath path;
    ASSERT_EQ(path.push(0, "BLOCK", nullptr, qm::PropertyForm::Block).fault, qm::PathFault::None);
    ASSERT_EQ(path.push(4, "SIZE", " 12", qm::PropertyForm::KeyValue).fault, qm::PathFault::None);
    // Both entries are marked as accessed by hand, so popAll's check that every entry was read
    // reports no fault.
    ++path.entry(0).accessCount;
    ++path.entry(1).accessCount;
    int32_t value = qm::kUnsetInteger;
    EXPECT_EQ(attempt([&] { qm::readInteger(path, 1, value); }), ok());
    EXPECT_EQ(value, 12);
    EXPECT_EQ(path.popAll().fault, qm::PathFault::None);
}

// ---------------------------------------------------------------------------------------
// The format interpreter

struct PairCase {
    const char* text;
    bool valid;
    int32_t x, y;
};

// In "(i,i)" each i is one integer field and the other characters must appear as literals; blanks
// between tokens are skipped, but an empty field, a wrong delimiter, a missing bracket or trailing
// text fails.
TEST_F(ScanFormat, PairFieldsAndDelimiters) {
    const PairCase cases[] = {
        {"(1,2)", true, 1, 2},
        {" ( 1 , 2 ) ", true, 1, 2},
        {"\t(-3,\n+4)\t", true, -3, 4},
        // text after the closing bracket
        {"(1,2) x", false, 0, 0},
        {"(1,2))", false, 0, 0},
        // a field holding two numbers
        {"(1 2,3)", false, 0, 0},
        // non-blank text skipped on the way to a literal
        {"x(1,2)", false, 0, 0},
        {"(1,2", false, 0, 0},
        {"(,2)", false, 0, 0},
        {"(1;2)", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        int32_t x = 0, y = 0;
        // The outputs are passed as pointers in format order, one per conversion.
        Outcome outcome = attempt([&] { qm::scanFormat(c.text, "(i,i)", &x, &y); });
        if (c.valid) {
            EXPECT_EQ(outcome, ok());
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        } else {
            EXPECT_EQ(outcome, recoverable(formatError(c.text, "(i,i)")));
        }
    }
}

// tryScanFormat reports failure as false instead of raising. Here l writes into int32_t, d into a
// double, and s into a const char* trimmed at both ends with inner blanks kept.
TEST_F(ScanFormat, LongIntegersDoublesAndStrings) {
    int32_t a = 0, b = 0;
    EXPECT_TRUE(qm::tryScanFormat("(5,6)", "(l,l)", &a, &b));
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
    double d = 0;
    EXPECT_TRUE(qm::tryScanFormat("[ 2.5 ]", "[d]", &d));
    EXPECT_DOUBLE_EQ(d, 2.5);
    // Zero-filled, so an s field that is left unwritten would also read as null.
    const char* s[4] = {};
    ASSERT_TRUE(
        qm::tryScanFormat("(( a  b , ),( c ,d))", "((s,s),(s,s))", &s[0], &s[1], &s[2], &s[3]));
    EXPECT_STREQ(s[0], "a  b");
    EXPECT_EQ(s[1], nullptr); // a blank field gives no string
    EXPECT_STREQ(s[2], "c");
    EXPECT_STREQ(s[3], "d");
    // The last conversion runs to the end of the text.
    const char* rest = nullptr;
    int32_t n = 0;
    // With no literal after it, the final s takes everything up to the end, trimmed, so "tail text
    // " becomes "tail text".
    ASSERT_TRUE(qm::tryScanFormat("7: tail text ", "i:s", &n, &rest));
    EXPECT_EQ(n, 7);
    EXPECT_STREQ(rest, "tail text");
}

// Each field is 1000 characters, and both strings must come back whole and distinct.
TEST_F(ScanFormat, StringsSurviveALongText) {
    std::string big(1000, 'x');
    std::string text = "(" + big + "," + big + ")";
    const char* first = nullptr;
    const char* second = nullptr;
    ASSERT_TRUE(qm::tryScanFormat(text.c_str(), "(s,s)", &first, &second));
    // Comparing a const char* with a std::string compares the characters, not the pointers.
    EXPECT_EQ(first, big);
    EXPECT_EQ(second, big);
}

TEST_F(ScanFormat, TwoConversionsInARowAreAnEngineFault) {
    int32_t a = 0, b = 0;
    // Two adjacent conversions leave no literal to split them. The scanner treats that as a fatal
    // fault in the format, not a recoverable failure of the text, and the fatal message is empty.
    EXPECT_EQ(qm::test::fatalMessage([&] { qm::scanFormat("12", "ii", &a, &b); }), "");
}

// ---------------------------------------------------------------------------------------
// Pairs, dimensions, rectangles

TEST_F(PairInterpreter, FillsBothComponentsOnce) {
    // A fresh IntPair counts as unset in both components.
    qm::IntPair pair;
    EXPECT_EQ(attempt([&] { qm::interpretPair("(4,-5)", pair); }), ok());
    EXPECT_EQ(pair.x, 4);
    EXPECT_EQ(pair.y, -5);
    EXPECT_EQ(attempt([&] { qm::interpretPair("(1,1)", pair); }),
              qm::test::warning("Overwriting existing value"));
    // Only y is set, yet the whole parse still warns: any set component counts as an existing
    // value.
    qm::IntPair half;
    half.y = 2;
    EXPECT_EQ(attempt([&] { qm::interpretPair("(1,1)", half); }),
              qm::test::warning("Overwriting existing value"));
}

// The format is "(ixi)" with a lower-case x literal. Both sizes must be above zero, and on any
// failure the pair keeps its unset x.
TEST_F(DimensionInterpreter, LowerCaseXAndPositiveSizes) {
    struct Case {
        const char* text;
        Outcome outcome;
        int32_t w, h;
    };
    const Case cases[] = {
        {"(3x4)", ok(), 3, 4},
        {" ( 3 x 4 ) ", ok(), 3, 4},
        {"(0x4)", recoverable("Non-positive dimensions"), 0, 0},
        {"(3x-1)", recoverable("Non-positive dimensions"), 0, 0},
        {"(3X4)", recoverable(formatError("(3X4)", "(ixi)")), 0, 0},
        {"(3,4)", recoverable(formatError("(3,4)", "(ixi)")), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qm::IntPair size;
        EXPECT_EQ(attempt([&] { qm::interpretDimensions(c.text, size); }), c.outcome);
        if (c.outcome == ok()) {
            EXPECT_EQ(size.x, c.w);
            EXPECT_EQ(size.y, c.h);
        } else {
            EXPECT_EQ(size.x, qm::kUnsetInteger);
        }
    }
}

struct RectangleCase {
    const char* text;
    // Lets a blank field stand for an unset coordinate.
    bool omissions;
    // Lets INF, +INF or -INF stand for the extreme integers.
    bool infinity;
    Outcome outcome;
    qm::IntRect rect;
};

// P is the largest int32_t. M is its negation, one above the smallest value, and is what -INF
// gives. In the second case the first three fields parse, but the rectangle still stays fully
// unset: nothing is written unless the whole text succeeds.
TEST_F(RectangleInterpreter, SwitchesForOmissionsAndInfinity) {
    constexpr int32_t U = qm::kUnsetInteger;
    constexpr int32_t P = 0x7FFFFFFF;
    constexpr int32_t M = static_cast<int32_t>(0x80000001);
    const RectangleCase cases[] = {
        {"((1,2),(3,4))", false, false, ok(), {1, 2, 3, 4}},
        {"((1,2),(3, ))",
         false,
         false,
         recoverable(formatError("((1,2),(3, ))", "((i,i),(i,i))")),
         {U, U, U, U}},
        // a blank y1 stays unset, +INF is the largest integer
        {"((5, ),(+INF,7))", true, true, ok(), {5, U, P, 7}},
        {"((-INF,INF),(1,2))", false, true, ok(), {M, P, 1, 2}},
        {"((-INF,1),(2,3))",
         true,
         false,
         recoverable("Failed to interpret -INF as an integer"),
         {U, U, U, U}},
        {"(( inf ,1),(2,3))",
         false,
         true,
         recoverable("Failed to interpret inf as an integer"),
         {U, U, U, U}},
        {"((1, ),(2,3))",
         false,
         true,
         recoverable("Rectangle description \"((1, ),(2,3))\"has omissions in unallowed context"),
         {U, U, U, U}},
        {"(( , ),( , ))", true, false, ok(), {U, U, U, U}},
    };
    for (const RectangleCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A default IntRect is unset in all four coordinates, as the all-blank case expects.
        qm::IntRect rect;
        EXPECT_EQ(attempt([&] { qm::interpretRectangle(c.text, rect, c.omissions, c.infinity); }),
                  c.outcome);
        EXPECT_EQ(rect.x1, c.rect.x1);
        EXPECT_EQ(rect.y1, c.rect.y1);
        EXPECT_EQ(rect.x2, c.rect.x2);
        EXPECT_EQ(rect.y2, c.rect.y2);
    }
}

// A rectangle whose y1 equals y2 has no area and is rejected, with the description quoted. Setting
// only x2 is enough to make a later parse warn about overwriting.
TEST_F(RectangleInterpreter, ProperRectangleCheckAndOverwrite) {
    qm::IntRect rect{0, 0, 4, 4};
    EXPECT_EQ(attempt([&] { qm::requireProperRectangle(rect, "((0,0),(4,4))"); }), ok());
    qm::IntRect flat{0, 3, 4, 3};
    EXPECT_EQ(attempt([&] { qm::requireProperRectangle(flat, "((0,3),(4,3))"); }),
              recoverable("Invalid rectangle \"((0,3),(4,3))\""));
    qm::IntRect partial;
    partial.x2 = 1;
    EXPECT_EQ(attempt([&] { qm::interpretRectangle("((0,0),(1,1))", partial, false, false); }),
              qm::test::warning("Overwriting existing value"));
}

} // namespace
