/*
 * Tests ReadSplashPicture on BMP files built in memory. MakeBmp writes a file from a seed; the
 * main test also stores it on disk, lets ImageMagick decode it and compares that with the
 * library's result after Expand has turned it into RGB. The other tests check short colour tables
 * and damaged headers directly on the bytes. A picture that was read successfully owns its pixels
 * and has to go through FreeSplashPicture.
 */
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image_util.h"
#include "oracle.h"
#include "orv/bytes.h"
#include "splashpic.h"

namespace {

// A BMP file written field by field: bits 1, 4, 8 or 24, tableEntries colours
// before the pixels, rows bottom-up (or top-down with a negative height).
std::vector<uint8_t> MakeBmp(int w, int h, int bits, int tableEntries, uint32_t seed,
                             bool topDown = false) {
    // The seed fixes the random sequence, so a failing row gives the same file on each run.
    std::mt19937 rng(seed);
    const uint32_t row = ((uint32_t(w) * bits + 31) / 32) * 4;
    // The table follows 14 bytes of file header and 40 of info header, and the pixels follow the
    // table.
    const uint32_t offset = 54 + 4 * uint32_t(tableEntries);
    // The vector starts as zeros, so header fields not set below, such as the compression, are 0,
    // and so are the row padding and the fourth byte of each colour. Packing the pixels with OR
    // relies on this too.
    std::vector<uint8_t> f(offset + row * uint32_t(h));
    f[0] = 'B';
    f[1] = 'M';
    orv::StoreLE32(&f[2], uint32_t(f.size()));
    orv::StoreLE32(&f[10], offset);
    orv::StoreLE32(&f[14], 40);
    orv::StoreLE32(&f[18], uint32_t(w));
    orv::StoreLE32(&f[22], uint32_t(topDown ? -h : h));
    orv::StoreLE16(&f[26], 1);
    orv::StoreLE16(&f[28], uint16_t(bits));
    orv::StoreLE32(&f[46], uint32_t(tableEntries));
    for (int i = 0; i < tableEntries; ++i)
        for (int c = 0; c < 3; ++c)
            f[54 + 4 * i + c] = uint8_t(rng());
    for (int y = 0; y < h; ++y) {
        uint8_t* r = &f[offset + row * uint32_t(y)];
        if (bits == 24) {
            for (int i = 0; i < w * 3; ++i)
                r[i] = uint8_t(rng());
        } else {
            int perByte = 8 / bits;
            for (int x = 0; x < w; ++x) {
                // Indices stay below tableEntries, so even a short table covers each pixel. The
                // fallback to 1 avoids a division by zero.
                uint32_t v = rng() % uint32_t(tableEntries ? tableEntries : 1);
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 gets shift 4 and x
                // = 1 shift 0; at 1 bit, x = 9 lands in byte 1 with shift 6.
                int shift = 8 - bits * (x % perByte + 1);
                r[x / perByte] |= uint8_t(v << shift);
            }
        }
    }
    return f;
}

// The picture as RGB, top row first.
orvtest::RgbImage Expand(const orvlib::SplashPicture& p) {
    const orv::DibHeader& h = p.info.h;
    int w = h.biWidth, rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    uint32_t rowBytes = ((uint32_t(w) * h.biBitCount + 31) / 32) * 4;
    orvtest::RgbImage img(w, rows);
    for (int y = 0; y < rows; ++y) {
        // With a positive height the bottom row is stored first, so of 4 rows the top one is at
        // position 3. A negative height means that the rows are already in top-down order.
        const uint8_t* r = p.pixels + rowBytes * uint32_t(h.biHeight < 0 ? y : rows - 1 - y);
        for (int x = 0; x < w; ++x) {
            uint8_t* d = img.at(x, y);
            if (h.biBitCount == 24) {
                // 24-bit pixels are stored blue, green, red, so the outer two are swapped.
                d[0] = r[x * 3 + 2];
                d[1] = r[x * 3 + 1];
                d[2] = r[x * 3];
                continue;
            }
            int perByte = 8 / h.biBitCount;
            int shift = 8 - h.biBitCount * (x % perByte + 1);
            // Undoes the packing in MakeBmp: for 4 bits and a byte of 0xA7, x = 0 gives 10 and x =
            // 1 gives 7.
            int v = (r[x / perByte] >> shift) & ((1 << h.biBitCount) - 1);
            d[0] = p.info.colors[v].rgbRed;
            d[1] = p.info.colors[v].rgbGreen;
            d[2] = p.info.colors[v].rgbBlue;
        }
    }
    return img;
}

TEST(SplashPicture, ReadsWhatImageMagickReads) {
    struct Case {
        int w, h, bits, table;
        bool topDown;
    } cases[] = {{516, 248, 8, 256, false}, {37, 11, 24, 0, false}, {33, 7, 1, 2, false},
                 {31, 9, 4, 16, false},     {5, 3, 8, 40, false},   {17, 5, 24, 0, true},
                 {1, 1, 1, 2, false}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::vector<uint8_t> file = MakeBmp(c.w, c.h, c.bits, c.table, uint32_t(i), c.topDown);
        std::string path = orvtest::TempPath("splash.bmp");
        ASSERT_TRUE(orvtest::WriteFileBytes(path, file));
        orvtest::RgbImage expect;
        ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), path, &expect, "-depth 8 ppm:-"))
            << "row " << i;
        orvlib::SplashPicture p;
        ASSERT_TRUE(orvlib::ReadSplashPicture(file.data(), file.size(), &p)) << "row " << i;
        // The count follows the depth and not the file: the 5 by 3 image with 40 entries still
        // reports 256, and so does a 24-bit image without a table.
        EXPECT_EQ(p.info.h.biClrUsed, c.bits == 24 ? 256u : 1u << c.bits) << "row " << i;
        EXPECT_EQ(p.info.h.biSizeImage, p.pixelBytes) << "row " << i;
        EXPECT_EQ(orvtest::FirstDifference(Expand(p), expect), "") << "row " << i;
        orvlib::FreeSplashPicture(&p);
        EXPECT_EQ(p.pixels, nullptr);
    }
}

