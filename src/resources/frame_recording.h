// Recording (--record): every presented frame written as FOLDER/frame000001.png,
// frame000002.png, ... The main thread reads each frame back right after the swap; a writer
// thread of the recording encodes and writes it meanwhile, so that writing overlaps drawing.
// A recording owns its folder's descriptor, its writer thread and the frames on their way.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "resources/image.h"

namespace tessary {

struct Engine;

struct FrameRecording {
    int folder = -1;                 // descriptor of the folder the frames go into
    std::string folderName;          // the folder as given, for messages
    double readMs = 0;               // main thread: milliseconds spent reading frames back
    std::thread writer;              // encodes and writes the queued frames in order
    std::mutex mutex;                // guards everything below
    std::condition_variable changed;
    int32_t framesTaken = 0;         // frames handed to the writer so far
    std::deque<std::pair<int32_t, Image>> queue;  // frames by number, waiting or being written
    std::vector<Image> spare;        // written frames' buffers, reused for the next read-backs
    bool closing = false;            // no more frames will come
    std::string failure;             // why a frame could not be written; empty while all went well
    int32_t framesWritten = 0;       // frames in their files
    double writeMs = 0;              // milliseconds the writer spent encoding and writing them
};

// Creates the folder (with missing parents) when it does not exist. False, with a message
// saying why, when it cannot be created or this program may not write into it.
bool prepareRecordFolder(const std::string &folder, std::string &message);

// Opens a recording into an existing folder; null, with a message, when it cannot be opened.
std::unique_ptr<FrameRecording> openRecording(const std::string &folder, std::string &message);
// A buffer for the next frame: a spare one when the writer has handed one back.
Image frameBuffer(FrameRecording &recording);
// Queues the next frame, waiting while three frames are already waiting. False once a frame
// could not be written: nothing more is written then.
bool submitFrame(FrameRecording &recording, Image frame);
// Writes what is queued and ends the writer. False, with the failure as message, when a frame
// could not be written.
bool closeRecording(FrameRecording &recording, std::string &message);

// Main thread, right after the swap: reads the presented frame back and queues it. A frame
// that cannot be written ends the recording with a message on standard error.
void recordFrame(Engine &engine);
// At shutdown: writes the frames still queued and closes the recording.
void stopRecording(Engine &engine);

}  // namespace tessary
