/*
 * Checks the PNG module against outside tools in both directions, so that it is not judged by its
 * own reading alone. For loading, netpbm and ImageMagick commands build a file of each kind, its
 * header bytes confirm the kind, and PNGLoad's header, colour table and pixels are held against
 * pngtopnm's decode. For saving, PNGSave writes a bitmap made in memory and pngtopnm reads it
 * back. The steps meet in temporary files, and the tools have to be installed.
 */
#include "codecs_test_util.h"

using namespace codectest;
using orvtest::RgbImage;

namespace {

// A raw PNM with 16-bit samples (maxval 65535) whose low bytes matter, so
// that rounding to 8 bits is tested, not just taking the high byte.
std::string Write16(const std::string& name, int w, int h, int channels, unsigned seed) {
    std::string head = std::string(channels == 3 ? "P6" : "P5") + "\n" + std::to_string(w) + " " +
                       std::to_string(h) + "\n65535\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    // Xorshift never leaves zero once there, so the start has to be non-zero; the seeds 5, 6 and 7
    // used here all give that.
    uint32_t s = seed * 2654435761u + 7;
    for (int i = 0; i < w * h * channels; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Every fifth sample follows a ramp and the rest are pseudo-random. Sample 65 is 65 * 977
        // = 63505: its high byte is 248, but rounding 63505 / 257 gives 247, so the two ways of
        // reducing to 8 bits differ.
        uint16_t v = uint16_t(i % 5 == 0 ? (i * 977) & 0xFFFF : s);
        bytes.push_back(uint8_t(v >> 8));
        bytes.push_back(uint8_t(v));
    }
    std::string path = orvtest::TempPath(name);
    // A fatal assertion would need a void function, so a failed write is only recorded here and
    // the path is still returned.
    EXPECT_TRUE(orvtest::WriteFileBytes(path, bytes));
    return path;
}

// Colour types are 0 for grey, 2 for RGB, 3 for palette, 4 for grey with alpha and 6 for RGB with
// alpha; interlace 1 is Adam7.
struct PngKind {
    int depth;
    int colourType;
    int interlace;
};

// Entries of the file's PLTE chunk, 0 without one.
int PaletteLength(const std::string& file) {
    std::vector<uint8_t> b = orvtest::ReadFileBytes(file);
    // Walks the chunks from behind the 8-byte signature; the condition keeps the length and type
    // fields inside the file. Each step adds the data length plus 12 for the length, type and CRC
    // fields.
    for (size_t i = 8; i + 8 <= b.size();) {
        uint32_t len =
            uint32_t(b[i]) << 24 | uint32_t(b[i + 1]) << 16 | uint32_t(b[i + 2]) << 8 | b[i + 3];
        if (std::memcmp(&b[i + 4], "PLTE", 4) == 0) return int(len / 3);
        i += 12 + size_t(len);
    }
    return 0;
}

PngKind KindOf(const std::string& file) {
    std::vector<uint8_t> b = orvtest::ReadFileBytes(file);
    // IHDR comes first: 8 signature, 4 length, 4 type and 13 data bytes make 29, with the depth at
    // 24, the colour type at 25 and interlace at 28. A shorter file gives a kind that equals no
    // expected one.
    if (b.size() < 29) return {0, -1, -1};
    return {b[24], b[25], b[28]};
}

} // namespace

