// Timing for the mesh reader benchmark, shared by our reader and the peers: one warm-up
// read (page cache, allocator), then the timed reads; prints one line with the median time,
// the triangles read, the resident memory before the first read and the process's peak.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// read() reads the file once, frees what it read and returns its triangle count (0: failed).
template <typename Read>
int timeReads(int repetitions, Read read) {
    const long baseKb = residentKilobytes();
    const size_t triangles = read();
    if (triangles == 0) {
        std::fprintf(stderr, "read failed\n");
        return 1;
    }
    std::vector<double> ms;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        read();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("median_ms=%.2f triangles=%zu base_kb=%ld peak_kb=%ld\n", ms[ms.size() / 2], triangles, baseKb,
                usage.ru_maxrss);
    return 0;
}

inline int repetitionsArgument(int argc, char **argv, int index) { return argc > index ? std::atoi(argv[index]) : 5; }

}  // namespace bench
