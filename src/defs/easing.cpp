/*
 * Reads easer definitions from property paths and computes each update's eased value. readEaser
 * dispatches on the keyword; a Bernstein easer can be built from several entries (FORMULA,
 * TIME_REVERSAL or a bare formula) that add to one record. readBernsteinFormula pads the control
 * values with 0 and 1 and folds the binomial coefficients into the weights, so bernsteinCurve only
 * multiplies powers. completeEaser must run before easing, and easeValue keeps a Bernstein easing
 * going through the caller's EaseState.
 */
#include "defs/easing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/error.h"
#include "core/scan.h"
#include "defs/property_path.h"
#include "defs/value_messages.h"
#include "defs/words.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "5BD09EA87CDF763";

enum EasingKeyword { KEYWORD_INSTANT, KEYWORD_CONSTANT, KEYWORD_BERNSTEIN };
constexpr const char* kKeywords[] = {"INSTANT", "CONSTANT", "BERNSTEIN"};

constexpr int32_t kMinRate = 1;
constexpr int32_t kMaxRate = 100;

// Only whitespace may lie in [start, end) of the formula.
void requireBlank(const char* text, std::size_t start, std::size_t end) {
    for (std::size_t i = start; i < end; ++i) {
        if (!isWhitespace(text[i]))
            RAISE(ERROR_RECOVERABLE, "%s in range [%d,%d) of string \"%s\"",
                  "Unexpected characters", static_cast<int>(start), static_cast<int>(end), text);
    }
}

// Copied into a std::string because the word is a range, not NUL-terminated text; each value is
// read into a fresh unset destination.
double readControlValue(const Word& word) {
    std::string text(word.begin, word.end);
    double value = kUnsetDouble;
    interpretDouble(text.c_str(), value);
    return value;
}

// C(m, k) in doubles, as the product of (m - i) over the product of (i + 1).
double binomial(std::size_t m, std::size_t k) {
    // Uses C(m, k) = C(m, m - k) to take fewer terms, so k must not exceed m: m = 3, k = 2 gives
    // one term, 3 / 1 = 3; k = 0 gives no terms and 1.
    std::size_t terms = std::min(k, m - k);
    double numerator = 1;
    double denominator = 1;
    for (std::size_t i = 0; i < terms; ++i) {
        numerator *= static_cast<double>(m - i);
        denominator *= static_cast<double>(i + 1);
    }
    return numerator / denominator;
}

// Any type but a fresh Bernstein one overwrites what the easer had.
void setType(Easer& easer, uint32_t type) {
    if (easer.type != EASER_UNSET) warnOverwrite();
    easer.type = type;
}

// count starts at 1, so the first update already uses t = step rather than 0.
void startEasing(EaseState& state, int32_t current, int32_t target) {
    state.active = true;
    state.start = current;
    state.target = target;
    state.direction = 1;
    state.count = 1;
}

// Advances an active easing that continues from its last output; false when it must
// start again.
bool continueEasing(EaseState& state, int32_t target, bool reversal) {
    // Example, step 0.25, start 0, target 100, time reversal on: after count 2 a target of 0 turns
    // the direction to -1 with count 1, so the value runs back along the same curve; without
    // reversal that target restarts the easing.
    if (state.direction > 0 && target == state.target) {
        ++state.count;
    } else if (state.direction > 0 && target == state.start && reversal) {
        state.direction = -1;
        --state.count;
    } else if (state.direction < 0 && target == state.start) {
        --state.count;
    } else if (state.direction < 0 && target == state.target && reversal) {
        state.direction = 1;
        ++state.count;
    } else {
        return false;
    }
    return true;
}

} // namespace

void readEaser(Easer& easer, PropertyPath& path, uint32_t depth) {
    switch (propertyKeyIndex(path, depth, kKeywords)) {
    case KEYWORD_INSTANT:
        setType(easer, EASER_INSTANT);
        break;
    case KEYWORD_CONSTANT: {
        setType(easer, EASER_CONSTANT);
        const char* text = propertyValue(path, depth);
        int32_t rate = kUnsetInteger;
        // The type is set before this check, so a rate outside 1..100, such as 0 or 101, raises
        // with the type already CONSTANT and the old rate kept.
        interpretInteger(text, rate);
        if (rate < kMinRate || rate > kMaxRate)
            RAISE(ERROR_RECOVERABLE, "Constant easing value %s outside allowed range", text);
        easer.rate = rate;
        break;
    }
    case KEYWORD_BERNSTEIN: {
        // Resetting only on the switch into Bernstein lets FORMULA and TIME_REVERSAL entries of
        // one block add to the same easer without an overwrite warning.
        if (easer.type != EASER_BERNSTEIN) {
            setType(easer, EASER_BERNSTEIN);
            easer.timeReversal = kUnsetBoolean;
            easer.step = kUnsetDouble;
            easer.weights.clear();
        }
        // Any entry other than the two sub-keys is taken as the formula text itself, as in the
        // one-line form.
        const char* entry = propertyKey(path, depth + 1);
        if (std::strcmp(entry, "FORMULA") == 0) {
            readBernsteinFormula(easer, propertyValue(path, depth + 1));
        } else if (std::strcmp(entry, "TIME_REVERSAL") == 0) {
            interpretBoolean(propertyValue(path, depth + 1), easer.timeReversal);
        } else {
            readBernsteinFormula(easer, entry);
        }
        break;
    }
    default:
        break;
    }
}

