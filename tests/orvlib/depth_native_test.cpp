// Colour depth conversion cores: repacking, two- and sixteen-colour
// reduction, widening to 24 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "depthcore.h"
#include "dib_fixture.h"
#include "nearest.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"
#include "progress_log.h"

namespace {

using Image = orvtest::DibImage;
using orvtest::begins;
using orvtest::ends;
using orvtest::steps;

// Equal parts in all three channels make the distance between two shades depend on their
// difference alone.
void SetGrey(Image& img, int index, int value) {
    img.info.colors[index] = {uint8_t(value), uint8_t(value), uint8_t(value), 0};
}

// The byte count must be the buffer's size including row padding, since it is passed on to
// PixFree. A copy of an Owned would free the same buffer twice.
struct Owned { // a buffer returned by a conversion
    uint8_t* p;
    uint64_t bytes;
    ~Owned() { orv::PixFree(p, bytes); }
};

TEST(ChangeBits, RepacksRowsByTable) {
    // Read the packed rows bit by bit: 0xB2 is 10110010 and the top bit of 0x80 is the ninth
    // pixel. Going from 8 to 4 bits, 0x23 and 0xF4 keep their low nibbles 3 and 4, so {1, 0x23,
    // 0xF4, 5} becomes 0x13, 0x45. With an odd width the unused low nibble is 0.
    struct Case {
        int from, to, width;
        std::vector<uint8_t> in;  // one source row (padded)
        std::vector<uint8_t> out; // the expected row (padded)
    } cases[] = {
        // 1 -> 8: most significant bit first; 9 pixels then three padding zeros.
        {1, 8, 9, {0xB2, 0x80, 0, 0}, {1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0}},
        // 4 -> 8 with an odd width: the last pixel is the high nibble only.
        {4, 8, 3, {0x12, 0x3F, 0, 0}, {1, 2, 3, 0}},
        {4, 8, 8, {0xFE, 0xDC, 0xBA, 0x98}, {15, 14, 13, 12, 11, 10, 9, 8}},
        // 8 -> 1: bit 0 only, so 3 counts as 1 and 2 as 0.
        {8, 1, 9, {1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0}, {0xB2, 0x80, 0, 0}},
        {8, 1, 9, {3, 2, 0xFF, 1, 0xFE, 0, 1, 0, 0x81, 0, 0, 0}, {0xB2, 0x80, 0, 0}},
        // 8 -> 4: an index above 15 keeps to its own nibble.
        {8, 4, 4, {1, 0x23, 0xF4, 5}, {0x13, 0x45, 0, 0}},
        {8, 4, 3, {7, 8, 9, 0}, {0x78, 0x90, 0, 0}},
        {8, 4, 1, {0x1F, 0, 0, 0}, {0xF0, 0, 0, 0}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        Image img(c.width, 1, c.from);
        ASSERT_NE(img.pixels, nullptr);
        // Guards the table itself: a source row typed without its padding would make the copy
        // below the wrong length.
        ASSERT_EQ(img.bytes, c.in.size()) << "row " << i;
        std::memcpy(img.pixels, c.in.data(), c.in.size());
        uint8_t* out = orvlib::ChangeBitsCore(img.info, img.pixels, c.from, c.to, false);
        ASSERT_NE(out, nullptr) << "row " << i;
        // Without the commit the source stays with the image and the result belongs to the caller,
        // so each has its own owner.
        Owned keep{out, c.out.size()};
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.out.size()), c.out) << "row " << i;
        EXPECT_EQ(img.info.h.biBitCount, c.from) << "row " << i; // commit 0: header untouched
    }
}

TEST(ChangeBits, WidensThroughTheColourTable) {
    Image img(2, 2, 8);
    img.info.colors[1] = {10, 20, 30, 0};
    img.info.colors[200] = {40, 50, 60, 0};
    // Row 1 ends in index 0, whose table entry was left black, so the last six expected bytes are
    // one black pixel, three bytes, and padding that starts after it.
    img.row(0)[0] = 1, img.row(0)[1] = 200, img.row(1)[0] = 200, img.row(1)[1] = 0;
    uint8_t* out = orvlib::ChangeBitsCore(img.info, img.pixels, 8, 24, true);
    ASSERT_NE(out, nullptr);
    img.pixels = nullptr; // freed by the commit
    // Two pixels take 6 bytes, padded to 8, times two rows.
    Owned keep{out, 16};
    const uint8_t expect[16] = {10, 20, 30, 40, 50, 60, 0, 0, 40, 50, 60, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(out, expect, 16));
    EXPECT_EQ(img.info.h.biBitCount, 24);
    // The colour count stays at 256 although a 24-bit image does not need a table to be read.
    EXPECT_EQ(img.info.h.biClrUsed, 256u);
    EXPECT_EQ(img.info.h.biSizeImage, 16u);
}

