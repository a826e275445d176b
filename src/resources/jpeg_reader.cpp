// JPEG decoding through libjpeg-turbo. Any thread.
// Grey files become luminance, colour files RGB (CMYK through its inverted Adobe form);
// decoded with the fast integer transform and plain upsampling, as images were always
// decoded here. No marker is kept, so EXIF and other metadata are never parsed. A warning
// about corrupt data (a file cut short, bytes out of place) fails the decode rather than
// leaving grey or garbled pixels, and a progressive file may hold at most maxScans scans:
// a few hundred bytes could otherwise ask for minutes of decoding.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <vector>

#include "resources/image_decode.h"

namespace tessary {

namespace {

constexpr int maxScans = 256;
// Memory libjpeg may take beyond the output rows (a progressive file's coefficients).
constexpr long workingMemory = 2048L << 20;

struct ErrorManager {
    jpeg_error_mgr base;  // first, so that the library's pointer is also ours
    jmp_buf jump;
};

void raiseError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1); }

// Level -1 is a warning about corrupt data: treated as an error. Traces are dropped.
void emitMessage(j_common_ptr info, int level) {
    if (level < 0) raiseError(info);
}
void outputMessage(j_common_ptr) {}

void limitScans(j_common_ptr info) {
    const auto *decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > maxScans) raiseError(info);
}

// Sets the decoder up on file, reads the header and chooses the output form; the output's
// channel count, 0 on error or when a side exceeds maxSide. Kept apart so that no object
// with a destructor lives across the setjmp.
int readHeader(jpeg_decompress_struct &jpeg, ErrorManager &errors, jpeg_progress_mgr &progress, FILE *file,
               int maxSide) {
    if (setjmp(errors.jump)) return 0;
    jpeg_create_decompress(&jpeg);
    jpeg.progress = &progress;
    jpeg.mem->max_memory_to_use = workingMemory;
    jpeg_stdio_src(&jpeg, file);
    jpeg_read_header(&jpeg, TRUE);
    if (jpeg.image_width > static_cast<JDIMENSION>(maxSide) || jpeg.image_height > static_cast<JDIMENSION>(maxSide))
        return 0;
    switch (jpeg.jpeg_color_space) {
    case JCS_GRAYSCALE:
        jpeg.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        jpeg.out_color_space = JCS_CMYK;
        break;
    default:
        jpeg.out_color_space = JCS_RGB;
        break;
    }
    jpeg.dct_method = JDCT_IFAST;
    jpeg.do_fancy_upsampling = FALSE;
    jpeg_calc_output_dimensions(&jpeg);
    return jpeg.output_components;
}

// Decodes every scanline into rows (top first, as the file holds them).
bool readRows(jpeg_decompress_struct &jpeg, ErrorManager &errors, JSAMPARRAY rows) {
    if (setjmp(errors.jump)) return false;
    jpeg_start_decompress(&jpeg);
    while (jpeg.output_scanline < jpeg.output_height) {
        if (jpeg_read_scanlines(&jpeg, rows + jpeg.output_scanline, jpeg.output_height - jpeg.output_scanline) == 0)
            return false;
    }
    jpeg_finish_decompress(&jpeg);
    return true;
}

// Adobe's CMYK is stored inverted: red = C x K / 255, and so on.
void cmykToRgb(const std::vector<uint8_t> &cmyk, Image &image) {
    const size_t count = static_cast<size_t>(image.width) * image.height;
    image.pixels.resize(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const unsigned k = cmyk[4 * i + 3];
        for (int c = 0; c < 3; ++c) image.pixels[3 * i + c] = static_cast<uint8_t>(cmyk[4 * i + c] * k / 255);
    }
    image.channels = 3;
}

}  // namespace

bool decodeJpeg(FILE *file, int maxSide, Image &image) {
    image = Image{};
    jpeg_decompress_struct jpeg{};
    ErrorManager errors{};
    jpeg.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = raiseError;
    errors.base.emit_message = emitMessage;
    errors.base.output_message = outputMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = limitScans;
    const int channels = readHeader(jpeg, errors, progress, file, maxSide);
    bool decoded = false;
    if (channels == 1 || channels == 3 || channels == 4) {
        image.width = static_cast<int32_t>(jpeg.output_width);
        image.height = static_cast<int32_t>(jpeg.output_height);
        image.channels = channels;
        std::vector<uint8_t> cmyk;
        std::vector<uint8_t> &target = channels == 4 ? cmyk : image.pixels;
        const size_t rowBytes = static_cast<size_t>(image.width) * channels;
        target.resize(rowBytes * image.height);
        // Bottom row first: the file's first scanline goes last.
        std::vector<JSAMPROW> rows(image.height);
        for (int32_t y = 0; y < image.height; ++y) rows[y] = target.data() + (image.height - 1 - y) * rowBytes;
        decoded = readRows(jpeg, errors, rows.data());
        if (decoded && channels == 4) cmykToRgb(cmyk, image);
    }
    jpeg_destroy_decompress(&jpeg);
    if (!decoded) image = Image{};
    return decoded;
}

}  // namespace tessary
