// A real engine in this process, with its window under the test's X server, a data folder
// of its own and batch-mode message boxes.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/engine.h"
#include "temp_folder.h"

namespace tessary::testing {

class EngineTest : public ::testing::Test {
protected:
    // Starts the engine on the data folder; write files into data first when needed. Without
    // a window it throws, which fails the test with the reason. watch: as --watch.
    void startEngine(bool watch = false);
    void TearDown() override;
    // Runs the frame loop for n more rendered frames.
    void runFrames(int n);
    // RGBA of a pixel of the presented frame, y counted from the bottom.
    std::array<uint8_t, 4> presentedPixel(int x, int y) const;
    // RGBA rows of the whole presented frame, from the bottom.
    std::vector<uint8_t> presentedFrame() const;

    TempFolder data;
    Engine *e = nullptr;
};

// Runs the program with these arguments, after `environment` (e.g. "env -u DISPLAY") when
// given; returns the exit status and fills output with standard output and error.
int runProgram(const std::string &arguments, std::string &output, const std::string &environment = "");

}  // namespace tessary::testing