TEST(ChangeBits, NarrowAndWidenGiveBackTheIndices) {
    // Widths 1 to 19 cover full and partly filled last bytes at both depths. At 4 bits they also
    // cross the 4-byte row boundary: 8 pixels fill 4 bytes and the ninth needs 8.
    for (int bits : {1, 4})
        for (int width = 1; width <= 19; ++width)
            for (int commit : {0, 1}) {
                Image img(width, 3, 8);
                const int range = 1 << bits;
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < width; ++x)
                        img.row(y)[x] = uint8_t((x * 7 + y * 3) % range);
                std::vector<uint8_t> before(img.pixels, img.pixels + img.bytes);
                uint8_t* narrow =
                    orvlib::ChangeBitsCore(img.info, img.pixels, 8, bits, commit == 1);
                ASSERT_NE(narrow, nullptr);
                uint64_t narrowBytes = orv::RowBytes64(width, bits) * 3;
                if (commit) {
                    // The committed conversion has freed this buffer, so the image must let go of
                    // it or it would be freed again.
                    img.pixels = nullptr;
                    EXPECT_EQ(img.info.h.biBitCount, bits);
                    EXPECT_EQ(img.info.h.biClrUsed, uint32_t(range));
                    EXPECT_EQ(img.info.h.biSizeImage, narrowBytes);
                } else {
                    EXPECT_EQ(img.info.h.biBitCount, 8);
                    EXPECT_EQ(img.info.h.biSizeImage, img.bytes);
                    EXPECT_EQ(std::vector<uint8_t>(img.pixels, img.pixels + img.bytes), before);
                }
                // Without a commit the header still says 8 bits while the narrow rows are packed,
                // so the source depth has to come from the argument, not from the header.
                uint8_t* wide = orvlib::ChangeBitsCore(img.info, narrow, bits, 8, commit == 1);
                ASSERT_NE(wide, nullptr);
                // A committed conversion frees its source itself; otherwise the narrow buffer is
                // still the test's to free.
                if (!commit) orv::PixFree(narrow, narrowBytes);
                Owned keep{wide, before.size()};
                // The whole buffer is compared, so the row padding must come back as well.
                EXPECT_EQ(std::vector<uint8_t>(wide, wide + before.size()), before)
                    << bits << " bits, width " << width << ", commit " << commit;
                if (commit) EXPECT_EQ(img.info.h.biBitCount, 8);
            }
}

TEST(ChangeBits, RefusesUnsupportedPairsAndBadSizes) {
    // Equal depths are refused like unsupported pairs: the caller gets null, not a copy.
    const int pairs[][2] = {{8, 8},  {24, 8},  {1, 4},  {4, 1}, {16, 8},
                            {8, 16}, {24, 24}, {1, 24}, {0, 8}};
    for (size_t i = 0; i < sizeof pairs / sizeof pairs[0]; ++i) {
        Image img(5, 2, 8);
        orv::InfoBlock before = img.info;
        EXPECT_EQ(orvlib::ChangeBitsCore(img.info, img.pixels, pairs[i][0], pairs[i][1], true),
                  nullptr)
            << "pair " << i;
        // The whole block is compared, table included, as a refused conversion may not change any
        // of it even with the commit flag set.
        EXPECT_EQ(0, std::memcmp(&before, &img.info, sizeof before)) << "pair " << i;
    }
    // Besides zero and negative sides there are sizes too large to convert: 70000 * 70000 is 4.9
    // billion pixels, more than 32 bits can count.
    const int sizes[][2] = {{0, 1}, {1, 0}, {-3, 2}, {2, -2}, {1 << 30, 1}, {70000, 70000}};
    // The header promises far more than these 64 bytes in the large cases, so the size has to be
    // refused before any pixel is read.
    uint8_t dummy[64] = {};
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
        orv::InfoBlock info{};
        info.h.biSize = 40;
        info.h.biWidth = sizes[i][0];
        info.h.biHeight = sizes[i][1];
        info.h.biBitCount = 8;
        for (int to : {1, 4, 24})
            EXPECT_EQ(orvlib::ChangeBitsCore(info, dummy, 8, to, true), nullptr) << "size " << i;
        EXPECT_EQ(orvlib::To24Core(info, dummy, {}), nullptr) << "size " << i;
        EXPECT_FALSE(orvlib::TwoColourCore(info, dummy, 50, {})) << "size " << i;
        orv::PalEntry pal[16];
        EXPECT_FALSE(orvlib::SixteenColourCore(info, dummy, 5, 50, {}, pal)) << "size " << i;
    }
    Image img(2, 2, 8);
    // A null source is refused even though the header is valid.
    EXPECT_EQ(orvlib::ChangeBitsCore(img.info, nullptr, 8, 1, true), nullptr);
}

