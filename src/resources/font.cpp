// Bitmap font loading, text drawing and the statistics line. Main thread; the font's
// texture lives in the texture table, its glyph and kerning tables in the Engine.
#include "resources/font.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/data_file.h"
#include "core/engine.h"
#include "core/gl.h"
#include "platform/platform.h"
#include "resources/font_file.h"
#include "resources/texture.h"

namespace tessary {

namespace {

// The kerning amount between two adjacent characters, 0 when no pair names them.
int kerningAmount(const std::vector<KerningPair> &kerning, signed char first, signed char second) {
    for (const KerningPair &pair : kerning)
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
    if (readDataFile(dataFilePath(engine, "FONT", "fnt"), fontFileLimit, bytes))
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
    // The quads lie in the plane z = 0 of the translated text: a depth of their own would
    // add to the translation's.
    glBegin(GL_QUADS);
    layoutText(engine.glyphs, engine.kerning, text, [&](const Glyph &glyph, int64_t pen) {
        const double left = static_cast<double>(pen + glyph.xoffset), top = glyph.yoffset;
        const double right = left + glyph.width, bottom = top + glyph.height;
        const float s0 = glyph.x * toS, s1 = (glyph.x + glyph.width) * toS;
        const float t0 = (height - glyph.y) * toT, t1 = (height - glyph.y - glyph.height) * toT;
        glTexCoord2f(s0, t0);
        glVertex2d(left, top);
        glTexCoord2f(s1, t0);
        glVertex2d(right, top);
        glTexCoord2f(s1, t1);
        glVertex2d(right, bottom);
        glTexCoord2f(s0, t1);
        glVertex2d(left, bottom);
        engine.trianglesDrawn += 2;
    });
    glEnd();
    glPopMatrix();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void drawLabel(Engine &engine, const Vec3 &point, float scale, const char *text, float r, float g, float b, float a) {
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const Vec3 eye{m[0] * point.x + m[4] * point.y + m[8] * point.z + m[12],
                   m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13],
                   m[2] * point.x + m[6] * point.y + m[10] * point.z + m[14]};
    glPushMatrix();
    glLoadIdentity();
    // In eye coordinates y points up the screen, and the glyphs grow downwards from the pen.
    drawText(engine, eye.x, eye.y, eye.z, scale, -scale, text, r, g, b, a);
    glPopMatrix();
}

int64_t layoutText(const std::vector<Glyph> &glyphs, const std::vector<KerningPair> &kerning, const char *text,
                   const std::function<void(const Glyph &, int64_t pen)> &visit) {
    int64_t pen = 0;
    for (const char *c = text; *c; ++c) {
        // Codes above 127 are negative here and match no glyph.
        const signed char code = static_cast<signed char>(*c);
        for (const Glyph &glyph : glyphs) {
            if (glyph.id != code) continue;
            visit(glyph, pen);
            pen += glyph.xadvance;
            if (c[1] != '\0') pen += kerningAmount(kerning, code, static_cast<signed char>(c[1]));
        }
    }
    return pen;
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
