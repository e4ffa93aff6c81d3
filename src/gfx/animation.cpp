/*
 * Sequences live in slots of the drawing sequence pool; animationSequenceCreate constructs them
 * and SequenceRelease destroys them. readSequenceElement appends elements, then validateSequence
 * fills in each value and the total, and without that total playback does nothing. sequenceAdvance
 * runs a phase machine that hands leftover ticks between playForward, playBackward and the run-out
 * case until an element is current. sequencePlace instead derives index and elapsed from position.
 */
#include "gfx/animation.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/container_state.h"
#include "core/error.h"
#include "defs/property_path.h"
#include "defs/scalars.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "657F1E3554D772F";

// Both helpers index without checks, so every caller keeps index within [0, count) first.
double durationOf(const AnimationSequence& sequence, int32_t index) {
    return sequence.elements[static_cast<std::size_t>(index)].duration;
}

int32_t valueOf(const AnimationSequence& sequence, int32_t index) {
    return sequence.elements[static_cast<std::size_t>(index)].value;
}

void restart(AnimationState& state) {
    state.index = 0;
    state.elapsed = 0;
    state.position = 0;
}

void advanceBy(AnimationState& state, double ticks) {
    state.position += ticks;
    state.played += ticks;
}

enum class Phase { Forward, Backward, RanOut };

// Forward play from the current element with d > 0 ticks left; the element's value, or
// RanOut past the last element (d then holds what is left).
Phase playForward(const AnimationSequence& sequence, AnimationState& state, double& d,
                  int32_t& value) {
    const auto count = static_cast<int32_t>(sequence.elements.size());
    double t = state.elapsed;
    // Each pass crosses the end of the current element and carries the rest of d over. With
    // durations 3 then 2, elapsed 1.5 and d 2.5, the sum 4 > 3 gives consumed trunc(1.5) = 1. That
    // leaves d at 1.5, so the next element ends with elapsed 1.5.
    while (t + d > durationOf(sequence, state.index)) {
        double consumed = std::trunc(durationOf(sequence, state.index) - t);
        d -= consumed;
        advanceBy(state, consumed);
        state.elapsed = 0;
        t = 0;
        if (++state.index >= count) return Phase::RanOut;
    }
    state.elapsed = t + d;
    advanceBy(state, d);
    value = valueOf(sequence, state.index);
    // An element still unresolved, as in a sequence that was never validated, counts as running
    // out.
    return value == kUnresolvedElement ? Phase::RanOut : Phase::Forward;
}

// Backward play with d < 0; RanOut when a sequence that does not loop passes its start.
Phase playBackward(const AnimationSequence& sequence, AnimationState& state, double& d, bool loop,
                   int32_t& value) {
    const auto count = static_cast<int32_t>(sequence.elements.size());
    double t = state.elapsed;
    // Backward play mirrors forward play. Elapsed 1.5 and d -2 give 1.5 - 2 <= 0, so consumed is
    // trunc(-1.5) = -1 and d becomes -1. The previous element is then entered at its full
    // duration.
    while (t + d <= 0) {
        double consumed = std::trunc(-t);
        d -= consumed;
        advanceBy(state, consumed);
        if (state.index == 0) {
            // Past the start: the end of the last element, which is the end of the cycle.
            state.index = count - 1;
            state.elapsed = durationOf(sequence, state.index);
            state.position = sequence.total;
            if (!loop) return Phase::RanOut;
        } else {
            --state.index;
            state.elapsed = durationOf(sequence, state.index);
        }
        t = state.elapsed;
    }
    state.elapsed = t + d;
    advanceBy(state, d);
    value = valueOf(sequence, state.index);
    return Phase::Backward;
}

SlotPool& sequencePool() {
    return containerState().drawing.animationSequences;
}

} // namespace

SequenceHandle animationSequenceCreate() {
    // Placement-constructed in a pool slot, so only SequenceRelease, which destroys the record and
    // then returns the slot, may free it.
    return SequenceHandle(new (poolAllocate(sequencePool())) AnimationSequence);
}

void SequenceRelease::operator()(AnimationSequence* sequence) const {
    sequence->~AnimationSequence();
    poolRelease(sequencePool(), sequence);
}

int32_t interpretDuration(const char* text) {
    if (std::strcmp(text, "REPEAT") == 0) return kRepeatDuration;
    int32_t duration = kUnsetInteger;
    interpretInteger(text, duration);
    // REPEAT is matched exactly, and any integer below 1 is rejected once interpretInteger has
    // read it.
    if (duration < 1) RAISE(ERROR_RECOVERABLE, "Duration not positive");
    return duration;
}

