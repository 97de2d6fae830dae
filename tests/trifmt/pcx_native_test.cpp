/*
 * Checks the PCX reader and writer against netpbm, ImageMagick and files built byte by byte. The
 * load tests send file bytes through LoadPcx into a Loaded and compare its pixels, header, colours
 * and diagnostics with what is expected. The hand-made files come from Pcx, which writes a header
 * in front of raw data, with Palette, Cut and Cat to add or remove parts. The save tests write a
 * Dib to a temporary file, then inspect its bytes or decode it with the other tools and with the
 * reader itself.
 */
#include <gtest/gtest.h>

#include "oracle.h"
#include "pcx.h"
#include "trifmt_test_util.h"

using namespace trifmttest;
using orvtest::RgbImage;

namespace {

void LoadPcx(const std::vector<uint8_t>& bytes, Loaded* out) {
    Decode(trifmt::PcxDecode, bytes, out);
}

// A 128-byte header for a w x h picture followed by the given data.
std::vector<uint8_t> Pcx(uint8_t bpp, uint8_t planes, int w, int h, int bpl,
                         const std::vector<uint8_t>& data, uint8_t manufacturer = 10,
                         uint8_t encoding = 1) {
    std::vector<uint8_t> f(128, 0);
    f[0] = manufacturer;
    f[1] = 5;
    f[2] = encoding;
    f[3] = bpp;
    orv::StoreLE16(&f[4], 3); // xmin, ymin: extents need not start at 0
    orv::StoreLE16(&f[6], 3);
    // The extents are inclusive, hence the - 1: a width of 5 runs from 3 to 7.
    orv::StoreLE16(&f[8], uint16_t(3 + w - 1));
    orv::StoreLE16(&f[10], uint16_t(3 + h - 1));
    // Colour n of the header palette becomes 100 + 3n and the two values after it, so colour 1 is
    // 103, 104, 105 and colour 15 is 145, 146, 147. The colour table tests rely on these numbers.
    for (int i = 0; i < 48; ++i)
        f[16 + i] = uint8_t(100 + i); // header palette
    f[65] = planes;
    orv::StoreLE16(&f[66], uint16_t(bpl));
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// The marker byte is followed by 256 colours of three bytes. Values wrap at 256; with base 0 the
// first colour is 1, 2, 3.
std::vector<uint8_t> Palette(uint8_t marker, uint8_t base) {
    std::vector<uint8_t> p(769);
    p[0] = marker;
    for (int i = 1; i < 769; ++i)
        p[i] = uint8_t(base + i);
    return p;
}

// Takes its bytes by value, so the caller's file stays whole.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t n) {
    bytes.resize(n);
    return bytes;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first n rows' values of a top-down result at its depth.
std::vector<unsigned> Values(const Loaded& l) {
    std::vector<unsigned> v;
    // Rows are found by their stride, so the padding at their ends never gets into the list.
    uint64_t stride = orv::RowBytes64(l.info.h.biWidth, l.info.h.biBitCount);
    // A negative height, as some top-down bitmaps have, would give an empty list; the reader's
    // results are expected to have a positive one.
    for (int y = 0; y < l.info.h.biHeight; ++y)
        for (int x = 0; x < l.info.h.biWidth; ++x)
            v.push_back(PixelAt(l.pixels + stride * uint64_t(y), x, l.info.h.biBitCount));
    return v;
}

// The reserved byte has to be 0 as well, so a table entry left partly unfilled fails.
bool SameColour(const orv::RgbQuad& q, int r, int g, int b) {
    return q.rgbRed == r && q.rgbGreen == g && q.rgbBlue == b && q.rgbReserved == 0;
}

} // namespace

TEST(PcxLoad, NetpbmFilesDecodeAsPcxtoppmDoes) {
    // Separate 1-bit planes and packed 2-bit pixels are both expected as 8-bit results, while
    // single-plane files of 1, 4 or 8 bits keep their depth and three 8-bit planes become 24 bits.
    struct Case {
        const char* options;
        int w, h, colours;
        int bpp, planes; // expected in the file
        int bits;        // expected result depth
        uint32_t clrUsed;
    } cases[] = {
        {"", 37, 5, 2, 1, 1, 1, 2},          {"-packed", 9, 4, 2, 1, 1, 1, 2},
        {"-packed", 13, 3, 4, 2, 1, 8, 16},  {"-planes 2", 21, 3, 4, 1, 2, 8, 2},
        {"-planes 3", 11, 6, 8, 1, 3, 8, 2}, {"", 70, 5, 16, 1, 4, 8, 16},
        {"-packed", 33, 4, 16, 4, 1, 4, 16}, {"", 101, 5, 200, 8, 1, 8, 256},
        {"-8bit", 7, 7, 16, 8, 1, 8, 256},   {"-24bit", 37, 5, 0, 8, 3, 24, 256},
        {"-24bit", 1, 3, 0, 8, 3, 24, 256},  {"-8bit", 300, 2, 256, 8, 1, 8, 256},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        RgbImage pic = TestPicture(c.w, c.h, unsigned(i), c.colours);
        std::string ppm = orvtest::TempPath("pic.ppm"), pcx = orvtest::TempPath("pic.pcx");
        ASSERT_TRUE(orvtest::WritePpm(ppm, pic));
        ASSERT_EQ(orvtest::RunTool("ppmtopcx " + std::string(c.options) + " " + Q(ppm) + " > " +
                                   Q(pcx) + " 2>/dev/null"),
                  0)
            << "row " << i;
        std::vector<uint8_t> bytes = orvtest::ReadFileBytes(pcx);
        ASSERT_GE(bytes.size(), 128u);
        // Makes sure the tool really wrote the layout this row is meant to cover; otherwise the
        // comparison could pass without testing it.
        ASSERT_EQ(bytes[3], c.bpp) << "row " << i;
        ASSERT_EQ(bytes[65], c.planes) << "row " << i;
        RgbImage expected;
        ASSERT_TRUE(orvtest::DecodeWith("pcxtoppm", pcx, &expected)) << "row " << i;
        Loaded got;
        LoadPcx(bytes, &got);
        ASSERT_NE(got.pixels, nullptr) << "row " << i;
        EXPECT_EQ(HeaderProblem(got.info.h, c.w, c.h, c.bits, c.clrUsed), "") << "row " << i;
        // A well-formed file must not raise any diagnostic.
        EXPECT_EQ(got.diags.count, 0) << "row " << i;
        EXPECT_EQ(FirstDifference(got.picture(), expected), "") << "row " << i << " " << c.options;
    }
}

TEST(PcxLoad, ImageMagickFilesDecodeAsImageMagickDoes) {
    struct Case {
        // CONVERT stands for the ImageMagick command, which is known only at run time and is put
        // in below.
        const char* pipeline; // %s is the source picture, the output goes to stdout
        int w, h, colours;
        int bits;
    } cases[] = {
        {"%s -monochrome gif:- | CONVERT gif:- pcx:-", 37, 5, 0, 1},
        {"%s -monochrome gif:- | CONVERT gif:- pcx:-", 64, 3, 0, 1},
        {"%s -type Palette pcx:-", 45, 6, 100, 8},
        {"%s -type Palette pcx:-", 3, 2, 2, 8},
        {"%s pcx:-", 51, 7, 0, 24},
        {"%s pcx:-", 2, 9, 0, 24},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        RgbImage pic = TestPicture(c.w, c.h, unsigned(i + 7), c.colours);
        std::string ppm = orvtest::TempPath("pic.ppm"), pcx = orvtest::TempPath("pic.pcx");
        ASSERT_TRUE(orvtest::WritePpm(ppm, pic));
        std::string cmd = c.pipeline;
        // Each pipeline holds %s just once, so a single replacement is enough.
        cmd.replace(cmd.find("%s"), 2, Q(ppm));
        // Replaces one occurrence at a time until none is left, so the command put in must not
        // contain the word itself.
        for (size_t at; (at = cmd.find("CONVERT")) != std::string::npos;)
            cmd.replace(at, 7, orvtest::Magick());
        ASSERT_EQ(orvtest::RunTool(orvtest::Magick() + " " + cmd + " > " + Q(pcx)), 0)
            << "row " << i;
        // ImageMagick reads 1-bit files without their palette (a set bit is
        // black), which its own files' palettes contradict; netpbm follows
        // the palette.
        RgbImage expected;
        if (c.bits == 1)
            ASSERT_TRUE(orvtest::DecodeWith("pcxtoppm", pcx, &expected)) << "row " << i;
        else
            ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), pcx, &expected, "ppm:-"))
                << "row " << i;
        Loaded got;
        LoadPcx(orvtest::ReadFileBytes(pcx), &got);
        ASSERT_NE(got.pixels, nullptr) << "row " << i;
        EXPECT_EQ(got.info.h.biBitCount, c.bits) << "row " << i;
        EXPECT_EQ(FirstDifference(got.picture(), expected), "") << "row " << i;
    }
}

