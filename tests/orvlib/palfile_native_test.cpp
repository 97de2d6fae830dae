/*
 * Checks that palettes survive being written to and read from three file formats, that damaged
 * input is refused or read in part as defined, and that an image is remapped correctly to a new
 * palette. The parsers fill a PaletteData, and ApplyPalette takes one together with an info block
 * and pixels. Stored golden files fix the exact bytes, while random colours cover the round trips.
 * The remap is compared with a simple search written here, so both would need the same mistake to
 * agree. The progress callbacks write to one shared log, which has to be cleared before each run.
 */
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image_util.h"
#include "nearest.h"
#include "palfile.h"
#include "progress_log.h"

namespace {

using orvlib::PaletteData;

// Entries are red, green, blue, flags. These are the colours in the vga16 golden files, so the
// writing and the reading tests share one reference, and a change here needs new files.
const orv::PalEntry kVga[16] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},   {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0},
};

std::vector<uint8_t> Golden(const char* name) {
    return orvtest::ReadFileBytes(orvtest::SourcePath(std::string("tests/orvlib/data/") + name));
}

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The length is passed along with the pointer, so zero bytes inside the text count as data and do
// not end it.
bool Parse(int type, const std::string& text, PaletteData* out) {
    return orvlib::ParsePaletteFile(type, reinterpret_cast<const uint8_t*>(text.data()),
                                    text.size(), out);
}

// Leaves the flags out, so tests that care about them compare them separately.
std::string Rgb(const orv::PalEntry& e) {
    return std::to_string(e.red) + "," + std::to_string(e.green) + "," + std::to_string(e.blue);
}

TEST(PaletteFile, WritesTheGoldenFiles) {
    struct Case {
        int type;
        const char* file;
    } cases[] = {{1, "vga16.kpb"}, {2, "vga16.kpa"}, {3, "vga16.pal"}};
    for (size_t i = 0; i < 3; ++i) {
        std::string out;
        ASSERT_TRUE(orvlib::FormatPaletteFile(cases[i].type, kVga, 16, &out)) << "row " << i;
        std::vector<uint8_t> golden = Golden(cases[i].file);
        // An empty golden file is reported by its name here, before the comparison below turns
        // into a confusing mismatch.
        ASSERT_FALSE(golden.empty()) << cases[i].file;
        EXPECT_EQ(Bytes(out), golden) << "row " << i << ": " << out;
    }
    // Sixteen entries make one line, ending in a blank before the line end.
    std::string kpa;
    orvlib::FormatPaletteFile(2, kVga, 16, &kpa);
    // The two header lines take 11 + 4 characters, the first entry with its comma and blank 7, and
    // the second up to its comma 8, which makes 30.
    EXPECT_EQ(kpa.substr(0, 30), "KOVPALv01\r\n16\r\n0,0,0, 128,0,0,");
    EXPECT_EQ(kpa.substr(kpa.size() - 15), "255,255,255, \r\n");
}

// The formats hold 2, 16 or 256 entries. The counts tried include the direct neighbours of 16 and
// 256, so a range check in place of exact values would fail.
TEST(PaletteFile, RefusesCountsAndTypesItCannotWrite) {
    std::string out;
    for (int count : {0, 1, 3, 15, 17, 255, 257})
        EXPECT_FALSE(orvlib::FormatPaletteFile(1, kVga, count, &out)) << count;
    for (int type : {0, 4, 100, -1})
        EXPECT_FALSE(orvlib::FormatPaletteFile(type, kVga, 16, &out));
}

