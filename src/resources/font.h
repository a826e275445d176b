// The bitmap font and overlay text: the font image "FONT" with its glyph file "FONT.fnt",
// text drawn as one textured quad per character with additive blending, the statistics
// line and the labels of the debug geometry overlay. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/types.h"
#include "resources/font_records.h"

namespace tessary {

struct Engine;
struct cObject;
struct CornerBox;

// (Re)loads the font image and its glyph and kerning tables from the data folder.
void loadFont(Engine &engine);
// Draws text at (x, y, z) in the current modelview, glyph pixels scaled by (scaleX, scaleY);
// y grows downwards through the glyphs. Nothing without a glyph table.
void drawText(Engine &engine, float x, float y, float z, float scaleX, float scaleY, const char *text, float r,
              float g, float b, float a);
// Draws text facing the viewer and upright, its top-left corner at point (in the current
// modelview), glyph pixels `scale` units large at the point's depth: the labels of the
// debug geometry overlay.
void drawLabel(Engine &engine, const Vec3 &point, float scale, const char *text, float r, float g, float b, float a);
// Lays text out as drawText does: visits every glyph record that a character of the text
// matches, in order, with the pen position (texels from the start) it is drawn at. Returns
// the pen position after the last one. Wide, so that no font file's advances and kerning
// amounts overflow it along a string.
int64_t layoutText(const std::vector<Glyph> &glyphs, const std::vector<KerningPair> &kerning, const char *text,
                   const std::function<void(const Glyph &, int64_t pen)> &visit);
// The statistics line(s) of the 2D overlay.
void drawStatistics(Engine &engine);

// Geometry overlay mode 1: the boxes of the object and its groups, with group numbers.
void drawGroupBoxes(Engine &engine, const cObject &object);
// Mode 2: "group-vertex" at every vertex of every visible group.
void drawVertexLabels(Engine &engine, const cObject &object);
// Mode 3: "group,set,triangle" at the first corner of every drawn triangle.
void drawFaceLabels(Engine &engine, const cObject &object);
// The twelve edges of a box as five line strips, untextured and without depth test.
void drawBoxEdges(const CornerBox &box);

}  // namespace tessary
