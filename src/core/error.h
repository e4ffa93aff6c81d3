#pragma once
// The one error routine and its recovery frames.
//
// Every problem the engine reports goes through raise(). A raise names its class, the
// SourceTag of the unit it is written in and its own line, plus an optional printf-style
// message. ERROR_FATAL prints the fatal report and ends the process. Other classes are
// either ignored (the innermost frame's mask suppresses them) or unwind to the innermost
// open recovery frame, whose caller decides what to do with the class it receives.
//
// Invariants:
//  - At most kMaxFrames frames are open; opening a sixth is fatal ("Handler context error").
//  - The frame depth after tryFrame() is left equals the depth before it, whether the work
//    completed, was unwound to, or anything else (a Lua error, a C++ exception) passed
//    through the frame.
//  - latestMessage() stays readable until the second raise after it, so a raise may pass
//    it as one of its own arguments.
//  - No unwind may cross a Lua C call: bound functions catch it in their own frame and
//    raise the Lua error after leaving the catch block.
#include <cstdint>
#include <utility>

namespace qm {

enum ErrorClass : int {
    ERROR_NONE = 0,
    ERROR_FATAL = 1,
    ERROR_RECOVERABLE = 2,
    ERROR_WARNING = 4,
};

// 15 hexadecimal digits identifying one source unit; reports print it instead of a path.
using SourceTag = const char*;

constexpr int kMaxFrames = 5;
constexpr int kErrorMessageSize = 512;

void raise(int cls, SourceTag tag, unsigned line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The same raise without a message (an internal consistency check when fatal).
void raiseBare(int cls, SourceTag tag, unsigned line);

// The buffer that holds the message of the most recent raise (possibly empty).
const char* latestMessage();

// Prints the fatal report and ends the process. fromFrame adds the frame's own location
// in front of the raise's ("ERROR frameTag:line|raiseTag:line").
[[noreturn]] void fatalReport(bool fromFrame, SourceTag frameTag, unsigned frameLine);

// Called just before a fatal exit (prints the Lua traceback once a Lua state exists).
using ExitHook = void (*)();
void setExitHook(ExitHook hook);

// Ends the process after a fatal report. The default flushes all streams and exits with
// status 1; a fuzzer or a test installs one that takes control back by throwing.
using Terminator = void (*)(int status);
void setTerminator(Terminator terminator);
Terminator defaultTerminator();

// Number of recovery frames open right now.
int frameDepth();

struct ErrorFrame {
    uint32_t mask;                   // classes a raise inside this frame ignores
    char context[kErrorMessageSize]; // printed in front of the message; "" for none
    bool replaces;                   // its context stands alone: outer contexts are not printed
};

// The error side of the EngineState.
struct ErrorState {
    int lastClass = 0;                     // class of the most recent raise
    SourceTag lastTag = nullptr;           // its unit
    unsigned lastLine = 0;                 // and line
    char messages[2][kErrorMessageSize]{}; // formatting never writes into the latest one
    int latest = 0;                        // which of the two holds the latest message
    int depth = 0;                         // open frames, 0..kMaxFrames
    ErrorFrame frames[kMaxFrames]{};       // frames[0] is the outermost
    int unwindClass = 0;                   // class carried by the unwind in progress
    ExitHook exitHook = nullptr;           // run just before a fatal exit
    Terminator terminator = nullptr;       // null means the default
};

// The error part of the engine record (defined with the record, in the application).
ErrorState& errorState();

namespace detail {
struct FrameUnwind {}; // carried from raise() to the frame it unwinds to; never seen outside
void frameOpen(uint32_t mask, const char* context, bool replaces = false);
int frameTakeUnwindClass();

// One open frame. The destructor puts the depth back to what it was before the frame,
// whatever leaves it: the frame's own unwind, a Lua error or any other exception passing
// through, or normal completion. Restoring (not lowering) makes a second close harmless.
class FrameScope {
  public:
    FrameScope(uint32_t mask, const char* context, bool replaces = false)
        : startDepth_(frameDepth()) {
        frameOpen(mask, context, replaces);
    }
    ~FrameScope();
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
    // The work returned normally. If the frame was closed meanwhile, an unwind meant for it
    // was stopped on the way (a lua_pcall between the raise and the frame): the work went on
    // past a raise, which is reported as a fatal error from the frame.
    void complete();

  private:
    int startDepth_; // the depth before the frame opened
};
} // namespace detail

// Runs work inside a recovery frame with the given suppression mask and context string
// (null or empty for none; cut at 511 characters). Returns 0 when the work completed,
// otherwise the class of the error that unwound to this frame. The caller is the handler:
// it must deal with the class or make it fatal with FRAME_FATAL().
template <class Work> int tryFrame(uint32_t mask, const char* context, Work&& work) {
    detail::FrameScope frame(mask, context);
    try {
        std::forward<Work>(work)();
    } catch (const detail::FrameUnwind&) {
        return detail::frameTakeUnwindClass();
    }
    frame.complete();
    return 0;
}

// Runs work inside a frame with the context in front of whatever it raises, and makes any
// raise fatal, reported from the caller's location (frameTag, frameLine): how readers of
// definitions locate their reports. Use through FATAL_IN_CONTEXT.
template <class Work>
void runInContext(const char* context, SourceTag frameTag, unsigned frameLine, Work&& work) {
    if (tryFrame(0, context, std::forward<Work>(work)) != 0) fatalReport(true, frameTag, frameLine);
}

// Runs work with a context that says where a value was written, any raise fatal from the
// caller's location. A context (not empty) replaces those of the frames around it: a name checked
// while something else is being done (a game launching, a group finishing) is reported at
// the line that wrote it, not at the place that happened to check it. Use through
// FATAL_AT_SITE.
template <class Work>
void runAtSite(const char* context, SourceTag frameTag, unsigned frameLine, Work&& work) {
    bool failed = false;
    {
        detail::FrameScope frame(0, context, context && context[0] != '\0');
        try {
            std::forward<Work>(work)();
            frame.complete();
        } catch (const detail::FrameUnwind&) {
            failed = detail::frameTakeUnwindClass() != 0;
        }
    }
    if (failed) fatalReport(true, frameTag, frameLine);
}

} // namespace qm

// Each source file defines its own kSourceTag (15 hexadecimal digits, unique) in an
// anonymous namespace; the macros below pass it with the line.
#define RAISE(cls, ...) ::qm::raise((cls), kSourceTag, __LINE__, __VA_ARGS__)
#define RAISE_BARE(cls) ::qm::raiseBare((cls), kSourceTag, __LINE__)
#define FATAL(...) RAISE(::qm::ERROR_FATAL, __VA_ARGS__)
#define FATAL_BARE() RAISE_BARE(::qm::ERROR_FATAL)
// A frame's handler met a class it does not handle: report from the frame's own location.
#define FRAME_FATAL() ::qm::fatalReport(true, kSourceTag, __LINE__)
// Work run under a context, any raise fatal from here (runInContext).
#define FATAL_IN_CONTEXT(context, work) ::qm::runInContext((context), kSourceTag, __LINE__, (work))
// Work run at the place a value was written (runAtSite).
#define FATAL_AT_SITE(context, work) ::qm::runAtSite((context), kSourceTag, __LINE__, (work))
