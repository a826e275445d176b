// Stencil CSG: operand marks, the surfaces of each combination found by depth and stencil,
// drawn as their objects, and the commands.
// Main thread, GL context current for drawing.
#include "scene/csg.h"

#include <array>
#include <vector>

#include "core/class_row.h"
#include "core/command_tables.h"
#include "core/engine.h"
#include "core/gl.h"
#include "effects/instance_command.h"
#include "scene/object.h"
#include "scene/object_render.h"

namespace tessary {

namespace {

// Stencil bits while the combinations are worked out. Bit 0 holds the parity of one
// operand's surfaces in front of a depth laid by the other; bits 1..7 mark which operand
// surface shows at a pixel, a mark for each surface of each combination of the frame, so
// that the depth of every surface found so far can be laid again.
constexpr GLuint parityBit = 0x01, markBits = 0xFE;
constexpr size_t maxCombinations = 63;  // two marks each: 2, 4, .. 252

// One surface of a combination: the faces of `shown` that `face` selects (GL_CCW its front
// faces, GL_CW its back faces) where they lie inside `other`, or outside it.
struct Surface {
    cObject *shown;
    GLenum face;
    cObject *other;
    bool inside;
    GLuint mark;  // its stencil value, within markBits
};

// Intersection: B's front faces inside A, and A's front faces inside B. Carving: A's back
// faces inside B (the walls of the hole), and B's front faces outside A.
std::array<Surface, 2> surfacesOf(const cCSG &csg, cObject &a, cObject &b, GLuint firstMark) {
    if (csg.intersect) return {{{&b, GL_CCW, &a, true, firstMark}, {&a, GL_CCW, &b, true, firstMark + 2}}};
    return {{{&a, GL_CW, &b, true, firstMark}, {&b, GL_CCW, &a, false, firstMark + 2}}};
}

// The faces of the object that `face` selects, the others culled.
void drawSelectedFaces(Engine &e, cObject &object, GLenum face) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(face);
    drawObjectShape(e, object);
}

// Marks the pixels where the surface shows in front of every surface found so far (whose
// depth the buffer holds): its nearest selected faces are laid into the depth buffer,
// the other operand's faces in front of them flip the parity bit, and where the parity
// says inside (odd) or outside (even) the mark is written. Leaves the parity bits clear
// and the surface's depth laid also where it does not show.
void markSurface(Engine &e, const Surface &s) {
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    drawSelectedFaces(e, *s.shown, s.face);
    glEnable(GL_STENCIL_TEST);
    glDepthMask(GL_FALSE);
    glStencilFunc(GL_ALWAYS, 0, 0);
    glStencilMask(parityBit);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    glDisable(GL_CULL_FACE);
    // The other operand's faces in the plane of the shown face count as in front of it, at
    // every pixel alike: whether the material just behind the shown face lies inside the
    // other operand then decides (operands standing on one floor share its plane).
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0, -4);
    drawObjectShape(e, *s.other);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // The mark is even: its parity bit is 0, which the test compares with.
    glStencilFunc(s.inside ? GL_NOTEQUAL : GL_EQUAL, s.mark, parityBit);
    glStencilMask(markBits);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glDepthFunc(GL_EQUAL);
    drawSelectedFaces(e, *s.shown, s.face);
    glStencilMask(parityBit);
    glClear(GL_STENCIL_BUFFER_BIT);
}

// Calls draw for each found surface, with the stencil test passing where its mark stands.
template <typename Draw>
void drawWhereMarked(const std::vector<Surface> &found, Draw draw) {
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    for (const Surface &s : found) {
        glStencilFunc(GL_EQUAL, s.mark, markBits);
        draw(s);
    }
}

// The depth buffer from scratch: the depth of every found surface where its mark stands,
// so that no depth laid by a surface where it does not show is left.
void layFoundSurfaces(Engine &e, const std::vector<Surface> &found) {
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LESS);
    drawWhereMarked(found, [&e](const Surface &s) { drawSelectedFaces(e, *s.shown, s.face); });
}

// Each found surface drawn as its object, where its mark stands, on its own depth.
void drawFoundSurfaces(Engine &e, const std::vector<Surface> &found) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glDepthFunc(GL_LEQUAL);
    drawWhereMarked(found, [&e](const Surface &s) {
        s.shown->frontFace = static_cast<int32_t>(s.face);
        drawObject(e, *s.shown, 0);
    });
}

// The fields of an operand that the combinations change while they draw.
struct OperandState {
    cObject *object;
    int32_t frontFace;
    bool cullTest, depthWrite, active;
    explicit OperandState(cObject &o)
        : object(&o), frontFace(o.frontFace), cullTest(o.cullTest), depthWrite(o.depthWrite), active(o.active) {}
    void restore() const {
        object->frontFace = frontFace;
        object->cullTest = cullTest;
        object->depthWrite = depthWrite;
        object->active = active;
    }
};

// The combinations need every triangle of an operand, from both sides: lists culled for
// the eye are made whole again in its next draw. B shows only through its combination.
void takeOperands(cObject &a, cObject &b, std::vector<OperandState> &saved) {
    saved.emplace_back(a);
    saved.emplace_back(b);
    for (cObject *o : {&a, &b}) {
        o->cullTest = false;
        o->depthWrite = true;
        for (const MeshGroup &group : o->groups)
            for (const FaceSet &set : group.faceSets)
                if (set.drawCount != set.triangleCount) o->update = true;
    }
    b.active = true;
}

