// Stencil CSG: operand marks, the inside passes, the combination and the commands.
// Main thread, GL context current for drawing.
#include "scene/csg.h"

#include "core/command_tables.h"
#include "core/engine.h"
#include "core/gl.h"
#include "effects/instance_command.h"
#include "scene/object.h"
#include "scene/object_render.h"

namespace tessary {

namespace {

// Draws the faces of X that `face` selects (as X's front face, back faces culled) where
// the parity of Y's surfaces in front of them passes `test`: odd for GL_NOTEQUAL (inside
// Y), even for GL_EQUAL (outside Y). Counting leaves the stencil at 0 again for closed
// convex operands, since every pixel drawn counts one down.
void insidePass(Engine &e, cObject &x, cObject &y, GLenum face, GLenum test) {
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // The depth of X's selected faces.
    x.depthWrite = true;
    x.frontFace = static_cast<int32_t>(face);
    drawObject(e, x, 0);
    // Y's front faces in front of that depth count up, its back faces down.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    y.frontFace = GL_CCW;
    y.depthWrite = false;
    drawObject(e, y, 0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    y.frontFace = GL_CW;
    drawObject(e, y, 0);
    // X's colour where the parity passes.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(test, 0, 1);
    glDisable(GL_DEPTH_TEST);
    x.depthWrite = true;
    y.depthWrite = true;
    x.frontFace = static_cast<int32_t>(face);
    drawObject(e, x, 0);
    glDisable(GL_STENCIL_TEST);
}

// The fields of an operand that the combination changes while it draws.
struct OperandState {
    int32_t frontFace;
    bool cullTest, depthWrite;
    explicit OperandState(const cObject &o) : frontFace(o.frontFace), cullTest(o.cullTest), depthWrite(o.depthWrite) {}
    void restore(cObject &o) const {
        o.frontFace = frontFace;
        o.cullTest = cullTest;
        o.depthWrite = depthWrite;
    }
};

// Intersection: B's front faces inside A, then A's front faces inside B. Carving: A's back
// faces inside B (the walls of the hole), then B's front faces outside A. Between the two
// passes the depth buffer is reset to the second pass's object.
void drawCsg(Engine &e, const cCSG &csg, cObject &a, cObject &b) {
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_BACK, GL_FILL);
    glCullFace(GL_BACK);
    const OperandState savedA(a), savedB(b);
    a.cullTest = b.cullTest = false;
    b.active = true;

    cObject &first = csg.intersect ? b : a, &second = csg.intersect ? a : b;
    insidePass(e, first, second, csg.intersect ? GL_CCW : GL_CW, GL_NOTEQUAL);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    drawObject(e, second, 0);
    glDepthFunc(GL_LESS);
    insidePass(e, second, first, GL_CCW, csg.intersect ? GL_NOTEQUAL : GL_EQUAL);

    savedA.restore(a);
    savedB.restore(b);
    b.active = false;
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT, GL_FILL);
    glCullFace(GL_BACK);
}

// ---- Commands ----

bool flag(float value) { return truncateToInt(value) != 0; }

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
    const auto &csgs = e.table.csgs;
    for (int i = 0; i < csgs.count; ++i) {
        const cCSG *csg = csgs.at(i);
        if (!csg || !csg->active) continue;
        // An empty operand slot skips the combination.
        cObject *a = e.table.objects.at(csg->objectA), *b = e.table.objects.at(csg->objectB);
        if (!a || !b) continue;
        // The shadows' counts, and a concave operand's odd counts, would flip the parity
        // tests: each combination counts from 0.
        glClear(GL_STENCIL_BUFFER_BIT);
        drawCsg(e, *csg, *a, *b);
    }
}

bool handleCsgCommand(Engine &e, const char *name, const float args[5], int32_t &result) {
    return runInstanceCommand(csgCommands, e.table.csgs.at(truncateToInt(args[0])), name, args, result);
}

CommandList csgCommandList() { return listCommands(csgCommands); }

}  // namespace tessary
