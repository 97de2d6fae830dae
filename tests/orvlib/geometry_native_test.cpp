/*
 * Checks the resize map, the resize, the two mirrors and the quarter turn against results worked
 * out independently: decimal long division, netpbm's pamflip, or plain loops over pixels. Pictures
 * are random but repeatable, with rows stored bottom-up and padded to 4 bytes, so a test turns
 * them over only to compare with a top-down tool. Mirrors change the buffer they get, while the
 * resize and the quarter turn return a new one that the test must release with its exact size. Two
 * pieces of state are shared between tests: the progress log, cleared before each call whose calls
 * are checked, and the switch to the plain loops, which must be set back to false.
 */
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry.h"
#include "image_util.h"
#include "oracle.h"
#include "orv/pixbuf.h"
#include "progress_log.h"

namespace {

using orvlib::PixelGeometry;
using orvlib::Progress;

using orvtest::LogBegin;
using orvtest::LogEnd;
using orvtest::LogStep;
using orvtest::progressLog;
// The callbacks append to the shared progressLog: a pass of 3 steps reads "B3 sss E ". Tests that
// do not look at the log pass a default Progress instead.
Progress Logging() {
    Progress p;
    p.begin = LogBegin;
    p.step = LogStep;
    p.end = LogEnd;
    return p;
}
std::string Steps(int n) {
    return std::string(size_t(n), 's');
}

// Owns its pixels and releases them by the size in g, so g must stay as built and the struct must
// not be copied, or the same block would be released twice. The same seed gives the same picture
// on each run.
struct Buffer {
    PixelGeometry g;
    uint8_t* pixels = nullptr;
    Buffer(int w, int h, int bits, uint32_t seed) {
        EXPECT_TRUE(orvlib::MakeGeometry(w, h, bits, &g));
        pixels = orv::PixAlloc(g.imageBytes);
        std::mt19937 rng(seed);
        // Only the bytes of real pixels are drawn at random; the padding at the end of each row
        // stays as PixAlloc returned it.
        for (int y = 0; y < h; ++y)
            for (uint64_t i = 0; i < uint64_t(w) * (bits / 8); ++i)
                pixels[y * g.rowBytes + i] = uint8_t(rng());
    }
    ~Buffer() { orv::PixFree(pixels, g.imageBytes); }
    // Row 0 is the bottom row, the same order that the library's buffers use.
    const uint8_t* Pixel(int x, int yFromBottom) const {
        return pixels + yFromBottom * g.rowBytes + size_t(x) * (g.bits / 8);
    }
};

// Top row first; an 8-bit index becomes a grey level so that netpbm's
// PGM files compare index for index.
orvtest::RgbImage TopDown(const uint8_t* pixels, int w, int h, int bits) {
    orvtest::RgbImage img(w, h);
    // Rows are rounded up to whole 32-bit units: 37 pixels of 24 bits are 888 bits, (888 + 31) /
    // 32 = 28 units, so 112 bytes for 111 bytes of pixels.
    uint64_t row = ((uint64_t(w) * bits + 31) / 32) * 4;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = pixels + (h - 1 - y) * row;
        for (int x = 0; x < w; ++x) {
            uint8_t* d = img.at(x, y);
            if (bits == 8) {
                d[0] = d[1] = d[2] = src[x];
            } else {
                // The buffer stores blue first and the RGB image red first, so the outer two bytes
                // change places.
                d[0] = src[x * 3 + 2];
                d[1] = src[x * 3 + 1];
                d[2] = src[x * 3];
            }
        }
    }
    return img;
}

// For grey, only the first of each three bytes is written. That loses nothing, because TopDown
// gives all three the same 8-bit index.
bool WritePnmOf(const std::string& path, const orvtest::RgbImage& img, bool grey) {
    std::string head = std::string(grey ? "P5\n" : "P6\n") + std::to_string(img.width) + " " +
                       std::to_string(img.height) + "\n255\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    for (size_t i = 0; i < img.rgb.size(); i += grey ? 3 : 1)
        bytes.push_back(img.rgb[i]);
    return orvtest::WriteFileBytes(path, bytes);
}

