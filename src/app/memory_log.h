#pragma once
// `--memory-log FILE`: one line of memory figures each time a running game has closed, for
// soak runs that must show memory returning to its level after every close.
//
// A line reads "close N frame F tracked T lua L rss R": the close's number from 1, the
// frame it happened in, the bytes held by tracked blocks, the Lua state's bytes after a
// full collection, and the process's resident set in bytes. The full collection runs only
// under the option.
#include <cstdint>
#include <cstdio>
#include <string>

namespace qm {

struct MemoryLog {
    std::FILE* file = nullptr; // open for the whole run
    uint32_t closes = 0;       // lines written
    bool gameRunning = false;  // a game ran at the end of the last frame
};

// False when the file cannot be created.
bool memoryLogOpen(MemoryLog& log, const std::string& path);
// Called after each frame's requests: writes a line when the game that ran has closed.
void memoryLogFrame(MemoryLog& log, uint32_t frameNumber);
void memoryLogClose(MemoryLog& log);

} // namespace qm