void readBernsteinFormula(Easer& easer, const char* text) {
    if (!easer.weights.empty() || !doubleIsUnset(easer.step)) warnOverwrite();
    std::size_t length = std::strlen(text);
    std::size_t open = 0;
    // findAnyOf gives a negative result when no paren is found, and otherwise stores its position
    // in open.
    if (findAnyOf(text, 0, length, "(", &open) < 0)
        RAISE(ERROR_RECOVERABLE, "Failed to find an opening paren");
    requireBlank(text, 0, open);
    std::size_t close = findClosing(text, open, length, ')');
    requireBlank(text, close + 1, length);

    std::size_t listOpen = 0;
    std::size_t listClose = 0;
    // A second paren inside the outer pair holds the control values and must be the last thing
    // before the outer close.
    bool hasList = findAnyOf(text, open + 1, close, "(", &listOpen) >= 0;
    if (hasList) {
        listClose = findClosing(text, listOpen, close, ')');
        requireBlank(text, listClose + 1, close);
    }
    std::size_t stepEnd = hasList ? listOpen : close;

    const char* at = text + open + 1;
    Word word;
    if (!nextWordIn(at, text + stepEnd, word))
        RAISE(ERROR_RECOVERABLE, "%s %s %s", "Missing token", "for", "step value");
    double step = readControlValue(word);
    // This one is fatal, not recoverable; the negated test also rejects NaN. 0.25 and 1 pass, 0
    // fails.
    if (!(step > 0 && step <= 1)) FATAL("Easer step value outside allowed range");
    // Only blanks may follow the step word, so "(0.5 0.7)" raises for 0.7.
    requireBlank(text, static_cast<std::size_t>(word.end - text), stepEnd);

    // Example "(0.25 (0.3 0.9))": weights 0, 0.3, 0.9, 1, m = 3, times C(3, k) = 1, 3, 3, 1,
    // giving 0, 0.9, 2.7, 1; with no list they are 0, 1 and B(t) = t.
    std::vector<double> weights{0};
    if (hasList) {
        at = text + listOpen + 1;
        while (nextWordIn(at, text + listClose, word))
            weights.push_back(readControlValue(word));
    }
    weights.push_back(1);
    std::size_t m = weights.size() - 1;
    for (std::size_t k = 0; k <= m; ++k)
        weights[k] *= binomial(m, k);
    // Assigned only after the whole formula has parsed, so a raise earlier keeps the easer's
    // previous formula.
    easer.step = step;
    easer.weights = std::move(weights);
}

void completeEaser(Easer& easer) {
    if (easer.type == EASER_UNSET) missingEssentialFor("easer");
    if (easer.type != EASER_BERNSTEIN) return;
    // A Bernstein easer given only TIME_REVERSAL reaches this report.
    if (easer.weights.empty()) missingEssentialFor("bernstein easer formula");
    if (easer.timeReversal == kUnsetBoolean) easer.timeReversal = 0;
}

double bernsteinCurve(const Easer& easer, double t) {
    // Weights already include C(m, k); with 0, 0.9, 2.7, 1 at t = 0.5 the sum is 0.1125 + 0.3375 +
    // 0.125 = 0.575.
    std::size_t m = easer.weights.size() - 1;
    double sum = 0;
    for (std::size_t k = 0; k <= m; ++k) {
        sum += easer.weights[k] * std::pow(t, static_cast<double>(k)) *
               std::pow(1 - t, static_cast<double>(m - k));
    }
    return sum;
}

int32_t ease(const Easer& easer, EaseState& state, int32_t current, int32_t target) {
    if (easer.weights.empty()) FATAL_BARE();
    // A new easing starts when none is active, when the value was changed elsewhere since the last
    // output, or when the target moved in a way continueEasing cannot follow.
    if (!state.active || state.lastOutput != current ||
        !continueEasing(state, target, easer.timeReversal == 1))
        startEasing(state, current, target);
    double t = easer.step * state.count;
    // With step 0.3, counts 1 to 3 give t = 0.9 and count 4 gives 1.2, which ends the easing at
    // the exact endpoint instead of a truncated curve value.
    bool ended = state.direction > 0 ? t >= 1 : t <= 0;
    int32_t output = 0;
    if (ended) {
        output = state.direction > 0 ? state.target : state.start;
    } else {
        double start = state.start;
        double value = std::trunc(start + (state.target - start) * bernsteinCurve(easer, t));
        // Control values are not range-checked, so the curve may overshoot far.
        output = static_cast<int32_t>(std::clamp<double>(value, INT32_MIN, INT32_MAX));
    }
    state.lastOutput = output;
    // Clearing the state makes the next update start a fresh easing.
    if (ended) {
        state.active = false;
        state.start = state.target = kUnsetInteger;
        state.count = 0;
        state.direction = 1;
    }
    return output;
}

int32_t easeValue(const Easer& easer, EaseState& state, int32_t current, int32_t target) {
    switch (easer.type) {
    case EASER_INSTANT:
        return target;
    case EASER_CONSTANT: {
        // In 64 bits so target minus current cannot overflow; with rate 5, current 10 and target 2
        // the move is -5 and the result 5.
        int64_t difference = int64_t{target} - current;
        int64_t move = std::clamp<int64_t>(difference, -easer.rate, easer.rate);
        return static_cast<int32_t>(current + move);
    }
    case EASER_BERNSTEIN:
        return ease(easer, state, current, target);
    default:
        FATAL_BARE();
        return current;
    }
}

} // namespace qm