// The resize arithmetic written out the long way: the ratio as an integer
// part and five decimal digits from long division, its multiples summed digit
// by digit, and each output position searched for from the start.
struct Decimal {
    int64_t whole = 0;
    int frac[5] = {};
};
// The digits are cut off, not rounded: 7 / 3 gives 2.33333 and 2 / 3 gives 0.66666. The lost
// remainder matters, since ModelMap adds this value up many times and the sums fall slightly short
// of the true multiples.
Decimal Ratio(int num, int den) {
    Decimal r;
    r.whole = num / den;
    int rem = num % den;
    for (int i = 0; i < 5; ++i) {
        rem *= 10;
        r.frac[i] = rem / den;
        rem %= den;
    }
    return r;
}
// Adds from the last digit to the first and passes the final carry to the whole part: 0.66666 +
// 0.66666 gives 1.33332. No binary fraction is involved, so the sum is exact for the five digits
// kept.
void Add(Decimal* a, const Decimal& b) {
    int carry = 0;
    for (int i = 4; i >= 0; --i) {
        int d = a->frac[i] + b.frac[i] + carry;
        a->frac[i] = d % 10;
        carry = d / 10;
    }
    a->whole += b.whole + carry;
}
std::vector<int> ModelMap(int oldSize, int newSize) {
    Decimal r = Ratio(newSize, oldSize);
    std::vector<int64_t> floorOfMultiple(static_cast<size_t>(oldSize)); // floor((s + 1) * r)
    Decimal acc;
    for (int s = 0; s < oldSize; ++s) {
        Add(&acc, r);
        floorOfMultiple[size_t(s)] = acc.whole;
    }
    std::vector<int> map(static_cast<size_t>(newSize));
    for (int o = 0; o < newSize; ++o) {
        // The search stops at the last old position even if no floor exceeds o. Position 6 of the
        // 3 to 7 case needs this: the last multiple is 6.99999, whose floor is 6 and not 7, so
        // without the bound the index would run to 3.
        int s = 0;
        while (s < oldSize - 1 && !(floorOfMultiple[size_t(s)] > o))
            ++s;
        map[size_t(o)] = s;
    }
    return map;
}

