// Object rendering: an object's face sets drawn from buffer objects with their materials,
// textures, light maps, environment and cube maps, and the dot3, specular and emboss passes.
// Main thread, GL context current.
#pragma once

namespace tessary {

struct Engine;
struct cObject;
struct MeshGroup;
struct FaceSet;

// Pass 0 draws the face sets that are not transparent, pass 1 the transparent ones.
// Expects the vertex, normal and texture-coordinate arrays and 2D texturing enabled and
// blending off. Leaves 2D texturing on, blending and alpha test off, depth writes on and
// unit 0 active with GL_MODULATE. False when the object is inactive or unseen.
bool drawObject(Engine &engine, cObject &object, int pass);
// Pass 0 of every object that is not a CSG operand, and pass 1 of objects with transparent sets.
void drawOpaqueObjects(Engine &engine);
void drawTransparentSets(Engine &engine);
// Every drawn triangle of every face set once, with the object's placement and draw-time
// scale and no state of its own: the shape that depth and stencil passes count. Re-runs the
// visibility test when the object changed. False when the object is inactive or unseen.
bool drawObjectShape(Engine &engine, cObject &object);
// The textured draw of one face set, with the group's arrays already pointed at.
void drawFaceSet(Engine &engine, cObject &object, MeshGroup &group, FaceSet &set);
// The reduced, unlit draw of the glow effect with the texture of one role: 1 environment,
// 2 light map, 3 bump, 4 normal map, any other value the base texture.
bool drawObjectFlat(Engine &engine, cObject &object, int textureRole);

// The corners of a face set drawn with its light map, in a buffer that its draws use from
// then on, so that the many sample views of a bake do not send them again each time. Only
// while the corners and vertices stay as they are: deleteCornerBuffer before they change.
void createCornerBuffer(const MeshGroup &group, FaceSet &set);
void deleteCornerBuffer(FaceSet &set);

}  // namespace tessary
