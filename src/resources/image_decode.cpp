// The choice of decoder by signature, the size limits and the rows' way into the image.
// Any thread.
#include "resources/image_decode.h"

#include <cstring>

namespace tessary {

namespace {

constexpr unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr unsigned char jpegSignature[3] = {0xFF, 0xD8, 0xFF};

std::string sizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// The chosen decoder calls back into beginRows, then nextRow and takeRow for each scanline, which
// fill image through the pointer set here.
bool decode(FILE *file, ImageRows &rows, Image &image, std::string *why) {
    image = Image{};
    rows.image = &image;
    std::string reason;
    unsigned char start[8] = {};
    // The signature bytes are read only to choose a decoder, so the file goes back to origin and
    // the decoder meets them again.
    const long origin = std::ftell(file);
    const size_t got = std::fread(start, 1, sizeof start, file);
    bool decoded = false;
    if (origin < 0 || std::fseek(file, origin, SEEK_SET) != 0)
        reason = "cannot be read";
    else if (got == sizeof pngSignature && std::memcmp(start, pngSignature, sizeof pngSignature) == 0)
        decoded = decodePng(file, rows, reason);
    else if (got >= sizeof jpegSignature && std::memcmp(start, jpegSignature, sizeof jpegSignature) == 0)
        decoded = decodeJpeg(file, rows, reason);
    else
        reason = "neither a PNG nor a JPEG image";
    // A decoder can fail after beginRows has allocated the pixels, so a partly filled image is
    // dropped here.
    if (!decoded) image = Image{};
    // beginJpegRows, for one, returns false without a reason when the channel count is not 1, 3 or
    // 4.
    if (!decoded && reason.empty()) reason = "cannot be decoded";
    if (why) *why = decoded ? std::string() : reason;
    return decoded;
}

}  // namespace

bool decodeImage(FILE *file, int maxSide, Image &image, std::string *why) {
    ImageRows rows;
    rows.maxSide = maxSide;
    return decode(file, rows, image, why);
}

bool decodeFittedImage(FILE *file, int maxSide, int cap, Image &image, std::string *why) {
    ImageRows rows;
    rows.maxSide = maxSide;
    rows.fit = true;
    rows.cap = cap;
    return decode(file, rows, image, why);
}

std::string wholeImageRefusal(int width, int height, int channels) {
    // 8192 x 8192 luminance takes 64 MiB and passes; the same size in RGB takes 192 MiB and is
    // refused.
    if (size_t(width) * size_t(height) * size_t(channels) <= maxWholeImageBytes) return {};
    return sizeText(width, height) + " pixels take more than " + std::to_string(maxWholeImageBytes >> 20) +
           " MiB to decode whole";
}

std::string sizeRefusal(const ImageRows &rows, int width, int height, int channels) {
    if (width <= 0 || height <= 0) return "declares no pixels";
    if (width > rows.maxSide || height > rows.maxSide)
        return "declares " + sizeText(width, height) + " pixels, more than " + std::to_string(rows.maxSide) +
               " on a side";
    // 16384 x 4096 equals the limit exactly and passes; one more row is refused.
    if (int64_t{width} * height > int64_t{maxImagePixelsSide} * maxImagePixelsSide)
        return "declares " + sizeText(width, height) + " pixels, more than the " +
               sizeText(maxImagePixelsSide, maxImagePixelsSide) + " an image may have";
    // A fitting decode skips the byte limit: it either rescales row by row or already has sides of
    // at most 4096, at most 64 MiB in RGBA.
    return rows.fit ? std::string() : wholeImageRefusal(width, height, channels);
}

bool beginRows(ImageRows &rows, int width, int height, int channels, std::string &why) {
    why = sizeRefusal(rows, width, height, channels);
    if (!why.empty()) return false;
    int fittedWidth = width, fittedHeight = height;
    // fitSize changes the fitted sides in place; when it returns false the rows go straight into
    // the image.
    rows.rescaled = rows.fit && fitSize(fittedWidth, fittedHeight, rows.cap);
    rows.width = width;
    rows.height = height;
    rows.channels = channels;
    rows.rowsTaken = 0;
    if (rows.rescaled) {
        // The rescale allocates the image and keeps a pointer to it, so the image must stay where
        // it is until the last row.
        beginRowRescale(rows.rescale, width, height, channels, fittedWidth, fittedHeight, *rows.image);
        rows.row.assign(size_t(width) * channels, 0);
    } else {
        *rows.image = Image{std::vector<uint8_t>(size_t(width) * height * channels), width, height, channels};
    }
    return true;
}

// The position moves only in takeRow, so repeated calls give the same place. Valid while rowsTaken
// is below height: with height 4, the first row goes to row 3, the last to row 0.
uint8_t *nextRow(ImageRows &rows) {
    if (rows.rescaled) return rows.row.data();
    // Bottom row first: the file's first row goes last.
    return rows.image->pixels.data() + size_t(rows.height - 1 - rows.rowsTaken) * rows.width * rows.channels;
}

void takeRow(ImageRows &rows) {
    // rescaleRow copies or filters the row into its own storage, which leaves rows.row free for
    // the next one.
    if (rows.rescaled) rescaleRow(rows.rescale, rows.row.data());
    rows.rowsTaken += 1;
}

}  // namespace tessary