// The expected maps are written out by hand. For 4 to 2 the multiples of 0.5 have the floors 0, 1,
// 1, 2; the first above 0 is at index 1 and the first above 1 at index 3, hence {1, 3}.
TEST(ResizeMap, KnownCases) {
    struct Case {
        int from, to;
        std::vector<int> expect;
    } cases[] = {
        {4, 2, {1, 3}}, {2, 5, {0, 0, 1, 1, 1}}, {3, 7, {0, 0, 1, 1, 2, 2, 2}},
        {3, 1, {2}},    {1, 3, {0, 0, 0}},       {5, 5, {0, 1, 2, 3, 4}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        std::vector<int32_t> map(static_cast<size_t>(cases[i].to));
        orvlib::ResizeMap(cases[i].from, cases[i].to, map.data());
        EXPECT_EQ(std::vector<int>(map.begin(), map.end()), cases[i].expect) << "row " << i;
    }
    // Halving takes the second of each pair: floor((s + 1) / 2) first exceeds o at s = 2 * o + 1.
    std::vector<int32_t> half(50);
    orvlib::ResizeMap(100, 50, half.data());
    for (int o = 0; o < 50; ++o)
        EXPECT_EQ(half[size_t(o)], 2 * o + 1) << o;
}

// Every pair of sizes from 1 to 45 is compared with the model, then chosen large pairs where the
// cut-off digits add up.
TEST(ResizeMap, MatchesDecimalModel) {
    for (int from = 1; from <= 45; ++from)
        for (int to = 1; to <= 45; ++to) {
            std::vector<int32_t> map(static_cast<size_t>(to));
            orvlib::ResizeMap(from, to, map.data());
            ASSERT_EQ(std::vector<int>(map.begin(), map.end()), ModelMap(from, to))
                << from << " -> " << to;
        }
    // From 32767 to 1 the ratio is 0.00003 and the whole sum only 0.98301, so no floor exceeds 0
    // and the last position, 32766, is taken. The final pair asks for 33333, more than
    // ResizePixels accepts, because the map alone is under test here.
    const int big[][2] = {{32767, 1},   {1, 32767},   {32767, 32767}, {12345, 23456},
                          {3000, 1500}, {4000, 6000}, {7, 32767},     {32767, 3},
                          {999, 1000},  {1000, 999},  {30001, 29999}, {3, 100000 / 3}};
    for (const auto& p : big) {
        std::vector<int32_t> map(static_cast<size_t>(p[1]));
        orvlib::ResizeMap(p[0], p[1], map.data());
        ASSERT_EQ(std::vector<int>(map.begin(), map.end()), ModelMap(p[0], p[1]))
            << p[0] << " -> " << p[1];
    }
}

// Columns and rows are mapped independently, so a result pixel must equal the source pixel at the
// model's column and row. Both buffers count rows from the bottom, and so the row map needs no
// turning over.
TEST(ResizePixels, EveryPixelFromTheModelPosition) {
    struct Case {
        int w, h, bits, nw, nh;
    } cases[] = {
        {37, 23, 24, 19, 11}, {37, 23, 8, 74, 46},  {5, 3, 24, 13, 7},
        {5, 3, 8, 1, 1},      {1, 1, 24, 9, 4},     {600, 3, 8, 1201, 5},
        {601, 9, 24, 300, 9}, {33, 17, 24, 33, 40}, {2, 2, 8, 32767, 1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        Buffer src(c.w, c.h, c.bits, uint32_t(i + 1));
        uint8_t* out = orvlib::ResizePixels(src.pixels, src.g, c.nw, c.nh, Progress());
        ASSERT_NE(out, nullptr) << "row " << i;
        std::vector<int> cols = ModelMap(c.w, c.nw), rows = ModelMap(c.h, c.nh);
        uint64_t outRow = ((uint64_t(c.nw) * c.bits + 31) / 32) * 4;
        int bpp = c.bits / 8;
        // Ends both loops at the first wrong pixel, so a bad case reports one position and the
        // next case still runs.
        bool same = true;
        for (int y = 0; y < c.nh && same; ++y)
            for (int x = 0; x < c.nw && same; ++x) {
                const uint8_t* want = src.Pixel(cols[size_t(x)], rows[size_t(y)]);
                if (std::memcmp(out + y * outRow + size_t(x) * bpp, want, size_t(bpp)) != 0) {
                    ADD_FAILURE() << "row " << i << ": pixel " << x << "," << y;
                    same = false;
                }
            }
        orv::PixFree(out, outRow * c.nh);
    }
}

// The horizontal pass comes first and counts the new width, then the vertical pass counts the new
// height. Both report an end even when there is nothing to do across.
TEST(ResizePixels, ProgressOfBothPasses) {
    Buffer square(100, 100, 8, 7);
    progressLog.clear();
    uint8_t* out = orvlib::ResizePixels(square.pixels, square.g, 100, 50, Logging());
    ASSERT_NE(out, nullptr);
    // The width stays: no horizontal pass, but it still ends.
    EXPECT_EQ(progressLog, " E B50 " + Steps(50) + " E ");
    // An 8-bit row of 100 pixels needs no padding, so rows start 100 bytes apart; halving the
    // height takes old row 2 * y + 1.
    for (int y = 0; y < 50; ++y)
        EXPECT_EQ(std::memcmp(out + y * 100, square.pixels + (2 * y + 1) * 100, 100), 0) << y;
    orv::PixFree(out, 100 * 50);

    progressLog.clear();
    out = orvlib::ResizePixels(square.pixels, square.g, 700, 3, Logging());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(progressLog, "B700 " + Steps(700) + " E B3 sss E ");
    orv::PixFree(out, 700 * 3);
}

// A refused size must return null before any callback runs, which the empty log shows.
TEST(ResizePixels, RefusesSizesOutsideTheRange) {
    // The 24-bit depth matters to the last check: a 32767-pixel row takes 98304 bytes, and 32767
    // such rows come to 3221127168 bytes.
    Buffer src(4, 4, 24, 3);
    const int sizes[][2] = {{0, 4},     {4, 0},     {-1, 4},       {4, -5},
                            {32768, 4}, {4, 40000}, {40000, 40000}};
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
        progressLog.clear();
        EXPECT_EQ(orvlib::ResizePixels(src.pixels, src.g, sizes[i][0], sizes[i][1], Logging()),
                  nullptr)
            << "row " << i;
        EXPECT_EQ(progressLog, "") << "row " << i;
    }
    // Inside the range but past the buffer cap: refused, not wrapped.
    EXPECT_EQ(orvlib::ResizePixels(src.pixels, src.g, 32767, 32767, Progress()), nullptr);
}

TEST(Geometry, RefusesBadImages) {
    PixelGeometry g;
    EXPECT_FALSE(orvlib::MakeGeometry(0, 5, 8, &g));
    EXPECT_FALSE(orvlib::MakeGeometry(5, 0, 24, &g));
    EXPECT_FALSE(orvlib::MakeGeometry(-3, 5, 8, &g));
    EXPECT_FALSE(orvlib::MakeGeometry(5, 5, 4, &g));
    EXPECT_FALSE(orvlib::MakeGeometry(5, 5, 32, &g));
    EXPECT_FALSE(orvlib::MakeGeometry(70000, 5, 8, &g));
    EXPECT_TRUE(orvlib::MakeGeometry(3, 5, 24, &g));
    // Three 24-bit pixels are 9 bytes, padded to 12; five rows make 60.
    EXPECT_EQ(g.rowBytes, 12u);
    EXPECT_EQ(g.imageBytes, 60u);
}

// Mirrors and quarter turns against netpbm's pamflip, on 8-bit indices (as
// PGM) and 24-bit colours, with odd widths and sizes that cross the tiles.
TEST(Flip, MatchesPamflip) {
    ASSERT_TRUE(orvtest::ToolAvailable("pamflip"));
    struct Case {
        int w, h, bits;
    } sizes[] = {{37, 23, 8},   {37, 23, 24},  {1, 5, 24}, {5, 1, 8},
                 {131, 67, 24}, {129, 130, 8}, {3, 2, 24}};
    // The index in this list also selects the library call below, so both must keep the same
    // order. pamflip's -rotate90 turns anticlockwise, as QuarterTurn does.
    const char* ops[] = {"-topbottom", "-leftright", "-rotate90"};
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
        const Case& c = sizes[i];
        for (int op = 0; op < 3; ++op) {
            Buffer img(c.w, c.h, c.bits, uint32_t(100 + i));
            // Taken before the call, since both mirrors overwrite the picture.
            orvtest::RgbImage before = TopDown(img.pixels, c.w, c.h, c.bits);
            std::string in = orvtest::TempPath("flip_in.pnm");
            ASSERT_TRUE(WritePnmOf(in, before, c.bits == 8));
            orvtest::RgbImage expect;
            ASSERT_TRUE(orvtest::DecodeWith("pamflip", in, &expect, ops[op]))
                << "row " << i << " " << ops[op];
            progressLog.clear();
            orvtest::RgbImage got;
            if (op == 0) {
                orvlib::FlipVertical(img.pixels, img.g, Logging());
                got = TopDown(img.pixels, c.w, c.h, c.bits);
            } else if (op == 1) {
                orvlib::FlipHorizontal(img.pixels, img.g, Logging());
                got = TopDown(img.pixels, c.w, c.h, c.bits);
            } else {
                // The result has width and height exchanged, so both the conversion and the
                // release use c.h as the width. A 37 x 23 picture of 8 bits becomes 37 rows of 24
                // bytes.
                uint8_t* turned = orvlib::QuarterTurn(img.pixels, img.g, Logging());
                ASSERT_NE(turned, nullptr);
                got = TopDown(turned, c.h, c.w, c.bits);
                orv::PixFree(turned, ((uint64_t(c.h) * c.bits + 31) / 32) * 4 * c.w);
            }
            EXPECT_EQ(orvtest::FirstDifference(got, expect), "") << "row " << i << " " << ops[op];
            // All three operations report one step per row of the old picture, the quarter turn
            // included.
            EXPECT_EQ(progressLog, "B" + std::to_string(c.h) + " " + Steps(c.h) + " E ")
                << "row " << i << " " << ops[op];
        }
    }
}

