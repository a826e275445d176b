// Whole-file reading. Any thread.
#include "resources/file_bytes.h"

#include <cstdio>

namespace tessary {

// Seeks to the end to size the buffer, then reads it in one call; an empty file gives true with
// empty bytes.
bool readFileBytes(const std::string &path, std::vector<uint8_t> &bytes) {
    bytes.clear();
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    // A failed seek becomes -1, as ftell's own failure does, so one test covers both.
    const long size = ok ? std::ftell(file) : -1;
    ok = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    // Drops a partial read.
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace tessary
