// Opening, reading and replacing the files of the data folder, which comes from anyone: only
// regular files are opened (a FIFO, device or directory named like a data file is refused
// without blocking on it), a file larger than its kind's limit is not read, and a file is
// replaced only whole and never through a link.
// Any thread. A refused, unreadable or unwritten file is reported in one line on standard
// error; a missing file is not (the load fails silently, as a missing file always has).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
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
// True when path names an entry of any kind (after links): a reader refuses one that is no
// regular file, and says why. Says nothing: for probes.
bool dataFileExists(const std::string &path);

// True when a read of path was tried (found or not) since the last forgetFilesRead: the
// files a scene depends on, which --watch reloads it for. Any thread.
bool fileWasRead(const std::string &path);
void forgetFilesRead();

// Opens a regular file of at most limit bytes for binary reading; null when it is missing,
// not a regular file, too large or cannot be opened (all but a missing file reported, or
// the problem stored in why when given, for the caller to report).
FILE *openDataFile(const std::string &path, size_t limit, std::string *why = nullptr);

// The whole regular file of at most limit bytes; false (bytes empty) otherwise, as openDataFile.
bool readDataFile(const std::string &path, size_t limit, std::vector<uint8_t> &bytes);

// Writes a file whole or not at all: write fills a new file beside path, which then takes
// path's place (a file there is replaced, keeping its permissions). When path is a symbolic
// link or not a regular file, or anything fails (write returns false, the disk is full, the
// folder cannot be written), nothing is replaced, the new file is removed and the failure
// is reported. True when path now holds what write wrote.
bool replaceDataFile(const std::string &path, const std::function<bool(FILE *)> &write);

// Files written as one: each is written whole beside its path (stageDataFile), and only once
// every one is complete do they all take their places (commitDataFiles); when any fails, every
// path keeps the file it had.
struct StagedFile {
    std::string path;       // where the file goes
    std::string temporary;  // the new file beside it
    bool replacing;         // a file is at path now
};
struct FileBatch {
    std::vector<StagedFile> files;
    bool failed = false;  // some file could not be written
};

// Writes a new file beside path through write, as replaceDataFile does, and adds it to the
// batch. False, reported, when it cannot be written; the batch then fails as a whole.
bool stageDataFile(FileBatch &batch, const std::string &path, const std::function<bool(FILE *)> &write);
// Puts every staged file in its place. When the batch failed, or a file cannot take its place
// (reported), every path gets back the file it had. The new files are gone either way. True
// when every path now holds its new file.
bool commitDataFiles(FileBatch &batch);


// Why an existing entry of this type (a stat mode) may not be replaced by a new file: a link
// or anything but a regular file; null for a regular file.
const char *replaceRefusal(mode_t mode);

// Creates a new, empty file of its own beside NAME, named ".NAME.<process>-<number>", for a
// file to be written whole and then renamed over NAME. NAME is a path (folder AT_FDCWD) or a
// name inside the folder open as descriptor folder. Its descriptor, open for writing, and its
// name (in the form NAME was given) in temporary; -1 with errno set when none can be made.
int createFileBeside(int folder, const std::string &name, mode_t mode, std::string &temporary);

// Writes "tessary: PATH: WHAT" on standard error, or, while problems are gathered on this
// thread, keeps "NAME: WHAT" (NAME the file's name) for the message that gathers them.
void reportFileProblem(const std::string &path, const std::string &what);

// From now on this thread gathers the problems its file reads meet instead of printing them,
// for a message that says where they came from (a script statement's line, say).
void gatherFileProblems();
// True while this thread gathers them.
bool gatheringFileProblems();
// Stops gathering; what was gathered, joined by "; ", empty when nothing was.
std::string takeFileProblems();
// A reader's plain failure, reported as reportFileProblem does unless the file already had
// a problem gathered, which says more precisely why.
void reportFileFailure(const std::string &path, const std::string &what);

}  // namespace tessary
