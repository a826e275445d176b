// A fresh folder under /tmp for a test's files, removed with its contents at the end.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tessary::testing {

class TempFolder {
public:
    // Without a folder of its own the test cannot go on: the destructor would remove
    // whatever folder it fell back to.
    TempFolder() {
        char pattern[] = "/tmp/tessary-test-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("tessary tests: no temporary folder");
            std::abort();
        }
        path_ = std::string(pattern) + "/";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &path() const { return path_; }  // ends in '/'
    void write(const std::string &name, const std::string &contents) const {
        std::ofstream(path_ + name, std::ios::binary) << contents;
    }
    std::string read(const std::string &name) const {
        std::ifstream file(path_ + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

private:
    std::string path_;
};

}  // namespace tessary::testing
