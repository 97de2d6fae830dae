// The BMP writer core: files that independent decoders read pixel-exactly,
// the documented layout, and saves that fail without harming an old file.
#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bmpwrite.h"
#include "depthcore.h"
#include "dib_fixture.h"
#include "image_util.h"
#include "oracle.h"
#include "orv/bytes.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"

namespace {

using Image = orvtest::DibImage;

// A picture with `colours` distinct table colours (8-bit) or a colour ramp
// (24-bit), different in every row so that a flipped or shifted row shows.
void Paint(Image& img, int colours) {
    const int w = img.info.h.biWidth, h = img.info.h.biHeight;
    const uint64_t stride = orv::RowBytes64(w, img.info.h.biBitCount);
    // Table entries are blue, green, red. The factor 37 is odd, so all 256 blue values differ and
    // a wrong index cannot pass for the right colour.
    for (int i = 0; i < 256; ++i)
        img.info.colors[i] = {uint8_t(i * 37 + 11), uint8_t(255 - i * 3), uint8_t(i * 91 + 5), 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.pixels + stride * y;
            if (img.info.h.biBitCount == 8)
                p[x] = uint8_t((x * 5 + y * 3 + x * y) % colours);
            else
                p[3 * x] = uint8_t(x * 40 + y), p[3 * x + 1] = uint8_t(y * 70 + 3),
                      p[3 * x + 2] = uint8_t(x * y * 13);
        }
}

TEST(BmpWriter, IndependentDecodersReadEveryDepth) {
    struct Case {
        int bits, width, height;
    } cases[] = {{1, 13, 5}, {1, 32, 2},  {4, 7, 3},  {4, 1, 1},
                 {8, 3, 2},  {8, 37, 11}, {24, 5, 3}, {24, 1, 1}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        // Images for 1 and 4 bits start out at 8 bits, since Paint writes whole bytes; they use 2
        // and 16 colours.
        Image img(c.width, c.height, c.bits == 24 ? 24 : 8);
        Paint(img, c.bits == 24 ? 0 : 1 << c.bits);
        // The expected colours are taken before narrowing, because the narrowing replaces the
        // pixel buffer.
        const orvtest::RgbImage expect = orvtest::FromDib(img.info, img.pixels);
        if (c.bits < 8) { // the editor narrows 1- and 4-bit images just before writing
            // With the commit flag set the conversion updates the header and frees the old buffer,
            // so the image has to take over the returned one.
            uint8_t* narrow = orvlib::ChangeBitsCore(img.info, img.pixels, 8, c.bits, true);
            ASSERT_NE(narrow, nullptr);
            img.pixels = narrow;
        }
        std::string path = orvtest::TempPath("native" + std::to_string(i) + ".bmp");
        ASSERT_TRUE(orvlib::WriteBmp(path.c_str(), img.block(), sizeof img.info, img.pixels, {}))
            << "row " << i;
        // Two unrelated decoders must agree, so a quirk that one of them tolerates still shows in
        // the other. Only the first needs arguments to write 8-bit PPM to its output.
        for (const std::string& tool : {orvtest::Magick(), std::string("bmptopnm")}) {
            orvtest::RgbImage got;
            ASSERT_TRUE(
                orvtest::DecodeWith(tool, path, &got, tool == "bmptopnm" ? "" : "-depth 8 ppm:-"))
                << tool << " row " << i;
            EXPECT_EQ(orvtest::FirstDifference(got, expect), "") << tool << " row " << i;
        }
        std::remove(path.c_str());
    }
}

TEST(BmpWriter, LayoutOfThreeByTwo) {
    struct Case {
        int bits;
        uint32_t fileSize, offset, imageBytes;
    } cases[] = {{8, 1078 + 8, 1078, 8},
                 {24, 1078 + 24, 1078, 24},
                 {4, 118 + 8, 118, 8},
                 {1, 62 + 8, 62, 8}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        Image img(3, 2, c.bits);
        if (c.bits >= 8)
            Paint(img, 2);
        else
            for (uint64_t k = 0; k < img.bytes; ++k)
                img.pixels[k] = uint8_t(0x5A + k);
        // An odd count shows what the writer does with the field: it is kept for table images and
        // set to 0 at 24 bits, both in the file and in the caller's header.
        img.info.h.biClrUsed = 77;
        img.info.h.biSizeImage = 0; // recomputed and stored by the writer
        std::string path = orvtest::TempPath("layout.bmp");
        ASSERT_TRUE(orvlib::WriteBmp(path.c_str(), img.block(), sizeof img.info, img.pixels, {}));
        std::vector<uint8_t> file = orvtest::ReadFileBytes(path);
        ASSERT_EQ(file.size(), c.fileSize) << "row " << i;
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(orv::LoadLE32(&file[2]), c.fileSize) << "row " << i;
        EXPECT_EQ(orv::LoadLE32(&file[10]), c.offset) << "row " << i;
        EXPECT_EQ(img.info.h.biSizeImage, c.imageBytes) << "row " << i;
        EXPECT_EQ(img.info.h.biClrUsed, c.bits == 24 ? 0u : 77u) << "row " << i;
        // The info header follows the 14-byte file header, and its colour count lies 32 bytes in.
        EXPECT_EQ(orv::LoadLE32(&file[14 + 32]), img.info.h.biClrUsed) << "row " << i;
        EXPECT_EQ(0, std::memcmp(&file[c.offset], img.pixels, c.imageBytes)) << "row " << i;
        img.info.h.biSizeImage = uint32_t(img.bytes);
        std::remove(path.c_str());
    }
}

TEST(BmpWriter, RefusesBadHeadersAndLeavesTheOldFile) {
    const std::string path = orvtest::TempPath("keep.bmp");
    const std::vector<uint8_t> old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    struct Case {
        const char* what;
        int32_t width, height;
        uint16_t bits;
        uint32_t size;
        bool nullPixels;
        // 1064 is the 40-byte header plus 256 entries of 4 bytes. A block of 600 bytes has room
        // for only 140 entries, too few for an 8-bit image.
        size_t blockBytes;
    } cases[] = {
        {"core header", 3, 2, 8, 12, false, 1064},
        {"negative height", 3, -2, 8, 40, false, 1064},
        {"zero width", 0, 2, 8, 40, false, 1064},
        {"huge width", 1 << 30, 2, 8, 40, false, 1064},
        {"bit count 0", 3, 2, 0, 40, false, 1064},
        {"bit count 64", 3, 2, 64, 40, false, 1064},
        {"null pixels", 3, 2, 8, 40, true, 1064},
        {"block shorter than its table", 3, 2, 8, 40, false, 600},
    };
    uint8_t pixels[64] = {};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        ASSERT_TRUE(orvtest::WriteFileBytes(path, old));
        orv::InfoBlock info{};
        info.h.biSize = c.size;
        info.h.biWidth = c.width;
        info.h.biHeight = c.height;
        info.h.biBitCount = c.bits;
        int begun = 0, ended = 0;
        // The lambdas capture nothing, so they reach the counters through static pointers, which
        // are set again in each round because the counters are locals of the loop body.
        static int* b;
        static int* e;
        b = &begun, e = &ended;
        orvlib::Progress p;
        p.begin = [](int) { ++*b; };
        p.end = [] { ++*e; };
        EXPECT_FALSE(orvlib::WriteBmp(path.c_str(), reinterpret_cast<uint8_t*>(&info), c.blockBytes,
                                      c.nullPixels ? nullptr : pixels, p))
            << c.what;
        EXPECT_EQ(orvtest::ReadFileBytes(path), old) << c.what;
        // Even a refused save reports one begin and one end, so a caller's progress display is
        // closed again.
        EXPECT_EQ(begun, 1) << c.what;
        EXPECT_EQ(ended, 1) << c.what;
    }
    std::remove(path.c_str());
}

