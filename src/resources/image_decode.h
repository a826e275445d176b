// Decoding image files into plain pixel buffers: PNG through libpng and JPEG through
// libjpeg-turbo, chosen by the file's signature alone; any other content is refused.
// No metadata is read (no EXIF, text, colour profile or gamma). Any thread; never calls GL.
// The size a file declares is checked before anything is allocated for its pixels, and a
// decode that fits the image to texture sides rescales the rows as they come, so that no
// input, however large it says it is, takes much more than 200 MB to decode.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/image.h"
#include "resources/image_rescale.h"

namespace tessary {

// Largest side an image file may declare, whatever the GL takes.
constexpr int maxImageSide = 16384;
// Most pixels an image file may declare, as the side of a square: decoding and fitting that
// many takes about two seconds of one core.
constexpr int maxImagePixelsSide = 8192;
// Most bytes of decoded pixels held whole at the file's size: by a decode that keeps that
// size, and by an interlaced PNG, whose passes each cover the whole image.
constexpr size_t maxWholeImageBytes = size_t{128} << 20;

// Decodes a PNG or JPEG file from its current position (its start) into 8-bit luminance,
// RGB or RGBA, bottom row first, at the size it declares. False, with an empty image and
// the reason in why when given, when the file is neither format, is damaged or cut short,
// declares a side larger than maxSide or more pixels or bytes than the limits above.
bool decodeImage(FILE *file, int maxSide, Image &image, std::string *why = nullptr);
// The same, brought to the power-of-two sides fitSize gives with cap by a bicubic rescale
// of the rows as they are decoded: a large image is never held whole.
bool decodeFittedImage(FILE *file, int maxSide, int cap, Image &image, std::string *why = nullptr);

// The image a decoder fills one row at a time, top row first: straight into the image, or
// through a row rescale to fitted sides.
struct ImageRows {
    Image *image = nullptr;        // the result, bottom row first
    int maxSide = maxImageSide;    // largest side the file may declare
    bool fit = false;              // bring the image to fitted sides while decoding
    int cap = 0;                   // with fit: the cap given to fitSize
    bool rescaled = false;         // the rows go through rescale
    RowRescale rescale;            // when rescaled
    std::vector<uint8_t> row;      // the row being decoded, when rescaled
    int32_t width = 0;             // as the file declares, pixels
    int32_t height = 0;            // as the file declares, pixels
    int32_t channels = 0;          // of the rows the decoder hands over
    int32_t rowsTaken = 0;
};

// Why rows cannot take an image of the size a file declares (a side or the pixel count too
// large, or too many bytes to hold whole when it keeps its size); empty when they can.
std::string sizeRefusal(const ImageRows &rows, int width, int height, int channels);
// Checks the size a file declares (sizeRefusal) and sets the image up for its rows; false
// with the reason, nothing allocated, when the size is refused.
bool beginRows(ImageRows &rows, int width, int height, int channels, std::string &why);
// Where the decoder writes the next row: width x channels bytes.
uint8_t *nextRow(ImageRows &rows);
// Takes the row written at nextRow.
void takeRow(ImageRows &rows);
// The reason a decoded image of width x height x channels bytes cannot be held whole at its
// size; empty when it can.
std::string wholeImageRefusal(int width, int height, int channels);

// The decoders behind decodeImage, for a file known to start with their signature.
bool decodePng(FILE *file, ImageRows &rows, std::string &why);
bool decodeJpeg(FILE *file, ImageRows &rows, std::string &why);

}  // namespace tessary
