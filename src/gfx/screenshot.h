#pragma once
// Keeps a copy of the last presented frame so it can be written as a PNG when the engine
// ends. Reading back just before presenting gives exactly the picture that was shown.
#include <cstdint>
#include <vector>

namespace qm {

namespace platform {
class OutputFile;
}

struct FrameCapture {
    std::vector<uint32_t> pixels; // ARGB8888, width * height
    int width = 0;
    int height = 0;
};

// Reads the renderer's current target into capture.
void captureFrame(FrameCapture& capture);
// Writes the capture as a PNG into file. A failure of the file itself is left in the file
// for the caller to report; a failure to encode the picture is fatal.
void writeCapture(const FrameCapture& capture, platform::OutputFile& file);

} // namespace qm
