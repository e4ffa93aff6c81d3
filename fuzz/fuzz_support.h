#pragma once
// What every libFuzzer target of the engine shares: fatal reports hand control back to the
// target instead of ending the process, the input reaches the engine as a file where the
// engine reads files, and the engine's state is reset after an input that ended fatally.
//
// A fatal report is an expected outcome for most inputs. The terminator throws FatalEnd;
// owned buffers and recovery frames unwind on the way out. A recovery frame still open
// afterwards, a leak, a crash or a sanitizer report is a real finding.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

struct FatalEnd {};

// Installs the throwing terminator and sends the engine's reports to /dev/null (the
// fuzzer and the sanitizers write to the descriptor, not through that stream).
void installFatalReturn();

// The engine's start-up up to the Lua state, in its order, on SDL's dummy drivers: the
// drawing pools and scratch buffers, the window (whose pools of viewport records and
// renderer the definitions use), every object kind and the world's hooks.
void startEngine();

// Writes the input to this process's own file with the given extension ("txt", "lua")
// and returns its path; empty when the file cannot be written.
std::string writeInput(const uint8_t* data, size_t size, const char* extension);

// After a fatal report: traps when a frame was left open, then forgets the unwind class,
// an interrupted definition load and every registered object.
void resetAfterFatal();

// Starts the engine's Lua state, closing the one that runs (a fatal report may leave Lua
// mid-call, and LuaJIT's pcall would swallow the terminator's exception, so the state is
// built anew rather than unwound).
void rebuildLuaState();

// After a fatal report that may have left values on the Lua stack: the state is rebuilt when
// a Lua function was running, and only emptied when none was (the text reader compiles
// scripts and builds tables but never calls into Lua).
void recoverLuaState();

// Runs work; true when it ended in a fatal report (the state is reset by then).
template <class Work> bool endsFatally(Work&& work) {
    try {
        work();
        return false;
    } catch (const FatalEnd&) {
        resetAfterFatal();
        return true;
    }
}

} // namespace qm::fuzz
