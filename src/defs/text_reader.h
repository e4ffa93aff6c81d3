#pragma once
// The text definition reader.
//
// A file is an optional type line ("MENU OBJECT"), then groups: a header "[NAME]" at
// column 0 followed by indented property lines, "KEY", "KEY:" (a block whose lines follow
// deeper) or "KEY: VALUE". Each physical line is processed left to right: an unescaped
// colon becomes the internal separator, an unescaped '#' starts a comment, a backslash
// escapes ':', '#', 'n', 't' or itself, and a backslash at the end of a line joins the
// next line to it. A logical line is numbered by its last physical line. CR LF line ends
// read as LF. Tabs advance the column to the next multiple of 8.
//
// Every mistake is fatal and its report carries "file,line: " (and "group: " where the
// group's interpreter or completion failed) in front of the message.
//
// The reader owns its file, line buffer, path and the group it is building, so unwinding
// out of it (a test's or fuzzer's terminator) releases everything.
#include <cstdint>
#include <cstdio>

#include "defs/definition_file.h"

namespace qm {

// Reads the text file at path; name is what messages call it.
void readTextDefinitions(const char* path, const char* name, ReadMode mode, uint32_t* abstractType,
                         uint32_t* concreteType, const DefinitionOutput& output);
// The same from a stream already open for reading (a file, or text in memory through
// fmemopen); the reader takes the stream over and closes it.
void readTextDefinitionStream(std::FILE* file, const char* name, ReadMode mode,
                              uint32_t* abstractType, uint32_t* concreteType,
                              const DefinitionOutput& output);

// The internal separator an unescaped colon becomes.
constexpr char kSeparator = 31;

} // namespace qm
