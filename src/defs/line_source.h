#pragma once
// Logical lines of a text definition file.
//
// Physical lines end at LF or at the end of the file and have no length limit; CR LF reads
// as LF (a lone CR is an ordinary character). Each physical line is processed left to
// right as it is read: an unescaped ':' becomes the separator (kSeparator), an unescaped
// '#' or a NUL byte ends the line's text, "\:" "\#" "\n" "\t" "\\" give ':' '#' LF TAB '\',
// a backslash before anything else stays with that character, and a backslash that ends
// the physical line joins the next one to it with nothing in between. A logical line is
// numbered by its last physical line (from 1); a final LF starts no further line.
//
// The source owns the file (closed on destruction) and its buffers; the current line stays
// valid and writable until the next call of next().
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace qm {

class LineSource {
  public:
    explicit LineSource(std::FILE* file);
    ~LineSource();
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    // Reads the next logical line; false when the file has none left.
    bool next();

    char* text() { return line_; }                 // zero-terminated
    std::size_t length() const { return length_; } // characters before the terminator
    int32_t lineNumber() const { return lineNumber_; }

  private:
    enum class Physical { None, End, Continued };
    Physical readPhysical();
    bool refill();
    int peek();
    void put(const char* text, std::size_t count);
    void put(char c) { put(&c, 1); }

    std::FILE* file_;
    char* chunk_ = nullptr;      // read-ahead, CR LF already folded to LF
    std::size_t position_ = 0;   // next unread byte of chunk_
    std::size_t filled_ = 0;     // bytes of chunk_ holding data
    bool pendingReturn_ = false; // a CR ended the last read; its LF may follow
    bool atEnd_ = false;         // the file has no more bytes
    char* line_ = nullptr;       // the logical line being built
    std::size_t capacity_ = 0;   // bytes in line_
    std::size_t length_ = 0;     // characters in line_
    int32_t lineNumber_ = 0;     // last physical line read
};

} // namespace qm
