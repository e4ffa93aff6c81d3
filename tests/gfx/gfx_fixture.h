#pragma once
// Graphics tests run on SDL's dummy driver with the software renderer and read the drawn
// pixels back. Image files are written into a scratch folder beside the test binary,
// because image names resolve against the executable's directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/texture.h"

namespace qm::test {

class GraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a PNG of w x h ARGB pixels; returns the name to load it by.
    std::string writePng(const char* name, int w, int h, const std::vector<uint32_t>& argb);
    // The ARGB pixel at window position (x, y) of what has been drawn so far.
    uint32_t pixelAt(int x, int y);
    void clear();

    std::string folderName_; // relative to the executable's directory
    std::string folderPath_;
};

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

} // namespace qm::test
