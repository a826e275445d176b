// cObject construction and release. Main thread.
#include "scene/object.h"

#include "core/engine.h"

namespace tessary {

cObject::cObject(Engine &owner)
    : matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, primitive(owner.defaultPrimitive), engine(&owner) {}

cObject::~cObject() = default;

}  // namespace tessary
