// The colour depth exports on info block handles: header updates, buffer
// ownership and the palettes they hand back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "orv/dibtypes.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"
#include "orvlib.h"
#include "progress_log.h"
#include "win_dib_fixture.h"

namespace {

using orvtest::Edit;
using orvtest::Entries;
using orvtest::NewInfo;
using orvtest::Read;

// The last argument decides who owns the old pixels. With 1 the call takes them over and the test
// must not free them; with 0 and 2 the test still does. The packed buffer is the caller's to free
// in each case.
TEST(ChangeBitsExport, CommitDecidesWhoOwnsWhat) {
    for (int commit : {0, 1, 2}) {
        HGLOBAL info = NewInfo(5, 2, 8);
        BYTE* pixels = orv::PixAlloc(16);
        // Two rows of 5 pixels, each padded to 8 bytes. At 1 bit a row needs 4 bytes, so the
        // second row starts at packed[4]. The leftmost pixel goes into the top bit: 1,0,1,1,0
        // becomes 10110000, which is 0xB0.
        const BYTE rows[16] = {1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0};
        std::memcpy(pixels, rows, 16);
        BYTE* packed = changeBits(info, pixels, 8, 1, commit);
        ASSERT_NE(packed, nullptr);
        EXPECT_EQ(packed[0], 0xB0);
        EXPECT_EQ(packed[4], 0x58);
        orv::InfoBlock b = Read(info);
        if (commit == 1) {
            EXPECT_EQ(b.h.biBitCount, 1);
            EXPECT_EQ(b.h.biClrUsed, 2u);
            EXPECT_EQ(b.h.biSizeImage, 8u);
        } else { // any other value: header untouched, both buffers alive
            EXPECT_EQ(b.h.biBitCount, 8);
            EXPECT_EQ(b.h.biClrUsed, 256u);
            EXPECT_EQ(b.h.biSizeImage, 16u);
            EXPECT_EQ(0, std::memcmp(pixels, rows, 16));
            orv::PixFree(pixels, 16);
        }
        orv::PixFree(packed, 8);
        GlobalFree(info);
    }
}

// The changeBits calls ask for commit 1, which on success would take the pixels away. One buffer
// serves all the calls and is freed once at the end, so a refusal has to leave it with the caller.
TEST(ChangeBitsExport, RefusalsChangeNothing) {
    HGLOBAL info = NewInfo(4, 4, 8);
    BYTE* pixels = orv::PixAlloc(16);
    // A copy of the whole block, so the comparison covers the colour table as well as the header.
    const orv::InfoBlock before = Read(info);
    const BYTE pairs[][2] = {{8, 8}, {24, 8}, {4, 1}, {8, 16}, {16, 24}, {2, 8}};
    for (const auto& p : pairs) {
        EXPECT_EQ(changeBits(info, pixels, p[0], p[1], 1), nullptr)
            << int(p[0]) << "->" << int(p[1]);
        orv::InfoBlock now = Read(info);
        EXPECT_EQ(0, std::memcmp(&now, &before, sizeof now));
    }
    EXPECT_EQ(changeBits(nullptr, pixels, 8, 4, 1), nullptr);
    EXPECT_EQ(changeBits(info, nullptr, 8, 4, 1), nullptr);
    // This edit comes after the comparisons because the block no longer matches the copy from here
    // on; only the null results are checked below.
    Edit(info, [](orv::InfoBlock& b) { b.h.biHeight = -4; }); // top-down rows are never converted
    EXPECT_EQ(changeBits(info, pixels, 8, 4, 1), nullptr);
    EXPECT_EQ(changeBPP824(info, pixels, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(changeBPP81(info, pixels, 0, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(changeBPP84(info, pixels, 5, 50, nullptr, nullptr, nullptr), nullptr);
    orv::PixFree(pixels, 16);
    GlobalFree(info);
}

using orvtest::begins;
using orvtest::CountBegin;
using orvtest::CountEnd;
using orvtest::CountStep;
using orvtest::ends;
using orvtest::steps;

// The boundary lies between channel sums of 200 and 201: a sum of 201 turns white, 200 turns
// black. Table entries are stored blue, green, red, so the third number is the red one.
TEST(TwoColourExport, ThresholdAndPalette) {
    HGLOBAL info = NewInfo(2, 1, 8);
    Edit(info, [](orv::InfoBlock& b) {
        b.colors[0] = {67, 67, 67, 0}; // sum 201
        b.colors[1] = {67, 67, 66, 0}; // red 66: sum 200
    });
    BYTE* pixels = orv::PixAlloc(4);
    pixels[0] = 0, pixels[1] = 1;
    // The counters are shared by the tests, so they are cleared right before the call whose
    // callbacks they count.
    begins = steps = ends = 0;
    HPALETTE pal = changeBPP81(info, pixels, 0, CountBegin, CountStep, CountEnd);
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(pixels[0], 1); // (67, 67, 67) is white
    EXPECT_EQ(pixels[1], 0); // (66, 67, 67) is black
    std::vector<PALETTEENTRY> e = Entries(pal);
    ASSERT_EQ(e.size(), 256u); // the block stays 8-bit, so the palette has 256 entries
    EXPECT_EQ(e[0].peRed + e[0].peGreen + e[0].peBlue, 0);
    EXPECT_EQ(e[1].peRed + e[1].peGreen + e[1].peBlue, 765);
    EXPECT_EQ(Read(info).h.biClrUsed, 2u);
    DeleteObject(pal);
    orv::PixFree(pixels, 4);
    GlobalFree(info);
}

// Checks which 16 of 40 greys survive for given lock and nearest arguments, and that the pixels
// end up inside the new table.
TEST(SixteenColourExport, GreyRampPalette) {
    // 40 shades 6 apart, the even ones up to 30 used most (see the core test).
    std::vector<BYTE> row;
    // Shade i is repeated 200 - i times if it is even and at most 30, otherwise 100 - i times. The
    // favoured 16 get 200, 198 and so on down to 170, the rest 99 or fewer. No two counts tie, so
    // the order of use is unambiguous.
    for (int i = 0; i < 40; ++i)
        row.insert(row.end(), i % 2 == 0 && i <= 30 ? 200 - i : 100 - i, BYTE(i));
    const int w = int(row.size());
    HGLOBAL info = NewInfo(w, 1, 8);
    Edit(info, [](orv::InfoBlock& b) {
        for (int i = 0; i < 40; ++i)
            b.colors[i] = {BYTE(6 * i), BYTE(6 * i), BYTE(6 * i), 0};
    });
    // With nearest 0 the slots hold the most used shades in order of use. With nearest 100 and
    // lock 0, slots 1 and 2 take 204 and 234 (shades 34 and 39) in place of 12 and 24; lock 15
    // brings back the first table.
    struct Case {
        int lock, nearest;
        int greys[16];
    } cases[] = {
        {0, 0, {0, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120, 132, 144, 156, 168, 180}},
        {0, 100, {0, 204, 234, 36, 48, 60, 72, 84, 96, 108, 120, 132, 144, 156, 168, 180}},
        {15, 100, {0, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120, 132, 144, 156, 168, 180}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        // The previous call rewrote the first 16 colours and set biClrUsed to 16, so each case
        // starts from a restored ramp.
        Edit(info, [](orv::InfoBlock& b) {
            for (int k = 0; k < 40; ++k)
                b.colors[k] = {BYTE(6 * k), BYTE(6 * k), BYTE(6 * k), 0};
            b.h.biClrUsed = 256;
        });
        BYTE* pixels = orv::PixAlloc(orv::RowBytes64(w, 8));
        std::memcpy(pixels, row.data(), w);
        HPALETTE pal =
            changeBPP84(info, pixels, c.lock, c.nearest, CountBegin, CountStep, CountEnd);
        ASSERT_NE(pal, nullptr) << "row " << i;
        std::vector<PALETTEENTRY> e = Entries(pal);
        ASSERT_EQ(e.size(), 16u);
        orv::InfoBlock b = Read(info);
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(e[k].peRed, c.greys[k]) << "row " << i << " entry " << k;
            EXPECT_EQ(e[k].peFlags, PC_NOCOLLAPSE);
            EXPECT_EQ(b.colors[k].rgbGreen, c.greys[k]) << "row " << i << " entry " << k;
        }
        EXPECT_EQ(b.h.biClrUsed, 16u);
        EXPECT_EQ(b.h.biBitCount, 8);
        for (int x = 0; x < w; ++x)
            ASSERT_LT(pixels[x], 16) << "row " << i;
        EXPECT_EQ(pixels[0], 0); // shade 0 sits in slot 0 in every case
        DeleteObject(pal);
        orv::PixFree(pixels, orv::RowBytes64(w, 8));
    }
    GlobalFree(info);
}

// A row of 3 pixels takes 4 bytes at 8 bits, and 9 padded to 12 at 24 bits; hence the sizes freed
// below and the three zeros that end the expected row.
TEST(To24Export, NewBufferOldOneLeftAlone) {
    HGLOBAL info = NewInfo(3, 1, 8);
    Edit(info, [](orv::InfoBlock& b) { b.colors[2] = {10, 20, 30, 0}; });
    BYTE* pixels = orv::PixAlloc(4);
    pixels[0] = 2, pixels[2] = 2;
    BYTE* deep = changeBPP824(info, pixels, CountBegin, CountStep, CountEnd);
    ASSERT_NE(deep, nullptr);
    const BYTE expect[12] = {10, 20, 30, 0, 0, 0, 10, 20, 30, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(deep, expect, 12));
    EXPECT_EQ(pixels[0], 2); // still the caller's to free
    orv::InfoBlock b = Read(info);
    EXPECT_EQ(b.h.biBitCount, 24);
    EXPECT_EQ(b.h.biClrUsed, 256u);
    EXPECT_EQ(b.h.biSizeImage, 12u);
    orv::PixFree(pixels, 4);
    orv::PixFree(deep, 12);
    GlobalFree(info);
}

} // namespace
