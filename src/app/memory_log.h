#pragma once
// `--memory-log FILE`: one line of memory figures each time a running game has closed, for
// soak runs that must show memory returning to its level after every close.
//
// A line reads "close N frame F tracked T lua L rss R": the close's number from 1, the
// frame it happened in (numbered from 1), the bytes held by tracked blocks, the Lua
// state's bytes after a full collection, and the process's resident set in bytes. The
// full collection runs only under the option. The line is written as the game's tear-down
// ends, so a relaunch in the same frame still gets its own line.
namespace qm {

namespace platform {
class OutputFile;
}

// Lines go to file (opened by the caller, who also closes it and reports its failures)
// from now until memoryLogStop.
void memoryLogStart(platform::OutputFile& file);
void memoryLogStop();

} // namespace qm
