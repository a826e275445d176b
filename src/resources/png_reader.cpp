// PNG decoding through libpng. Any thread.
// Every colour type and depth becomes 8-bit luminance, RGB or RGBA: 16-bit samples keep
// their high byte, palettes are expanded, greys below 8 bits are widened, grey with alpha
// becomes RGBA, and a transparency chunk becomes an alpha channel. Ancillary chunks other
// than the transparency chunk are skipped unread. Rows are decoded one at a time, except in
// an interlaced file, whose passes each cover the whole image.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "resources/image_decode.h"

namespace tessary {

namespace {

// The ancillary chunks libpng would otherwise interpret; they are discarded unread.
constexpr png_byte skippedChunks[] = "bKGD\0cHRM\0cICP\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                     "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int skippedChunkCount = sizeof skippedChunks / 5;

// libpng reports errors by longjmp to the setjmp of the running step, with its message kept
// as the reason (the error pointer is the reason's string); warnings are dropped.
void raiseError(png_structp png, png_const_charp message) {
    *static_cast<std::string *>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}
void ignoreWarning(png_structp, png_const_charp) {}

// libpng's own reader says only "Read Error" when the file ends early.
void readBytes(png_structp png, png_bytep data, size_t length) {
    if (std::fread(data, 1, length, static_cast<FILE *>(png_get_io_ptr(png))) != length)
        png_error(png, "cut short");
}

// Reads the header and sets up the conversions; the channel count after them, 0 on error.
// Kept apart so that no object with a destructor lives across the setjmp.
int readHeader(png_structp png, png_infop info, FILE *file, png_uint_32 &width, png_uint_32 &height, bool &interlaced) {
    if (setjmp(png_jmpbuf(png))) return 0;
    png_set_read_fn(png, file, readBytes);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skippedChunks, skippedChunkCount);
    png_read_info(png, info);
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
    interlaced = interlace != PNG_INTERLACE_NONE;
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

// The rows of a file that is not interlaced, one at a time into rows.
bool readRows(png_structp png, png_infop info, ImageRows &rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int32_t y = 0; y < rows.height; ++y) {
        png_read_row(png, nextRow(rows), nullptr);
        takeRow(rows);
    }
    png_read_end(png, info);
    return true;
}

// Every pass of an interlaced file into the whole image, top row first as whole points.
bool readPasses(png_structp png, png_infop info, png_bytepp whole) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, whole);
    png_read_end(png, info);
    return true;
}

// An interlaced file: each pass covers the whole image, so it is decoded whole, then handed
// over row by row.
bool readInterlaced(png_structp png, png_infop info, ImageRows &rows) {
    const size_t rowBytes = size_t(rows.width) * rows.channels;
    std::vector<uint8_t> pixels(rowBytes * rows.height);
    std::vector<png_bytep> whole(rows.height);
    for (int32_t y = 0; y < rows.height; ++y) whole[y] = pixels.data() + y * rowBytes;
    if (!readPasses(png, info, whole.data())) return false;
    for (int32_t y = 0; y < rows.height; ++y) {
        std::memcpy(nextRow(rows), whole[y], rowBytes);
        takeRow(rows);
    }
    return true;
}

}  // namespace

bool decodePng(FILE *file, ImageRows &rows, std::string &why) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, raiseError, ignoreWarning);
    if (!png) {
        why = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    png_uint_32 width = 0, height = 0;
    bool interlaced = false;
    const int channels = info ? readHeader(png, info, file, width, height, interlaced) : 0;
    bool decoded = false;
    if (channels == 1 || channels == 3 || channels == 4) {
        // libpng itself refuses a side above a million. An interlaced image is held whole.
        why = sizeRefusal(rows, int(width), int(height), channels);
        if (why.empty() && interlaced) why = wholeImageRefusal(int(width), int(height), channels);
        if (why.empty() && beginRows(rows, int(width), int(height), channels, why))
            decoded = interlaced ? readInterlaced(png, info, rows) : readRows(png, info, rows);
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return decoded;
}

}  // namespace tessary