TEST(PcxLoad, HandMadeLayouts) {
    // A byte with its top two bits set is a count in its low six bits, and the next byte is
    // repeated that often. So 0xC1, 0xCC stores a single 0xCC, which could not stand alone. In the
    // first row 0x1B is 00 01 10 11 in binary and gives the pixels 0, 1, 2, 3.
    struct Case {
        std::vector<uint8_t> file;
        // The depth of the result, which can differ from the file's: two planes of 0xAA and 0xCC
        // set both bits of the first pixel, giving 3, and only the second bit of the next, giving
        // 2, each in a byte of its own.
        int bits;
        std::vector<unsigned> values; // top row first
    } cases[] = {
        // Packed 2-bit pixels, high bits first.
        {Pcx(2, 1, 5, 1, 2, {0x1B, 0x80}), 8, {0, 1, 2, 3, 2}},
        // Two bit planes: plane i gives bit i.
        {Pcx(1, 2, 8, 1, 1, {0xAA, 0xC1, 0xCC}), 8, {3, 2, 1, 0, 3, 2, 1, 0}},
        // Four bit planes.
        {Pcx(1, 4, 2, 1, 1, {0x80, 0x40, 0xC1, 0xC0, 0x40}), 8, {5, 14}},
        // Bytes per line larger than the width needs: the extra bytes are
        // dropped and rows are padded as the result's depth wants.
        {Pcx(8, 1, 3, 2, 6, {1, 2, 3, 0xC3, 9, 4, 5, 6, 7, 7, 7}), 8, {1, 2, 3, 4, 5, 6}},
        {Pcx(1, 1, 9, 2, 4, {0xC1, 0xFF, 0x80, 0xC2, 0, 0x00, 0x80, 0xC2, 0}),
         1,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {Pcx(4, 1, 3, 1, 4, {0x12, 0x30, 0, 0}), 4, {1, 2, 3}},
        // A run going on into the next scanline.
        {Pcx(8, 1, 2, 2, 2, {0xC3, 5, 6}), 8, {5, 5, 5, 6}},
        // A run of length 0 stores nothing.
        {Pcx(8, 1, 2, 1, 2, {0xC0, 9, 1, 2}), 8, {1, 2}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Loaded got;
        LoadPcx(cases[i].file, &got);
        ASSERT_NE(got.pixels, nullptr) << "row " << i;
        EXPECT_EQ(got.info.h.biBitCount, cases[i].bits) << "row " << i;
        EXPECT_EQ(Values(got), cases[i].values) << "row " << i;
    }
}

TEST(PcxLoad, ColourTables) {
    // An 8-bit file takes all 256 colours from the palette after the data.
    Loaded eight;
    // The data is two bytes because the line length is 2, although the picture is one pixel wide;
    // the palette starts right after them.
    LoadPcx(Cat(Pcx(8, 1, 1, 1, 2, {7, 7}), Palette(12, 0)), &eight);
    ASSERT_NE(eight.pixels, nullptr);
    EXPECT_EQ(eight.diags.count, 0);
    EXPECT_TRUE(SameColour(eight.info.colors[0], 1, 2, 3));
    // The last three palette bytes wrap round to 254, 255 and 0.
    EXPECT_TRUE(SameColour(eight.info.colors[255], uint8_t(766), uint8_t(767), uint8_t(768)));
    // ... also when something lies between the data and the palette.
    Loaded gap;
    // Three stray bytes come before the marker, so looking only right behind the decoded data
    // would miss the palette.
    LoadPcx(Cat(Pcx(8, 1, 1, 1, 2, {7, 7, 0, 0, 0}), Palette(12, 5)), &gap);
    ASSERT_NE(gap.pixels, nullptr);
    EXPECT_EQ(gap.diags.count, 0);
    EXPECT_TRUE(SameColour(gap.info.colors[0], 6, 7, 8));
    // Without the marker: a diagnostic, the header palette for 0-15 and the
    // bytes after the data for the rest.
    Loaded unmarked;
    LoadPcx(Cat(Pcx(8, 1, 1, 1, 2, {7, 7}), Palette(11, 0)), &unmarked);
    ASSERT_NE(unmarked.pixels, nullptr);
    EXPECT_TRUE(unmarked.has(trifmt::kDiagPcxPaletteMark));
    EXPECT_TRUE(SameColour(unmarked.info.colors[0], 100, 101, 102));
    // Colour 16 is still taken from 1 + 16 * 3 = 49 bytes after the data, so the byte in the
    // marker's place is skipped even though it is wrong.
    EXPECT_TRUE(SameColour(unmarked.info.colors[16], 49, 50, 51));
    // No palette at all.
    Loaded none;
    LoadPcx(Pcx(8, 1, 1, 1, 2, {7, 7}), &none);
    ASSERT_NE(none.pixels, nullptr);
    EXPECT_TRUE(none.has(trifmt::kDiagPcxPaletteMark));
    EXPECT_TRUE(SameColour(none.info.colors[15], 145, 146, 147));
    // With nothing after the data, the colours the header cannot supply are black.
    EXPECT_TRUE(SameColour(none.info.colors[16], 0, 0, 0));
    // Fewer bits: the header palette, no diagnostic for the missing marker.
    Loaded four;
    LoadPcx(Pcx(4, 1, 2, 1, 2, {0x1F, 0}), &four);
    ASSERT_NE(four.pixels, nullptr);
    EXPECT_EQ(four.diags.count, 0);
    EXPECT_TRUE(SameColour(four.info.colors[1], 103, 104, 105));
    EXPECT_EQ(HeaderProblem(four.info.h, 2, 1, 4, 16), "");
}

TEST(PcxLoad, RefusesBadHeaders) {
    // 0x11 is below 0xC0, so each byte stands for itself and the data raises no trouble of its
    // own; what is wrong in these rows is the header.
    std::vector<uint8_t> data(64, 0x11);
    // Most rows change one field of a header that would otherwise be accepted. For the short
    // lines, 17 pixels of 1 bit need 3 bytes and 5 pixels of 4 bits need 3 as well, but the header
    // gives 2.
    struct Case {
        std::vector<uint8_t> file;
        // -1 demands that the refusal raises no diagnostic at all, not merely that none is looked
        // for.
        int diag; // -1 for none
    } cases[] = {
        {Cut(Pcx(8, 1, 1, 1, 2, {}), 127), -1},
        {{}, -1},
        {Pcx(8, 1, 4, 4, 4, data, 0), -1},
        {Pcx(8, 1, 4, 4, 4, data, 10, 0), -1},
        {Pcx(8, 1, 4, 4, 4, data, 10, 2), -1},
        {Pcx(3, 1, 4, 4, 4, data), -1},
        {Pcx(16, 1, 4, 4, 8, data), -1},
        {Pcx(8, 2, 4, 4, 4, data), -1},
        {Pcx(8, 4, 4, 4, 4, data), -1},
        {Pcx(8, 0, 4, 4, 4, data), -1},
        {Pcx(1, 0, 4, 4, 4, data), -1},
        {Pcx(1, 5, 4, 4, 4, data), trifmt::kDiagPcxManyPlanes},
        {Pcx(4, 2, 4, 4, 4, data), trifmt::kDiagPcxManyBits},
        {Pcx(2, 4, 4, 4, 4, data), trifmt::kDiagPcxManyBits},
        // Bytes per line too small for the width.
        {Pcx(1, 1, 17, 2, 2, data), -1},
        {Pcx(8, 3, 5, 2, 4, data), -1},
        {Pcx(4, 1, 5, 2, 2, data), -1},
        {Pcx(8, 1, 5, 2, 0, data), -1},
        // Oversized.
        {Pcx(8, 1, 65535, 65535, 65535, data), -1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Loaded got;
        // A width set beforehand shows that a refused file leaves the caller's header as it was.
        got.info.h.biWidth = 1234;
        LoadPcx(cases[i].file, &got);
        EXPECT_EQ(got.pixels, nullptr) << "row " << i;
        EXPECT_EQ(got.info.h.biWidth, 1234) << "row " << i;
        if (cases[i].diag < 0)
            EXPECT_EQ(got.diags.count, 0) << "row " << i;
        else
            EXPECT_TRUE(got.has(trifmt::DiagCode(cases[i].diag))) << "row " << i;
    }
    // Inverted extents.
    std::vector<uint8_t> inverted = Pcx(8, 1, 4, 4, 4, data);
    // The left edge is 3, so a right edge of 1 makes the width negative.
    orv::StoreLE16(&inverted[8], 1);
    Loaded got;
    LoadPcx(inverted, &got);
    EXPECT_EQ(got.pixels, nullptr);
}

TEST(PcxLoad, DamagedDataGivesThePartialPicture) {
    // Damage after a valid header is not a refusal: the pixels read so far are kept and the rest
    // are 0. A count with no byte after it stores nothing, and a file with no data at all still
    // gives a picture.
    struct Case {
        std::vector<uint8_t> file;
        // Set only where a run goes past the end of the picture: 0xC5, 7 asks for five bytes where
        // two fit, and the surplus is dropped. Data that merely ends early does not raise this
        // diagnostic.
        bool spans;
        std::vector<unsigned> values;
    } cases[] = {
        {Pcx(8, 1, 2, 1, 2, {0xC5, 7}), true, {7, 7}},
        {Pcx(8, 1, 2, 2, 2, {1, 2, 3}), false, {1, 2, 3, 0}},
        {Pcx(8, 1, 2, 2, 2, {1, 0xC3}), false, {1, 0, 0, 0}},
        {Pcx(8, 1, 2, 2, 2, {}), false, {0, 0, 0, 0}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Loaded got;
        LoadPcx(cases[i].file, &got);
        ASSERT_NE(got.pixels, nullptr) << "row " << i;
        EXPECT_EQ(got.has(trifmt::kDiagPcxRepeatSpans), cases[i].spans) << "row " << i;
        EXPECT_EQ(Values(got), cases[i].values) << "row " << i;
    }
}

TEST(PcxSave, WrittenFilesDecodeExactlyWithOtherTools) {
    // The widths include rows that do not fill a whole byte or a multiple of four bytes, where a
    // mistake in padding would show. One 8-bit row has only 100 colours.
    struct Case {
        int w, h, bits;
        uint32_t colours;
    } cases[] = {
        {37, 5, 1, 2},  {1, 1, 1, 2},    {64, 3, 1, 2},   {13, 4, 4, 16},
        {2, 2, 4, 16},  {45, 6, 8, 256}, {7, 3, 8, 100},  {3, 1, 8, 256},
        {37, 5, 24, 0}, {1, 1, 24, 0},   {128, 3, 24, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        Dib dib = c.bits == 24 ? ToDib24(TestPicture(c.w, c.h, unsigned(i)))
                               : IndexedDib(c.w, c.h, c.bits, c.colours);
        // Taken from the source image and not from any decoder, so an error shared by writer and
        // reader cannot hide.
        RgbImage expected = Picture(dib);
        std::string pcx = orvtest::TempPath("w.pcx");
        ASSERT_EQ(trifmt::PcxWrite(pcx.c_str(), dib.info, dib.pixels.data()), trifmt::kSaveOk);
        RgbImage netpbm;
        ASSERT_TRUE(orvtest::DecodeWith("pcxtoppm", pcx, &netpbm)) << "row " << i;
        EXPECT_EQ(FirstDifference(netpbm, expected), "") << "row " << i;
        // ImageMagick does not take 1- and 4-bit colours from the header
        // palette; netpbm is the reference there.
        if (c.bits >= 8) {
            RgbImage magick;
            ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), pcx, &magick, "ppm:-"))
                << "row " << i;
            EXPECT_EQ(FirstDifference(magick, expected), "") << "row " << i;
        }
        Loaded back;
        LoadPcx(orvtest::ReadFileBytes(pcx), &back);
        ASSERT_NE(back.pixels, nullptr) << "row " << i;
        // For 8-bit files this also shows that the written palette carries its marker, since a
        // missing one raises a diagnostic.
        EXPECT_EQ(back.diags.count, 0) << "row " << i;
        EXPECT_EQ(back.info.h.biBitCount, c.bits) << "row " << i;
        EXPECT_EQ(FirstDifference(back.picture(), expected), "") << "row " << i;
    }
}

TEST(PcxSave, RunsAndHeader) {
    Dib dib = IndexedDib(4, 1, 8, 256);
    // 0xC5 and 0xC0 would be read as counts, so each needs a count of one in front even though it
    // does not repeat. The two 1s become 0xC2, 1, which makes 6 bytes in all.
    uint8_t row[4] = {0xC5, 1, 1, 0xC0};
    std::copy(row, row + 4, dib.pixels.begin());
    std::string pcx = orvtest::TempPath("r.pcx");
    ASSERT_EQ(trifmt::PcxWrite(pcx.c_str(), dib.info, dib.pixels.data()), trifmt::kSaveOk);
    std::vector<uint8_t> bytes = orvtest::ReadFileBytes(pcx);
    // Header, packed row, and the palette with its marker byte.
    ASSERT_EQ(bytes.size(), 128u + 6u + 769u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 128, bytes.begin() + 133),
              (std::vector<uint8_t>{0xC1, 0xC5, 0xC2, 1, 0xC1}));
    EXPECT_EQ(bytes[133], 0xC0); // the byte of the last packet
    EXPECT_EQ(bytes[134], 12);
    EXPECT_EQ(bytes[135], dib.info.colors[0].rgbRed);

    Dib flat = IndexedDib(100, 1, 8, 2);
    std::fill(flat.pixels.begin(), flat.pixels.end(), 1);
    ASSERT_EQ(trifmt::PcxWrite(pcx.c_str(), flat.info, flat.pixels.data()), trifmt::kSaveOk);
    bytes = orvtest::ReadFileBytes(pcx);
    // A count holds at most 63, so 100 equal bytes are split: 0xFF for 63 and 0xE5 for the other
    // 37.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 128, bytes.begin() + 132),
              (std::vector<uint8_t>{0xFF, 1, 0xE5, 1}));

    Dib rgb = ToDib24(TestPicture(5, 3, 1));
    ASSERT_EQ(trifmt::PcxWrite(pcx.c_str(), rgb.info, rgb.pixels.data()), trifmt::kSaveOk);
    bytes = orvtest::ReadFileBytes(pcx);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 5);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 8);
    // The written extents start at 0 and are inclusive, so 5 x 3 gives 4 and 2.
    EXPECT_EQ(orv::LoadLE16(&bytes[8]), 4);
    EXPECT_EQ(orv::LoadLE16(&bytes[10]), 2);
    EXPECT_EQ(bytes[65], 3);
    // Bytes per line count a single plane, not the three together, and are not padded here: 5 for
    // 5 pixels.
    EXPECT_EQ(orv::LoadLE16(&bytes[66]), 5);
    EXPECT_EQ(orv::LoadLE16(&bytes[68]), 2);

    Dib mono = IndexedDib(9, 2, 1, 2);
    ASSERT_EQ(trifmt::PcxWrite(pcx.c_str(), mono.info, mono.pixels.data()), trifmt::kSaveOk);
    bytes = orvtest::ReadFileBytes(pcx);
    EXPECT_EQ(bytes[3], 1);
    EXPECT_EQ(bytes[65], 1);
    // 9 pixels of 1 bit fit in 2 bytes, but the line is written with the 4 bytes of a padded
    // bitmap row.
    EXPECT_EQ(orv::LoadLE16(&bytes[66]), 4);
    EXPECT_EQ(orv::LoadLE16(&bytes[68]), 1);
    EXPECT_EQ(bytes[16], mono.info.colors[0].rgbRed);
    // Byte 22 is 16 + 2 * 3, the red of a third colour, which a two-colour image does not have.
    EXPECT_EQ(bytes[22], 0); // only biClrUsed entries
}

