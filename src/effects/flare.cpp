// Lens flares: commands, occlusion and fading, the flare square and the lens pattern.
// Main thread, GL context current while drawing.
#include "effects/flare.h"

#include <cmath>
#include <span>

#include "core/clock.h"
#include "core/class_row.h"
#include "core/command_tables.h"
#include "core/engine.h"
#include "core/frustum.h"
#include "core/gl.h"
#include "effects/effect_timer.h"
#include "effects/instance_command.h"
#include "effects/screen_pass.h"
#include "scene/object.h"

namespace tessary {

namespace {

constexpr double pi = 3.14159265359;

// ---- Lens disc sets. ----

constexpr int8_t keep = -1;  // a disc that leaves lensFilled as it is

// One disc: its centre lies at k times the flare's screen position, its radius is d times
// the pattern's intensity.
struct Disc {
    float k, d;
    float rgb[3];      // its colour, unless flareColour
    bool flareColour;  // the flare's own colour
    int8_t filled;     // what lensFilled becomes before the disc: 0, 1 or keep
};

constexpr Disc tinted(float k, float d, float r, float g, float b, int8_t filled = keep) {
    return {k, d, {r, g, b}, false, filled};
}
constexpr Disc own(float k, float d, int8_t filled = keep) { return {k, d, {0, 0, 0}, true, filled}; }

constexpr Disc discs1[] = {
    tinted(0.6f, 0.3f, 1, 0.3f, 0.3f),       tinted(0.3f, 0.6f, 0.8f, 0.8f, 0.3f), tinted(-0.1f, 0.4f, 0.3f, 1, 0.3f),
    tinted(-0.4f, 0.2f, 0.3f, 0.8f, 0.8f),   tinted(-0.7f, 0.5f, 0.3f, 0.3f, 1),   tinted(-0.9f, 0.5f, 0.8f, 0.3f, 0.8f),
    tinted(1.4f, 0.2f, 0.3f, 0.3f, 0.8f),    tinted(1.8f, 0.4f, 0.3f, 0.3f, 0.8f),
};
constexpr Disc discs2[] = {
    tinted(0.5f, 0.6f, 0.2f, 0.8f, 1),  tinted(-0.1f, 0.3f, 0.2f, 0.8f, 1), tinted(-0.5f, 0.3f, 0.2f, 0.8f, 1),
    tinted(-0.9f, 0.6f, 0.2f, 0.8f, 1), tinted(1.2f, 0.3f, 0.2f, 0.8f, 1),  tinted(1.4f, 0.6f, 0.2f, 0.8f, 1),
    tinted(0.7f, 0.3f, 1, 1, 0.5f),     tinted(-1.1f, 0.3f, 1, 1, 0.5f),    tinted(-1, 1, 1, 1, 0.4f),
};
constexpr Disc discs3[] = {
    own(-1, 0.6f, 0), own(-0.8f, 0.4f), own(-0.6f, 0.6f, 1), own(0.4f, 0.6f, 0),
    own(0.2f, 0.8f),  own(0.3f, 0.6f, 1), own(1.2f, 0.4f, 0),
};
constexpr Disc discs4[] = {
    own(0.7f, 0.2f),  own(0.4f, 0.4f),  own(0.2f, 0.5f), own(-0.2f, 0.3f),
    own(-0.6f, 0.4f), own(-0.8f, 0.6f), own(-1.2f, 0.3f),
};
constexpr Disc discs5[] = {
    tinted(1.2f, 1, 0.4f, 0.4f, 0.6f, 0),       tinted(-0.6f, 0.5f, 0.3f, 0.5f, 0.2f),
    tinted(-0.3f, 0.4f, 0, 0, 1, 1),            tinted(-0.25f, 0.2f, 0.3f, 0.5f, 0.2f, 0),
    tinted(0, 0.4f, 0.7f, 0.5f, 0.2f),          tinted(0.1f, 0.6f, 0.7f, 0.5f, 0.2f, 1),
    tinted(0.2f, 0.1f, 0.7f, 0.5f, 0.2f, 0),    tinted(0.5f, 0.2f, 0.7f, 0.5f, 0.2f, 0),
    tinted(0.7f, 0.1f, 0.2f, 0.5f, 0.7f),       tinted(1.7f, 0.3f, 0.4f, 0.4f, 0.6f),
};

// The discs of each set, in drawing order: set 0 is set 4 followed by set 1.
struct DiscSet {
    std::span<const Disc> first, then;
};
const DiscSet discSets[6] = {{discs4, discs1}, {discs1, {}}, {discs2, {}}, {discs3, {}}, {discs4, {}}, {discs5, {}}};

// ---- Commands. ----

int16_t toInt16(float value) { return static_cast<int16_t>(truncateToInt(value)); }

void setTestMode(cFlare &f, const float *a) {
    const int32_t mode = truncateToInt(a[0]);
    if (mode >= 0 && mode <= 2) f.testMode = mode;
    if (!f.engine->flareModeAllowed && f.testMode == 2) f.testMode = 1;
}

// A period below 1 ms would divide by zero or run the fade backwards; a period above 255 ms
// would give a step of 0, and the flare could never fade in: the step is at least 1.
void setFadeSpeed(cFlare &f, const float *a) {
    const int16_t period = toInt16(a[0]);
    f.fadePeriod = period < 1 ? 1 : period;
    f.fadeStep = static_cast<int16_t>(255 / f.fadePeriod);
    if (f.fadeStep < 1) f.fadeStep = 1;
}

void addTexture(cFlare &f, const float *a) {
    if (f.textureCount >= flareListSize) return;
    f.textures[f.textureCount++] = toInt16(a[0]);
    f.currentTexture = 0;
}

void addPoint(cFlare &f, const float *a) {
    f.object = truncateToInt(a[0]);
    if (f.pointCount >= flareListSize) return;
    f.points[f.pointCount] = {toInt16(a[1]), toInt16(a[2])};
    f.offsets[f.pointCount] = Vec3{};
    f.pointCount += 1;
}

void setOffset(cFlare &f, const float *a) {
    const int32_t point = truncateToInt(a[0]);
    if (point < 0 || point >= flareListSize) return;
    f.offsets[point] = {float(toInt16(a[1])), float(toInt16(a[2])), float(toInt16(a[3]))};
}

void setLens(cFlare &f, const float *a) {
    f.lensIntensity = a[0];
    f.veil = a[1];
    f.lensSegments = toInt16(a[2]);
    f.lensFilled = a[3] != 0;
}

constexpr InstanceCommand<cFlare> flareCommands[] = {
    {"active", 1, [](cFlare &f, const float *a) { f.active = truncateToInt(a[0]) != 0; }},
    {"test", 1, setTestMode},
    {"speed", 1, setFadeSpeed},
    {"color", 4, [](cFlare &f, const float *a) {
         for (int i = 0; i < 4; ++i) f.color[i] = a[i];
     }},
    {"size", 1, [](cFlare &f, const float *a) { f.size = a[0]; }},
    {"texture", 1, addTexture},
    {"change", 1, [](cFlare &f, const float *a) { f.changePeriod = toInt16(a[0]); }},
    {"position", 3, [](cFlare &f, const float *a) { f.position = {a[0], a[1], -a[2]}; }},
    {"add", 3, addPoint},
    {"offset", 4, setOffset},
    {"lens", 4, setLens},
    {"set", 1, [](cFlare &f, const float *a) { f.lensSet = toInt16(a[0]); }},
};

// ---- Drawing. ----

// The fade clock of one draw: the engine tick is read once, and the first point that fades
// decides whether this draw takes a fade step.
struct FadeTick {
    uint32_t now;
    bool decided = false;
    bool due = false;

