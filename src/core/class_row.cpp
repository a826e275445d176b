// The walks over the class rows: per-frame hooks, clean-up and the mesh objects' hooks.
// Main thread.
#include "core/class_row.h"

#include <cstdio>
#include <cstdlib>

namespace tessary {

const ClassRow *classRowOfKind(uint8_t kind) {
    for (const ClassRow *row : classRows())
        if (row->kind == kind) return row;
    return nullptr;
}

const ObjectHooks &objectHooks() {
    static const ObjectHooks *const hooks = [] {
        for (const ClassRow *row : classRows())
            if (row->objects) return row->objects;
        // A fault of the build, not of any input: every test run stops here.
        std::fputs("tessary: the table of classes has no class of mesh objects\n", stderr);
        std::abort();
    }();
    return *hooks;
}

void updateClasses(Engine &e) {
    for (const ClassRow *row : classRows())
        if (row->update) row->update(e);
}

void drawClasses(Engine &e, RenderPass pass) {
    for (const ClassRow *row : classRows())
        for (const PassHook &hook : row->draws)
            if (hook.pass == pass) hook.draw(e);
}

void presentClasses(Engine &e) {
    for (const ClassRow *row : classRows())
        if (row->presented) row->presented(e);
}

void tearDownClasses(Engine &e) {
    for (const ClassRow *row : classRows())
        if (row->teardown) row->teardown(e);
}

}  // namespace tessary
