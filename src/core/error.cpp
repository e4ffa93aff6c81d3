#include "core/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "E3A0C51B7D2F961";

ErrorState& state() {
    return errorState();
}

void formatInto(char* buffer, const char* format, va_list args) {
    buffer[0] = '\0';
    if (format) vsnprintf(buffer, kErrorMessageSize, format, args);
}

// A raise that was not suppressed: records class and origin, formats the message, then
// unwinds to the innermost frame or, with none open (or a fatal), ends in the report.
[[noreturn]] void raiseUnsuppressed(int cls, SourceTag tag, unsigned line, const char* format,
                                    va_list args) {
    ErrorState& s = state();
    s.lastClass = cls;
    s.lastTag = tag;
    s.lastLine = line;
    // Format into the buffer that is not the latest, so the latest may be an argument.
    int target = 1 - s.latest;
    formatInto(s.messages[target], format, args);
    s.latest = target;
    if (cls != ERROR_FATAL && s.depth > 0) {
        --s.depth;
        s.unwindClass = cls;
        throw detail::FrameUnwind{};
    }
    fatalReport(false, nullptr, 0);
}

bool suppressed(int cls) {
    const ErrorState& s = state();
    return s.depth > 0 && (cls & s.frames[s.depth - 1].mask) != 0;
}

} // namespace

void raise(int cls, SourceTag tag, unsigned line, const char* format, ...) {
    if (cls != ERROR_FATAL && (cls == 0 || suppressed(cls))) return;
    va_list args;
    va_start(args, format);
    raiseUnsuppressed(cls, tag, line, format, args);
}

void raiseBare(int cls, SourceTag tag, unsigned line) {
    raise(cls, tag, line, nullptr);
}

const char* latestMessage() {
    return state().messages[state().latest];
}

void fatalReport(bool fromFrame, SourceTag frameTag, unsigned frameLine) {
    ErrorState& s = state();
    std::fputs("ERROR ", stderr);
    if (fromFrame) std::fprintf(stderr, "%s:%u|", frameTag, frameLine);
    std::fprintf(stderr, "%s:%u\n", s.lastTag ? s.lastTag : "", s.lastLine);
    const char* message = latestMessage();
    // A frame handler's report also covers the frame it was raised in, which is already
    // closed when the handler runs.
    int open = fromFrame ? s.depth + 1 : s.depth;
    if (open > kMaxFrames) open = kMaxFrames;
    bool printedContext = false;
    int first = 0;
    for (int level = 0; level < open; ++level)
        if (s.frames[level].replaces) first = level;
    for (int level = first; level < open; ++level) {
        if (s.frames[level].context[0] == '\0') continue;
        std::fputs(s.frames[level].context, stderr);
        printedContext = true;
    }
    if (message[0] != '\0') {
        std::fprintf(stderr, "%s\n", message);
    } else if (printedContext) {
        std::fputs("(No further explanation)\n", stderr);
    }
    if (s.exitHook) s.exitHook();
    std::fflush(nullptr);
    Terminator end = s.terminator ? s.terminator : defaultTerminator();
    end(1);
    // A terminator must not return; if one does, nothing sensible can follow.
    std::abort();
}

void setExitHook(ExitHook hook) {
    state().exitHook = hook;
}
void setTerminator(Terminator terminator) {
    state().terminator = terminator;
}

Terminator defaultTerminator() {
    return [](int status) {
        std::fflush(nullptr);
        std::_Exit(status);
    };
}

int frameDepth() {
    return state().depth;
}

namespace detail {

void frameOpen(uint32_t mask, const char* context, bool replaces) {
    ErrorState& s = state();
    s.unwindClass = 0;
    if (s.depth >= kMaxFrames) FATAL("Handler context error");
    ErrorFrame& frame = s.frames[s.depth];
    frame.mask = mask;
    frame.replaces = replaces;
    // The context is cut to the frame's room, as a bounded print would cut it.
    std::size_t length = context ? strnlen(context, sizeof frame.context - 1) : 0;
    std::memcpy(frame.context, context ? context : "", length);
    frame.context[length] = '\0';
    ++s.depth;
}

FrameScope::~FrameScope() {
    state().depth = startDepth_;
}

void FrameScope::complete() {
    ErrorState& s = state();
    if (s.depth != startDepth_ + 1) {
        s.depth = startDepth_;
        fatalReport(true, kSourceTag, __LINE__);
    }
    s.unwindClass = 0;
}

int frameTakeUnwindClass() {
    ErrorState& s = state();
    int cls = s.unwindClass;
    s.unwindClass = 0;
    return cls;
}

} // namespace detail
} // namespace qm
