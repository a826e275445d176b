// Hostile data folders: files that are not what their names say, damaged and cut-short
// images, size bombs, FIFOs, directories and links to devices named like data files, and
// files too large for their kind. Each ends in a clean failure, with a message on standard
// error where the file exists but is refused. No display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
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

// A PNG signature and header chunk declaring width x height, with a correct CRC, and
// nothing after it.
std::string pngHeader(uint32_t width, uint32_t height) {
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    bytes += std::string(13, '\0');
    bigEndian32(bytes, 16, width);
    bigEndian32(bytes, 20, height);
    bytes[24] = 8;  // depth
    bytes[25] = 2;  // RGB
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(bytes.data() + 12), 17);
    bytes += std::string(4, '\0');
    bigEndian32(bytes, 29, uint32_t(crc));
    return bytes;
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
