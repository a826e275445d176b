// A row of the table of ratios that scripts/bench.sh prints at the end of a run: it collects
// the lines that start with "row |" from every benchmark's output.
#pragma once

#include <cstdio>

namespace bench {

// work; our figure; the peer's or the floor's; ours over theirs; the target.
inline void tableRow(const char *work, double ours, double theirs, const char *unit, const char *target) {
    std::printf("row | %s | %.4g %s | %.4g %s | %.3f | %s |\n", work, ours, unit, theirs, unit, ours / theirs, target);
}

}  // namespace bench