orvlib::Progress Counting() {
    // The counters are shared by the tests, so each conversion whose counts are checked needs a
    // fresh call; passing Counting() as an argument clears them just before the conversion starts.
    begins = steps = ends = 0;
    orvlib::Progress p;
    p.begin = orvtest::CountBegin, p.step = orvtest::CountStep, p.end = orvtest::CountEnd;
    return p;
}

TEST(TwoColours, ThresholdOnTheColourSum) {
    // A colour becomes 1 when red + green + blue is greater than 200 plus the nearest value. 67 *
    // 3 = 201 gives 1 and 200 gives 0; with 50 the sum 250 still gives 0 and 251 gives 1. A
    // negative value lowers the limit: -201 makes it -1, which a sum of 1 passes. Adding 200 to
    // 2147483647 does not fit in an int, so that row also guards the arithmetic.
    struct Case {
        uint8_t r, g, b;
        int nearest;
        uint8_t expect;
    } cases[] = {
        {67, 67, 67, 0, 1},      {66, 67, 67, 0, 0},    {0, 0, 0, 0, 0},
        {255, 255, 255, 0, 1},   {100, 100, 50, 50, 0}, {100, 100, 51, 50, 1},
        {255, 255, 255, 565, 0}, {1, 0, 0, -201, 1},    {0, 0, 0, 2147483647, 0},
    };
    const int n = sizeof cases / sizeof cases[0];
    for (int i = 0; i < n; ++i) {
        Image img(3, 2, 8);
        // Each row uses an index of its own, so the result has to come from the colour table and
        // not from the index.
        img.info.colors[10 + i] = {cases[i].b, cases[i].g, cases[i].r, 0};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                img.row(y)[x] = uint8_t(10 + i);
        ASSERT_TRUE(orvlib::TwoColourCore(img.info, img.pixels, cases[i].nearest, Counting()));
        EXPECT_EQ(begins, 1);
        EXPECT_EQ(steps, 0); // one step per row
        EXPECT_EQ(ends, 1);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(img.row(y)[x], cases[i].expect) << "row " << i;
        EXPECT_EQ(img.info.h.biClrUsed, 2u);
        EXPECT_EQ(img.info.h.biBitCount, 8);
        EXPECT_EQ(img.info.colors[0].rgbRed + img.info.colors[0].rgbGreen +
                      img.info.colors[0].rgbBlue,
                  0);
        // The bitwise AND is 255 only if all three channels are 255, so entry 1 must be pure
        // white.
        EXPECT_EQ(img.info.colors[1].rgbRed & img.info.colors[1].rgbGreen &
                      img.info.colors[1].rgbBlue,
                  255);
    }
}

// Fills a one-row image with count(i) pixels of index i.
Image* RowOfCounts(const std::vector<int>& counts) {
    int total = 0;
    for (int c : counts)
        total += c;
    // The row is as wide as the sum of the counts, and its indices appear in ascending blocks. The
    // caller owns the image and puts it into a unique_ptr.
    Image* img = new Image(total, 1, 8);
    int x = 0;
    for (size_t i = 0; i < counts.size(); ++i)
        for (int k = 0; k < counts[i]; ++k)
            img->row(0)[x++] = uint8_t(i);
    return img;
}

