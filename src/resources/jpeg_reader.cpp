// JPEG decoding through libjpeg-turbo. Any thread.
// Grey files become luminance, colour files RGB (CMYK through its inverted Adobe form);
// decoded with the fast integer transform and plain upsampling, as images were always
// decoded here, one scanline at a time. No marker is kept, so EXIF and other metadata are
// never parsed. A warning about corrupt data (a file cut short, bytes out of place) fails
// the decode rather than leaving grey or garbled pixels, and a progressive file may hold at
// most maxScans scans: a few hundred bytes could otherwise ask for minutes of decoding.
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
// Memory libjpeg may take for itself. A file of several scans (progressive, or one scan per
// colour) keeps the coefficients of the whole image, 128 bytes per 8 x 8 block.
constexpr long workingMemory = 128L << 20;

struct ErrorManager {
    jpeg_error_mgr base;  // first, so that the library's pointer is also ours
    jmp_buf jump;
    std::string *why;     // receives the library's message
};

void raise(j_common_ptr info, const char *message) {
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    *errors->why = message;
    std::longjmp(errors->jump, 1);
}

void raiseError(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    raise(info, message);
}

// Level -1 is a warning about corrupt data: treated as an error. Traces are dropped.
void emitMessage(j_common_ptr info, int level) {
    if (level < 0) raiseError(info);
}
void outputMessage(j_common_ptr) {}

void limitScans(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= maxScans) return;
    char message[32];
    std::snprintf(message, sizeof message, "more than %d scans", maxScans);
    raise(info, message);
}

// Bytes of the whole-image coefficient buffer of a file of several scans; 0 for one scan.
size_t coefficientBytes(jpeg_decompress_struct &jpeg) {
    if (!jpeg_has_multiple_scans(&jpeg)) return 0;
    size_t bytes = 0;
    for (int c = 0; c < jpeg.num_components; ++c) {
        const jpeg_component_info &component = jpeg.comp_info[c];
        const auto roundUp = [](size_t n, int m) { return (n + m - 1) / m * m; };
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
    }
    return bytes;
}

// Sets the decoder up on file, reads the header and chooses the output form; the output's
// channel count, 0 on error. Kept apart so that no object with a destructor lives across
// the setjmp.
int readHeader(jpeg_decompress_struct &jpeg, ErrorManager &errors, jpeg_progress_mgr &progress, FILE *file) {
    if (setjmp(errors.jump)) return 0;
    jpeg_create_decompress(&jpeg);
    jpeg.progress = &progress;
    jpeg.mem->max_memory_to_use = workingMemory;
    jpeg_stdio_src(&jpeg, file);
    jpeg_read_header(&jpeg, TRUE);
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

// Adobe's CMYK is stored inverted: red = C x K / 255, and so on.
void cmykToRgb(const uint8_t *cmyk, int width, uint8_t *rgb) {
    for (int i = 0; i < width; ++i, cmyk += 4, rgb += 3) {
        const unsigned k = cmyk[3];
        for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>(cmyk[c] * k / 255);
    }
}

// Decodes every scanline into rows, through cmyk when it is not empty.
bool readRows(jpeg_decompress_struct &jpeg, ErrorManager &errors, ImageRows &rows, std::vector<uint8_t> &cmyk) {
    if (setjmp(errors.jump)) return false;
    jpeg_start_decompress(&jpeg);
    while (jpeg.output_scanline < jpeg.output_height) {
        JSAMPROW row = cmyk.empty() ? nextRow(rows) : cmyk.data();
        if (jpeg_read_scanlines(&jpeg, &row, 1) != 1) return false;
        if (!cmyk.empty()) cmykToRgb(cmyk.data(), rows.width, nextRow(rows));
        takeRow(rows);
    }
    jpeg_finish_decompress(&jpeg);
    return true;
}

// The header's size and the memory its decoding takes checked against the limits before
// anything is allocated, then the rows set up; false with why otherwise.
bool beginJpegRows(jpeg_decompress_struct &jpeg, int channels, ImageRows &rows, std::string &why) {
    if (channels != 1 && channels != 3 && channels != 4) return false;
    const int width = int(jpeg.output_width), height = int(jpeg.output_height), kept = channels == 4 ? 3 : channels;
    why = sizeRefusal(rows, width, height, kept);
    if (why.empty() && coefficientBytes(jpeg) > size_t(workingMemory))
        why = "a JPEG of several scans with " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels takes more than " + std::to_string(workingMemory >> 20) + " MiB to decode";
    return why.empty() && beginRows(rows, width, height, kept, why);
}

}  // namespace

bool decodeJpeg(FILE *file, ImageRows &rows, std::string &why) {
    jpeg_decompress_struct jpeg{};
    ErrorManager errors{};
    errors.why = &why;
    jpeg.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = raiseError;
    errors.base.emit_message = emitMessage;
    errors.base.output_message = outputMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = limitScans;
    const int channels = readHeader(jpeg, errors, progress, file);
    bool decoded = beginJpegRows(jpeg, channels, rows, why);
    std::vector<uint8_t> cmyk(decoded && channels == 4 ? size_t(jpeg.output_width) * 4 : 0);
    decoded = decoded && readRows(jpeg, errors, rows, cmyk);
    jpeg_destroy_decompress(&jpeg);
    return decoded;
}

}  // namespace tessary
