#pragma once
// Keeps a copy of the last presented frame so it can be written as a PNG when the engine
// ends. Reading back just before presenting gives exactly the picture that was shown.
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

struct FrameCapture {
    std::vector<uint32_t> pixels; // ARGB8888, width * height
    int width = 0;
    int height = 0;
};

// Reads the renderer's current target into capture.
void captureFrame(FrameCapture& capture);
// Writes the capture as a PNG; fatal when it cannot be written.
void writeCapture(const FrameCapture& capture, const std::string& path);

} // namespace qm