void readSequenceElement(AnimationSequence& sequence, PropertyPath& path, uint32_t depth) {
    AnimationElement element;
    element.name = propertyKey(path, depth);
    element.duration = interpretDuration(propertyValue(path, depth));
    // The site is kept because validation, and its messages, come later, when the group is
    // finished.
    element.site = currentPropertySite();
    sequence.elements.push_back(std::move(element));
}

void validateSequence(AnimationSequence& sequence, const void* container, ElementLookup lookup) {
    if (sequence.elements.empty()) {
        sequence.total = 0;
        // The total stays 0, which sequenceAdvance and sequencePlace treat as nothing to play.
        FATAL("Empty sequence");
    }
    // Summing in 64 bits lets the limit check run before adding. For example, 2147483000 plus 1000
    // exceeds kRepeatDuration and is fatal instead of wrapping.
    int64_t total = 0;
    for (std::size_t i = 0; i < sequence.elements.size(); ++i) {
        AnimationElement& element = sequence.elements[i];
        const std::string at = siteLine(element.site);
        element.value = lookup(container, element);
        if (element.value == kUnresolvedElement)
            FATAL("Failed to find sequence element %s in given container%s", element.name.c_str(),
                  at.c_str());
        if (element.duration == kRepeatDuration) {
            if (i + 1 != sequence.elements.size())
                FATAL("Sequence has unreachable elements %s", at.c_str());
            total = kRepeatDuration;
        } else if (total + element.duration > kRepeatDuration) {
            FATAL("Sequence durations too large%s", at.c_str());
        } else {
            total += element.duration;
        }
    }
    sequence.total = static_cast<int32_t>(total);
}

int32_t sequenceAdvance(const AnimationSequence& sequence, AnimationState& state, bool loop) {
    const auto count = static_cast<int32_t>(sequence.elements.size());
    if (count == 0 || sequence.total <= 0) return kUnresolvedElement;
    const double total = sequence.total;
    double d = state.speed;
    // Whole cycles are dropped and the sign is kept. With total 10, speed 23 moves 3 and speed -23
    // moves -3, while a speed of exactly 10 or -10 still moves a full cycle.
    if (std::fabs(state.speed) > total) d = std::fmod(state.speed, total);
    bool inRange = state.index >= 0 && state.index < count;
    // With no movement, the result is the current value, or -1 when index lies outside the
    // elements.
    if (d == 0 || std::isnan(d)) return inRange ? valueOf(sequence, state.index) : -1;

    Phase phase = !inRange ? Phase::RanOut : d > 0 ? Phase::Forward : Phase::Backward;
    int32_t value = kUnresolvedElement;
    for (;;) {
        switch (phase) {
        case Phase::Forward:
            phase = playForward(sequence, state, d, value);
            if (phase != Phase::RanOut) return value;
            break;
        case Phase::Backward:
            phase = playBackward(sequence, state, d, loop, value);
            if (phase != Phase::RanOut) return value;
            break;
        case Phase::RanOut:
            if (!loop) {
                restart(state);
                return -1;
            }
            if (d > 0) {
                restart(state);
                phase = Phase::Forward;
            } else {
                // Only forward play leaves the element range; a state that was outside it
                // from the start plays back from the last element.
                if (state.index < 0 || state.index >= count) {
                    state.index = count - 1;
                    state.elapsed = durationOf(sequence, state.index);
                }
                phase = Phase::Backward;
            }
            break;
        }
    }
}

void sequencePlace(const AnimationSequence& sequence, AnimationState& state) {
    if (sequence.elements.empty() || sequence.total <= 0) return;
    const double total = sequence.total;
    // A position that is no number counts as 0, which is the same as the total.
    double p = std::isnan(state.position) ? 0 : std::trunc(state.position);
    // Infinite positions reduce to 0. With total 10, 23 becomes 3, 20 becomes 10, -4 becomes 6 and
    // 0 becomes 10.
    double remainder = std::isinf(p) ? 0 : std::fmod(p, total);
    if (p <= 0) {
        p = remainder + total;
    } else if (p > total) {
        p = remainder == 0 ? total : remainder;
    }
    state.position = p;
    double start = 0;
    for (std::size_t i = 0; i < sequence.elements.size(); ++i) {
        const AnimationElement& element = sequence.elements[i];
        // The first element whose end reaches p holds it. With durations 2 and 3, p 2 is element 0
        // at elapsed 2 and p 3 is element 1 at elapsed 1. A REPEAT element or the last element
        // takes anything further.
        if (element.duration == kRepeatDuration || p <= start + element.duration ||
            i + 1 == sequence.elements.size()) {
            state.index = static_cast<int32_t>(i);
            state.elapsed = p - start;
            return;
        }
        start += element.duration;
    }
}

double animationFrame(const AnimationState& state) {
    // Any other position is rounded up, so 2.3 reads as frame 3.
    if (state.position == 0) return 1;
    return std::ceil(state.position);
}

} // namespace qm
