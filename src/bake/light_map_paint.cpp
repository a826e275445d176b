// Painting light maps and keeping them as PNG files. Main thread for the painting.
#include "bake/light_map_paint.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <png.h>

#include "bake/light_map_layout.h"
#include "core/engine.h"
#include "core/gl.h"
#include "resources/png_writer.h"

namespace tessary {

namespace {

// PNG compression of the light maps kept in memory, and of the files written: zlib's fastest
// and best.
constexpr int keptCompression = 1, savedCompression = 9;

struct Corner {
    int32_t x, y;  // pixels in the light map
};

// Every triangle and its pieces, coarse ones first, in the sample colours at its corners.
void drawPaintedTriangles(const std::vector<int32_t> &corners, const uint8_t *colour, int32_t depth) {
    const size_t n = corners.size() / cornerValuesPerTriangle;
    const auto midpoint = [](const Corner &a, const Corner &b) { return Corner{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    glBegin(GL_TRIANGLES);
    for (size_t j = 0; j < n; ++j) {
        const int32_t *c = &corners[j * cornerValuesPerTriangle];
        subdivide(Corner{c[0], c[1]}, Corner{c[4], c[5]}, Corner{c[8], c[9]}, depth, midpoint,
                  [&](const Corner &a, const Corner &b, const Corner &d) {
                      for (const Corner *corner : {&a, &b, &d}) {
                          glColor3ubv(colour);
                          glVertex2i(corner->x, corner->y);
                          colour += 3;
                      }
                  });
    }
    glEnd();
}

}  // namespace

void paintLightMap(const Engine &e, const std::vector<int32_t> &corners, const uint8_t *samples, int32_t depth,
                   int32_t size, Image &image) {
    image.width = image.height = size;
    image.channels = 3;
    image.pixels.resize(static_cast<size_t>(size) * size * 3);
    // The painted texels get alpha 1 over a clear alpha of 0: the coverage the padding needs.
    std::vector<uint8_t> coverage(static_cast<size_t>(size) * size);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(clear[0], clear[1], clear[2], 0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, size);
    const int32_t pieceWidth = std::max<int32_t>(e.windowWidth, 1), pieceHeight = std::max<int32_t>(e.windowHeight, 1);
    for (int32_t y = 0; y < size; y += pieceHeight) {
        for (int32_t x = 0; x < size; x += pieceWidth) {
            const int32_t width = std::min(pieceWidth, size - x), height = std::min(pieceHeight, size - y);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(x, x + width, y, y + height, -1, 1);
            glMatrixMode(GL_MODELVIEW);
            glViewport(0, 0, width, height);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            drawPaintedTriangles(corners, samples, depth);
            glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, &image.pixels[(static_cast<size_t>(y) * size + x) * 3]);
            glReadPixels(0, 0, width, height, GL_ALPHA, GL_UNSIGNED_BYTE, &coverage[static_cast<size_t>(y) * size + x]);
        }
    }
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    padLightMap(image, coverage, lightMapPadding);
}

void padLightMap(Image &image, std::vector<uint8_t> &coverage, int passes) {
    const int32_t w = image.width, h = image.height;
    constexpr uint8_t empty = 0, filled = 1;  // painted ones hold any other value
    for (int pass = 0; pass < passes; ++pass) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                if (coverage[i] != empty) continue;
                uint32_t sum[3] = {}, count = 0;
                for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny)
                    for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
                        const size_t n = static_cast<size_t>(ny) * w + nx;
                        if (coverage[n] == empty || coverage[n] == filled) continue;
                        for (int c = 0; c < 3; ++c) sum[c] += image.pixels[n * 3 + c];
                        ++count;
                    }
                if (count == 0) continue;
                for (int c = 0; c < 3; ++c) image.pixels[i * 3 + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
                coverage[i] = filled;
            }
        // The texels filled in this pass count as painted in the next.
        for (uint8_t &covered : coverage)
            if (covered == filled) covered = 255;
    }
}

std::vector<uint8_t> encodeLightMap(const Image &image) {
    char *data = nullptr;
    size_t length = 0;
    FILE *stream = open_memstream(&data, &length);
    if (!stream) return {};
    const bool encoded = writePng(stream, image, keptCompression);
    std::fclose(stream);
    std::vector<uint8_t> file;
    if (encoded) file.assign(data, data + length);
    std::free(data);
    return file;
}

bool decodeLightMap(const std::vector<uint8_t> &file, Image &image) {
    // libpng straight from memory, not the data files' decoder: its limits are for files of
    // any origin, and a light map of the largest sizes a bake allows would pass them.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (file.empty() || !png_image_begin_read_from_memory(&png, file.data(), file.size())) return false;
    png.format = PNG_FORMAT_RGB;
    image.width = int32_t(png.width);
    image.height = int32_t(png.height);
    image.channels = 3;
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    // A negative row stride stores the rows bottom first.
    if (png_image_finish_read(&png, nullptr, image.pixels.data(), -int32_t(PNG_IMAGE_ROW_STRIDE(png)), nullptr)) return true;
    png_image_free(&png);
    image = {};
    return false;
}

bool writeLightMap(FILE *file, const std::vector<uint8_t> &kept) {
    Image image;
    return decodeLightMap(kept, image) && writePng(file, image, savedCompression);
}

}  // namespace tessary