void ExpectGreys(const orv::PalEntry* pal, const std::vector<int>& greys, const char* what) {
    // The list of greys must have 16 entries, one for each palette slot.
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(pal[k].red, greys[k]) << what << " slot " << k;
        EXPECT_EQ(pal[k].green, greys[k]) << what << " slot " << k;
        EXPECT_EQ(pal[k].blue, greys[k]) << what << " slot " << k;
        EXPECT_EQ(pal[k].flags, orv::kPcNoCollapse);
    }
}

// Every pixel must have moved to the palette entry nearest to its old colour.
void ExpectRemapped(const Image& img, const std::vector<uint8_t>& before,
                    const orv::RgbQuad* oldTable, const orv::PalEntry* pal, const char* what) {
    for (int64_t x = 0; x < img.info.h.biWidth; ++x) {
        const orv::RgbQuad& q = oldTable[before[x]];
        // The start value lies above the largest possible distance, 3 * 255 * 255 = 195075, so
        // slot 0 is taken first. The strict comparison leaves ties with the lower slot, as the
        // conversion must do too.
        int best = 0, bestD = 1 << 30;
        for (int k = 0; k < 16; ++k) {
            int dr = pal[k].red - q.rgbRed, dg = pal[k].green - q.rgbGreen,
                db = pal[k].blue - q.rgbBlue;
            if (dr * dr + dg * dg + db * db < bestD) bestD = dr * dr + dg * dg + db * db, best = k;
        }
        ASSERT_EQ(img.pixels[x], best) << what << " pixel " << x;
    }
}

TEST(SixteenColours, FewColoursAreKeptInOrderOfUse) {
    // Five colours used 3, 9, 1, 5, 5 times; the tie keeps the lower index first.
    std::unique_ptr<Image> img(RowOfCounts({3, 9, 1, 5, 5}));
    for (int i = 0; i < 5; ++i)
        img->info.colors[i] = {uint8_t(i * 50), uint8_t(255 - i * 40), uint8_t(i), 0};
    orv::RgbQuad table[256];
    // The conversion rewrites the image's table, so the old colours have to be saved before the
    // call.
    std::memcpy(table, img->info.colors, sizeof table);
    orv::PalEntry pal[16];
    ASSERT_TRUE(orvlib::SixteenColourCore(img->info, img->pixels, 5, 50, Counting(), pal));
    // The conversion reports its progress in two rounds, each with a begin and an end.
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
    // Sorted by use: index 1 (9 pixels), 3 and 4 (5 each), 0 (3), 2 (1).
    const int order[5] = {1, 3, 4, 0, 2};
    for (int k = 0; k < 5; ++k) {
        const orv::RgbQuad& q = table[order[k]];
        EXPECT_EQ(pal[k].red, q.rgbRed) << k;
        EXPECT_EQ(pal[k].green, q.rgbGreen) << k;
        EXPECT_EQ(pal[k].blue, q.rgbBlue) << k;
        // Three bytes are compared, leaving out the reserved one.
        EXPECT_EQ(0, std::memcmp(&img->info.colors[k], &q, 3)) << k;
    }
    for (int k = 5; k < 16; ++k) { // unused slots are the marker grey
        EXPECT_EQ(pal[k].red, 208);
        EXPECT_EQ(img->info.colors[k].rgbGreen, 208);
    }
    const int rank[5] = {3, 0, 4, 1, 2}; // old index -> new index
    for (int64_t x = 0; x < img->info.h.biWidth; ++x) {
        static const int counts[5] = {3, 9, 1, 5, 5};
        int old = 0;
        // Finds the old index from the position, using the running ends 3, 12, 13, 18 and 23.
        // Pixel 12 passes the ends 3 and 12 and stops below 13, so its old index is 2 and its new
        // one 4.
        for (int64_t end = counts[0]; x >= end; end += counts[old])
            ++old;
        EXPECT_EQ(img->pixels[x], rank[old]) << "pixel " << x;
    }
    EXPECT_EQ(img->info.h.biClrUsed, 16u);
    EXPECT_EQ(img->info.h.biBitCount, 8);
}

