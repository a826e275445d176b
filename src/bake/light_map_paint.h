// Painting a face set's light map from the sample colours of its triangles, and keeping it as
// a PNG file in memory until the baker writes it: a bake holds one light map's pixels at a
// time. Main thread, GL context current, for the painting; any thread for the files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "resources/image.h"

namespace tessary {

struct Engine;

// Paints the triangles laid out by corners (layoutCorners) and their pieces to depth, coarse
// ones first, each corner in the next sample colour (RGB) and smoothly shaded, over the clear
// colour, reads the light map of side `size` back into image and pads the triangles by
// lightMapPadding texels, so that texture lookups a little outside a triangle (filtering,
// mipmaps, multisampled edges) find its colours and not the clear colour. Pieces no larger
// than the window are painted one after the other.
void paintLightMap(const Engine &engine, const std::vector<int32_t> &corners, const uint8_t *samples, int32_t depth,
                   int32_t size, Image &image);

// Texels a light map's triangles are padded by: each pass of padLightMap gives every texel
// next to a painted one the mean of its painted neighbours.
constexpr int lightMapPadding = 4;

// Pads the painted texels of an RGB image outward: `passes` times, every texel whose coverage
// byte is 0 and that has painted neighbours (coverage not 0, among its eight) takes their mean
// colour and counts as painted. Texels further away keep their colour.
void padLightMap(Image &image, std::vector<uint8_t> &coverage, int passes);

// The light map kept as a PNG file in memory, quickly compressed (a thirtieth of the time of
// the best compression, a half larger); empty when it cannot be encoded.
std::vector<uint8_t> encodeLightMap(const Image &image);
// The light map back from its file; false when the bytes are not one.
bool decodeLightMap(const std::vector<uint8_t> &file, Image &image);
// Writes a kept light map into an open file as the PNG the baker saves, with the best
// compression; false when it cannot be decoded or written.
bool writeLightMap(FILE *file, const std::vector<uint8_t> &kept);

}  // namespace tessary
