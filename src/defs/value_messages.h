#pragma once
// The messages every property interpreter shares, so that a mistyped value reads the same
// whichever element type it belongs to.
//
// Overwrites are warnings: the definition reader makes them fatal, while setters
// called from scripts suppress them in their own frame. Both functions therefore RETURN
// when the warning is suppressed, and the caller goes on to replace the value.
namespace qm {

// "Overwriting existing value".
void warnOverwrite();
// "Overwriting existing value for <what>".
void warnOverwriteFor(const char* what);
// The recoverable error "Failed to interpret <text> as <what>".
void failInterpretAs(const char* text, const char* what);
// The recoverable error "Failed to interpret <text>".
void failInterpret(const char* text);
// The recoverable error "Missing essential information for <what>", for completion checks.
void missingEssentialFor(const char* what);

} // namespace qm
