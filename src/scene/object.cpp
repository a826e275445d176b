// cObject construction and release. Main thread.
#include "scene/object.h"

#include "core/engine.h"

namespace tessary {

cObject::cObject(Engine &owner)
    : matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, primitive(owner.defaultPrimitive), engine(&owner) {}

cObject::~cObject() = default;

int loadObject(Engine &engine, const std::string &) { return engine.table.objects.create(engine); }

int deleteObject(Engine &engine, int slot) {
    engine.table.objects.remove(slot);
    return 1;
}

void rebuildMatrix(cObject &) {}

void pushTransform(const cObject &) { glPushMatrix(); }

void computeNormals(cObject &) {}

void refreshBuffers(cObject &, int) {}

void scaleMesh(cObject &, float, float, float) {}

}  // namespace tessary
