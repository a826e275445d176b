// --watch on the demo scene: the time from a save of script.txt to the reloaded scene,
// against a cold start of the same scene (what a save cost before: start the program again),
// and the resident memory over many reloads. Wall clock, the demo's own pacing (60 frames a
// second), the 1200 x 800 window. Usage: watch_bench DATA_FOLDER [RELOADS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/frame_loop.h"
#include "core/scene_watch.h"
#include "median.h"
#include "scene/object.h"

using namespace tessary;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

void runOneFrame(Engine &e) {
    e.options.frameLimit = e.framesRendered + 1;
    e.running = true;
    runLoop(e);
}

// The demo is in place once its three objects are loaded and switched on.
bool demoReady(Engine &e) {
    const cObject *last = e.table.objects.at(2);
    return e.table.objects.count == 3 && last && last->active;
}

bool start(const std::string &folder, bool watch) {
    RunOptions options;
    options.batch = true;
    options.dataFolder = folder;
    options.watch = watch;
    return startup(options);
}

// A cold start: window, context, font, script, until the demo is in place.
double coldStart(const std::string &folder) {
    const auto begin = Clock::now();
    if (!start(folder, false)) return -1;
    while (!demoReady(*engine)) runOneFrame(*engine);
    const double ms = msSince(begin);
    shutdown();
    return ms;
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: watch_bench DATA_FOLDER [RELOADS]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int reloads = argc > 2 ? std::atoi(argv[2]) : 100;
    const std::string scriptPath = folder + "/script.txt";
    std::string script;
    {
        std::ifstream in(scriptPath);
        script.assign(std::istreambuf_iterator<char>(in), {});
    }
    coldStart(folder);  // warm-up: caches, first touch of memory
    std::vector<double> cold;
    for (int i = 0; i < 5; ++i) cold.push_back(coldStart(folder));

    if (!start(folder, true)) return 1;
    Engine &e = *engine;
    while (!demoReady(e)) runOneFrame(e);
    std::vector<double> toReload, toReady;
    long memoryAfter10 = 0, memoryHalfway = 0;
    for (int i = 1; i <= reloads; ++i) {
        const int loads = e.watch->loads;
        const auto saved = Clock::now();
        std::ofstream(scriptPath) << script << "// save " << i << "\n";
        while (e.watch->loads == loads) runOneFrame(e);
        toReload.push_back(msSince(saved));
        while (!demoReady(e)) runOneFrame(e);
        toReady.push_back(msSince(saved));
        if (i == 10) memoryAfter10 = residentKiB();
        if (i == reloads / 2) memoryHalfway = residentKiB();
    }
    const long memoryAtEnd = residentKiB();
    shutdown();
    std::ofstream(scriptPath) << script;

    const double coldMs = bench::median(cold), readyMs = bench::median(toReady);
    std::printf("cold start to the demo in place (median of 5): %.1f ms\n", coldMs);
    std::printf("save to the first frame of the reloaded scene (median of %d): %.1f ms (settling %d ms)\n", reloads,
                bench::median(toReload), watchSettleMs);
    std::printf("save to the demo in place (median of %d): %.1f ms, %.2f x a cold start\n", reloads, readyMs,
                readyMs / coldMs);
    std::printf("resident memory after 10 reloads %ld KiB, after %d: %+ld KiB, after %d: %+ld KiB\n", memoryAfter10,
                reloads / 2, memoryHalfway - memoryAfter10, reloads, memoryAtEnd - memoryAfter10);
    return 0;
}