TEST(BmpWriter, MissingFolderAndFailedWrites) {
    Image img(40, 30, 24);
    Paint(img, 0);
    EXPECT_FALSE(orvlib::WriteBmp(orvtest::TempPath("no-such-folder/x.bmp").c_str(), img.block(),
                                  sizeof img.info, img.pixels, {}));

    // A disk that fills up half-way: the write fails, the old file stays.
    const std::string path = orvtest::TempPath("full.bmp");
    const std::vector<uint8_t> old(500, 0xAB);
    ASSERT_TRUE(orvtest::WriteFileBytes(path, old));
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the file size limit raises SIGXFSZ, which would end the process. With the
    // signal ignored the write returns an error, and that error is what the writer must handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The 500 bytes
    // of the old file fit well below it.
    small.rlim_cur = 2000; // the file needs 1078 + 3600 bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = orvlib::WriteBmp(path.c_str(), img.block(), sizeof img.info, img.pixels, {});
    // The limit holds for the whole process, so it is lifted before the checks and the later file
    // writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(orvtest::ReadFileBytes(path), old);

    // A target that cannot be replaced (a folder) fails too, leaving no temporary file.
    const std::string dir = orvtest::TempPath("a-folder.bmp");
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    // The file inside shows that the failed save left the folder's contents alone.
    const std::string inside = dir + "/x";
    ASSERT_TRUE(orvtest::WriteFileBytes(inside, old));
    EXPECT_FALSE(orvlib::WriteBmp(dir.c_str(), img.block(), sizeof img.info, img.pixels, {}));
    EXPECT_EQ(orvtest::ReadFileBytes(inside), old);
    std::remove(inside.c_str());
    // The folder must be gone before the scan below, since its own name begins with the prefix
    // that the scan rejects.
    EXPECT_EQ(rmdir(dir.c_str()), 0);
    const std::string parent = dir.substr(0, dir.find_last_of('/'));
    const std::string base = dir.substr(dir.find_last_of('/') + 1);
    if (DIR* d = opendir(parent.c_str())) { // no temporary file was left beside it
        while (dirent* entry = readdir(d))
            EXPECT_NE(std::string(entry->d_name).rfind(base, 0), 0u) << entry->d_name;
        closedir(d);
    }
    std::remove(path.c_str());

    // And after all that a normal save works and replaces the old file.
    ASSERT_TRUE(orvtest::WriteFileBytes(path, old));
    EXPECT_TRUE(orvlib::WriteBmp(path.c_str(), img.block(), sizeof img.info, img.pixels, {}));
    // 40 pixels of 3 bytes make rows of 120 bytes, already a multiple of 4, and 30 rows make 3600.
    EXPECT_EQ(orvtest::ReadFileBytes(path).size(), 1078u + 3600u);
    std::remove(path.c_str());
}

} // namespace