TEST(SixteenColours, LockFifteenKeepsTheSixteenMostUsed) {
    // 20 very similar colours: with lock 15 nothing is merged however close.
    std::vector<int> counts;
    for (int i = 0; i < 20; ++i)
        counts.push_back(10 + (i * 7) % 20);
    std::unique_ptr<Image> img(RowOfCounts(counts));
    for (int i = 0; i < 20; ++i)
        SetGrey(*img, i, 100 + i);
    std::vector<uint8_t> before(img->pixels, img->pixels + img->info.h.biWidth);
    orv::RgbQuad table[256];
    std::memcpy(table, img->info.colors, sizeof table);
    orv::PalEntry pal[16];
    ASSERT_TRUE(orvlib::SixteenColourCore(img->info, img->pixels, 15, 100, {}, pal));
    std::vector<int> idx(20);
    for (int i = 0; i < 20; ++i)
        idx[i] = i;
    // Repeats the expected ranking independently of the conversion, the most used index first.
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return counts[a] > counts[b]; });
    std::vector<int> greys;
    for (int k = 0; k < 16; ++k)
        greys.push_back(100 + idx[k]);
    ExpectGreys(pal, greys, "lock 15");
    ExpectRemapped(*img, before, table, pal, "lock 15");
}

// 40 shades 6 apart; the even shades up to 30 are the sixteen most used and
// lie 12 apart, so the first threshold (10) finds nothing to merge.
std::unique_ptr<Image> GreyRamp() {
    std::vector<int> counts;
    // The even shades get 200 down to 170 pixels and the rest 99 down to 61. The order of use is
    // therefore 0, 2, ... 30, followed by the remaining indices in ascending order.
    for (int i = 0; i < 40; ++i)
        counts.push_back(i % 2 == 0 && i <= 30 ? 200 - i : 100 - i);
    std::unique_ptr<Image> img(RowOfCounts(counts));
    for (int i = 0; i < 40; ++i)
        SetGrey(*img, i, 6 * i);
    return img;
}

TEST(SixteenColours, GreyRampWithoutMerging) {
    std::unique_ptr<Image> img = GreyRamp();
    std::vector<uint8_t> before(img->pixels, img->pixels + img->info.h.biWidth);
    orv::RgbQuad table[256];
    std::memcpy(table, img->info.colors, sizeof table);
    orv::PalEntry pal[16];
    ASSERT_TRUE(orvlib::SixteenColourCore(img->info, img->pixels, 0, 0, {}, pal));
    // The sixteen most used indices are 0, 2, ... 30, and six times each gives greys 12 apart.
    ExpectGreys(pal, {0, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120, 132, 144, 156, 168, 180}, "T=0");
    ExpectRemapped(*img, before, table, pal, "T=0");
    // Ties go to the lower palette index: shade 6 sits between 0 and 12.
    EXPECT_EQ(img->pixels[200], 0);
}

TEST(SixteenColours, GreyRampMergesAndRefills) {
    // Worked through by hand: with T = 100 the threshold may grow to 110;
    // each merge frees a slot that the next most used shade fills, until
    // every candidate has been offered. Shades 0 (locked slot 0) and 36-180
    // survive; 204 and 234 came in from the less used shades.
    std::unique_ptr<Image> img = GreyRamp();
    std::vector<uint8_t> before(img->pixels, img->pixels + img->info.h.biWidth);
    orv::RgbQuad table[256];
    std::memcpy(table, img->info.colors, sizeof table);
    orv::PalEntry pal[16];
    ASSERT_TRUE(orvlib::SixteenColourCore(img->info, img->pixels, 0, 100, {}, pal));
    // Compared with the ramp without merging, slots 1 and 2 have changed from 12 and 24 to 204 and
    // 234. A refilled slot keeps its place, so the palette is no longer in order of use.
    ExpectGreys(pal, {0, 204, 234, 36, 48, 60, 72, 84, 96, 108, 120, 132, 144, 156, 168, 180},
                "T=100");
    ExpectRemapped(*img, before, table, pal, "T=100");
    // The image's own table must receive the same colours as the returned palette, because the
    // remapped pixels index it.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(img->info.colors[k].rgbRed, pal[k].red) << k;
}

TEST(SixteenColours, HugeNearestValueStillEnds) {
    // The extreme values must neither overflow nor keep the merging going for ever, also with a
    // lock below 0. The second call runs on the image that the first one has already reduced. The
    // lowest int is written as a difference because 2147483648 does not fit in an int.
    for (int lock : {-5, 0, 7, 14}) {
        std::unique_ptr<Image> img = GreyRamp();
        orv::PalEntry pal[16];
        ASSERT_TRUE(orvlib::SixteenColourCore(img->info, img->pixels, lock, 2147483647, {}, pal));
        ASSERT_TRUE(
            orvlib::SixteenColourCore(img->info, img->pixels, lock, -2147483647 - 1, {}, pal));
    }
}

