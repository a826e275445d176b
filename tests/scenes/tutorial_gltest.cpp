// The README's tutorial ("A first script") step by step: each step's script, the script
// blocks of the steps before it and its own, passes `--check` and runs a few frames of the
// program on the demo's data without a message of any kind.
#include <filesystem>
#include <fstream>
#include <vector>

#include "gl_fixture.h"

using namespace tessary::testing;

namespace {

// The indented code blocks of the README's tutorial section that are script (they open with
// a comment); the shell lines that set up the folder are not.
std::vector<std::string> tutorialBlocks() {
    std::ifstream readme(std::string(TEST_SOURCE_DIR) + "/../README.md");
    std::vector<std::string> blocks;
    std::string line, block;
    bool inSection = false;
    auto finish = [&] {
        if (block.rfind("//", 0) == 0) blocks.push_back(block);
        block.clear();
    };
    while (std::getline(readme, line)) {
        if (line.rfind("## ", 0) == 0 || line.rfind("### ", 0) == 0) {
            finish();
            inSection = line == "## A first script";
            continue;
        }
        if (!inSection) continue;
        if (line.rfind("    ", 0) == 0)
            block += line.substr(4) + "\n";
        else if (!line.empty())
            finish();
    }
    finish();
    return blocks;
}

}  // namespace

TEST(Tutorial, EveryStepRuns) {
    const std::vector<std::string> blocks = tutorialBlocks();
    ASSERT_GE(blocks.size(), 2u) << "the tutorial's script blocks are found in README.md";
    std::string script;
    for (size_t step = 0; step < blocks.size(); ++step) {
        script += blocks[step];
        TempFolder data;
        for (const auto &entry : std::filesystem::directory_iterator(std::string(TEST_SOURCE_DIR) + "/../Data")) {
            const std::string name = entry.path().filename().string();
            if (name != "script.txt" && name.rfind("screen", 0) != 0)
                std::filesystem::copy(entry.path(), data.path() + name);
        }
        data.write("script.txt", script);
        std::string output;
        EXPECT_EQ(runProgram("--check --data " + data.path(), output), 0) << "step " << step + 1 << ": " << output;
        EXPECT_EQ(runProgram("--batch --step 20 --frames 10 --data " + data.path(), output), 0) << "step " << step + 1;
        EXPECT_EQ(output, "") << "step " << step + 1 << ":\n" << script;
    }
}