// Whole buffers are compared, row padding included, so the padding must come back as it was too.
TEST(Flip, FourQuarterTurnsRestoreThePicture) {
    Buffer img(67, 130, 24, 9);
    std::vector<uint8_t> start(img.pixels, img.pixels + img.g.imageBytes);
    PixelGeometry g = img.g;
    uint8_t* cur = orv::PixAlloc(g.imageBytes);
    std::memcpy(cur, img.pixels, g.imageBytes);
    for (int turn = 0; turn < 4; ++turn) {
        uint8_t* next = orvlib::QuarterTurn(cur, g, Progress());
        ASSERT_NE(next, nullptr);
        // The old buffer must go while g still describes it; after the update below, g describes
        // the turned one.
        orv::PixFree(cur, g.imageBytes);
        PixelGeometry ng;
        ASSERT_TRUE(orvlib::MakeGeometry(g.height, g.width, g.bits, &ng));
        g = ng;
        cur = next;
    }
    EXPECT_EQ(std::vector<uint8_t>(cur, cur + g.imageBytes), start);
    orv::PixFree(cur, g.imageBytes);
}

// The 24-bit turn moves 4 x 4 blocks with vector instructions and leaves the
// columns and rows beside them, and columns whose block would read past the
// row, to the plain loop. Every size around those edges and the 64-pixel
// tiles, both ways, against the turn written out pixel by pixel; the row
// padding of the result stays zero.
TEST(Flip, QuarterTurnOfEverySizeAroundBlocksAndTiles) {
    const int sizes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 63, 64, 65, 67, 130};
    for (bool plain : {false, true}) {
        // The setting is global and stays in force until changed, so it is put back after the
        // loops.
        orvlib::UsePlainQuarterTurns(plain);
        for (int bits : {8, 24})
            for (int w : sizes)
                for (int h : sizes) {
                    Buffer img(w, h, bits, uint32_t(w * 1000 + h));
                    const int bpp = bits / 8;
                    const uint64_t outRow = ((uint64_t(h) * bits + 31) / 32) * 4;
                    // Starting from zeros makes the comparison cover the row padding as well as
                    // the pixels.
                    std::vector<uint8_t> expect(outRow * uint64_t(w), 0);
                    // Old column c becomes row c counted from the bottom, and old row y becomes
                    // column h - 1 - y. In a 3 x 2 picture the top right pixel (2, 1) lands in row
                    // 2, column 0.
                    for (int y = 0; y < h; ++y)
                        for (int c = 0; c < w; ++c)
                            std::memcpy(&expect[uint64_t(c) * outRow + size_t(h - 1 - y) * bpp],
                                        img.Pixel(c, y), size_t(bpp));
                    uint8_t* out = orvlib::QuarterTurn(img.pixels, img.g, Progress());
                    ASSERT_NE(out, nullptr);
                    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), out))
                        << (plain ? "plain " : "blocks ") << bits << " bits " << w << " x " << h;
                    orv::PixFree(out, expect.size());
                }
    }
    orvlib::UsePlainQuarterTurns(false);
}