TEST(To24, WidensAndLeavesTheOldBuffer) {
    Image img(3, 2, 8);
    img.info.colors[7] = {1, 2, 3, 0};
    img.info.colors[9] = {4, 5, 6, 0};
    const uint8_t rows[2][3] = {{7, 9, 7}, {9, 9, 0}};
    for (int y = 0; y < 2; ++y)
        std::memcpy(img.row(y), rows[y], 3);
    std::vector<uint8_t> before(img.pixels, img.pixels + img.bytes);
    // Unlike a committed ChangeBitsCore, this conversion leaves the 8-bit buffer to its owner, so
    // the image keeps its pixels and the result needs an owner of its own.
    uint8_t* out = orvlib::To24Core(img.info, img.pixels, Counting());
    ASSERT_NE(out, nullptr);
    Owned keep{out, 24};
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(ends, 1);
    // Each row has 9 bytes of colour and 3 of zero padding; the last pixel of the second row is
    // index 0, which is black.
    const uint8_t expect[24] = {1, 2, 3, 4, 5, 6, 1, 2, 3, 0, 0, 0,
                                4, 5, 6, 4, 5, 6, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(out, expect, 24));
    EXPECT_EQ(std::vector<uint8_t>(img.pixels, img.pixels + img.bytes), before);
    EXPECT_EQ(img.info.h.biBitCount, 24);
    EXPECT_EQ(img.info.h.biClrUsed, 256u);
    EXPECT_EQ(img.info.h.biSizeImage, 24u);
    // A second call sees a 24-bit header and refuses.
    EXPECT_EQ(orvlib::To24Core(img.info, img.pixels, {}), nullptr);
}

TEST(Nearest, CacheAgreesWithTheFullSearch) {
    orv::PalEntry pal[256];
    uint32_t seed = 12345;
    // A generator with a fixed seed repeats the same colours in every run, so a failure can be
    // reproduced. It hands out bits 16 to 23, since the low bits of such a generator repeat after
    // few steps.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, uint8_t(seed >> 16); };
    for (int n : {1, 2, 16, 200, 256}) {
        for (int i = 0; i < n; ++i)
            pal[i] = {next(), next(), next(), 0};
        if (n > 3) pal[3] = pal[1]; // duplicate entries: the lower index wins
        orvlib::NearestCache cache(pal, n);
        ASSERT_TRUE(cache.ok());
        // Many lookups on one cache make colours meet entries left by earlier ones, which must not
        // change the answer.
        for (int k = 0; k < 20000; ++k) {
            uint8_t r = next(), g = next(), b = next();
            ASSERT_EQ(cache.find(r, g, b), orvlib::NearestIndex(pal, n, r, g, b))
                << n << " entries, colour " << int(r) << "," << int(g) << "," << int(b);
        }
    }
}

// The fixed 3-3-2 palette goes through per-channel tables; they must give
// exactly what the full search gives, ties included (every level midpoint
// of every channel, and a spread of other colours).
TEST(Nearest, TheFixedPaletteMapsAsTheFullSearch) {
    orv::PalEntry pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = {uint8_t((i % 8) * 32), uint8_t(((i / 8) % 8) * 32), uint8_t((i / 64) * 64), 0};
    const int w = 256, h = 67;
    std::vector<uint8_t> src(orv::RowBytes64(w, 24) * h), dst(orv::RowBytes64(w, 8) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &src[orv::RowBytes64(w, 24) * y + 3 * x];
            // Row 0 walks every value of all three channels together; the
            // others mix them.
            p[0] = uint8_t(x);
            // The factor 2y + 1 is odd, so green runs through all 256 values in each row,
            // including the midpoints between levels such as 16, which is equally far from 0 and
            // 32.
            p[1] = uint8_t(x * (2 * y + 1) + y);
            p[2] = uint8_t(x * (y + 3) + 7 * y);
        }
    ASSERT_TRUE(orvlib::MapToPalette(src.data(), dst.data(), w, h, pal, 256, Counting()));
    EXPECT_EQ(begins, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &src[orv::RowBytes64(w, 24) * y + 3 * x];
            ASSERT_EQ(dst[orv::RowBytes64(w, 8) * y + x],
                      orvlib::NearestIndex(pal, 256, p[2], p[1], p[0]))
                << x << "," << y;
        }
}

