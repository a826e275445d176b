// The walks over the class rows: per-frame hooks and clean-up. Main thread.
#include "core/class_row.h"

namespace tessary {

const ClassRow *classRowOfKind(uint8_t kind) {
    for (const ClassRow *row : classRows())
        if (row->kind == kind) return row;
    return nullptr;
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
