#pragma once
// A copy of what the engine writes on standard error, kept while it is written (the
// engine's --watch shows its last fatal report on screen after printing it).
//
// Once tapped, the C library's standard error stream is one of ours: every write goes on
// to file descriptor 2 as before, unbuffered, and the latest bytes are also kept in memory
// (the last 64 KiB). Writes that bypass the stream (straight to the descriptor) are not
// kept.
#include <string>

namespace qm::platform {

// Installs the tap; a second call does nothing. False when the stream cannot be made.
bool tapStandardError();
// What was written since the last line that begins with prefix, that line included; "" when
// no kept line begins with it.
std::string tappedSince(const std::string& prefix);

} // namespace qm::platform
