/*
 * Thin wrappers over RAISE. The two overwrite messages are warnings, so they return when
 * suppressed, and the three failures are recoverable errors. Each message is built from fixed %s
 * pieces so its wording matches across interpreters.
 */
#include "defs/value_messages.h"

#include "core/error.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "0342BAC28F35D05";

} // namespace

void warnOverwrite() {
    RAISE(ERROR_WARNING, "Overwriting existing value");
}

void warnOverwriteFor(const char* what) {
    RAISE(ERROR_WARNING, "%s %s %s", "Overwriting existing value", "for", what);
}

void failInterpretAs(const char* text, const char* what) {
    RAISE(ERROR_RECOVERABLE, "%s %s %s %s", "Failed to interpret", text, "as", what);
}

void failInterpret(const char* text) {
    RAISE(ERROR_RECOVERABLE, "%s %s", "Failed to interpret", text);
}

void missingEssentialFor(const char* what) {
    RAISE(ERROR_RECOVERABLE, "%s %s %s", "Missing essential information", "for", what);
}

} // namespace qm
