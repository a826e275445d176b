// PNG decoding through libpng. Any thread.
// Every colour type and depth becomes 8-bit luminance, RGB or RGBA: 16-bit samples keep
// their high byte, palettes are expanded, greys below 8 bits are widened, grey with alpha
// becomes RGBA, and a transparency chunk becomes an alpha channel. Ancillary chunks other
// than the transparency chunk are skipped unread.
#include <png.h>

#include <csetjmp>
#include <vector>

#include "resources/image_decode.h"

namespace tessary {

namespace {

// The ancillary chunks libpng would otherwise interpret; they are discarded unread.
constexpr png_byte skippedChunks[] = "bKGD\0cHRM\0cICP\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                     "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int skippedChunkCount = sizeof skippedChunks / 5;

// libpng reports errors by longjmp to the setjmp of the running step; warnings are dropped.
void raiseError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// Reads the header and sets up the conversions; the channel count after them, 0 on error.
// Kept apart so that no object with a destructor lives across the setjmp.
int readHeader(png_structp png, png_infop info, FILE *file, int maxSide, png_uint_32 &width, png_uint_32 &height) {
    if (setjmp(png_jmpbuf(png))) return 0;
    png_init_io(png, file);
    png_set_user_limits(png, static_cast<png_uint_32>(maxSide), static_cast<png_uint_32>(maxSide));
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skippedChunks, skippedChunkCount);
    png_read_info(png, info);
    int depth = 0, type = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &type, nullptr, nullptr, nullptr);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparency) png_set_tRNS_to_alpha(png);
    const bool grey = type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA;
    const bool alpha = transparency || (type & PNG_COLOR_MASK_ALPHA) != 0;
    if (grey && alpha) png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_channels(png, info);
}

bool readRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

}  // namespace

bool decodePng(FILE *file, int maxSide, Image &image) {
    image = Image{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, raiseError, ignoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    png_uint_32 width = 0, height = 0;
    const int channels = info ? readHeader(png, info, file, maxSide, width, height) : 0;
    bool decoded = false;
    if (channels == 1 || channels == 3 || channels == 4) {
        image.width = static_cast<int32_t>(width);
        image.height = static_cast<int32_t>(height);
        image.channels = channels;
        const size_t rowBytes = static_cast<size_t>(width) * channels;
        image.pixels.resize(rowBytes * height);
        // Bottom row first: the first row of the file goes last.
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.pixels.data() + (height - 1 - y) * rowBytes;
        decoded = readRows(png, info, rows.data());
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!decoded) image = Image{};
    return decoded;
}

}  // namespace tessary
