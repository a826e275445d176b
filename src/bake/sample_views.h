// The sample views of a bake: the scene seen from a point of a triangle towards a target
// along the triangle's normal, the Lambert weighting laid over it, averaged to one colour.
// Many views are rendered side by side into tiles of a framebuffer and read back together;
// each tile holds exactly the view that one view at a time would render.
// Main thread, GL context current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/types.h"
#include "effects/offscreen.h"

namespace tessary {

struct Engine;
struct cRadio;

struct SampleView {
    Vec3 eye;          // the sample point, world coordinates
    Vec3 target;       // the point looked at, world coordinates
    int32_t angle;     // vertical field of view in degrees
    uint8_t *colour;   // receives the view's average: red, green, blue
};

// A single-sampled framebuffer the views are drawn into where the driver has framebuffer
// objects: no samples to write and resolve as a multisampled back buffer has. Its colour
// texture is freed with it, the GL context current.
struct ViewTarget {
    ViewTarget() = default;
    ~ViewTarget();
    ViewTarget(const ViewTarget &) = delete;
    ViewTarget &operator=(const ViewTarget &) = delete;

    Offscreen offscreen;
    GLuint colour = 0;  // 0: the back buffer serves
};

// Views waiting to be rendered, and the tiles they are read back into.
struct ViewBatch {
    std::vector<SampleView> views;  // at most capacity
    std::vector<uint8_t> pixels;    // RGB rows of the tiles as read back
    int32_t size = 0;               // view side in pixels
    int32_t columns = 0;            // tiles in a row
    int32_t capacity = 0;           // views per read-back
    std::unique_ptr<ViewTarget> target;  // made at the first render
};

// The switches the sample views draw without, cleared: bump, specular, light maps,
// environment, fog, multisampling.
void clearSampleSwitches(Engine &engine);
// The set-up of an object's sample views: the switches cleared, a square perspective of
// `angle` degrees from the near to the far clip distance, identity modelview, viewport
// (0, 0, size, size).
void setUpSampleViews(Engine &engine, int32_t angle, int32_t size);

// Multiplies the modelview by a look from eye at target.
void sampleLookAt(const Vec3 &eye, const Vec3 &target);

// A batch of size x size views (size at most the window's smaller side) holding as many tiles
// as the window does (where framebuffer objects serve, those within a square of 256 pixels,
// or one view), or at most `limit` when that is positive.
ViewBatch makeViewBatch(const Engine &engine, int32_t size, int32_t limit);
// Queues a view; renders the batch when it is full, and then answers true.
bool addSampleView(Engine &engine, cRadio &radio, ViewBatch &batch, const SampleView &view);
// Renders the queued views into their tiles, reads the tiles back in one call and writes each
// view's average to its colour. Leaves the camera at the last view's eye and target.
void renderSampleViews(Engine &engine, cRadio &radio, ViewBatch &batch);

// The average colour of a size x size view (RGB rows rowBytes apart): each channel's mean;
// when any mean exceeds darkLevel all three are multiplied by litPower; clamped to 0..255
// and truncated.
void averageView(const uint8_t *pixels, size_t rowBytes, int32_t size, int32_t darkLevel, float litPower,
                 uint8_t colour[3]);

}  // namespace tessary
