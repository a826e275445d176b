// Bitmap font loading, text drawing and the statistics line. Main thread; the font's
// texture lives in the texture table, its glyph and kerning tables in the Engine.
#include "resources/font.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/engine.h"
#include "core/gl.h"
#include "platform/platform.h"
#include "resources/file_bytes.h"
#include "resources/font_file.h"
#include "resources/texture.h"

namespace tessary {

namespace {

// The kerning amount between two adjacent characters, 0 when no pair names them.
int kerningAmount(const Engine &engine, signed char first, signed char second) {
    for (const KerningPair &pair : engine.kerning)
        if (pair.first == first && pair.second == second) return pair.amount;
    return 0;
}

}  // namespace

void loadFont(Engine &engine) {
    platform::makeCurrent(engine.window, engine.glContext);
    const bool wasRunning = engine.running;
    engine.running = false;
    // Only the font's own entry is freed: "swaptex" may have moved another texture's name
    // onto its index.
    const TextureEntry &old = engine.textures[engine.fontTexture];
    if (old.loaded && std::strcmp(old.name, "FONT") == 0) {
        freeTexture(engine, engine.fontTexture);
        engine.fontTexture = 0;
        engine.glyphs.clear();
        engine.kerning.clear();
    }
    engine.fontTexture = loadTexture(engine, "FONT", GL_CLAMP);
    std::vector<uint8_t> bytes;
    if (readFileBytes(dataFilePath(engine, "FONT", "fnt"), bytes))
        readFontFile(bytes.data(), bytes.size(), engine.glyphs, engine.kerning);
    engine.running = wasRunning;
}

void drawText(Engine &engine, float x, float y, float z, float scaleX, float scaleY, const char *text, float r,
              float g, float b, float a) {
    if (engine.glyphs.empty()) return;
    platform::makeCurrent(engine.window, engine.glContext);
    const TextureEntry &font = engine.textures[engine.fontTexture];
    glPushMatrix();
    glBindTexture(GL_TEXTURE_2D, font.glName);
    glColor4f(r, g, b, a);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glTranslatef(x, y, z);
    glScalef(scaleX, scaleY, 1);
    // Texel coordinates from the image's top-left; the image is stored bottom row first.
    const int width = font.width, height = font.height;
    const float toS = width > 0 ? 1.0f / width : 0, toT = height > 0 ? 1.0f / height : 0;
    const int vertexZ = static_cast<int>(z);
    int pen = 0;
    glBegin(GL_QUADS);
    for (const char *c = text; *c; ++c) {
        // Codes above 127 are negative here and match no glyph.
        const signed char code = static_cast<signed char>(*c);
        for (const Glyph &glyph : engine.glyphs) {
            if (glyph.id != code) continue;
            const int left = pen + glyph.xoffset, top = glyph.yoffset;
            const int right = left + glyph.width, bottom = top + glyph.height;
            const float s0 = glyph.x * toS, s1 = (glyph.x + glyph.width) * toS;
            const float t0 = (height - glyph.y) * toT, t1 = (height - glyph.y - glyph.height) * toT;
            glTexCoord2f(s0, t0);
            glVertex3i(left, top, vertexZ);
            glTexCoord2f(s1, t0);
            glVertex3i(right, top, vertexZ);
            glTexCoord2f(s1, t1);
            glVertex3i(right, bottom, vertexZ);
            glTexCoord2f(s0, t1);
            glVertex3i(left, bottom, vertexZ);
            pen += glyph.xadvance;
            engine.trianglesDrawn += 2;
            if (c[1] != '\0') pen += kerningAmount(engine, code, static_cast<signed char>(c[1]));
        }
    }
    glEnd();
    glPopMatrix();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void drawStatistics(Engine &engine) {
    char line[64];
    std::snprintf(line, sizeof line, "%d @%d", engine.trianglesDrawn, engine.fps);
    drawText(engine, 10, 10, 0, 0.6f, 0.6f, line, 1, 1, 1, 1);
    if (!engine.stereo) return;
    std::snprintf(line, sizeof line, "Eye %.2f Len %.2f", engine.stereoEyeAngle, engine.stereoEyeOffset);
    drawText(engine, 10, 45, 0, 0.6f, 0.6f, line, 1, 1, 1, 1);
}

}  // namespace tessary