TEST(PcxSave, RefusesBadImagesAndKeepsTheOldFile) {
    std::string target = orvtest::TempPath("keep.pcx");
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    ASSERT_TRUE(orvtest::WriteFileBytes(target, old));
    // Far fewer bytes than the wide rows would need, so those images have to be refused from their
    // header before any pixel is read.
    std::vector<uint8_t> pixels(16, 0);
    struct Case {
        // Empty pictures, widths too large and depths other than 1, 4, 8 and 24. A width of 65535
        // fits a 16-bit field, but an 8-bit row of that width padded to four bytes takes 65536.
        int w, h, bits;
    } cases[] = {{0, 1, 8}, {1, 0, 24}, {65536, 1, 1}, {65535, 1, 8},
                 {1, 1, 2}, {1, 1, 16}, {1, 1, 32}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        orv::InfoBlock info{};
        SetHeader(&info.h, cases[i].w, cases[i].h, cases[i].bits, 0);
        EXPECT_EQ(trifmt::PcxWrite(target.c_str(), info, pixels.data()), trifmt::kSaveBadImage)
            << "row " << i;
        // The image has to be checked before the target is opened for writing, or a refused save
        // would destroy the file already there.
        EXPECT_EQ(orvtest::ReadFileBytes(target), old) << "row " << i;
    }
}