// ---- Commands ----

constexpr InstanceCommand<cCSG> csgCommands[] = {
    {"active", 0, [](cCSG &c, const float *) {
         if (c.objectA >= 0) activateCsg(c);
     }},
    {"settings", 3, [](cCSG &c, const float *a) {
         c.active = false;
         c.objectA = int16_t(truncateToInt(a[0]));
         c.objectB = truncateToInt(a[1]);
         c.intersect = flag(a[2]);
     }},
    {"opmode", 1, [](cCSG &c, const float *a) { c.intersect = flag(a[0]); }},
    {"object1", 1, [](cCSG &c, const float *a) { c.objectA = truncateToInt(a[0]); }},
    {"object2", 1, [](cCSG &c, const float *a) { c.objectB = truncateToInt(a[0]); }},
};

}  // namespace

int createCsg(Engine &e, int a, int b) { return e.table.csgs.create(e, int16_t(a), b); }

bool activateCsg(cCSG &csg) {
    auto &objects = csg.engine->table.objects;
    cObject *a = objects.at(csg.objectA), *b = objects.at(csg.objectB);
    if (!a || !b) return false;
    a->csgOperand = b->csgOperand = true;
    // Their drawn triangles may have been culled for the eye; the combination needs all of
    // them, and from both sides.
    a->update = b->update = true;
    csg.active = true;
    return true;
}

int deleteCsg(Engine &e, int slot) {
    auto &csgs = e.table.csgs;
    if (slot < 0 || slot >= csgs.capacity) return 0;
    if (cCSG *csg = csgs.at(slot)) {
        csg->active = false;
        // Back in the ordinary pass, the operands are culled for the eye again.
        for (int32_t operand : {csg->objectA, csg->objectB})
            if (cObject *object = e.table.objects.at(operand)) {
                object->csgOperand = false;
                object->update = true;
            }
    }
    csgs.remove(slot);
    return 1;
}

void drawCsgs(Engine &e) {
    if (!e.stencilBuffer) return;
    // The active combinations whose operands exist (an empty operand slot skips one).
    struct Combination {
        const cCSG *csg;
        cObject *a, *b;
    };
    std::vector<Combination> combinations;
    const auto &csgs = e.table.csgs;
    for (int i = 0; i < csgs.count && combinations.size() < maxCombinations; ++i) {
        const cCSG *csg = csgs.at(i);
        if (!csg || !csg->active) continue;
        cObject *a = e.table.objects.at(csg->objectA), *b = e.table.objects.at(csg->objectB);
        if (a && b) combinations.push_back({csg, a, b});
    }
    if (combinations.empty()) return;

    std::vector<OperandState> saved;
    std::vector<Surface> found;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ENABLE_BIT |
                 GL_POLYGON_BIT | GL_SCISSOR_BIT | GL_LIGHTING_BIT);
    // Clears stay inside this view: in stereo the other eye keeps its half.
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glStencilMask(~0u);
    glClear(GL_STENCIL_BUFFER_BIT);
    for (const Combination &c : combinations) {
        takeOperands(*c.a, *c.b, saved);
        for (const Surface &s : surfacesOf(*c.csg, *c.a, *c.b, GLuint(2 * found.size() + 2))) {
            markSurface(e, s);
            found.push_back(s);
            layFoundSurfaces(e, found);
        }
    }
    drawFoundSurfaces(e, found);
    // The shadows count from 0.
    glStencilMask(~0u);
    glClear(GL_STENCIL_BUFFER_BIT);
    glPopAttrib();
    for (auto state = saved.rbegin(); state != saved.rend(); ++state) state->restore();
}

bool handleCsgCommand(Engine &e, const char *name, const float args[5], int32_t &result) {
    return runInstanceCommand(csgCommands, e.table.csgs.at(truncateToInt(args[0])), name, args, result);
}

CommandList csgCommandList() { return listCommands(csgCommands); }

namespace {

// Every combination ends and gives its operands back to the ordinary pass.
void deleteAllCsgs(Engine &e) {
    for (int i = 0; i < e.table.csgs.capacity; ++i) deleteCsg(e, i);
    e.table.csgs.count = 0;
}

constexpr GenericCommand csgGenericCommands[] = {
    {kindNew, 10, "cCSG", 2, [](Engine &e, const float *a) { return createCsg(e, truncateToInt(a[0]), truncateToInt(a[1])); }},
    {kindDelete, 5, "cCSG", 1, [](Engine &e, const float *a) { return deleteCsg(e, truncateToInt(a[0])); }},
    {kindStatus, 11, "cCSG", 1, [](Engine &e, const float *a) { return activeFlag(e.table.csgs, a); }},
};

}  // namespace

constinit const ClassRow csgRow{
    .statement = "csg",
    .kind = 14,
    .listRank = 3,
    .generic = csgGenericCommands,
    .commands = handleCsgCommand,
    .commandList = csgCommandList,
    .draws = {{{RenderPass::combinations, drawCsgs}}},
    .teardown = deleteAllCsgs,
};

}  // namespace tessary
