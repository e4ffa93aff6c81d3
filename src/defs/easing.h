#pragma once
// Easers: how a camera value moves toward its target over successive updates.
//
// An instant easer jumps to the target; a constant one moves by at most its rate (1..100)
// per update; a Bernstein easer follows the curve B(t) = sum of w(k) t^k (1 - t)^(m - k)
// over its weighted control values w (0, the given values, 1, each multiplied by the
// binomial coefficient C(m, k) once, when the formula is read), with t growing by the step
// each update. With time reversal, a target that returns to the start half-way runs back
// along the same curve instead of starting a new easing.
//
// Easing blocks are written as one of
//   INSTANT
//   CONSTANT: <rate>
//   BERNSTEIN: (<step> (<control values>))       or, as a block:
//   BERNSTEIN:  FORMULA: (...)   TIME_REVERSAL: YES
#include <cstdint>
#include <vector>

#include "defs/scalars.h"

namespace qm {

class PropertyPath;

enum EaserType : uint32_t {
    EASER_UNSET = 0,
    EASER_CONSTANT = 1,
    EASER_INSTANT = 2,
    EASER_BERNSTEIN = 3,
};

struct Easer {
    uint32_t type = EASER_UNSET;          // EaserType
    int32_t rate = kUnsetInteger;         // constant: the largest move per update
    uint8_t timeReversal = kUnsetBoolean; // Bernstein: run back along the curve
    double step = kUnsetDouble;           // Bernstein: t per update, in (0, 1]
    std::vector<double> weights;          // Bernstein: control values times C(m, k)
};

// Kept per eased value by its user.
struct EaseState {
    bool active = false;
    int32_t start = kUnsetInteger;  // value when the easing started
    int32_t target = kUnsetInteger; // the target it runs toward
    int32_t lastOutput = 0;         // what the last update returned
    int32_t count = 0;              // updates along the curve: t = step * count
    int32_t direction = 1;          // +1 forward, -1 back toward the start
};

// The easing block whose keyword is the path entry at depth. Unknown keywords are "Failed
// to interpret %s"; a rate outside 1..100 "Constant easing value %s outside allowed range";
// a second type "Overwriting existing value".
void readEaser(Easer& easer, PropertyPath& path, uint32_t depth);
// A Bernstein formula "(step (control values))". Recoverable: "Failed to find an opening
// paren", "Unexpected characters in range [%d,%d) of string \"%s\"", "Missing token for
// step value"; fatal: "Easer step value outside allowed range" unless 0 < step <= 1.
void readBernsteinFormula(Easer& easer, const char* text);
// "Missing essential information for easer" / "... for bernstein easer formula"; an unset
// time reversal becomes false.
void completeEaser(Easer& easer);

// B(t) of a Bernstein easer.
double bernsteinCurve(const Easer& easer, double t);
// One update of a Bernstein easer: the new value.
int32_t ease(const Easer& easer, EaseState& state, int32_t current, int32_t target);
// One update of any easer.
int32_t easeValue(const Easer& easer, EaseState& state, int32_t current, int32_t target);

} // namespace qm