TEST(PaletteFile, ReadsTheGoldenFiles) {
    const char* files[] = {"vga16.kpb", "vga16.kpa", "vga16.pal"};
    for (int type = 1; type <= 3; ++type) {
        std::vector<uint8_t> bytes = Golden(files[type - 1]);
        PaletteData p;
        ASSERT_TRUE(orvlib::ParsePaletteFile(type, bytes.data(), bytes.size(), &p)) << type;
        ASSERT_EQ(p.count, 16);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(Rgb(p.entries[i]), Rgb(kVga[i])) << "type " << type << " entry " << i;
            // The binary format, type 1, yields entries with flag value 4, while the two text
            // formats leave the flags at 0.
            EXPECT_EQ(p.entries[i].flags, type == 1 ? 4 : 0);
        }
    }
    // The three 256-entry files hold the same colours.
    PaletteData first;
    const char* big[] = {"ramp256.kpb", "ramp256.kpa", "ramp256.pal"};
    for (int type = 1; type <= 3; ++type) {
        std::vector<uint8_t> bytes = Golden(big[type - 1]);
        PaletteData p;
        ASSERT_TRUE(orvlib::ParsePaletteFile(type, bytes.data(), bytes.size(), &p)) << type;
        ASSERT_EQ(p.count, 256);
        // The binary file is read first and becomes the reference for the two text files.
        if (type == 1) first = p;
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(Rgb(p.entries[i]), Rgb(first.entries[i])) << i;
    }
    // Agreement alone would also hold for three blank files, so one known entry is pinned.
    EXPECT_EQ(Rgb(first.entries[3]), "3,21,252");
}

TEST(PaletteFile, RoundTripsEveryCountAndType) {
    // The fixed seed gives the same colours on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (int count : {2, 16, 256})
        for (int type = 1; type <= 3; ++type) {
            orv::PalEntry entries[256];
            for (int i = 0; i < count; ++i)
                entries[i] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
            std::string bytes;
            ASSERT_TRUE(orvlib::FormatPaletteFile(type, entries, count, &bytes));
            PaletteData p;
            ASSERT_TRUE(Parse(type, bytes, &p)) << type << "/" << count;
            ASSERT_EQ(p.count, count);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(Rgb(p.entries[i]), Rgb(entries[i])) << type << "/" << count << " " << i;
        }
}

