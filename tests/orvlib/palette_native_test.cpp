// Palette building cores: the fixed 3-3-2 palette, colour masks, the ranked
// 5-6-5 histogram palette, colour-table fills and the tolerance palette.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "orv/bytes.h"
#include "orv/imagesize.h"
#include "palettecore.h"

namespace {

// The colour table stays zeroed, so with bit fields the three masks read as zero until a test
// copies them into colors.
orv::InfoBlock Header(int w, int h, int bits, uint32_t compression = 0) {
    orv::InfoBlock info{};
    info.h.biSize = 40;
    info.h.biWidth = w;
    info.h.biHeight = h;
    info.h.biPlanes = 1;
    info.h.biBitCount = uint16_t(bits);
    info.h.biCompression = compression;
    return info;
}

const uint8_t* Bytes(const orv::InfoBlock& info) {
    return reinterpret_cast<const uint8_t*>(&info);
}

// Leaves flags out, so tests that care about them check them separately.
void ExpectEntry(const orv::PalEntry& e, int r, int g, int b, const std::string& what) {
    EXPECT_EQ(e.red, r) << what;
    EXPECT_EQ(e.green, g) << what;
    EXPECT_EQ(e.blue, b) << what;
}

// The index holds red in bits 0 to 2, green in bits 3 to 5 and blue in bits 6 and 7, in steps of
// 32, 32 and 64. Entry 200 is 3 * 64 + 1 * 8 + 0, which gives red 0, green 32 and blue 192.
TEST(Palette332, EntryRule) {
    orv::PalEntry pal[256];
    orvlib::Palette332(pal);
    const int cases[][4] = {{0, 0, 0, 0},      {1, 32, 0, 0},       {7, 224, 0, 0},
                            {8, 0, 32, 0},     {63, 224, 224, 0},   {64, 0, 0, 64},
                            {200, 0, 32, 192}, {255, 224, 224, 192}};
    for (const auto& c : cases)
        ExpectEntry(pal[c[0]], c[1], c[2], c[3], "entry " + std::to_string(c[0]));
}

TEST(ColourMasks, ContiguityAndReduction) {
    struct Case {
        uint32_t mask;
        bool contiguous;
        // The mask cut down to its eight highest bits. 0x3FF00000 covers bits 20 to 29, so bits 22
        // to 29 remain: mask 0x3FC00000, shift 22, 8 bits. Narrower masks stay as they are.
        uint32_t reduced;
        int shift, bits;
    } cases[] = {
        {0, true, 0, 0, 0},
        {0xF800, true, 0xF800, 11, 5},
        {0x07E0, true, 0x07E0, 5, 6},
        {0x001F, true, 0x001F, 0, 5},
        {0xFF0000, true, 0xFF0000, 16, 8},
        {0x3FF00000, true, 0x3FC00000, 22, 8}, // 10 bits: the two lowest go
        {0xFFFFFFFF, true, 0xFF000000, 24, 8},
        {0x80000000, true, 0x80000000, 31, 1},
        {0xF00F, false, 0, 0, 0},
        {0x5, false, 0, 0, 0},
        {0x80000001, false, 0, 0, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(orvlib::MaskIsContiguous(c.mask), c.contiguous) << "row " << i;
        // ReduceMask is tried only on masks without gaps; the reduced, shift and bits columns mean
        // nothing for the others.
        if (!c.contiguous) continue;
        orvlib::ChannelMask m = orvlib::ReduceMask(c.mask);
        EXPECT_EQ(m.mask, c.reduced) << "row " << i;
        EXPECT_EQ(m.shift, c.shift) << "row " << i;
        EXPECT_EQ(m.bits, c.bits) << "row " << i;
    }
    // A zero mask gives channel value 0 whatever the pixel.
    EXPECT_EQ(orvlib::ChannelValue(0xFFFFFFFF, orvlib::ReduceMask(0)), 0);
    // Five set bits give 31, which is moved up to the top of a byte: 31 * 8 = 248. The low bits
    // stay zero, so full intensity does not reach 255.
    EXPECT_EQ(orvlib::ChannelValue(0xF800, orvlib::ReduceMask(0xF800)), 248);
}

TEST(ImagePalette, FixedAndTablePalettes) {
    uint8_t pixels[64] = {};
    orv::PalEntry pal[256];
    uint32_t n = 0;

    // Mode 'd' ignores the image, even one that has no palette of its own.
    orv::InfoBlock info = Header(2, 2, 16, orv::kBiBitfields);
    EXPECT_EQ(orvlib::BuildImagePalette(Bytes(info), sizeof info, pixels, 'd', pal, &n),
              orvlib::ImagePalette::Fixed);
    EXPECT_EQ(n, 256u);
    ExpectEntry(pal[200], 0, 32, 192, "mode d");

    info = Header(2, 2, 8);
    for (int i = 0; i < 256; ++i)
        info.colors[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    // Only the first three entries count as used, although all 256 are filled. The quads list blue
    // first, so colors[2] = {2, 253, 1} has to come out as red 1, green 253, blue 2.
    info.h.biClrUsed = 3;
    EXPECT_EQ(orvlib::BuildImagePalette(Bytes(info), sizeof info, pixels, 0, pal, &n),
              orvlib::ImagePalette::Table);
    EXPECT_EQ(n, 3u);
    ExpectEntry(pal[2], 1, 253, 2, "table");
    EXPECT_EQ(pal[2].flags, 0);

    // A file's biClrUsed may say anything: never more than the table holds.
    info.h.biClrUsed = 70000;
    EXPECT_EQ(orvlib::BuildImagePalette(Bytes(info), sizeof info, pixels, 0, pal, &n),
              orvlib::ImagePalette::Table);
    EXPECT_EQ(n, 256u);
    ExpectEntry(pal[255], 127, 0, 255, "clamped");
    // With bit fields the table starts three masks later; it still ends with the block.
    info.h.biCompression = orv::kBiBitfields;
    EXPECT_EQ(orvlib::BuildImagePalette(Bytes(info), sizeof info, pixels, 0, pal, &n),
              orvlib::ImagePalette::Table);
    // The three masks take 12 bytes, the room of three table entries, so 256 - 3 = 253 remain. The
    // first palette entry is therefore colors[3] = {3, 252, 1}, or red 1, green 252, blue 3.
    EXPECT_EQ(n, 253u);
    ExpectEntry(pal[0], 1, 252, 3, "bit fields");

    // A count of 0 is not read as a full table: the result is None.
    info.h.biClrUsed = 0;
    EXPECT_EQ(orvlib::BuildImagePalette(Bytes(info), sizeof info, pixels, 0, pal, &n),
              orvlib::ImagePalette::None);
    // Mode 'd' takes nothing from the image, yet a null pixel pointer or a null block is still
    // refused.
    EXPECT_EQ(orvlib::BuildImagePalette(Bytes(info), sizeof info, nullptr, 'd', pal, &n),
              orvlib::ImagePalette::None);
    EXPECT_EQ(orvlib::BuildImagePalette(nullptr, sizeof info, pixels, 'd', pal, &n),
              orvlib::ImagePalette::None);
}

struct RankedCase {
    const char* name;
    int width, height, bits;
    uint32_t compression;
    // Copied into the block only when compression is not 0; an empty list leaves the depth's
    // default layout in force.
    uint32_t masks[3];
    std::vector<uint32_t> pixels;           // in buffer order, padding pixels included
    std::vector<std::array<int, 3>> expect; // the leading palette entries
};

// Colours are reduced to 5-6-5 and ordered by how often they occur. 0x3264C8 is 50, 100, 200 and
// becomes 48, 100, 200 once the low bits go. Colours that never occur tie at zero and follow in
// key order, so black and then blue 8 come next.
TEST(ImagePalette, RankedByFrequency) {
    const RankedCase cases[] = {
        {"24-bit single colour",
         3,
         2,
         24,
         0,
         {},
         {0x3264C8, 0x3264C8, 0x3264C8, 0x3264C8, 0x3264C8, 0x3264C8},
         {{48, 100, 200}, {0, 0, 0}, {0, 0, 8}}},
        {"24-bit three colours",
         3,
         3,
         24,
         0,
         {},
         {0xFF0000, 0x00FF00, 0xFF0000, 0x0000FF, 0xFF0000, 0x00FF00, 0xFF0000, 0xFF0000, 0x00FF00},
         {{248, 0, 0}, {0, 252, 0}, {0, 0, 248}, {0, 0, 0}, {0, 0, 8}}},
        // 5-6-5 bit fields, width 3: each row's padding pixel (0) is counted,
        // and ties between counts go to the lower colour key.
        {"16-bit 5-6-5",
         3,
         2,
         16,
         orv::kBiBitfields,
         {0xF800, 0x07E0, 0x001F},
         {0xF800, 0xF800, 0xF800, 0, 0x07E0, 0x07E0, 0x001F, 0},
         {{248, 0, 0}, {0, 0, 0}, {0, 252, 0}, {0, 0, 248}}},
        {"16-bit default 5-5-5", 2, 1, 16, 0, {}, {0x7C00, 0x7C00}, {{248, 0, 0}, {0, 0, 0}}},
        {"32-bit default",
         2,
         1,
         32,
         0,
         {},
         {0x00123456, 0x00123456},
         {{0x10, 0x34, 0x50}, {0, 0, 0}}},
        {"32-bit 10-10-10",
         1,
         1,
         32,
         orv::kBiBitfields,
         {0x3FF00000, 0x000FFC00, 0x000003FF},
         {0x3FFFFFFF},
         {{248, 252, 248}}},
        // A zero mask is a channel that is always 0, not an endless search.
        {"zero green mask",
         2,
         1,
         16,
         orv::kBiBitfields,
         {0xF800, 0, 0x001F},
         {0xFFFF, 0xFFFF},
         {{248, 0, 248}, {0, 0, 0}}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const RankedCase& c = cases[i];
        orv::InfoBlock info = Header(c.width, c.height, c.bits, c.compression);
        // The masks sit directly after the 40-byte header, in the place where a colour table would
        // otherwise begin.
        if (c.compression) std::memcpy(info.colors, c.masks, sizeof c.masks);
        uint64_t bytes;
        ASSERT_TRUE(orv::ImageBytes(c.width, c.height, c.bits, &bytes));
        std::vector<uint8_t> buf(bytes);
        // Pixels are listed in buffer order; 24-bit rows pad to four bytes.
        size_t at = 0;
        for (int y = 0, k = 0; y < c.height; ++y) {
            // Starts each row at its stride, so padding is skipped and stays zero. At 24 bits and
            // width 3, the 9 bytes of pixels are followed by 3 of padding, and row 1 begins at
            // byte 12.
            at = size_t(orv::RowBytes64(c.width, c.bits)) * y;
            // Rounds a 16-bit row up to an even number of pixels, so width 3 consumes 4 values.
            // The fourth is the padding pixel, which the case lists because the histogram counts
            // it.
            int perRow = c.bits == 16 ? (c.width + 1) / 2 * 2 : c.width;
            for (int x = 0; x < perRow; ++x, ++k) {
                uint32_t v = c.pixels[k];
                if (c.bits == 24)
                    buf[at] = uint8_t(v), buf[at + 1] = uint8_t(v >> 8),
                    buf[at + 2] = uint8_t(v >> 16), at += 3;
                else if (c.bits == 16)
                    orv::StoreLE16(&buf[at], uint16_t(v)), at += 2;
                else
                    orv::StoreLE32(&buf[at], v), at += 4;
            }
        }
        orv::PalEntry pal[256];
        uint32_t n = 0;
        ASSERT_EQ(orvlib::BuildImagePalette(Bytes(info), sizeof info, buf.data(), 0, pal, &n),
                  orvlib::ImagePalette::Ranked)
            << c.name;
        // The palette is full even for an image of one colour, since unused colours fill the rest.
        EXPECT_EQ(n, 256u) << c.name;
        for (size_t k = 0; k < c.expect.size(); ++k)
            ExpectEntry(pal[k], c.expect[k][0], c.expect[k][1], c.expect[k][2],
                        std::string(c.name) + " entry " + std::to_string(k));
    }
}

TEST(ImagePalette, GappedMaskGivesTheFixedPalette) {
    orv::InfoBlock info = Header(2, 1, 16, orv::kBiBitfields);
    // Only the first mask has a gap. The second is contiguous, and a zero mask is allowed, so
    // BadMask must come from 0xF00F. The caller still gets a full, usable palette in that case.
    const uint32_t masks[3] = {0xF00F, 0x0FF0, 0};
    std::memcpy(info.colors, masks, sizeof masks);
    uint8_t pixels[8] = {0xFF, 0xFF, 0xFF, 0xFF};
    orv::PalEntry pal[256];
    uint32_t n = 0;
    EXPECT_EQ(orvlib::BuildImagePalette(Bytes(info), sizeof info, pixels, 0, pal, &n),
              orvlib::ImagePalette::BadMask);
    EXPECT_EQ(n, 256u);
    ExpectEntry(pal[255], 224, 224, 192, "3-3-2");
}

TEST(ImagePalette, HostileHeadersAreRefused) {
    uint8_t pixels[64] = {};
    // The pixel buffer has only 64 bytes, so the sizes must be refused before any pixel is read.
    // The list has zero and negative sides and products that grow past 32 bits; 65536 by 2 is
    // refused too, though at 16 bits it would take just 262144 bytes.
    const int sizes[][2] = {{0, 1},       {1, 0},       {-1, 1},    {1, -1},
                            {1 << 30, 1}, {1, 1 << 30}, {65536, 2}, {40000, 40000}};
    for (int bits : {16, 24, 32, 2, 0, 48})
        for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
            orv::InfoBlock info = Header(sizes[i][0], sizes[i][1], bits);
            orv::PalEntry pal[256];
            // Preset to a value other than 0 to show that a refusal clears the count and does not
            // merely leave it alone.
            uint32_t n = 7;
            EXPECT_EQ(orvlib::BuildImagePalette(Bytes(info), sizeof info, pixels, 0, pal, &n),
                      orvlib::ImagePalette::None)
                << bits << " bits, size " << i;
            EXPECT_EQ(n, 0u);
        }
    // A block too short for its masks.
    orv::InfoBlock info = Header(1, 1, 16, orv::kBiBitfields);
    orv::PalEntry pal[256];
    uint32_t n;
    // 44 bytes hold the 40-byte header and one mask, but three masks need 52.
    EXPECT_EQ(orvlib::BuildImagePalette(Bytes(info), 44, pixels, 0, pal, &n),
              orvlib::ImagePalette::None);
}

// The number of entries written is the smallest of biClrUsed, the palette's count and 256. When a
// 256-entry palette goes into a 16-entry table, the first eight and the last eight are taken, so
// table entry 8 comes from palette entry 248.
TEST(ColourTable, FillFromPalette) {
    orv::PalEntry big[256], small[16];
    for (int i = 0; i < 256; ++i)
        big[i] = {uint8_t(i), uint8_t(i ^ 0x55), uint8_t(255 - i), 4};
    for (int i = 0; i < 16; ++i)
        small[i] = {uint8_t(i * 16), 1, 2, 0};
    struct Case {
        const orv::PalEntry* pal;
        uint32_t n, clrUsed, written;
        // Empty means that table entry k comes from palette entry k.
        std::vector<int> tableFromPal; // palette index for table entries 0..written-1
    } cases[] = {
        {big, 256, 16, 16, {0, 1, 2, 3, 4, 5, 6, 7, 248, 249, 250, 251, 252, 253, 254, 255}},
        {small, 16, 16, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {small, 16, 256, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {big, 256, 2, 2, {0, 1}},
        {big, 256, 0, 0, {}},
        {big, 256, 70000, 256, {}},
        {big, 20, 256, 20, {}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        orv::InfoBlock info = Header(1, 1, 8);
        // A filler that marks entries the call did not write, which are checked from written up to
        // 255.
        std::memset(info.colors, 0xEE, sizeof info.colors);
        info.h.biClrUsed = c.clrUsed;
        EXPECT_EQ(orvlib::FillTableFromPalette(info, c.pal, c.n), c.written) << "row " << i;
        for (uint32_t k = 0; k < 256; ++k) {
            const orv::RgbQuad& q = info.colors[k];
            if (k >= c.written) {
                EXPECT_EQ(q.rgbRed, 0xEE) << "row " << i << " untouched entry " << k;
                continue;
            }
            int from = c.tableFromPal.empty() ? int(k) : c.tableFromPal[k];
            EXPECT_EQ(q.rgbRed, c.pal[from].red) << "row " << i << " entry " << k;
            EXPECT_EQ(q.rgbGreen, c.pal[from].green) << "row " << i << " entry " << k;
            EXPECT_EQ(q.rgbBlue, c.pal[from].blue) << "row " << i << " entry " << k;
            // The palette's flags, 4 in big, must not leak into this byte, and the 0xEE filler
            // must be overwritten.
            EXPECT_EQ(q.rgbReserved, 0) << "row " << i << " entry " << k;
        }
    }
}

// The progress callback has no context argument, so the count is global; CountedTriplePalette
// clears it before each call.
int passesBegun = 0;
void CountPass(int) {
    ++passesBegun;
}

// TriplePalette with the passes it begins counted in passesBegun.
bool CountedTriplePalette(orv::InfoBlock& info, const std::vector<uint8_t>& buf, orv::PalEntry* pal,
                          int* passes) {
    orvlib::Progress progress;
    progress.begin = CountPass;
    passesBegun = 0;
    *passes = 0;
    return orvlib::TriplePalette(info, buf.data(), progress, pal, passes);
}

// The result of ImageBytes is not checked, so w and h must be a size it accepts. The buffer starts
// out black.
orv::InfoBlock Image24(int w, int h, std::vector<uint8_t>* buf) {
    orv::InfoBlock info = Header(w, h, 24);
    uint64_t bytes;
    orv::ImageBytes(w, h, 24, &bytes);
    buf->assign(bytes, 0);
    return info;
}

// Stores blue, green, red, with rows padded to four bytes. For w 5 a row takes 16 bytes, so x 2, y
// 1 starts at 16 + 6 = 22. w must be the width given to Image24, and y counts stored rows.
void Put(std::vector<uint8_t>& buf, int w, int x, int y, uint32_t rgb) {
    uint8_t* p = &buf[orv::RowBytes64(w, 24) * y + 3 * x];
    p[0] = uint8_t(rgb), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb >> 16);
}

// The first pass matches colours exactly, so 0x102030 and 0x102031 stay separate entries although
// they differ by 1. Each colour occurs twice in the 20 pixels but is listed once, where it is
// first met. The colours also go into the table of info.
TEST(TriplePalette, FewColoursInOnePassInScanOrder) {
    std::vector<uint8_t> buf;
    orv::InfoBlock info = Image24(5, 4, &buf);
    // Ten colours; the first stored row (bottom of the picture) is scanned first.
    const uint32_t colours[10] = {0x102030, 0x102031, 0xFF0000,
                                  0x00FF00, 0x0000FF, 0x000000,
                                  0xFFFFFF, 0x808080, 0x102030 ^ 0x010000,
                                  0x7F7F7F};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            Put(buf, 5, x, y, colours[(y * 5 + x) % 10]);
    // Marks the reserved bytes, so that the check below can tell an untouched byte from one
    // written as 0.
    for (auto& q : info.colors)
        q.rgbReserved = 0x5A;
    orv::PalEntry pal[256];
    int passes = 0;
    ASSERT_TRUE(CountedTriplePalette(info, buf, pal, &passes));
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(passesBegun, 1);
    for (int k = 0; k < 10; ++k) {
        ExpectEntry(pal[k], colours[k] >> 16, (colours[k] >> 8) & 255, colours[k] & 255,
                    "entry " + std::to_string(k));
        EXPECT_EQ(pal[k].flags, orv::kPcNoCollapse);
        EXPECT_EQ(info.colors[k].rgbRed, colours[k] >> 16);
        EXPECT_EQ(info.colors[k].rgbBlue, colours[k] & 255);
        EXPECT_EQ(info.colors[k].rgbReserved, 0x5A); // left as it was
    }
}

TEST(TriplePalette, ManyColoursNeedAWiderTolerance) {
    // 300 reds 0-149 paired with green 0 or 100: 300 distinct colours, but
    // with tolerance 1 neighbouring reds fall together.
    std::vector<uint8_t> buf;
    orv::InfoBlock info = Image24(30, 10, &buf);
    for (int i = 0; i < 300; ++i)
        Put(buf, 30, i % 30, i / 30, uint32_t(i / 2) << 16 | (i % 2 ? 100u : 0u) << 8);
    orv::PalEntry pal[256];
    int passes = 0;
    ASSERT_TRUE(CountedTriplePalette(info, buf, pal, &passes));
    // The exact pass finds 300 colours, more than 256 entries can hold, so a second one starts
    // with tolerance 1. There red 0 absorbs red 1, red 2 is kept, and so on: 75 reds for each of
    // two greens, 150 entries. Entry 5 is red (5 / 2) * 2 = 4 with green 100.
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(passesBegun, 2);
    // The second pass (tolerance 1) keeps every other red of each green.
    for (int k = 0; k < 150; ++k)
        ExpectEntry(pal[k], (k / 2) * 2, k % 2 ? 100 : 0, 0, "entry " + std::to_string(k));
    for (int i = 0; i < 300; ++i) { // every colour is within 1 of a listed one
        int r = i / 2, g = i % 2 ? 100 : 0;
        bool found = false;
        // Searches only the 150 entries the second pass is expected to fill; the rest of pal is
        // not read.
        for (int k = 0; k < 150 && !found; ++k)
            found = std::abs(pal[k].red - r) <= 1 && pal[k].green == g && pal[k].blue == 0;
        EXPECT_TRUE(found) << "colour " << i;
    }
}

TEST(TriplePalette, RefusesAnythingButSane24Bit) {
    std::vector<uint8_t> buf(64);
    orv::PalEntry pal[256];
    int passes;
    // In turn a wrong depth, a zero width, a negative height and a width far beyond the 64-byte
    // buffer, each of which must be refused before pixels are read.
    const int sizes[][3] = {{2, 2, 8}, {0, 2, 24}, {2, -2, 24}, {1 << 30, 1, 24}};
    for (const auto& size : sizes) {
        orv::InfoBlock info = Header(size[0], size[1], size[2]);
        EXPECT_FALSE(orvlib::TriplePalette(info, buf.data(), {}, pal, &passes));
    }
    // The header is valid this time, so the null pixel pointer alone has to cause the refusal.
    orv::InfoBlock info = Header(2, 2, 24);
    EXPECT_FALSE(orvlib::TriplePalette(info, nullptr, {}, pal, &passes));
}

} // namespace
