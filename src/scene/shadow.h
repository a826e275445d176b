// cShadow: the stencil shadow of one object's mesh from every light. The silhouette edges of
// the mesh as each light sees it are extruded away from the light into a volume, recorded
// in a display list and counted into the stencil buffer; one screen quad then darkens every
// pixel whose count is not zero. Volumes are counted in front of the scene (depth pass);
// one the near plane may cut is closed by caps, the mesh's triangles facing the light and
// the same moved away, and counted behind the scene (depth fail), so that the camera may
// stand inside it.
// Main thread, GL context current. Owned by the object table's cShadow range (slots
// 0..198); each shadow owns its display list. The neighbours of the mesh belong to the
// mesh object's face sets.
#pragma once

#include <cstdint>

#include "core/gl.h"

namespace tessary {

struct ClassRow;
struct Engine;
struct MeshGroup;

struct cShadow {
    explicit cShadow(Engine &owner) : engine(&owner) {}
    ~cShadow();  // deletes the display lists
    cShadow(const cShadow &) = delete;
    cShadow &operator=(const cShadow &) = delete;

    Engine *engine;                   // owner
    bool allLights = false;           // lights cast also while switched off ("nolight")
    bool active = false;              // the shadow is drawn
    bool singlePass = false;          // only the volume's front faces are counted ("volume")
    int32_t meshObject = -1;          // slot of the cObject whose mesh casts the shadow
    int32_t placementObject = -1;     // slot of the cObject whose placement positions the volume
    int32_t length = 100;             // extrusion factor of the volume
    GLuint displayList = 0;           // the recorded sides of the volume, 0 none
    GLuint capList = 0;               // the caps that close it, recorded when a view first needs them
    bool capsRecorded = false;        // capList belongs to the current sides
    float color[4] = {0, 0, 0, 0.6f};  // shade quad colour, RGBA
};

// A shadow in the first empty slot 0..198 placed by object p, cast by the mesh of object m
// (of p when m is negative); its neighbours are built at once. The slot, or -1 when full.
int createShadow(Engine &engine, int placement, int mesh);
// Builds the neighbours of every face set of the mesh object, then the volume.
void prepareShadow(cShadow &shadow);
// When active: records the sides of the volume from every light into its display list; the
// caps follow when a view needs them. Without its objects the shadow keeps no list.
void buildVolume(cShadow &shadow);
// The neighbours of every face set of the group: across each edge, the triangle of the same
// set that has an edge with the same end positions in reverse order (compared exactly);
// where several have, the one with the highest index, as a search over every pair of
// triangles leaves it. Close to linear time.
void buildNeighbours(MeshGroup &group);

// The frame's shadow block: every shadow's volume counted into the stencil buffer, then
// one shade quad in the colour of the shadow in the highest occupied slot. Expects the
// opaque objects drawn; leaves depth writes and 2D texturing on, smooth shading, lighting
// off. Draws nothing without a stencil buffer.
void drawShadows(Engine &engine);

// The shadow commands: args[0] is the slot, args[1..4] a1..a4. An empty slot accepts any
// name and does nothing; otherwise false when the name holds no keyword of the table.
bool handleShadowCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// The class's row in the engine's table of classes.
extern const ClassRow shadowRow;

}  // namespace tessary
