// The bicubic rescale fed one source row at a time, top row first, as the decoders give rows:
// it keeps only the source rows that output rows still to come need, so an image far larger
// than its rescaled form never stands whole in memory. Fed every row of an image it makes the
// same pixels as rescaleImage, which is built on it. Any thread; no GL.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/image.h"

namespace tessary {

// For each output position along one axis: the first source position it reads and the
// weights of the source positions from there on.
struct WeightTable {
    std::vector<int> first;       // per output position
    std::vector<int> count;       // weights per output position
    std::vector<double> weights;  // window weights per output position, normalised
    int window = 0;               // weights kept per output position
};

struct RowRescale {
    Image *target = nullptr;     // the output, allocated whole, bottom row first
    int channels = 0;            // bytes per pixel, source and target
    bool acrossFirst = true;     // each source row narrowed first (else widened last)
    WeightTable across;          // per output column
    WeightTable down;            // per output row, rows counted from the bottom
    size_t keptBytes = 0;        // bytes of a kept row: target width across first, else source width
    std::vector<uint8_t> kept;   // the last down.window kept rows, row b in slot b % down.window
    std::vector<double> sums;    // one output row's weighted sums
    std::vector<uint8_t> column; // an output row between the passes when widened last
    int nextSource = 0;          // bottom-up index of the next source row to arrive
    int nextOutput = 0;          // bottom-up index of the next output row to make
};

// Sets up a rescale of a sourceWidth x sourceHeight image to width x height into target,
// which is allocated here.
void beginRowRescale(RowRescale &rescale, int sourceWidth, int sourceHeight, int channels, int width, int height,
                     Image &target);
// Takes the next source row (sourceWidth x channels bytes, top row first) and writes every
// output row that it completes; the last source row completes the target.
void rescaleRow(RowRescale &rescale, const uint8_t *row);

}  // namespace tessary
