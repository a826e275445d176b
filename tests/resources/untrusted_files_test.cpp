// Hostile data folders: files that are not what their names say, damaged and cut-short
// images, size bombs, FIFOs, directories and links to devices named like data files, and
// files too large for their kind. Each ends in a clean failure, with a message on standard
// error where the file exists but is refused. No display.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/data_file.h"
#include "core/engine.h"
#include "resources/image.h"
#include "resources/programs.h"
#include "resources/test_images.h"
#include "scene/mesh_file.h"
#include "temp_folder.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override { e.dataFolder = data.path(); }
    std::string path(const std::string &file) const { return data.path() + file; }
    std::string bytesOf(const std::string &file) const { return data.read(file); }

    // readImage on NAME fails and leaves an empty image.
    void expectRefused(const std::string &name) {
        image.width = 5;
        EXPECT_FALSE(readImage(e, name, image)) << name;
        EXPECT_TRUE(image.pixels.empty()) << name;
        EXPECT_EQ(image.width, 0) << name;
    }

    TempFolder data;
    Engine e;
    Image image;
};

void bigEndian32(std::string &bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (24 - 8 * i));
}

// A PNG signature and header chunk declaring width x height of 8-bit RGB, then the start of
// the image data: an empty data chunk, and nothing after it. All checksums are right.
std::string pngHeader(uint32_t width, uint32_t height, bool interlaced = false) {
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    bytes += std::string(13, '\0');
    bigEndian32(bytes, 16, width);
    bigEndian32(bytes, 20, height);
    bytes[24] = 8;  // depth
    bytes[25] = 2;  // RGB
    bytes[28] = interlaced;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(bytes.data() + 12), 17);
    bytes += std::string(4, '\0');
    bigEndian32(bytes, 29, uint32_t(crc));
    bytes += std::string("\0\0\0\0IDAT", 8) + std::string(4, '\0');
    bigEndian32(bytes, 41, uint32_t(crc32(0, reinterpret_cast<const Bytef *>("IDAT"), 4)));
    return bytes;
}