// Every one of the 2^24 colours through the fixed palette, in rows of an odd
// width so that each row ends in pixels the wide path leaves to the tables:
// each must land on the entry of its channels' nearest levels, found here
// by trying every level (the separable form of the full search, which the
// case above holds against NearestIndex itself).
TEST(Nearest, TheFixedPaletteMapsEveryColour) {
    orv::PalEntry pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = {uint8_t((i % 8) * 32), uint8_t(((i / 8) % 8) * 32), uint8_t((i / 64) * 64), 0};
    auto nearest = [](int v, int step, int count) {
        int best = 0;
        for (int k = 1; k < count; ++k)
            if (std::abs(v - k * step) < std::abs(v - best * step)) best = k;
        return best;
    };
    int redGreen[256], blue[256];
    for (int v = 0; v < 256; ++v) {
        redGreen[v] = nearest(v, 32, 8);
        blue[v] = nearest(v, 64, 4);
    }
    // 4099 full rows hold 16777207 colours, 9 short of 2^24, so one more row is needed. The
    // product of width and height still fits in an int.
    const int w = 4093, h = (1 << 24) / w + 1;
    const uint64_t srcStride = orv::RowBytes64(w, 24), dstStride = orv::RowBytes64(w, 8);
    std::vector<uint8_t> src(srcStride * h), dst(dstStride * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The mask makes the 4084 spare pixels at the end start again from colour 0.
            const uint32_t c = uint32_t(y * w + x) & 0xFFFFFF;
            uint8_t* p = &src[srcStride * y + 3 * x];
            p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
        }
    ASSERT_TRUE(orvlib::MapToPalette(src.data(), dst.data(), w, h, pal, 256, {}));
    int wrong = 0;
    // Stops after ten failures, since a broken mapping would otherwise print millions of them.
    for (int y = 0; y < h && wrong < 10; ++y)
        for (int x = 0; x < w && wrong < 10; ++x) {
            const uint8_t* p = &src[srcStride * y + 3 * x];
            // Puts the levels together as the palette is laid out. Red 200, green 100 and blue 50
            // have the levels 6, 3 and 1, giving 6 + 24 + 64 = 94.
            const int want = redGreen[p[2]] | redGreen[p[1]] << 3 | blue[p[0]] << 6;
            if (dst[dstStride * y + x] != want) {
                ++wrong;
                ADD_FAILURE() << "colour " << int(p[2]) << "," << int(p[1]) << "," << int(p[0])
                              << " mapped to " << int(dst[dstStride * y + x]) << ", not " << want;
            }
        }
}

TEST(Nearest, MapRowsToThePalette) {
    // Odd width: each 24-bit row and each 8-bit row has its own padding.
    const int w = 7, h = 5;
    orv::PalEntry pal[40];
    for (int i = 0; i < 40; ++i)
        pal[i] = {uint8_t(i * 6), uint8_t(255 - i * 6), uint8_t(i * i % 256), 0};
    // A 24-bit row is 21 bytes padded to 24 and an 8-bit row 7 padded to 8. The 0xEE filling makes
    // a write into the padding visible.
    std::vector<uint8_t> src(orv::RowBytes64(w, 24) * h), dst(orv::RowBytes64(w, 8) * h, 0xEE);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t(i * 97 + 13);
    ASSERT_TRUE(orvlib::MapToPalette(src.data(), dst.data(), w, h, pal, 40, Counting()));
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(steps, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &src[orv::RowBytes64(w, 24) * y + 3 * x];
            EXPECT_EQ(dst[orv::RowBytes64(w, 8) * y + x],
                      orvlib::NearestIndex(pal, 40, p[2], p[1], p[0]))
                << x << "," << y;
        }
    EXPECT_EQ(dst[7], 0xEE); // padding untouched
    // A negative width and an empty palette are refused with false.
    EXPECT_FALSE(orvlib::MapToPalette(src.data(), dst.data(), -w, h, pal, 40, {}));
    EXPECT_FALSE(orvlib::MapToPalette(src.data(), dst.data(), w, h, pal, 0, {}));
}

} // namespace