// Every colour type and depth a user meets, made by netpbm and ImageMagick,
// loads with the pixels pngtopnm decodes (alpha dropped, as pngtopnm does).
TEST(PngLoad, MatchesPngtopnmForEveryKind) {
    const int w = 37, h = 23;
    std::string src = orvtest::TempPath("src.ppm");
    ASSERT_TRUE(orvtest::WritePpm(src, TestPicture(w, h, 1)));
    std::string grey = orvtest::TempPath("grey.pgm");
    ASSERT_TRUE(Sh("ppmtopgm " + Q(src) + " > " + Q(grey)));
    std::string q[5];
    const int counts[5] = {2, 4, 16, 200, 16};
    for (int i = 0; i < 5; ++i) {
        q[i] = orvtest::TempPath("q" + std::to_string(i) + ".ppm");
        ASSERT_TRUE(orvtest::WritePpm(q[i], TestPicture(w, h, 3 + unsigned(i), counts[i])));
    }
    std::string s16 = Write16("s16.ppm", w, h, 3, 5);
    std::string a16 = Write16("a16.pgm", w, h, 1, 6);
    std::string g16 = Write16("g16.pgm", w, h, 1, 7);
    std::string m = orvtest::Magick();

    // kind is what the tools must have written, bits and clrUsed what the loader must make of it.
    // They differ on purpose: 2-bit files come out as 4-bit, 16-bit grey as 8-bit, and alpha is
    // dropped, so RGBA gives 24.
    struct Case {
        const char* name;
        std::string command; // %o is the output file
        PngKind kind;
        int bits;    // biBitCount expected
        int clrUsed; // biClrUsed expected (0: 24-bit, -1: the file's palette length)
    } cases[] = {
        {"palette 1-bit", "pnmtopng " + Q(q[0]) + " > %o", {1, 3, 0}, 1, 2},
        {"palette 2-bit", "pnmtopng " + Q(q[1]) + " > %o", {2, 3, 0}, 4, 4},
        {"palette 4-bit", "pnmtopng " + Q(q[2]) + " > %o", {4, 3, 0}, 4, 16},
        {"palette 8-bit", "pnmtopng " + Q(q[3]) + " > %o", {8, 3, 0}, 8, -1},
        {"palette 8-bit interlaced (ImageMagick)",
         m + " " + Q(q[3]) + " -define png:color-type=3 -interlace PNG %o",
         {8, 3, 1},
         8,
         -1},
        {"palette 4-bit interlaced", "pnmtopng -interlace " + Q(q[2]) + " > %o", {4, 3, 1}, 4, 16},
        {"palette with tRNS",
         "pnmtopng -transparent =rgb:11/6e/e0 " + Q(q[4]) + " > %o",
         {4, 3, 0},
         4,
         -1},
        {"grey 1-bit", "pgmtopbm -threshold " + Q(grey) + " | pnmtopng > %o", {1, 0, 0}, 1, 2},
        {"grey 2-bit", "pamdepth 3 " + Q(grey) + " | pnmtopng > %o", {2, 0, 0}, 4, 4},
        {"grey 4-bit", "pamdepth 15 " + Q(grey) + " | pnmtopng > %o", {4, 0, 0}, 4, 16},
        {"grey 8-bit", "pnmtopng " + Q(grey) + " > %o", {8, 0, 0}, 8, 256},
        {"grey 16-bit", "pnmtopng " + Q(g16) + " > %o", {16, 0, 0}, 8, 256},
        {"grey 8-bit interlaced", "pnmtopng -interlace " + Q(grey) + " > %o", {8, 0, 1}, 8, 256},
        {"grey + alpha (ImageMagick)",
         m + " " + Q(grey) + " " + Q(grey) +
             " -alpha off -compose copy-opacity -composite -define png:color-type=4 "
             "-define png:bit-depth=8 %o",
         {8, 4, 0},
         8,
         256},
        {"RGB 8-bit", "pnmtopng " + Q(src) + " > %o", {8, 2, 0}, 24, 0},
        {"RGB 8-bit with tRNS",
         "pnmtopng -transparent =rgb:00/00/00 " + Q(src) + " > %o",
         {8, 2, 0},
         24,
         0},
        {"RGB 8-bit interlaced", "pnmtopng -interlace " + Q(src) + " > %o", {8, 2, 1}, 24, 0},
        {"RGB 8-bit (ImageMagick)",
         m + " " + Q(src) + " -define png:color-type=2 %o",
         {8, 2, 0},
         24,
         0},
        {"RGBA 8-bit", "pnmtopng -alpha=" + Q(grey) + " " + Q(src) + " > %o", {8, 6, 0}, 24, 0},
        {"RGB 16-bit", "pnmtopng " + Q(s16) + " > %o", {16, 2, 0}, 24, 0},
        {"RGBA 16-bit interlaced",
         "pnmtopng -interlace -alpha=" + Q(a16) + " " + Q(s16) + " > %o",
         {16, 6, 1},
         24,
         0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::string file = orvtest::TempPath("case" + std::to_string(i) + ".png");
        ASSERT_TRUE(Sh(WithOutput(c.command, file))) << c.name;
        PngKind kind = KindOf(file);
        // Many of the commands leave depth and colour type to the encoder, so a file of another
        // kind ends the test here instead of quietly exercising the wrong path.
        ASSERT_EQ(kind.depth, c.kind.depth) << c.name << ": fixture";
        ASSERT_EQ(kind.colourType, c.kind.colourType) << c.name << ": fixture";
        ASSERT_EQ(kind.interlace, c.kind.interlace) << c.name << ": fixture";

        RgbImage expected;
        ASSERT_TRUE(orvtest::DecodeWith("pngtopnm", file, &expected)) << c.name;
        Loaded got(PNGLoad, file);
        ASSERT_NE(got.pixels, nullptr) << c.name;
        const orv::DibHeader& hd = got.header.h;
        EXPECT_EQ(hd.biWidth, w) << c.name;
        EXPECT_EQ(hd.biHeight, h) << c.name;
        EXPECT_EQ(hd.biBitCount, c.bits) << c.name;
        EXPECT_EQ(int(hd.biClrUsed), c.clrUsed < 0 ? PaletteLength(file) : c.clrUsed) << c.name;
        // The pixels arrive as 24-bit rows even where biBitCount says 1, 4 or 8: 37 pixels are 111
        // bytes, padded to 112, and 23 such rows make 2576.
        EXPECT_EQ(hd.biSizeImage, orv::RowBytes64(w, 24) * h) << c.name;
        RgbImage picture = Picture(got.header, got.pixels, 24, true);
        EXPECT_EQ(FirstDifference(picture, expected), "") << c.name;
        // The editor maps the 24-bit pixels back onto the table: every colour
        // must be in it.
        if (c.bits != 24) {
            for (size_t p = 0; p < picture.rgb.size(); p += 3) {
                bool found = false;
                for (uint32_t k = 0; k < hd.biClrUsed && !found; ++k) {
                    const orv::RgbQuad& e = got.header.colors[k];
                    found = e.rgbRed == picture.rgb[p] && e.rgbGreen == picture.rgb[p + 1] &&
                            e.rgbBlue == picture.rgb[p + 2];
                }
                ASSERT_TRUE(found) << c.name << ": pixel " << p / 3 << " not in the table";
            }
        }
        EXPECT_EQ(got.release(), "") << c.name;
    }
}

// Each compression value writes a file that pngtopnm decodes to the picture,
// the right way up, and smaller for the higher levels.
TEST(PngSave, CompressionValuesRoundTrip) {
    RgbImage pic = TestPicture(61, 40, 9);
    Dib dib = ToDib24(pic);
    InfoHandle info;
    info.set(dib.info);
    const Dib before = dib;
    size_t sizes[4] = {};
    // sizes follows this order, so sizes[3] is the uncompressed file. The files for 9 and 1 are
    // each compared with that one, not with each other, and the size for -1 is left open.
    const int values[4] = {9, 1, -1, 0};
    for (int i = 0; i < 4; ++i) {
        std::string file = orvtest::TempPath("c" + std::to_string(i) + ".png");
        ASSERT_EQ(PNGSave(file.c_str(), info.h, dib.pixels.data(), values[i], 0), 1) << i;
        RgbImage back;
        ASSERT_TRUE(orvtest::DecodeWith("pngtopnm", file, &back)) << i;
        EXPECT_EQ(FirstDifference(back, pic), "") << "value " << values[i];
        sizes[i] = orvtest::ReadFileBytes(file).size();
        Loaded again(PNGLoad, file);
        ASSERT_NE(again.pixels, nullptr);
        EXPECT_EQ(FirstDifference(Picture(again.header, again.pixels, 24, true), pic), "");
    }
    EXPECT_LT(sizes[0], sizes[3]); // best compression beats none
    EXPECT_LT(sizes[1], sizes[3]);
    orv::InfoBlock after = info.get();
    EXPECT_EQ(std::memcmp(&after, &before.info, sizeof after), 0);
    EXPECT_EQ(dib.pixels, before.pixels);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
}

// 8-bit images are written as palettes of the smallest depth that holds the
// table (or as grey with the identity grey table), and read back the same.
TEST(PngSave, IndexedImagesKeepTheirColours) {
    // The depth follows the table: 2, 4, 16 and 256 entries need 1, 2, 4 and 8 bits. The full
    // 256-step grey table becomes colour type 0, while the 16 greys stay a palette.
    struct Case {
        std::vector<orv::RgbQuad> table;
        PngKind kind;
    } cases[] = {
        {ColourTable(2), {1, 3, 0}},   {ColourTable(4), {2, 3, 0}}, {ColourTable(16), {4, 3, 0}},
        {ColourTable(256), {8, 3, 0}}, {GreyRamp(256), {8, 0, 0}},  {GreyRamp(16), {4, 3, 0}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // The bitmap has 8 bits a pixel whatever the table's length, so the saver has to pack the
        // indices for the smaller depths; at 1 bit, 45 pixels end 5 bits into the sixth byte.
        Dib dib = IndexedDib(45, 19, 8, cases[i].table);
        InfoHandle info;
        info.set(dib.info);
        std::string file = orvtest::TempPath("i" + std::to_string(i) + ".png");
        ASSERT_EQ(PNGSave(file.c_str(), info.h, dib.pixels.data(), 9, 0), 1) << "row " << i;
        PngKind kind = KindOf(file);
        EXPECT_EQ(kind.depth, cases[i].kind.depth) << "row " << i;
        EXPECT_EQ(kind.colourType, cases[i].kind.colourType) << "row " << i;
        RgbImage back;
        ASSERT_TRUE(orvtest::DecodeWith("pngtopnm", file, &back)) << "row " << i;
        // Compares colours, not indices, so the test does not fix the order of the table in the
        // file.
        EXPECT_EQ(FirstDifference(back, Picture(dib)), "") << "row " << i;
    }
}