// Covers a wrong signature, version or count, letters in the wrong case, headers that end early,
// and types that do not exist. The binary header is the bytes 0 and 3 followed by the count, low
// byte first, so 0x10 0x00 is 16 and 0x0f 0x00 is refused as 15.
TEST(PaletteFile, RefusesWrongHeaders) {
    struct Case {
        int type;
        // Rows with zero bytes inside need the explicit length, because a std::string built from a
        // plain literal stops at the first zero.
        std::string bytes;
    } cases[] = {
        {2, "KOVPALv02\r\n16\r\n"},
        {2, "KOVPALv01\r\n15\r\n"},
        {2, "KOVPALv01\r\n"},
        {2, ""},
        {2, "   \r\n\t"},
        {2, "kovpalv01\r\n16\r\n"},
        {2, "KOVPALv01x 16"},
        {2, "KOVPALv0 16"},
        {2, "KOVPALv01 4294967312"}, // 16 modulo 2^32 is still not 16
        {2, "KOVPALv01 x16"},
        {2, "JASC-PAL\r\n0100\r\n16\r\n"},
        {3, "JASC-PAL\r\n0100\r\n17\r\n"},
        {3, "JASC-PAL\r\n0100\r\n"},
        {3, "JASC-PAL2\r\n0100\r\n16\r\n"},
        {3, "JASC-PAL\r\nversion\r\n16\r\n"},
        {3, "KOVPALv01\r\n16\r\n"},
        {3, std::string("JASC-PAL\0\r\n0100\r\n16\r\n", 21)},
        {1, std::string("\x00\x02\x10\x00", 4)},
        {1, std::string("\x00\x03\x0f\x00", 4)},
        {1, std::string("\x00\x03\x10", 3)},
        {1, ""},
        {4, "JASC-PAL\r\n0100\r\n16\r\n"},
        {100, ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        PaletteData p;
        // The count is set to a wrong value beforehand, so the check for 0 proves that a refusal
        // resets it.
        p.count = 99;
        EXPECT_FALSE(Parse(cases[i].type, cases[i].bytes, &p)) << "row " << i;
        EXPECT_EQ(p.count, 0) << "row " << i;
    }
    EXPECT_STREQ(orvlib::PaletteRefusalText(1), "This is not a >KovBin Palette<");
    EXPECT_STREQ(orvlib::PaletteRefusalText(2), "This is not a 'KovAscii Palette'");
    EXPECT_STREQ(orvlib::PaletteRefusalText(3), "This is not a JASC-PALETTE");
}

// Entry data is read the way formatted input reads it: commas optional, any
// white space, values stored as their low byte, and reading stops for good
// at the first thing that is not a number.
TEST(PaletteFile, ReadsEntriesLikeFormattedInput) {
    // Once the header is accepted, short or broken data is no error: values not reached stay 0. In
    // type 2 a single comma between numbers is skipped, but in "1,,2,3" the second one stops the
    // reading after the 1. In type 3 the first comma already stops it, and the version may be any
    // number, even -3.
    struct Case {
        int type;
        std::string bytes;
        // Values are cut to their low byte: -1 gives 255, 256 gives 0, 300 gives 44 and 1000000
        // gives 64. In the binary row each entry has four bytes, so the 4 is the flags byte of
        // entry 0 and the 5 is the red of entry 1.
        std::string entry0, entry1;
    } cases[] = {
        {2, "KOVPALv01 2 1,2,3, 4,5,6,", "1,2,3", "4,5,6"},
        {2, "\r\n\tKOVPALv01\r\n\r\n2\n1 2 3 4\t5\n6", "1,2,3", "4,5,6"},
        {2, "KOVPALv01\n2\n10,20,30, 40,", "10,20,30", "40,0,0"},
        {2, "KOVPALv01\n2\n10,20,x 40,50,60", "10,20,0", "0,0,0"},
        {2, "KOVPALv01\n2\n-1,256,300, +7,0,1000000", "255,0,44", "7,0,64"},
        {2, "KOVPALv01\n2\n1,,2,3, 4,5,6", "1,0,0", "0,0,0"},
        {2, "KOVPALv01\n2\n", "0,0,0", "0,0,0"},
        {3, "JASC-PAL\n0100\n2\n1 2 3\n4 5 6\n", "1,2,3", "4,5,6"},
        {3, "JASC-PAL 7 2 1,2,3 4 5 6", "1,0,0", "0,0,0"},
        {3, "JASC-PAL\r\n0100\r\n2\r\n9 8 7", "9,8,7", "0,0,0"},
        {3, "JASC-PAL\n-3\n2\n1 2 3 4 5 6", "1,2,3", "4,5,6"},
        {1, std::string("\x00\x03\x02\x00\x01\x02\x03\x04\x05", 9), "1,2,3", "5,0,0"},
        {1, std::string("\x00\x03\x02\x00", 4), "0,0,0", "0,0,0"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        PaletteData p;
        ASSERT_TRUE(Parse(cases[i].type, cases[i].bytes, &p)) << "row " << i;
        // The count is the one from the header, even when the data holds fewer entries.
        EXPECT_EQ(p.count, 2) << "row " << i;
        EXPECT_EQ(Rgb(p.entries[0]), cases[i].entry0) << "row " << i;
        EXPECT_EQ(Rgb(p.entries[1]), cases[i].entry1) << "row " << i;
    }
    // A word of any length is compared in place, never copied.
    PaletteData p;
    EXPECT_FALSE(Parse(2, std::string(1 << 20, 'K') + " 16", &p));
}

// Unlike a file, a resource that is too short is refused. Two entries need 2 + 2 * 6 = 14 bytes,
// and three would need 20.
TEST(PaletteResource, CountThenWordsPerChannel) {
    // Each channel is a 16-bit word, low byte first, of which the low byte is kept: 0x010A gives
    // 10, 0x1234 gives 52 and 0xFFFF gives 255.
    std::vector<uint8_t> res = {2, 0, 10, 0x01, 20, 0, 30, 0, 0x34, 0x12, 0xff, 0xff, 5, 0};
    PaletteData p;
    ASSERT_TRUE(orvlib::ParsePaletteResource(res.data(), res.size(), &p));
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(Rgb(p.entries[0]), "10,20,30");
    EXPECT_EQ(Rgb(p.entries[1]), "52,255,5");
    EXPECT_EQ(p.entries[0].flags, orv::kPcNoCollapse);
    EXPECT_FALSE(orvlib::ParsePaletteResource(res.data(), res.size() - 1, &p));
    res[0] = 3;
    EXPECT_FALSE(orvlib::ParsePaletteResource(res.data(), res.size(), &p));
    EXPECT_FALSE(orvlib::ParsePaletteResource(res.data(), 1, &p));
}

// The remap on load, checked against a plain model: each old index below
// the number handled goes to the new entry with the smallest squared RGB
// distance to its old colour, the lowest index winning ties.
int ModelNearest(const PaletteData& pal, const orv::RgbQuad& c) {
    int best = -1;
    long bestD = 0;
    for (int k = 0; k < pal.count; ++k) {
        long dr = pal.entries[k].red - c.rgbRed, dg = pal.entries[k].green - c.rgbGreen,
             db = pal.entries[k].blue - c.rgbBlue;
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the first of several equally near entries. With <= the
        // highest index would win ties.
        if (best < 0 || d < bestD) best = k, bestD = d;
    }
    return best;
}

using orvtest::LogBegin;
using orvtest::LogEnd;
using orvtest::LogStep;
using orvtest::progressLog;

// An 8-bit image with a random colour table and random pixels up to maxIndex. The same seed and
// arguments give the same image.
struct Image8 {
    orv::InfoBlock info = {};
    std::vector<uint8_t> pixels;
    Image8(int w, int h, int colours, uint32_t seed, int maxIndex) {
        info.h.biSize = 40;
        info.h.biWidth = w;
        info.h.biHeight = h;
        info.h.biPlanes = 1;
        info.h.biBitCount = 8;
        info.h.biClrUsed = uint32_t(colours);
        // Rows are padded to a multiple of four bytes: width 37 gives 40, which leaves three
        // padding bytes per row.
        int row = (w + 3) & ~3;
        info.h.biSizeImage = uint32_t(row * h);
        pixels.assign(size_t(row) * h + 6, 0xEE); // padding keeps its marker
        std::mt19937 rng(seed);
        for (int i = 0; i < 256; ++i)
            info.colors[i] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y) * row + x] = uint8_t(rng() % (maxIndex + 1));
    }
};

