// Whole files read into memory, for the readers of the resources subsystem. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessary {

// The whole file at path; false (bytes empty) when it cannot be opened or read.
bool readFileBytes(const std::string &path, std::vector<uint8_t> &bytes);

}  // namespace tessary
