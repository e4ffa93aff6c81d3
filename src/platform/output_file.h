#pragma once
// A file that the engine writes for the person running it (the automation options'
// screenshot, trace, frame times and memory log), as opposed to a game's saves.
//
// Every write, flush and close is checked, and the first failure's errno is kept: a full
// disk or a vanished folder must not leave a truncated file that looks complete, so the run
// can end by saying which file failed and why. After a failure further writes are skipped.
// The file is closed by close() or, with its outcome ignored, by the destructor.
#include <cstddef>
#include <cstdio>
#include <string>

namespace qm::platform {

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates or empties the file; false (error() saying why) when that fails.
    bool open(const std::string& path);
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void write(const void* bytes, std::size_t size);
    // Hands what is buffered to the system, so the file holds every line so far.
    void flush();
    // True when every byte reached the file and it closed cleanly.
    bool close();

    bool isOpen() const { return stream != nullptr; }
    const std::string& path() const { return name; }
    // The errno of the first failure; 0 while there was none.
    int error() const { return firstError; }

  private:
    void fail();

    std::FILE* stream = nullptr; // open from open() to close()
    std::string name;            // as given to open(), for messages
    int firstError = 0;          // kept from the first failed call
};

} // namespace qm::platform
