/*
 * Checks the Targa reader and writer. The load tests decode files made by netpbm and ImageMagick,
 * or built byte by byte with Tga(), and compare the picture as top-down, left-to-right RGB,
 * although the files store blue first and may run bottom-up or right to left. Damaged files must
 * still give the part that could be read plus a diagnostic, while bad headers must give nothing.
 * The save tests write 24-bit bitmaps with TgaWrite, then check the exact packets or decode the
 * file with other tools and with the reader.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "oracle.h"
#include "tga.h"
#include "trifmt_test_util.h"

using namespace trifmttest;
using orvtest::RgbImage;

namespace {

void LoadTga(const std::vector<uint8_t>& bytes, Loaded* out) {
    Decode(trifmt::TgaDecode, bytes, out);
}

// An 18-byte header followed by the given bytes.
std::vector<uint8_t> Tga(uint8_t type, int w, int h, uint8_t bits, uint8_t descriptor,
                         const std::vector<uint8_t>& rest, uint8_t mapType = 0,
                         uint16_t mapFirst = 0, uint16_t mapLength = 0, uint8_t mapBits = 0,
                         uint8_t idLength = 0) {
    // Bytes 8 to 11, the image's position on the screen, stay zero. Fields of 16 bits are stored
    // low byte first: a width of 300 becomes 0x2C 0x01 at offsets 12 and 13.
    std::vector<uint8_t> f(18, 0);
    f[0] = idLength;
    f[1] = mapType;
    f[2] = type;
    orv::StoreLE16(&f[3], mapFirst);
    orv::StoreLE16(&f[5], mapLength);
    f[7] = mapBits;
    orv::StoreLE16(&f[12], uint16_t(w));
    orv::StoreLE16(&f[14], uint16_t(h));
    f[16] = bits;
    f[17] = descriptor;
    // The caller supplies identification field, colour map and pixels in that order. Nothing is
    // checked against the lengths in the header, which lets tests announce more data than they
    // deliver.
    f.insert(f.end(), rest.begin(), rest.end());
    return f;
}

// Works on its own copy. It is meant for shortening; a larger n would append zeros instead.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t n) {
    bytes.resize(n);
    return bytes;
}

// Values run in picture order, red first, top row first. There may be no more than w * h * 3 of
// them, since the loop does not check the end.
RgbImage Rgb(int w, int h, std::initializer_list<int> values) {
    RgbImage img(w, h);
    size_t i = 0;
    for (int v : values)
        img.rgb[i++] = uint8_t(v);
    return img;
}

} // namespace

// A packet covers at most 128 pixels, so the widths 300, 131 and 129 make a run-length row need
// more than one: 300 takes at least three.
TEST(TgaLoad, NetpbmFilesDecodeAsTgatoppmDoes) {
    struct Case {
        const char* options;
        // The fourth value limits the colours of the test picture. The -cmap rows use 200 and 20,
        // which fit a map with 8-bit indices.
        int w, h, colours;
    } cases[] = {
        {"-rgb", 300, 9, 0},        {"-rgb -norle", 37, 23, 0}, {"-cmap", 131, 7, 200},
        {"-cmap -norle", 5, 3, 20}, {"-mono", 129, 6, 0},       {"-mono -norle", 1, 1, 0},
        {"-rgb", 1, 40, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        RgbImage pic = TestPicture(c.w, c.h, unsigned(i), c.colours);
        std::string ppm = orvtest::TempPath("pic.ppm"), tga = orvtest::TempPath("pic.tga");
        ASSERT_TRUE(orvtest::WritePpm(ppm, pic));
        // Comparing the first five characters catches -mono with and without -norle. That option
        // needs grey input, hence the extra ppmtopgm step.
        std::string prep = std::string("-mono") == std::string(c.options).substr(0, 5)
                               ? "ppmtopgm " + Q(ppm) + " | ppmtotga " + c.options
                               : "ppmtotga " + std::string(c.options) + " " + Q(ppm);
        ASSERT_EQ(orvtest::RunTool(prep + " > " + Q(tga) + " 2>/dev/null"), 0) << "row " << i;
        RgbImage expected;
        ASSERT_TRUE(orvtest::DecodeWith("tgatoppm", tga, &expected)) << "row " << i;
        Loaded got;
        LoadTga(orvtest::ReadFileBytes(tga), &got);
        ASSERT_NE(got.pixels, nullptr) << "row " << i;
        EXPECT_EQ(HeaderProblem(got.info.h, c.w, c.h, 24, 256), "") << "row " << i;
        // An intact file must not only decode correctly but do so without a single diagnostic.
        EXPECT_EQ(got.diags.count, 0) << "row " << i;
        EXPECT_EQ(FirstDifference(got.picture(), expected), "") << "row " << i << " " << c.options;
    }
}

TEST(TgaLoad, ImageMagickFilesDecodeAsImageMagickDoes) {
    struct Case {
        const char* options;
        int w, h, colours;
        // 1 is colour-mapped, 2 true colour and 3 grey; adding 8 gives the run-length form, so 9,
        // 10 and 11.
        uint8_t type;   // expected image type in the file
        bool topOrigin; // expected origin bit
        // The default lets the rows for ordinary left-to-right files leave this value out.
        bool rightToLeft = false;
    } cases[] = {
        {"-compress RLE", 301, 5, 0, 10, false},
        {"-compress None", 33, 17, 0, 2, false},
        {"-type Palette -compress None", 65, 9, 60, 1, false},
        {"-type Palette -compress RLE", 130, 4, 100, 9, false},
        {"-type Grayscale -compress RLE", 27, 5, 0, 11, false},
        {"-type Grayscale -compress None", 27, 5, 0, 3, false},
        {"-compress None -orient TopLeft", 31, 6, 0, 2, true},
        {"-compress RLE -orient TopLeft", 200, 3, 0, 10, true},
        {"-alpha set -channel A -evaluate set 50% +channel -compress RLE", 19, 7, 0, 10, false},
        // Rows stored right to left, top or bottom first.
        {"-compress None -orient TopRight", 31, 6, 0, 2, true, true},
        {"-compress RLE -orient TopRight", 200, 3, 0, 10, true, true},
        {"-compress None -orient BottomRight", 17, 5, 0, 2, false, true},
        {"-compress RLE -orient BottomRight", 140, 4, 0, 10, false, true},
        {"-type Palette -compress RLE -orient BottomRight", 130, 4, 100, 9, false, true},
        {"-type Grayscale -compress None -orient TopRight", 27, 5, 0, 3, true, true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        RgbImage pic = TestPicture(c.w, c.h, unsigned(i + 20), c.colours);
        std::string ppm = orvtest::TempPath("pic.ppm"), tga = orvtest::TempPath("pic.tga");
        ASSERT_TRUE(orvtest::WritePpm(ppm, pic));
        ASSERT_EQ(
            orvtest::RunTool(orvtest::Magick() + " " + Q(ppm) + " " + c.options + " tga:" + Q(tga)),
            0)
            << "row " << i;
        std::vector<uint8_t> bytes = orvtest::ReadFileBytes(tga);
        // Must stop the test on failure, because bytes 2 and 17 are read next.
        ASSERT_GE(bytes.size(), 18u) << "row " << i;
        // These three checks make sure ImageMagick really wrote the variant the row is about.
        // Without them a change in its defaults would leave a layout untested while the test still
        // passed.
        EXPECT_EQ(bytes[2], c.type) << "row " << i;
        EXPECT_EQ((bytes[17] & 0x20) != 0, c.topOrigin) << "row " << i;
        EXPECT_EQ((bytes[17] & 0x10) != 0, c.rightToLeft) << "row " << i;
        // ImageMagick keeps the origin as metadata; -auto-orient applies it.
        RgbImage expected;
        ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), tga, &expected, "-auto-orient ppm:-"))
            << "row " << i;
        Loaded got;
        LoadTga(bytes, &got);
        ASSERT_NE(got.pixels, nullptr) << "row " << i;
        EXPECT_EQ(got.diags.count, 0) << "row " << i;
        EXPECT_EQ(FirstDifference(got.picture(), expected), "") << "row " << i << " " << c.options;
    }
}

// Worked values: the bytes 0x1F 0x7C form 0x7C1F, with red 31, green 0 and blue 31, and 31 shifted
// left by three is 248. In the first row with 16-bit indices, the bytes 0 and 1 form index 256,
// past the two entries, so the pixel is black; a reader using the low byte alone would find entry
// 0, which is white.
TEST(TgaLoad, HandMadePixelFormats) {
    // For the interleaved rows, 0x60 is two-way with top origin. 0x80 is four-way with bottom
    // origin, so stored counter 0 is the lowest line and the values 1 5 2 3 4 read 5 4 3 2 1 from
    // the top.
    struct Case {
        std::vector<uint8_t> file;
        RgbImage expected;
    } cases[] = {
        // 16-bit 0x7FFF is white at five bits a channel, widened by a shift.
        {Tga(2, 2, 1, 16, 0x20, {0xFF, 0x7F, 0x1F, 0x7C}), Rgb(2, 1, {248, 248, 248, 248, 0, 248})},
        // 15-bit pixels behave the same; the attribute bit is ignored.
        {Tga(2, 1, 1, 15, 0x20, {0xE0, 0x83}), Rgb(1, 1, {0, 248, 0})},
        // 32-bit: blue, green, red, alpha; alpha dropped.
        {Tga(2, 1, 1, 32, 0x28, {1, 2, 3, 4}), Rgb(1, 1, {3, 2, 1})},
        // 8-bit true colour and grey types give grey.
        {Tga(3, 2, 1, 8, 0x20, {9, 200}), Rgb(2, 1, {9, 9, 9, 200, 200, 200})},
        // 16-bit grey pixels are a grey byte and an alpha byte; alpha dropped.
        {Tga(3, 3, 1, 16, 0x28, {10, 255, 200, 0, 77, 128}),
         Rgb(3, 1, {10, 10, 10, 200, 200, 200, 77, 77, 77})},
        {Tga(11, 3, 1, 16, 0x28, {0x81, 50, 9, 0x00, 99, 1}),
         Rgb(3, 1, {50, 50, 50, 50, 50, 50, 99, 99, 99})},
        {Tga(3, 1, 2, 16, 0x08, {0xFF, 0x7F, 0x1F, 0x00}), Rgb(1, 2, {31, 31, 31, 255, 255, 255})},
        {Tga(2, 1, 1, 8, 0x20, {77}), Rgb(1, 1, {77, 77, 77})},
        // Bottom origin: the first stored row is the bottom row.
        {Tga(2, 1, 2, 24, 0, {1, 2, 3, 4, 5, 6}), Rgb(1, 2, {6, 5, 4, 3, 2, 1})},
        // Colour map with first index 2: pixel value 2 is the map's entry 0;
        // values below the first index and beyond the map read black.
        {Tga(1, 4, 1, 8, 0x20, {10, 20, 30, 40, 50, 60, 2, 3, 0, 9}, 1, 2, 2, 24),
         Rgb(4, 1, {30, 20, 10, 60, 50, 40, 0, 0, 0, 0, 0, 0})},
        // An empty map: every index reads black.
        {Tga(1, 2, 1, 8, 0x20, {0, 5}, 1, 0, 0, 24), Rgb(2, 1, {0, 0, 0, 0, 0, 0})},
        {Tga(9, 2, 1, 8, 0x20, {0x81, 0}, 1, 3, 0, 32), Rgb(2, 1, {0, 0, 0, 0, 0, 0})},
        // 16-bit indices into a map of 16-bit entries.
        {Tga(1, 2, 1, 16, 0x20, {0xFF, 0x7F, 0x00, 0x00, 1, 0, 0, 1}, 1, 0, 2, 16),
         Rgb(2, 1, {0, 0, 0, 0, 0, 0})},
        {Tga(1, 2, 1, 16, 0x20, {0xFF, 0x7F, 0x1F, 0x00, 1, 0, 0, 0}, 1, 0, 2, 16),
         Rgb(2, 1, {0, 0, 248, 248, 248, 248})},
        // A 32-bit map in a run-length colour-mapped file.
        {Tga(9, 3, 1, 8, 0x20, {1, 2, 3, 255, 0x82, 0}, 1, 0, 1, 32),
         Rgb(3, 1, {3, 2, 1, 3, 2, 1, 3, 2, 1})},
        // A map in a true-colour file is skipped by its real size (15-bit
        // entries take two bytes each) and not used.
        {Tga(2, 1, 1, 24, 0x20, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 7, 8, 9}, 1, 0, 3, 15),
         Rgb(1, 1, {9, 8, 7})},
        // Identification field skipped.
        {Tga(2, 1, 1, 24, 0x20, {'i', 'd', 1, 2, 3}, 0, 0, 0, 0, 2), Rgb(1, 1, {3, 2, 1})},
        // Two-way interleave, top origin: stored rows 0, 2, 1 of three.
        {Tga(3, 1, 3, 8, 0x60, {10, 30, 20}), Rgb(1, 3, {10, 10, 10, 20, 20, 20, 30, 30, 30})},
        // Four-way interleave, bottom origin: stored counters 0, 4, 1, 2, 3.
        {Tga(3, 1, 5, 8, 0x80, {1, 5, 2, 3, 4}),
         Rgb(1, 5, {5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1})},
        // A run packet crossing a row end.
        {Tga(10, 2, 2, 24, 0x20, {0x82, 1, 2, 3, 0x00, 4, 5, 6}),
         Rgb(2, 2, {3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4})},
        // A raw packet crossing a row end.
        {Tga(11, 2, 2, 8, 0x20, {0x03, 1, 2, 3, 4}),
         Rgb(2, 2, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4})},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Loaded got;
        LoadTga(cases[i].file, &got);
        ASSERT_NE(got.pixels, nullptr) << "row " << i;
        // Black for an index outside the map is normal behaviour here, not damage, so those rows
        // must stay free of diagnostics too.
        EXPECT_EQ(got.diags.count, 0) << "row " << i;
        EXPECT_EQ(FirstDifference(got.picture(), cases[i].expected), "") << "row " << i;
    }
}

TEST(TgaLoad, OriginAndCompressionDoNotChangeThePicture) {
    RgbImage pic = TestPicture(150, 11, 3);
    std::vector<uint8_t> top, bottom;
    // One pass builds both orders: top takes line y, bottom takes line height - 1 - y, so the
    // lowest line is stored first there.
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const uint8_t* a = pic.at(x, y);
            const uint8_t* b = pic.at(x, pic.height - 1 - y);
            // The picture holds red, green, blue; the file wants blue, green, red.
            top.insert(top.end(), {a[2], a[1], a[0]});
            bottom.insert(bottom.end(), {b[2], b[1], b[0]});
        }
    Dib dib = ToDib24(pic);
    std::string rle = orvtest::TempPath("rle.tga");
    ASSERT_EQ(trifmt::TgaWrite(rle.c_str(), dib.info.h, dib.pixels.data()), trifmt::kSaveOk);
    // The third file comes from TgaWrite and is run-length coded with bottom origin, so the three
    // share their picture but not their layout.
    std::vector<uint8_t> files[] = {Tga(2, 150, 11, 24, 0x20, top), Tga(2, 150, 11, 24, 0, bottom),
                                    orvtest::ReadFileBytes(rle)};
    for (size_t i = 0; i < 3; ++i) {
        Loaded got;
        LoadTga(files[i], &got);
        ASSERT_NE(got.pixels, nullptr) << "row " << i;
        EXPECT_EQ(FirstDifference(got.picture(), pic), "") << "row " << i;
    }
}

namespace {

// Packs a stream of stored pixels into run and raw packets that run across
// row ends, as other writers do.
std::vector<uint8_t> RunLengthPackets(const std::vector<uint8_t>& stored, size_t pixelBytes) {
    std::vector<uint8_t> out;
    // stored must hold whole pixels; bytes left over after the division would be dropped.
    const size_t n = stored.size() / pixelBytes;
    // Compares pixels a and b over all their bytes, so 16-bit pixels that differ in one byte only
    // do not form a run.
    auto same = [&](size_t a, size_t b) {
        return std::equal(stored.begin() + long(a * pixelBytes),
                          stored.begin() + long((a + 1) * pixelBytes),
                          stored.begin() + long(b * pixelBytes));
    };
    // The step is taken at the bottom by i += count. count starts at one, so the loop moves on
    // with each packet.
    for (size_t i = 0; i < n;) {
        size_t count = 1;
        // Each candidate is compared with the first pixel of the packet. The limit is 128 because
        // the count less one has to fit in seven bits.
        while (i + count < n && count < 128 && same(i, i + count))
            ++count;
        const bool run = count > 1;
        // A raw packet grows until the next two pixels are equal, leaving those for a run. For A B
        // C C it takes A and B, then the next round makes a run of two C. The last pixel of the
        // stream has no successor and is simply included.
        if (!run)
            while (i + count < n && count < 128 &&
                   !(i + count + 1 < n && same(i + count, i + count + 1)))
                ++count;
        // The high bit marks a run and the rest is the count less one: three equal pixels give
        // 0x82, three different ones 0x02.
        out.push_back(uint8_t((run ? 0x80 : 0) | (count - 1)));
        // A run stores its pixel once, a raw packet stores each of its pixels.
        const size_t bytes = (run ? 1 : count) * pixelBytes;
        out.insert(out.end(), stored.begin() + long(i * pixelBytes),
                   stored.begin() + long(i * pixelBytes + bytes));
        i += count;
    }
    return out;
}

} // namespace

// Descriptor bit 4 stores each row right to left: the first pixel of a
// stored row is its rightmost. Every pixel size, raw and run-length, top and
// bottom origin, loads as the plain left-to-right top-down file does.
TEST(TgaLoad, RightToLeftRowsAreMirrored) {
    // Seven columns leave two different pixels on either side of the three equal ones in the
    // middle, so a row that was not mirrored would show.
    const int w = 7, h = 3;
    struct Case {
        // The type of the uncompressed file; the run-length file uses this value plus 8.
        uint8_t rawType;
        uint8_t bits;
        uint8_t mapBits; // 0: no colour map
    } cases[] = {
        {3, 8, 0},  {3, 16, 0}, {2, 8, 0},  {2, 15, 0},  {2, 16, 0},
        {2, 24, 0}, {2, 32, 0}, {1, 8, 24}, {1, 16, 16},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        // Rounds up, so 15-bit pixels take two bytes like 16-bit ones.
        const size_t pixelBytes = (c.bits + 7) / 8;
        std::vector<uint8_t> map;
        uint16_t mapLength = 0;
        if (c.mapBits) {
            mapLength = 40;
            // The bound is in bytes, not entries: 40 entries of 24 bits take 120 bytes, of 16 bits
            // 80.
            for (int e = 0; e < mapLength * c.mapBits / 8; ++e)
                map.push_back(uint8_t(e * 37 + 11));
        }
        // Pixel (x, y) of the picture, in the file's pixel format; the
        // repeats in the middle columns make run packets.
        auto pixel = [&](int x, int y) {
            std::vector<uint8_t> p;
            for (size_t k = 0; k < pixelBytes; ++k) {
                // Columns 2 to 4 depend on the line alone, with the same value in each byte, so
                // they are equal in each pixel format.
                int v = x >= 2 && x <= 4 ? y * 5 + 1 : x * 13 + y * 29 + int(k) * 7;
                // A mapped pixel must stay an index inside the 40 entries: the first byte is taken
                // modulo 40 and a second byte is zero. At x = 6, y = 2 the value is 136 and the
                // index 16.
                p.push_back(uint8_t(c.mapBits && k == 0 ? v % mapLength : c.mapBits ? 0 : v));
            }
            return p;
        };
        // Lists the pixels in file order. With right to left and bottom first, the first pixel
        // stored is the one at x = 6, y = 2.
        auto stored = [&](bool rightToLeft, bool topFirst) {
            std::vector<uint8_t> s;
            for (int r = 0; r < h; ++r)
                for (int col = 0; col < w; ++col) {
                    std::vector<uint8_t> p =
                        pixel(rightToLeft ? w - 1 - col : col, topFirst ? r : h - 1 - r);
                    s.insert(s.end(), p.begin(), p.end());
                }
            return s;
        };
        // The map goes in front of the pixels, where the format expects it. Packets are made
        // before this call, so the map itself is never run-length coded.
        auto file = [&](uint8_t type, uint8_t descriptor, std::vector<uint8_t> data) {
            data.insert(data.begin(), map.begin(), map.end());
            return Tga(type, w, h, c.bits, descriptor, data, c.mapBits ? 1 : 0, 0, mapLength,
                       c.mapBits);
        };
        // The reference comes from the same reader, so this test shows only the effect of the
        // descriptor and the packets. Whether each pixel format gives the right colours is checked
        // in HandMadePixelFormats.
        Loaded plain;
        LoadTga(file(c.rawType, 0x20, stored(false, true)), &plain);
        ASSERT_NE(plain.pixels, nullptr) << "row " << i;
        const RgbImage expected = plain.picture();
        // 0x10 is right to left with bottom origin, 0x30 right to left with top origin.
        for (uint8_t descriptor : {0x10, 0x30}) {
            // The data must be laid out as the descriptor says; bit 0x20 means the top line is
            // stored first.
            std::vector<uint8_t> data = stored(true, descriptor & 0x20);
            Loaded raw, rle;
            LoadTga(file(c.rawType, descriptor, data), &raw);
            // RunLengthPackets ignores line ends, so a packet may begin in one stored row and
            // finish in the next.
            LoadTga(file(uint8_t(c.rawType + 8), descriptor, RunLengthPackets(data, pixelBytes)),
                    &rle);
            ASSERT_NE(raw.pixels, nullptr) << "row " << i;
            ASSERT_NE(rle.pixels, nullptr) << "row " << i;
            EXPECT_EQ(raw.diags.count + rle.diags.count, 0) << "row " << i;
            EXPECT_EQ(FirstDifference(raw.picture(), expected), "")
                << "row " << i << " raw, descriptor " << int(descriptor);
            EXPECT_EQ(FirstDifference(rle.picture(), expected), "")
                << "row " << i << " run-length, descriptor " << int(descriptor);
        }
    }
    // A right-to-left row cut short keeps its first stored pixels, which are
    // its rightmost.
    Loaded cut;
    LoadTga(Tga(2, 3, 1, 24, 0x30, {1, 2, 3, 4, 5, 6}), &cut);
    ASSERT_NE(cut.pixels, nullptr);
    // The missing third pixel leaves a black one on the left, and the loss is still reported.
    EXPECT_TRUE(cut.has(trifmt::kDiagTgaRowRead));
    EXPECT_EQ(FirstDifference(cut.picture(), Rgb(3, 1, {0, 0, 0, 6, 5, 4, 3, 2, 1})), "");
}

TEST(TgaLoad, RefusesBadHeaders) {
    // More than any of the 1 by 1 files needs, so those are refused for their header and not for
    // missing data.
    std::vector<uint8_t> px(64, 1);
    // The limit on maps counts the first index as well: 16000 + 385 and 16383 + 2 are both 16385,
    // one too many. It holds in a true-colour file too, although its map is not used for the
    // pixels.
    struct Case {
        std::vector<uint8_t> file;
        bool expectGetByte; // the header was cut short
    } cases[] = {
        {{}, true},
        {{0, 0}, true},
        {Cut(Tga(2, 1, 1, 24, 0, {}), 17), true},
        {Tga(0, 1, 1, 24, 0, px), false},
        {Tga(4, 1, 1, 24, 0, px), false},
        {Tga(12, 1, 1, 24, 0, px), false},
        {Tga(32, 1, 1, 24, 0, px), false},
        // Colour-mapped without a map, with a true-colour pixel size, with a
        // bad entry size, and with a map past 16384 entries.
        {Tga(1, 1, 1, 8, 0, px), false},
        {Tga(9, 1, 1, 24, 0, px, 1, 0, 2, 24), false},
        {Tga(1, 1, 1, 8, 0, px, 1, 0, 2, 12), false},
        {Tga(1, 1, 1, 8, 0, px, 1, 16000, 385, 24), false},
        {Tga(2, 1, 1, 24, 0, px, 1, 16383, 2, 24), false},
        // Pixel sizes that do not exist.
        {Tga(2, 1, 1, 12, 0, px), false},
        {Tga(2, 1, 1, 0, 0, px), false},
        {Tga(3, 1, 1, 64, 0, px), false},
        // Zero and oversized dimensions.
        {Tga(2, 0, 5, 24, 0, px), false},
        {Tga(2, 5, 0, 24, 0, px), false},
        {Tga(10, 65535, 65535, 24, 0, px), false},
        // Map cut short.
        {Tga(1, 1, 1, 8, 0, {1, 2, 3}, 1, 0, 2, 24), true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Loaded got;
        got.info.h.biWidth = 1234; // must stay untouched
        LoadTga(cases[i].file, &got);
        EXPECT_EQ(got.pixels, nullptr) << "row " << i;
        EXPECT_EQ(got.info.h.biWidth, 1234) << "row " << i;
        EXPECT_EQ(got.has(trifmt::kDiagTgaGetByte), cases[i].expectGetByte) << "row " << i;
    }
    // An identification field longer than the file.
    Loaded got;
    // Nine bytes are announced and two follow. This has its own diagnostic, kDiagTgaIdField.
    LoadTga(Tga(2, 1, 1, 24, 0, {1, 2}, 0, 0, 0, 0, 9), &got);
    EXPECT_EQ(got.pixels, nullptr);
    EXPECT_TRUE(got.has(trifmt::kDiagTgaIdField));
}

TEST(TgaLoad, DamagedPixelDataGivesThePartialPicture) {
    // In the first row ten bytes hold three whole pixels and one stray byte, which is dropped. In
    // the first run-length row, 0x81 fills the upper line and nothing is left for the lower. 0xFF
    // announces 128 pixels for a picture of two: the picture is complete, yet the surplus is still
    // reported.
    struct Case {
        std::vector<uint8_t> file;
        trifmt::DiagCode diag;
        RgbImage expected;
    } cases[] = {
        // Uncompressed 24-bit, second row incomplete: its whole pixels stay.
        {Tga(2, 2, 2, 24, 0x20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), trifmt::kDiagTgaRowRead,
         Rgb(2, 2, {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0})},
        // Uncompressed 8-bit rows are read as blocks.
        {Tga(3, 2, 2, 8, 0x20, {1, 2, 3}), trifmt::kDiagTgaPixelRead,
         Rgb(2, 2, {1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0})},
        // Run-length data ending before a packet byte: last row zero.
        {Tga(10, 2, 2, 24, 0x20, {0x81, 1, 2, 3}), trifmt::kDiagTgaGetByte,
         Rgb(2, 2, {3, 2, 1, 3, 2, 1, 0, 0, 0, 0, 0, 0})},
        // A run packet without its pixel.
        {Tga(10, 2, 1, 24, 0x20, {0x81, 1}), trifmt::kDiagTgaRleRowRead,
         Rgb(2, 1, {0, 0, 0, 0, 0, 0})},
        // A raw packet cut short.
        {Tga(10, 2, 1, 24, 0x20, {0x01, 1, 2, 3, 4}), trifmt::kDiagTgaRawRead,
         Rgb(2, 1, {3, 2, 1, 0, 0, 0})},
        // Packets going on past the last row: the picture is complete.
        {Tga(10, 2, 1, 24, 0x20, {0xFF, 1, 2, 3}), trifmt::kDiagTgaOverread,
         Rgb(2, 1, {3, 2, 1, 3, 2, 1})},
        {Tga(11, 1, 2, 8, 0x20, {0x05, 1, 2, 3, 4, 5, 6}), trifmt::kDiagTgaOverread,
         Rgb(1, 2, {1, 1, 1, 2, 2, 2})},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Loaded got;
        LoadTga(cases[i].file, &got);
        ASSERT_NE(got.pixels, nullptr) << "row " << i;
        EXPECT_TRUE(got.has(cases[i].diag)) << "row " << i;
        int boxes = 0;
        // Adds one for each diagnostic that goes elsewhere than the stream. Further stream entries
        // are allowed, but a damaged file must produce exactly one of the others.
        for (int k = 0; k < got.diags.count; ++k)
            boxes += trifmt::SinkOf(got.diags.items[k].code) != trifmt::kSinkStream;
        EXPECT_EQ(boxes, 1) << "row " << i;
        EXPECT_EQ(FirstDifference(got.picture(), cases[i].expected), "") << "row " << i;
    }
}

TEST(TgaLoad, TruncatedRunLengthFileKeepsItsFirstRows) {
    RgbImage pic = TestPicture(90, 20, 9);
    Dib dib = ToDib24(pic);
    std::string tga = orvtest::TempPath("t.tga");
    ASSERT_EQ(trifmt::TgaWrite(tga.c_str(), dib.info.h, dib.pixels.data()), trifmt::kSaveOk);
    std::vector<uint8_t> bytes = orvtest::ReadFileBytes(tga);
    // Where the cut falls depends on how well the rows compressed, so only the outermost lines are
    // compared: the first one stored and the last.
    bytes.resize(bytes.size() / 2);
    Loaded got;
    LoadTga(bytes, &got);
    ASSERT_NE(got.pixels, nullptr);
    // The rows after the cut must not each add a report of their own.
    EXPECT_EQ(got.diags.count, 1);
    // A line is 90 * 3 = 270 bytes, so the last 270 bytes are the bottom line and the first 270
    // the top one.
    RgbImage img = got.picture();
    // Rows are stored bottom first: the bottom rows survive, the top is black.
    EXPECT_EQ(std::vector<uint8_t>(img.rgb.end() - 90 * 3, img.rgb.end()),
              std::vector<uint8_t>(pic.rgb.end() - 90 * 3, pic.rgb.end()));
    EXPECT_EQ(std::vector<uint8_t>(img.rgb.begin(), img.rgb.begin() + 90 * 3),
              std::vector<uint8_t>(90 * 3, 0));
}

TEST(TgaSave, WrittenFilesDecodeExactlyWithOtherTools) {
    struct Case {
        // The widths cover each amount of bitmap padding: none for 200, one byte for 1, 129 and
        // 257, two for 2, three for 3 and 31. 129 and 257 are also one more than a multiple of the
        // 128 pixels a packet can hold.
        int w, h;
    } cases[] = {{1, 1}, {3, 1}, {200, 3}, {129, 5}, {257, 7}, {31, 33}, {2, 64}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        RgbImage pic = TestPicture(cases[i].w, cases[i].h, unsigned(i + 40));
        Dib dib = ToDib24(pic);
        std::string tga = orvtest::TempPath("w.tga");
        ASSERT_EQ(trifmt::TgaWrite(tga.c_str(), dib.info.h, dib.pixels.data()), trifmt::kSaveOk);
        RgbImage netpbm, magick;
        // Two unrelated decoders come first, since a mistake shared by the writer and the reader
        // would pass unseen in the round trip below.
        ASSERT_TRUE(orvtest::DecodeWith("tgatoppm", tga, &netpbm)) << "row " << i;
        EXPECT_EQ(FirstDifference(netpbm, pic), "") << "row " << i;
        // The file is stored bottom-up, and ImageMagick needs -auto-orient to turn it upright.
        ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), tga, &magick, "-auto-orient ppm:-"))
            << "row " << i;
        EXPECT_EQ(FirstDifference(magick, pic), "") << "row " << i;
        Loaded back;
        LoadTga(orvtest::ReadFileBytes(tga), &back);
        ASSERT_NE(back.pixels, nullptr);
        EXPECT_EQ(FirstDifference(back.picture(), pic), "") << "row " << i;
    }
}

// The table fixes the writer's choices. Two equal pixels already make a run of their own, as in
// 0x00, 0x81, 0x00 for the four-pixel row. Packets end with the row: the 1 by 2 picture gives two
// packets of one pixel, bottom line first.
TEST(TgaSave, PacketsAndHeader) {
    struct Case {
        RgbImage row;
        std::vector<uint8_t> data; // after the header
    } cases[] = {
        {Rgb(3, 1, {1, 2, 3, 1, 2, 3, 1, 2, 3}), {0x82, 3, 2, 1}},
        {Rgb(3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}), {0x02, 3, 2, 1, 6, 5, 4, 9, 8, 7}},
        {Rgb(4, 1, {1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3}),
         {0x00, 1, 1, 1, 0x81, 2, 2, 2, 0x00, 3, 3, 3}},
        {Rgb(1, 2, {1, 2, 3, 4, 5, 6}), {0x00, 6, 5, 4, 0x00, 3, 2, 1}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Dib dib = ToDib24(cases[i].row);
        std::string tga = orvtest::TempPath("p.tga");
        ASSERT_EQ(trifmt::TgaWrite(tga.c_str(), dib.info.h, dib.pixels.data()), trifmt::kSaveOk);
        std::vector<uint8_t> bytes = orvtest::ReadFileBytes(tga);
        // The expected header is run-length true colour, 24 bits, descriptor 0, with neither
        // identification field nor map.
        std::vector<uint8_t> head = Tga(10, cases[i].row.width, cases[i].row.height, 24, 0, {});
        ASSERT_GE(bytes.size(), 18u);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 18), head) << "row " << i;
        // Compares up to the end of the file, so anything written after the last packet would
        // fail.
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 18, bytes.end()), cases[i].data)
            << "row " << i;
    }
    // 200 equal pixels: runs of 128 and 72.
    RgbImage wide(200, 1);
    Dib dib = ToDib24(wide);
    std::string tga = orvtest::TempPath("p.tga");
    ASSERT_EQ(trifmt::TgaWrite(tga.c_str(), dib.info.h, dib.pixels.data()), trifmt::kSaveOk);
    // The count is stored less one: 0xFF is 0x80 + 127 and 0xC7 is 0x80 + 71.
    std::vector<uint8_t> bytes = orvtest::ReadFileBytes(tga);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 18, bytes.end()),
              (std::vector<uint8_t>{0xFF, 0, 0, 0, 0xC7, 0, 0, 0}));
}

TEST(TgaSave, RefusesWhatTheFormatCannotHoldAndKeepsTheOldFile) {
    std::string target = orvtest::TempPath("keep.tga");
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    ASSERT_TRUE(orvtest::WriteFileBytes(target, old));
    // Enough for the valid 1 by 1 image, but not for the 65536-pixel ones, so these must be
    // refused before any pixel is read.
    std::vector<uint8_t> pixels(3 * 4, 0);
    // The file's size fields have 16 bits, in which 65536 would become 0. A negative height, which
    // marks a top-down bitmap, is refused as well, and so are 8 and 32 bits per pixel.
    struct Case {
        int w, h, bits;
    } cases[] = {{65536, 1, 24}, {1, 65536, 24}, {0, 1, 24}, {1, 0, 24},
                 {1, -1, 24},    {1, 1, 8},      {1, 1, 32}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        orv::DibHeader h{};
        SetHeader(&h, cases[i].w, cases[i].h, cases[i].bits, 0);
        EXPECT_EQ(trifmt::TgaWrite(target.c_str(), h, pixels.data()), trifmt::kSaveBadImage)
            << "row " << i;
        // Checked after each refusal: the writer may not touch the target until the image has been
        // accepted.
        EXPECT_EQ(orvtest::ReadFileBytes(target), old) << "row " << i;
    }
    orv::DibHeader h{};
    SetHeader(&h, 1, 1, 24, 0);
    // The header is valid here, so the null pixel pointer alone causes the refusal.
    EXPECT_EQ(trifmt::TgaWrite(target.c_str(), h, nullptr), trifmt::kSaveBadImage);
    // With a valid image and real pixels, only the folder that does not exist can make this save
    // fail.
    std::string missing = orvtest::TempPath("no-such-folder") + "/x.tga";
    EXPECT_EQ(trifmt::TgaWrite(missing.c_str(), h, pixels.data()), trifmt::kSaveCannotCreate);
    // A good save replaces the old file.
    EXPECT_EQ(trifmt::TgaWrite(target.c_str(), h, pixels.data()), trifmt::kSaveOk);
    // 18 bytes of header, then one packet byte and the three colour bytes of the single pixel.
    EXPECT_EQ(orvtest::ReadFileBytes(target).size(), 18u + 4u);
}