    bool isDue(cFlare &f) {
        if (decided) return due;
        decided = true;
        due = clock::elapsed(static_cast<uint32_t>(f.nextFade), now) > 0;
        if (due) f.nextFade = tickAfter(static_cast<int32_t>(now), f.fadePeriod);
        return due;
    }
};

// The camera's right and up axes, size long, in the coordinates of the current modelview.
void cameraAxes(const cFlare &f, Vec3 &right, Vec3 &up) {
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    right = {f.size * m[0], f.size * m[4], f.size * m[8]};
    up = {f.size * m[1], f.size * m[5], f.size * m[9]};
}

// The point in window coordinates through the current matrices and the engine's viewport.
bool project(const Engine &e, const Vec3 &p, double &x, double &y, double &z) {
    GLdouble modelview[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    return gluProject(p.x, p.y, p.z, modelview, projection, e.viewport, &x, &y, &z) == GL_TRUE;
}

// True when the point lies behind the eye (or in its plane), where a projection would
// mirror it onto the screen.
bool behindEye(const Vec3 &p) {
    GLfloat modelview[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const float *m = modelview;
    const float eye[4] = {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]};
    const float *q = projection;
    return q[3] * eye[0] + q[7] * eye[1] + q[11] * eye[2] + q[15] * eye[3] <= 0;
}

// True when nothing drawn so far lies in front of the point at its pixel. A point outside
// the window or the depth range counts as hidden: there is no pixel to read.
bool pointSeen(const Engine &e, const Vec3 &p) {
    double x, y, z;
    if (!project(e, p, x, y, z)) return false;
    if (x < 0 || y < 0 || x >= e.windowWidth || y >= e.windowHeight || z < 0 || z > 1) return false;
    GLfloat depth = 0;
    glReadPixels(static_cast<int>(x), static_cast<int>(y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth >= z;
}

void stepFade(int16_t &level, bool seen, int16_t step) {
    if (seen && level < 255) level = static_cast<int16_t>(level + step);
    if (!seen && level > 0) level = static_cast<int16_t>(level - step);
}

void bindCurrentTexture(const Engine &e, const cFlare &f) {
    const int16_t index = f.textures[f.currentTexture];
    glBindTexture(GL_TEXTURE_2D, textureName(e, index));
}

// The depth test as the flare's mode wants it: only mode 1 tests.
void applyTestMode(int mode) {
    if (mode == 1)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

// The image upright, as particles and objects show it: textures hold their bottom row
// first, so the top corners take t = 1.
void drawSquare(Engine &e, const Vec3 &p, const Vec3 &r, const Vec3 &u) {
    glBegin(GL_QUADS);
        glTexCoord2f(0, 1);
        glVertex3f(p.x - r.x + u.x, p.y - r.y + u.y, p.z - r.z + u.z);
        glTexCoord2f(1, 1);
        glVertex3f(p.x + r.x + u.x, p.y + r.y + u.y, p.z + r.z + u.z);
        glTexCoord2f(1, 0);
        glVertex3f(p.x + r.x - u.x, p.y + r.y - u.y, p.z + r.z - u.z);
        glTexCoord2f(0, 0);
        glVertex3f(p.x - r.x - u.x, p.y - r.y - u.y, p.z - r.z - u.z);
    glEnd();
    e.trianglesDrawn += 2;
}

// One disc as a fan from its centre; the rim closes on its first vertex, so a disc of n
// segments has n triangles.
void drawDisc(const cFlare &f, const Disc &disc, float nx, float ny, float intensity) {
    const float *rgb = disc.flareColour ? f.color : disc.rgb;
    const float bright[4] = {rgb[0], rgb[1], rgb[2], intensity / 2};
    const float dark[4] = {0, 0, 0, 0};
    const float cx = disc.k * nx, cy = disc.k * ny, radius = disc.d * intensity;
    glBegin(GL_TRIANGLE_FAN);
        glColor4fv(f.lensFilled ? bright : dark);
        glVertex2f(cx, cy);
        glColor4fv(f.lensFilled ? dark : bright);
        for (int i = 0; i <= f.lensSegments; ++i) {
            const double a = 2 * pi * i / f.lensSegments;
            glVertex2f(cx + static_cast<float>(std::sin(a)) * radius, cy + static_cast<float>(std::cos(a)) * radius);
        }
    glEnd();
}

// The veil and the discs, in screen space, from the flare's projected position p.
void drawLensPattern(Engine &e, cFlare &f, const Vec3 &p, int mode) {
    const GLint *v = e.viewport;
    double wx, wy, wz;
    if (e.flareModeDenied || v[2] <= 0 || v[3] <= 0 || !project(e, p, wx, wy, wz)) return;
    const float nx = static_cast<float>((wx - v[0]) / v[2] * 2 - 1);
    const float ny = static_cast<float>((wy - v[1]) / v[3] * 2 - 1);
    const float intensity = (1.2f - std::sqrt(nx * nx + ny * ny)) * f.color[3] * f.lensIntensity;
    const ScreenPass pass = beginScreenPass(e, false);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    if (f.veil != 0) {
        glColor4f(f.color[0], f.color[1], f.color[2], f.veil * intensity);
        drawScreenQuad(1, 1, 0, 0);
    }
    // Fewer than three rim vertices make no triangle.
    if (f.lensSet >= 0 && f.lensSet < 6 && f.lensSegments >= 3) {
        for (const std::span<const Disc> discs : {discSets[f.lensSet].first, discSets[f.lensSet].then})
            for (const Disc &disc : discs) {
                if (disc.filled != keep) f.lensFilled = disc.filled != 0;
                drawDisc(f, disc, nx, ny, intensity);
            }
    }
    endScreenPass(pass);
    // The next emission point's square is tested as the flare's mode says.
    applyTestMode(mode);
    glEnable(GL_TEXTURE_2D);
    bindCurrentTexture(e, f);
}

// The square and the lens pattern at one point, with its fade level in mode 2. A point
// behind the eye draws nothing, and in mode 2 fades as a hidden one.
void drawAtPoint(Engine &e, cFlare &f, int mode, FadeTick &tick, const Vec3 &p, int16_t &fade, const Vec3 &right,
                 const Vec3 &up) {
    const bool behind = behindEye(p);
    float visibility = 1;
    if (mode == 2) {
        const bool seen = !behind && pointSeen(e, p);
        if (tick.isDue(f)) stepFade(fade, seen, f.fadeStep);
        visibility = fade / 255.0f;
    }
    if (behind || visibility == 0) return;
    f.color[3] = visibility;
    glColor4fv(f.color);
    drawSquare(e, p, right, up);
    if (f.lensIntensity != 0) drawLensPattern(e, f, p, mode);
}

void drawAttached(Engine &e, cFlare &f, int mode, FadeTick &tick) {
    const cObject *object = e.table.objects.at(f.object);
    if (!object || !object->active || !object->visible) return;
    pushTransform(*object);
    Vec3 right, up;
    cameraAxes(f, right, up);
    for (int i = 0; i < f.pointCount; ++i) {
        const FlarePoint &point = f.points[i];
        // Points naming no group or vertex of the mesh are skipped.
        if (point.group < 0 || point.group >= static_cast<int>(object->groups.size())) continue;
        const MeshGroup &group = object->groups[point.group];
        if (!group.visible || point.vertex < 0 || point.vertex >= static_cast<int>(group.positions.size())) continue;
        const Vec3 &vertex = group.positions[point.vertex];
        const Vec3 &offset = f.offsets[i];
        const Vec3 p{vertex.x + offset.x, vertex.y + offset.y, vertex.z + offset.z};
        drawAtPoint(e, f, mode, tick, p, f.fade[i], right, up);
    }
    glPopMatrix();
}

}  // namespace

cFlare::cFlare(Engine &owner)
    : engine(&owner),
      nextChange(tickAfter(owner.now, 10)),
      nextFade(tickAfter(static_cast<int32_t>(clock::now()), 10)),
      testMode(owner.flareModeAllowed ? 2 : 1) {}

int32_t newFlare(Engine &e, int32_t object) {
    const int slot = e.table.flares.create(e);
    if (slot >= 0) e.table.flares.at(slot)->object = object;
    return slot;
}

bool handleFlareCommand(Engine &e, const char *name, const float args[5], int32_t &result) {
    return runInstanceCommand(flareCommands, e.table.flares.at(truncateToInt(args[0])), name, args, result);
}

void updateFlareTexture(cFlare &f, int32_t now) {
    if (f.changePeriod == 0 || clock::elapsed(static_cast<uint32_t>(f.nextChange), static_cast<uint32_t>(now)) <= 0)
        return;
    f.currentTexture += 1;
    if (f.currentTexture >= f.textureCount) f.currentTexture = 0;
    f.nextChange = tickAfter(now, f.changePeriod);
}

bool drawFlare(Engine &e, cFlare &f) {
    if (!f.active) return false;
    const bool free = f.object == -1;
    if (free && f.testMode != 0 && !pointInFrustum(e, f.position)) return false;
    // Renders into textures and the light-map baker deny the read-back: mode 2 tests as 1.
    const int mode = f.testMode == 2 && e.flareModeDenied ? 1 : f.testMode;
    updateFlareTexture(f, e.now);
    applyTestMode(mode);
    bindCurrentTexture(e, f);
    FadeTick tick{clock::now()};
    if (free) {
        Vec3 right, up;
        cameraAxes(f, right, up);
        drawAtPoint(e, f, mode, tick, f.position, f.fade[0], right, up);
    } else {
        drawAttached(e, f, mode, tick);
    }
    glEnable(GL_DEPTH_TEST);
    return true;
}

void drawFlares(Engine &e) {
    auto &flares = e.table.flares;
    for (int i = 0; i < flares.count; ++i)
        if (cFlare *flare = flares.at(i)) drawFlare(e, *flare);
}

CommandList flareCommandList() { return listCommands(flareCommands); }

namespace {

constexpr GenericCommand flareGenericCommands[] = {
    {kindNew, 4, "cFlare", 1, [](Engine &e, const float *a) { return newFlare(e, truncateToInt(a[0])); }},
    {kindDelete, 7, "cFlare", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.flares, a); }},
    {kindStatus, 4, "cFlare", 1, [](Engine &e, const float *a) { return activeFlag(e.table.flares, a); }},
};

}  // namespace

constinit const ClassRow flareRow{
    .statement = "flare",
    .kind = 5,
    .listRank = 4,
    .generic = flareGenericCommands,
    .commands = handleFlareCommand,
    .commandList = flareCommandList,
    .draws = {{{RenderPass::additive, drawFlares}}},
    .teardown = [](Engine &e) { freeRange(e.table.flares); },
};

}  // namespace tessary