TEST(ApplyPalette, RemapsLikeTheModel) {
    std::vector<uint8_t> ramp = Golden("ramp256.pal"), vga = Golden("vga16.kpa"),
                         two = Golden("two.kpb");
    PaletteData p256, p16, p2;
    ASSERT_TRUE(orvlib::ParsePaletteFile(3, ramp.data(), ramp.size(), &p256));
    ASSERT_TRUE(orvlib::ParsePaletteFile(2, vga.data(), vga.size(), &p16));
    ASSERT_TRUE(orvlib::ParsePaletteFile(1, two.data(), two.size(), &p2));
    PaletteData grey;
    orvlib::GreyRampPalette(&grey);
    struct Case {
        const PaletteData* pal;
        int depth;    // logical depth passed in
        int maxIndex; // largest pixel value in the image
        int newDepth; // expected result
        // This is the larger of the old table size, two to the power of depth, and the new
        // palette's count. Two colours into depth 8 handle 256 indices, and 16 colours into depth
        // 1 handle 16.
        int handled;  // old indices remapped, table entries rewritten
    } cases[] = {
        {&p256, 4, 15, 8, 256}, // 256 colours into a 16-colour image
        {&p2, 8, 255, 1, 256},  // 2 colours into a 256-colour image
        {&p256, 8, 255, 8, 256}, {&p16, 4, 15, 4, 16},   {&p16, 4, 255, 4, 16},
        {&p2, 1, 1, 1, 2},       {&p16, 1, 1, 4, 16},    {&p16, 0, 0, 4, 16},
        {&p2, 0, 0, 1, 2},       {&grey, 4, 15, 8, 256}, {&p16, 8, 255, 4, 256},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        Image8 img(37, 11, 1 << c.depth, uint32_t(i + 3), c.maxIndex);
        // With a blank table each old colour is black, so pixels go to the new entry nearest to
        // black.
        if (c.depth == 0) std::memset(img.info.colors, 0, sizeof img.info.colors); // blank table
        // Old colour 5 sits exactly between two equally near new entries now
        // and then: the duplicates in the ramp file make ties common.
        Image8 before = img;
        progressLog.clear();
        orvlib::Progress calls;
        calls.begin = LogBegin;
        calls.step = LogStep;
        calls.end = LogEnd;
        int depth = orvlib::ApplyPalette(&img.info, img.pixels.data(), *c.pal, c.depth, calls);
        EXPECT_EQ(depth, c.newDepth) << "row " << i;
        // The used count follows the new depth and not the number of entries rewritten: the
        // two-colour palette on a 256-colour image sets 2, although 256 entries change.
        EXPECT_EQ(img.info.h.biClrUsed, 1u << c.newDepth) << "row " << i;
        // One begin call with the total, one step per handled index and one end call. For two
        // handled indices the log reads "B2 ss E ".
        EXPECT_EQ(progressLog, "B" + std::to_string(c.handled) + " " +
                                   std::string(size_t(c.handled), 's') + " E ")
            << "row " << i;
        int row = (37 + 3) & ~3;
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < row; ++x) {
                uint8_t old = before.pixels[size_t(y) * row + x];
                uint8_t want = old;
                // Two kinds of bytes must stay as they were: the padding, whose marker 0xEE would
                // count as a valid index when 256 are handled, and pixels at or above the handled
                // count, such as 200 in a 16-colour image.
                if (x < 37 && old < c.handled)
                    want = uint8_t(ModelNearest(*c.pal, before.info.colors[old]));
                ASSERT_EQ(img.pixels[size_t(y) * row + x], want)
                    << "row " << i << " pixel " << x << "," << y;
            }
        for (int u = 0; u < 256; ++u) {
            orv::RgbQuad want = before.info.colors[u];
            if (u < c.handled) {
                // Handled entries beyond the new palette's count turn black. With two colours and
                // 256 handled, these are entries 2 to 255, while entries from the handled count on
                // keep their old colour.
                orv::PalEntry e = u < c.pal->count ? c.pal->entries[u] : orv::PalEntry{0, 0, 0, 0};
                want = {e.blue, e.green, e.red, 0};
            }
            ASSERT_EQ(std::memcmp(&img.info.colors[u], &want, 4), 0)
                << "row " << i << " entry " << u;
        }
    }
}

