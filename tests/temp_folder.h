// A fresh folder under the system's temporary folder, removed with its contents; for unit
// and GL tests alike.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tessary::testing {

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/tessary-test-XXXXXX";
        const char *made = mkdtemp(pattern);
        path_ = std::string(made ? made : "/tmp") + "/";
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

private:
    std::string path_;
};

}  // namespace tessary::testing