TEST(SplashPicture, ShortTablesLeaveTheRestBlack) {
    std::vector<uint8_t> file = MakeBmp(5, 3, 8, 3, 9);
    orvlib::SplashPicture p;
    ASSERT_TRUE(orvlib::ReadSplashPicture(file.data(), file.size(), &p));
    EXPECT_EQ(p.info.h.biClrUsed, 256u);
    // The 12 bytes are the three entries of the file, which have the same layout as the table in
    // memory.
    EXPECT_EQ(std::memcmp(&p.info.colors[0], &file[54], 12), 0);
    for (int i = 3; i < 256; ++i)
        EXPECT_EQ(p.info.colors[i].rgbRed | p.info.colors[i].rgbBlue, 0);
    orvlib::FreeSplashPicture(&p);
}

// Damaged or unsupported files are refused without reading past the end.
TEST(SplashPicture, RefusesDamagedFiles) {
    // The intact file has its pixels at 1078 and four rows of 12 bytes, 1126 bytes in all. Moving
    // the pixel offset to 1079 is therefore already one byte too far.
    const std::vector<uint8_t> good = MakeBmp(9, 4, 8, 256, 1);
    // The offsets patched are 0 for the signature, 10 for the pixel offset, 14 for the header
    // size, 18 for the width, 22 for the height, 28 for the bit count and 30 for the compression.
    // Height 0x80000000 is the most negative value, which has no positive counterpart in 32 bits.
    struct Patch {
        size_t at;
        int size; // 2 or 4 bytes; 0 = cut the file at 'at'
        // For a cut this is the new length. 0x4142 is stored low byte first, so the file starts
        // with "BA".
        uint32_t value;
    } cases[] = {
        {0, 2, 0x4142},      {28, 2, 16},
        {28, 2, 32},         {28, 2, 2},
        {28, 2, 0},          {30, 4, 1},
        {30, 4, 2},          {30, 4, 3},
        {18, 4, 0},          {18, 4, uint32_t(-5)},
        {18, 4, 4097},       {22, 4, 0},
        {22, 4, 4097},       {22, 4, 0x80000000},
        {18, 4, 0x7fffffff}, {10, 4, 53},
        {10, 4, 0xfffffff0}, {10, 4, 1079},
        {14, 4, 12},         {14, 4, 200},
        {14, 4, 0xffffffff}, {0, 0, 0},
        {0, 0, 14},          {0, 0, 53},
        {0, 0, 54 + 1024},   {0, 0, 54 + 1024 + 9 * 4 - 1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        std::vector<uint8_t> f = good;
        if (cases[i].size == 0) {
            f.resize(cases[i].value);
            f.shrink_to_fit(); // so ASan sees any read past the end
        } else if (cases[i].size == 2) {
            orv::StoreLE16(&f[cases[i].at], uint16_t(cases[i].value));
        } else {
            orv::StoreLE32(&f[cases[i].at], cases[i].value);
        }
        orvlib::SplashPicture p;
        EXPECT_FALSE(orvlib::ReadSplashPicture(f.data(), f.size(), &p)) << "row " << i;
        // A refused file must leave no buffer behind, which is why this loop frees nothing.
        EXPECT_EQ(p.pixels, nullptr) << "row " << i;
    }
    // The sizes in the header are never trusted: the library computes them.
    std::vector<uint8_t> f = good;
    orv::StoreLE32(&f[34], 0xffffffff); // biSizeImage
    orv::StoreLE32(&f[2], 7);           // file size
    orv::StoreLE32(&f[46], 100000);     // biClrUsed
    orvlib::SplashPicture p;
    ASSERT_TRUE(orvlib::ReadSplashPicture(f.data(), f.size(), &p));
    // Width 9 is padded to 12 bytes, and there are 4 rows.
    EXPECT_EQ(p.info.h.biSizeImage, 12u * 4);
    EXPECT_EQ(p.info.h.biClrUsed, 256u);
    orvlib::FreeSplashPicture(&p);
}

} // namespace
