// A real engine in this process, with its window under the test's X server, a data folder
// of its own and batch-mode message boxes.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/engine.h"

namespace tessary::testing {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string &path() const { return path_; }  // ends in '/'
    void write(const std::string &name, const std::string &contents) const;

private:
    std::string path_;
};

class EngineTest : public ::testing::Test {
protected:
    // Starts the engine on the data folder; write files into data first when needed.
    void startEngine();
    void TearDown() override;
    // Runs the frame loop for n more rendered frames.
    void runFrames(int n);
    // RGBA of a pixel of the presented frame, y counted from the bottom.
    std::array<uint8_t, 4> presentedPixel(int x, int y) const;

    TempFolder data;
    Engine *e = nullptr;
};

// Runs a command line; returns the exit status and fills output with standard error.
int runProgram(const std::string &arguments, std::string &output);

}  // namespace tessary::testing