// A valid progressive grey JPEG of 16 x 16 pixels in 316 scans: the DC coefficients, then
// each AC coefficient on its own, at a sixteenth of its precision and refined four times.
bool writeManyScanJpeg(const std::string &path) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file);
    jpeg.image_width = jpeg.image_height = 16;
    jpeg.input_components = 1;
    jpeg.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&jpeg);
    std::vector<jpeg_scan_info> scans = {{1, {0}, 0, 0, 0, 0}};
    for (int low = 4; low >= 0; --low)
        for (int k = 1; k < 64; ++k) scans.push_back({1, {0}, k, k, low == 4 ? 0 : low + 1, low});
    jpeg.scan_info = scans.data();
    jpeg.num_scans = int(scans.size());
    jpeg_start_compress(&jpeg, TRUE);
    uint8_t row[16];
    while (jpeg.next_scanline < jpeg.image_height) {
        for (int x = 0; x < 16; ++x) row[x] = uint8_t(16 * x + jpeg.next_scanline);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    return std::fclose(file) == 0;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long statusKb(const std::string &field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Gives the heap's free pages back, so that what is allocated next counts as growth, and
// sets the process's peak resident size back to its present size; false when the kernel
// does not let it.
bool resetPeakMemory() {
    malloc_trim(0);
    return bool(std::ofstream("/proc/self/clear_refs") << "5" << std::flush);
}

// The JPEG with its frame header (SOF0 or SOF2) declaring width x height.
std::string withJpegSize(std::string bytes, uint16_t width, uint16_t height) {
    for (size_t i = 0; i + 9 < bytes.size(); ++i) {
        if (uint8_t(bytes[i]) == 0xFF && (uint8_t(bytes[i + 1]) == 0xC0 || uint8_t(bytes[i + 1]) == 0xC2)) {
            bytes[i + 5] = char(height >> 8), bytes[i + 6] = char(height);
            bytes[i + 7] = char(width >> 8), bytes[i + 8] = char(width);
            break;
        }
    }
    return bytes;
}

}  // namespace

TEST_F(HostileFiles, ImagesThatAreNotPngOrJpegAreRefused) {
    // Other formats under image names: only the signature decides, and only two are known.
    const std::pair<const char *, std::string> others[] = {
        {"gif.png", "GIF89a\x40\0\x40\0\x80\0\0"},
        {"bmp.png", "BM" + std::string(60, '\0')},
        {"ico.jpg", std::string("\0\0\1\0\1\0\x40\x40", 8) + std::string(40, '\0')},
        {"xpm.png", "/* XPM */\nstatic char *x[] = {\"64 64 1 1\", \". c #000000\"};\n"},
        {"exr.png", std::string("\x76\x2f\x31\x01\x02\0\0\0", 8) + std::string(64, '\0')},
        {"ras.jpg", std::string("\x59\xa6\x6a\x95\0\0\0\x40", 8) + std::string(24, '\0')},
        {"empty.png", ""},
        {"signature.png", "\x89PNG\r\n\x1a\n"},
        {"jpegstart.jpg", "\xff\xd8\xff"},
    };
    for (const auto &[file, bytes] : others) {
        data.write(file, bytes);
        expectRefused(std::filesystem::path(file).stem());
    }
}

TEST_F(HostileFiles, DamagedImagesFailOrGiveWholeImages) {
    const Image gradient = makeBitmap(96, 80, 24, [](int x, int y) { return Colour{uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255}; });
    ASSERT_TRUE(saveBitmap(gradient, path("good.png")));
    ASSERT_TRUE(saveBitmap(gradient, path("good.jpg"), ImageFile::jpeg));
    ASSERT_TRUE(saveBitmap(gradient, path("goodp.jpg"), ImageFile::progressiveJpeg));
    for (const std::string file : {"good.png", "good.jpg", "goodp.jpg"}) {
        const std::string good = bytesOf(file);
        const std::string extension = file.substr(file.size() - 3);
        // Cut short anywhere after the signature: always refused.
        for (size_t n = 8; n < good.size(); n += good.size() / 23) {
            data.write("cut." + extension, good.substr(0, n));
            expectRefused("cut");
            std::filesystem::remove(path("cut." + extension));
        }
        // One bit flipped anywhere: refused, or a whole image of the fitted size (a JPEG
        // has no checksum over its data).
        for (size_t at = 0; at < good.size(); at += 7) {
            std::string flipped = good;
            flipped[at] = char(flipped[at] ^ (1 << at % 8));
            data.write("flip." + extension, flipped);
            if (readImage(e, "flip", image)) {
                EXPECT_EQ(image.width, 64) << file << " bit at " << at;
                EXPECT_EQ(image.height, 64) << file << " bit at " << at;
                EXPECT_EQ(image.pixels.size(), size_t(64) * 64 * image.channels) << file << " bit at " << at;
            }
            std::filesystem::remove(path("flip." + extension));
        }
    }
    // A PNG chunk whose checksum does not match is refused, though its data would decode.
    std::string crc = bytesOf("good.png");
    crc[crc.size() - 20] ^= 1;
    data.write("crc.png", crc);
    expectRefused("crc");
}

TEST_F(HostileFiles, SizeBombsAreRefusedBeforeTheirPixelsAreAllocated) {
    ASSERT_TRUE(saveBitmap(makeBitmap(64, 64, 24, [](int x, int y) { return Colour{uint8_t(x), uint8_t(y), 0, 255}; }),
                           path("small.jpg"), ImageFile::jpeg));
    const std::string jpeg = bytesOf("small.jpg");
    data.write("wide.png", pngHeader(20000, 20000));
    data.write("huge.jpg", withJpegSize(jpeg, 65500, 65500));
    data.write("bomb.jpg", withJpegSize(jpeg, 20000, 20000));
    // Whole, decodable files just over the limit, one side each.
    ASSERT_TRUE(writeSolidImage(path("tall.png"), 1, 16385, 8, {7, 0, 0, 255}));
    ASSERT_TRUE(writeSolidImage(path("long.jpg"), 16400, 8, 8, {7, 0, 0, 255}, ImageFile::jpeg));
    for (const char *name : {"wide", "huge", "bomb", "tall", "long"}) expectRefused(name);
    ASSERT_TRUE(writeSolidImage(path("tall.png"), 1, 16384, 8, {7, 0, 0, 255}));
    EXPECT_TRUE(readImage(e, "tall", image)) << "at the limit";

    // The GL's own limit counts too, in either direction.
    ASSERT_TRUE(writeSolidImage(path("over.png"), 1024, 64, 24, {1, 2, 3, 255}));
    ASSERT_TRUE(writeSolidImage(path("under.png"), 64, 512, 24, {1, 2, 3, 255}));
    e.maxTextureSize = 512;
    expectRefused("over");
    EXPECT_TRUE(readImage(e, "under", image));
}

TEST_F(HostileFiles, ARefusedImageSaysWhichFileAndWhy) {
    const Image gradient = makeBitmap(96, 80, 24, [](int x, int y) { return Colour{uint8_t(x), uint8_t(y), 9, 255}; });
    ASSERT_TRUE(saveBitmap(gradient, path("good.png")));
    ASSERT_TRUE(saveBitmap(gradient, path("good.jpg"), ImageFile::jpeg));
    ASSERT_TRUE(saveBitmap(gradient, path("goodp.jpg"), ImageFile::progressiveJpeg));
    const std::string png = bytesOf("good.png"), jpeg = bytesOf("good.jpg");
    std::string crc = png;
    crc[crc.size() - 13] ^= 1;  // the image data chunk's checksum, before the closing chunk
    data.write("crc.png", crc);
    data.write("cutjpeg.jpg", jpeg.substr(0, jpeg.size() / 2));
    data.write("cutpng.png", png.substr(0, png.size() / 2));
    data.write("gif.png", "GIF89a\x40\0\x40\0\x80\0\0");
    data.write("huge.jpg", withJpegSize(jpeg, 65500, 65500));
    data.write("large.png", pngHeader(16384, 16384));
    data.write("layers.jpg", withJpegSize(bytesOf("goodp.jpg"), 8192, 8192));
    data.write("passes.png", pngHeader(8000, 8000, true));
    ASSERT_TRUE(writeManyScanJpeg(path("scans.jpg")));
    const std::pair<const char *, const char *> cases[] = {
        {"cutjpeg.jpg", "Premature end of JPEG file"},
        {"cutpng.png", "cut short"},
        {"crc.png", "IDAT: CRC error"},
        {"gif.png", "neither a PNG nor a JPEG image"},
        {"huge.jpg", "declares 65500 x 65500 pixels, more than 16384 on a side"},
        {"large.png", "declares 16384 x 16384 pixels, more than the 8192 x 8192 an image may have"},
        // Its coefficients alone would take 192 MiB.
        {"layers.jpg", "a JPEG of several scans with 8192 x 8192 pixels takes more than 128 MiB to decode"},
        {"passes.png", "8000 x 8000 pixels take more than 128 MiB to decode whole"},
        {"scans.jpg", "more than 256 scans"},
    };
    for (const auto &[file, reason] : cases) {
        ImageRefusal refusal;
        EXPECT_FALSE(readImage(e, std::filesystem::path(file).stem(), image, &refusal)) << file;
        EXPECT_EQ(refusal.path, path(file));
        EXPECT_EQ(refusal.reason, reason) << file;
    }
    ImageRefusal refusal;
    EXPECT_FALSE(readImage(e, "missing", image, &refusal));
    EXPECT_EQ(refusal.path, "") << "a missing file is not refused";
}

TEST_F(HostileFiles, LargeImagesAreNeverHeldWholeWhileTheyAreFitted) {
    if (!resetPeakMemory()) GTEST_SKIP() << "the kernel keeps the peak resident size from being reset";
    // 16384 x 1024 grey, 16 MiB held whole, 4 MiB once fitted to 4096 x 1024: its left half
    // black, its right half white. And a JPEG header that declares 16384 x 1024 RGB (48 MiB
    // held whole) and holds no more.
    Image halves{std::vector<uint8_t>(size_t(16384) * 1024, 0), 16384, 1024, 1};
    for (size_t row = 0; row < 1024; ++row) std::fill_n(halves.pixels.begin() + row * 16384 + 8192, 8192, 255);
    ASSERT_TRUE(saveBitmap(halves, path("halves.png")));
    ASSERT_TRUE(saveBitmap(halves, path("halves.jpg"), ImageFile::jpeg));
    halves = Image{};
    ASSERT_TRUE(writeSolidImage(path("small.jpg"), 8, 8, 24, {7, 8, 9, 255}, ImageFile::jpeg));
    data.write("header.jpg", withJpegSize(bytesOf("small.jpg"), 16384, 1024));
    const std::pair<const char *, long> cases[] = {{"halves.png", 16 << 10}, {"halves.jpg", 16 << 10}, {"header.jpg", 48 << 10}};
    for (const auto &[file, wholeKb] : cases) {
        const std::string name = std::filesystem::path(file).stem();
        image = Image{};
        ASSERT_TRUE(resetPeakMemory());
        const long before = statusKb("VmRSS");
        const bool read = readImage(e, name, image);
        const long growth = statusKb("VmHWM") - before;
        EXPECT_LT(growth, wholeKb / 2) << file << ": the peak grew by " << growth << " KiB";
        EXPECT_EQ(read, name == "halves") << file;
        if (!read) continue;
        ASSERT_EQ(image.width, 4096) << file;
        ASSERT_EQ(image.height, 1024) << file;
        EXPECT_EQ(image.pixels[500 * 4096 + 1000], 0) << file;
        EXPECT_EQ(image.pixels[500 * 4096 + 3000], 255) << file;
    }
}

TEST_F(HostileFiles, FifosDirectoriesAndDevicesNamedLikeDataFilesAreRefusedWithoutBlocking) {
    ASSERT_EQ(mkfifo(path("fifo.png").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(path("fifo.gfx").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(path("script.txt").c_str(), 0600), 0);
    std::filesystem::create_directory(path("folder.jpg"));
    std::filesystem::create_directory(path("FONT.fnt"));
    std::filesystem::create_symlink("/dev/zero", path("zero.gfx"));
    std::filesystem::create_symlink("/dev/zero", path("zero.vp"));
    std::filesystem::create_symlink("/dev/zero", path("zero.3ds"));

    for (const char *name : {"fifo", "folder"}) expectRefused(name);
    EXPECT_FALSE(isDataFile(path("fifo.png")));
    EXPECT_FALSE(isDataFile(path("zero.gfx")));

    ::testing::internal::CaptureStderr();
    cObject object(e);
    EXPECT_FALSE(readMeshFile(object, path("fifo.gfx")));
    EXPECT_FALSE(readMeshFile(object, path("zero.gfx")));
    EXPECT_TRUE(object.groups.empty());
    std::string text;
    EXPECT_FALSE(readProgramFile(e, "zero", text));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(readDataFile(path("FONT.fnt"), fontFileLimit, bytes));
    EXPECT_FALSE(readDataFile(path("zero.3ds"), meshFileLimit, bytes));
    EXPECT_EQ(openDataFile(path("script.txt"), scriptFileLimit), nullptr);
    const std::string messages = ::testing::internal::GetCapturedStderr();
    for (const char *file : {"fifo.gfx", "zero.gfx", "zero.vp", "FONT.fnt", "zero.3ds", "script.txt"})
        EXPECT_NE(messages.find(path(file) + ": not a regular file"), std::string::npos) << file << "\n" << messages;
}

TEST_F(HostileFiles, FilesLargerThanTheirKindAllowsAreRefusedWithAMessage) {
    // Sparse files: the size is what counts, and nothing of them is read.
    const std::pair<const char *, size_t> files[] = {
        {"big.vp", programFileLimit + 1}, {"FONT.fnt", fontFileLimit + 1}, {"big.gfx", meshFileLimit + 1}};
    for (const auto &[file, size] : files) {
        data.write(file, "!!ARBvp1.0\nEND");
        std::filesystem::resize_file(path(file), size);
    }
    ::testing::internal::CaptureStderr();
    std::string text;
    EXPECT_FALSE(readProgramFile(e, "big", text));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(readDataFile(path("FONT.fnt"), fontFileLimit, bytes));
    EXPECT_TRUE(bytes.empty());
    cObject object(e);
    EXPECT_FALSE(readMeshFile(object, path("big.gfx")));
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find(path("big.vp") + ": larger than 1 MiB, not read"), std::string::npos) << messages;
    EXPECT_NE(messages.find(path("FONT.fnt") + ": larger than 16 MiB, not read"), std::string::npos) << messages;
    EXPECT_NE(messages.find(path("big.gfx") + ": larger than 1024 MiB, not read"), std::string::npos) << messages;

    // At the limit a program file is read whole, and its text ends where the file does.
    std::filesystem::resize_file(path("big.vp"), programFileLimit);
    ASSERT_TRUE(readProgramFile(e, "big", text));
    EXPECT_EQ(text.size(), programFileLimit);
    EXPECT_EQ(text.c_str()[text.size()], '\0');
    EXPECT_EQ(programKind(text), ProgramKind::vertex);
}

TEST(ProgramKinds, TheMarkerDecidesWhateverTheExtension) {
    EXPECT_EQ(programKind("!!ARBfp1.0\nEND"), ProgramKind::fragment);
    EXPECT_EQ(programKind("# !!ARBfp first\n!!ARBvp1.0\nEND"), ProgramKind::vertex);
    EXPECT_EQ(programKind(std::string("\0!!ARBvp", 8)), ProgramKind::vertex);
    EXPECT_EQ(programKind("!!ARBv"), ProgramKind::none);
}
