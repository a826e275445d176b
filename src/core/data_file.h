// Opening and reading the files of the data folder, which comes from anyone: only regular
// files are opened (a FIFO, device or directory named like a data file is refused without
// blocking on it) and a file larger than its kind's limit is not read.
// Any thread. A refused or unreadable file is reported in one line on standard error; a
// missing file is not (the load fails silently, as a missing file always has).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tessary {

// Size limits of whole-file reads, by kind of file.
constexpr size_t meshFileLimit = size_t{1} << 30;     // engine mesh, 3DS and OBJ files
constexpr size_t imageFileLimit = size_t{1} << 30;    // PNG and JPEG files
constexpr size_t fontFileLimit = size_t{16} << 20;    // the glyph file
constexpr size_t programFileLimit = size_t{1} << 20;  // ARB program files
constexpr size_t scriptFileLimit = size_t{64} << 20;  // script.txt

// True when path names a regular file (after links). Says nothing: for probes.
bool isDataFile(const std::string &path);

// Opens a regular file of at most limit bytes for binary reading; null when it is missing,
// not a regular file, too large or cannot be opened (all but a missing file reported).
FILE *openDataFile(const std::string &path, size_t limit);

// The whole regular file of at most limit bytes; false (bytes empty) otherwise, as openDataFile.
bool readDataFile(const std::string &path, size_t limit, std::vector<uint8_t> &bytes);

// Writes "tessary: PATH: WHAT" on standard error.
void reportFileProblem(const std::string &path, const std::string &what);

}  // namespace tessary
