// Lights. Main thread.
#include "scene/light.h"

#include "core/command_match.h"
#include "core/class_row.h"
#include "core/command_tables.h"
#include "core/engine.h"
#include "scene/object.h"

namespace tessary {

namespace {

// True when a light other than the one in `slot` drives the GL light.
bool drivenByAnother(const Engine &e, int slot, GLenum glLight) {
    // The scan runs over the whole capacity, so its answer does not depend on what count says.
    for (int i = 0; i < e.table.lights.capacity; ++i) {
        const cLight *other = e.table.lights.at(i);
        if (i != slot && other && other->glLight == glLight) return true;
    }
    return false;
}

// Light numbers follow the light count at creation. After deletions of lower slots that
// number can pass GL_LIGHT7 or belong to a light that still exists; such a light drives the
// lowest GL light that no other light drives, so that no two lights ever share one.
GLenum chooseGLLight(const Engine &e, int slot) {
    // The count is read before createLight raises it. With lights in slots 0 and 1 the count is 2
    // and the new light gets GL_LIGHT2; with a count of 8 the number falls past GL_LIGHT7 and the
    // search below decides.
    const GLenum numbered = GL_LIGHT0 + e.table.lights.count;
    if (numbered <= GL_LIGHT7 && !drivenByAnother(e, slot, numbered)) return numbered;
    for (GLenum candidate = GL_LIGHT0; candidate <= GL_LIGHT7; ++candidate)
        if (!drivenByAnother(e, slot, candidate)) return candidate;
    return GL_LIGHT7;  // unreachable: eight slots, eight GL lights
}

// Keeps the colour in the light's own array and sends it to GL from there, with alpha fixed at 1.
// No object is marked as changed, unlike after a move or a switch.
void setColor(const cLight &light, float *stored, GLenum parameter, const float *a) {
    stored[0] = a[0];
    stored[1] = a[1];
    stored[2] = a[2];
    stored[3] = 1;
    glLightfv(light.glLight, parameter, stored);
}

using LightHandler = void (*)(cLight &, const float *a);

struct LightCommand {
    const char *keyword;
    uint8_t args;  // how many of a1, a2, ... it reads
    LightHandler run;
};

// Handlers see the arguments after the slot, so a[0] is a1. A free light's position has its z
// negated: 1, 2, 3 is stored as 1, 2, -3, while a light with an object takes z as given. Exponent,
// cutoff, attenuation and direction go straight to GL without a copy in the light.
constexpr LightCommand lightCommands[] = {
    {"active", 1, [](cLight &l, const float *a) { setLightOn(l, a[0] != 0); }},
    {"diffuse", 3, [](cLight &l, const float *a) { setColor(l, l.diffuse, GL_DIFFUSE, a); }},
    {"ambient", 3, [](cLight &l, const float *a) { setColor(l, l.ambient, GL_AMBIENT, a); }},
    {"specular", 3, [](cLight &l, const float *a) { setColor(l, l.specular, GL_SPECULAR, a); }},
    {"position", 3, [](cLight &l, const float *a) { setLightPosition(l, a[0], a[1], l.object == -1 ? -a[2] : a[2]); }},
    {"object", 1, [](cLight &l, const float *a) { l.object = truncateToInt(a[0]); }},
    {"exponent", 1, [](cLight &l, const float *a) { glLightf(l.glLight, GL_SPOT_EXPONENT, a[0]); }},
    {"cutoff", 1, [](cLight &l, const float *a) { glLightf(l.glLight, GL_SPOT_CUTOFF, a[0]); }},
    {"attenuation", 1, [](cLight &l, const float *a) { glLightf(l.glLight, GL_CONSTANT_ATTENUATION, a[0]); }},
    {"direction", 3, [](cLight &l, const float *a) {
         const GLfloat direction[3] = {a[0], a[1], a[2]};
         glLightfv(l.glLight, GL_SPOT_DIRECTION, direction);
     }},
};

}  // namespace

// Takes the lowest empty slot and returns it, or -1 when all are occupied. The light starts
// switched off.
int createLight(Engine &e) {
    auto &lights = e.table.lights;
    int slot = -1;
    for (int i = 0; i < lights.capacity && slot < 0; ++i)
        if (!lights.at(i)) slot = i;
    if (slot < 0) return -1;
    auto light = std::make_unique<cLight>();
    light->engine = &e;
    light->glLight = chooseGLLight(e, slot);
    // GL keeps a light's parameters after glDisable, so a GL light taken over from a deleted one
    // would otherwise still have the old colours and position.
    glLightfv(light->glLight, GL_AMBIENT, light->ambient);
    glLightfv(light->glLight, GL_DIFFUSE, light->diffuse);
    glLightfv(light->glLight, GL_SPECULAR, light->specular);
    glLightfv(light->glLight, GL_POSITION, light->glPosition);
    // This is state of the whole light model, not of one light.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glDisable(light->glLight);
    lights.slots[slot] = std::move(light);
    // Filling a gap leaves the count alone: with a count of 3, slot 1 keeps it at 3 and slot 3
    // makes it 4.
    if (slot >= lights.count) lights.count = slot + 1;
    return slot;
}

// Returns 0 only for a slot outside the range; an empty slot inside it still gives 1.
int deleteLight(Engine &e, int slot) {
    auto &lights = e.table.lights;
    if (slot < 0 || slot >= lights.capacity) return 0;
    if (cLight *light = lights.at(slot)) {
        light->on = false;
        glDisable(light->glLight);
        // Shadow volumes cast by this light go with it.
        markAllObjectsChanged(e);
    }
    lights.remove(slot);
    return 1;
}

// Also runs from placeLights for lights that follow an object, so objects are marked as changed
// only when the coordinates differ. The GL call is made regardless, because GL transforms the
// position by the modelview matrix current at that moment.
void setLightPosition(cLight &light, float x, float y, float z) {
    // Must be compared before the new position overwrites the old one.
    const bool moved = light.position.x != x || light.position.y != y || light.position.z != z;
    light.position = {x, y, z};
    light.glPosition[0] = x;
    light.glPosition[1] = y;
    light.glPosition[2] = z;
    // A w of 1 makes it a positional light; 0 would make it directional.
    light.glPosition[3] = 1;
    glLightfv(light.glLight, GL_POSITION, light.glPosition);
    if (moved) markAllObjectsChanged(*light.engine);
}

void setLightOn(cLight &light, bool on) {
    light.on = on;
    if (on)
        glEnable(light.glLight);
    else
        glDisable(light.glLight);
    markAllObjectsChanged(*light.engine);
}

// Sends positions anew under the current modelview matrix, which therefore has to hold the view
// already.
void placeLights(Engine &e) {
    const auto &lights = e.table.lights;
    for (int i = 0; i < lights.count; ++i) {
        cLight *light = lights.at(i);
        if (!light) continue;
        if (light->object == -1) {
            glLightfv(light->glLight, GL_POSITION, light->glPosition);
            continue;
        }
        // A light whose object slot is empty keeps its last position.
        const cObject *object = e.table.objects.at(light->object);
        // The object's coordinates are passed on without the z negation that the position command
        // applies to free lights. A hidden or inactive object leaves its light untouched.
        if (object && object->visible && object->active)
            setLightPosition(*light, object->position.x, object->position.y, object->position.z);
    }
}

// An empty slot accepts any name and does nothing; false means that the light exists but no
// keyword matched. The result is 0 in every case.
bool handleLightCommand(Engine &e, const char *name, const float args[5], int32_t &result) {
    result = 0;
    cLight *light = e.table.lights.at(truncateToInt(args[0]));
    if (!light) return true;
    const LightCommand *command = matchCommand(lightCommands, name);
    if (!command) return false;
    command->run(*light, args + 1);
    return true;
}

CommandList lightCommandList() { return listCommands(lightCommands); }

namespace {

// A light, free (a1 = -1) or following object a1.
int32_t newLight(Engine &e, const float *a) {
    // The slot is checked first, since a full table gives -1 and there is no light to attach.
    const int slot = createLight(e);
    if (slot >= 0) e.table.lights.at(slot)->object = truncateToInt(a[0]);
    return slot;
}

// Every light goes out and is freed.
void deleteAllLights(Engine &e) {
    auto &lights = e.table.lights;
    // The GL lights have to go out before the range is freed, because their numbers are stored in
    // the lights.
    for (int i = 0; i < lights.capacity; ++i)
        if (const cLight *light = lights.at(i)) glDisable(light->glLight);
    freeRange(lights);
}

constexpr GenericCommand lightGenericCommands[] = {
    {kindNew, 3, "cLight", 1, newLight},
    {kindDelete, 6, "cLight", 1, [](Engine &e, const float *a) { return deleteLight(e, truncateToInt(a[0])); }},
    {kindStatus, 3, "cLight", 1, [](Engine &e, const float *a) {
         const cLight *light = e.table.lights.at(truncateToInt(a[0]));
         return light && light->on ? 1 : 0;
     }},
};

}  // namespace

constinit const ClassRow lightRow{
    .statement = "light",
    .kind = 6,
    .listRank = 1,
    .generic = lightGenericCommands,
    .commands = handleLightCommand,
    .commandList = lightCommandList,
    .draws = {{{RenderPass::lights, placeLights}}},
    .teardown = deleteAllLights,
};

}  // namespace tessary