TEST(Flip, QuarterTurnTopRowIsTheOldRightColumn) {
    // 3 x 2, 8-bit, rows bottom-up: bottom row 1 2 3, top row 4 5 6.
    PixelGeometry g;
    ASSERT_TRUE(orvlib::MakeGeometry(3, 2, 8, &g));
    uint8_t* src = orv::PixAlloc(g.imageBytes);
    const uint8_t bottom[] = {1, 2, 3}, top[] = {4, 5, 6};
    std::memcpy(src, bottom, 3);
    std::memcpy(src + 4, top, 3);
    uint8_t* out = orvlib::QuarterTurn(src, g, Progress());
    ASSERT_NE(out, nullptr);
    // 2 x 3 result, row bytes 4; top row (buffer row 2) is the old right
    // column read top to bottom: 6 3; bottom row is the old left column: 4 1.
    EXPECT_EQ(out[8], 6);
    EXPECT_EQ(out[9], 3);
    // The middle row is the old middle column, read from top to bottom: 5 2.
    EXPECT_EQ(out[4], 5);
    EXPECT_EQ(out[5], 2);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 1);
    orv::PixFree(out, 12);
    orv::PixFree(src, g.imageBytes);
}

} // namespace

// The left-right mirror by blocks of 16 pixels, at every width around the
// blocks and with enough rows for both cores, gives each row reversed pixel
// by pixel, as the plain loop does.
TEST(Flip, MirrorByBlocksMatchesThePlainMirror) {
    for (int w = 1; w <= 100; ++w)
        for (int h : {1, 3, 130}) {
            // The tall pictures run only at widths divisible by 7, which is 14 of the 100 widths.
            if (h == 130 && w % 7) continue;
            Buffer img(w, h, 24, uint32_t(w * 3 + h));
            std::vector<uint8_t> start(img.pixels, img.pixels + img.g.imageBytes);
            std::vector<uint8_t> expect = start;
            // Pixels change places but the three bytes within each keep their order; the padding
            // is expected to stay as it was.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c)
                        expect[size_t(y) * img.g.rowBytes + size_t(x) * 3 + c] =
                            start[size_t(y) * img.g.rowBytes + size_t(w - 1 - x) * 3 + c];
            for (bool plain : {false, true}) {
                // The mirror works in place, so the second run needs the original picture again;
                // otherwise it would mirror the first result back and fail.
                std::memcpy(img.pixels, start.data(), start.size());
                orvlib::UsePlainQuarterTurns(plain);
                orvlib::FlipHorizontal(img.pixels, img.g, Progress());
                EXPECT_EQ(std::memcmp(img.pixels, expect.data(), expect.size()), 0)
                    << w << " x " << h << (plain ? " plain" : "");
            }
            orvlib::UsePlainQuarterTurns(false);
        }
}

// A picture large enough for a band on each core mirrors as the plain loop
// does, the rows of both bands alike.
TEST(Flip, MirrorOverBothCoresMatchesThePlainMirror) {
    // The odd width leaves 13 pixels beyond the 93 whole blocks of 16 and a middle pixel that
    // stays in place. Each row has 4503 bytes of pixels and one of padding.
    const int w = 1501, h = 1000;
    Buffer img(w, h, 24, 77);
    std::vector<uint8_t> expect(img.pixels, img.pixels + img.g.imageBytes);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                expect[size_t(y) * img.g.rowBytes + size_t(x) * 3 + c] =
                    img.pixels[size_t(y) * img.g.rowBytes + size_t(w - 1 - x) * 3 + c];
    orvlib::FlipHorizontal(img.pixels, img.g, Progress());
    EXPECT_EQ(std::memcmp(img.pixels, expect.data(), expect.size()), 0);
}