// Pixels of 24-bit images hold colours and not indices, so remapping them would spoil the picture.
// The depth stays 24, yet the table is written and the progress calls still run through all 256
// steps.
TEST(ApplyPalette, TwentyFourBitImagesOnlyGetTheTable) {
    orv::InfoBlock info = {};
    info.h.biWidth = 3;
    info.h.biHeight = 2;
    info.h.biBitCount = 24;
    // Three pixels take 9 bytes, padded to 12, and two rows make 24. The 6 bytes behind them are
    // compared as well, so a write just past the image would show.
    std::vector<uint8_t> pixels(24 + 6, 0x5A);
    PaletteData grey;
    orvlib::GreyRampPalette(&grey);
    progressLog.clear();
    orvlib::Progress calls;
    calls.begin = LogBegin;
    calls.step = LogStep;
    calls.end = LogEnd;
    EXPECT_EQ(orvlib::ApplyPalette(&info, pixels.data(), grey, 24, calls), 24);
    EXPECT_EQ(progressLog, "B256 " + std::string(256, 's') + " E ");
    EXPECT_EQ(info.h.biClrUsed, 256u);
    EXPECT_EQ(std::vector<uint8_t>(pixels.size(), 0x5A), pixels);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(info.colors[i].rgbGreen, i);
}

TEST(ApplyPalette, NearestPrefersTheLowestIndexOnTies) {
    const orv::PalEntry pal[4] = {{10, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 0, 0}, {5, 5, 0, 0}};
    // Entries 1 and 2 are the same colour, so the lower index must win.
    EXPECT_EQ(orvlib::NearestIndex(pal, 4, 0, 10, 0), 1);
    // An exact match at the last index beats the nearer positions in the list, whose squared
    // distance is 50.
    EXPECT_EQ(orvlib::NearestIndex(pal, 4, 5, 5, 0), 3);
    // With a count of 3 the exact match at index 3 is out of reach. The rest are all 25 + 25 = 50
    // away, so index 0 wins.
    EXPECT_EQ(orvlib::NearestIndex(pal, 3, 5, 5, 0), 0); // 50 from 0 and from 1
    // Entry 0 is 245 * 245 = 60025 away and entry 3 is 250 * 250 + 25 = 62525 away.
    EXPECT_EQ(orvlib::NearestIndex(pal, 4, 255, 0, 0), 0);
}

} // namespace
