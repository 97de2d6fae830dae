// The viewer's cores: halving and centring, the tile, the folder history,
// labels, new names, the options' sides and the layout.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "viewer/thumbnail_core.h"
#include "viewer/viewer_core.h"

namespace {

// Compares the results of the viewer's arithmetic and text functions with literal values, without
// opening a window. The size and offsets from FitThumbnail are handed to DrawThumbnail, so the
// drawing tests depend on the numbers checked first. Picture makes pixels that carry their own
// column and row, and TilePixel reads the drawn tile back, so a sampled pixel shows where it came
// from. Pictures and tiles are both bottom-up, with rows padded to a multiple of four bytes. The
// tests share no state and can run in any order.
TEST(FitThumbnail, HalvesUntilThePictureFitsAndCentresIt) {
    struct Case {
        int w, h, tileW, tileH;
        int fitW, fitH, factor, offX, offY;
    };
    const Case cases[] = {
        {250, 100, 100, 100, 62, 25, 3, 19, 37}, // halved twice
        {100, 100, 100, 100, 100, 100, 1, 0, 0}, // fits as it is
        {101, 20, 100, 100, 50, 10, 2, 25, 45},  // one column too many
        {3, 2, 100, 100, 3, 2, 1, 48, 49},       // smaller than 10 x 10: centred
        {1, 1, 10, 10, 1, 1, 1, 4, 4},           // one pixel
        {4000, 3, 100, 100, 62, 3, 7, 19, 48},   // a side of 4 or less stays
        {600, 300, 9, 9, 75, 37, 4, 12, 31},     // a tile outside 10-500 is 100
        {100000, 100000, 500, 500, 390, 390, 9, 55, 55},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        const scan::ThumbnailFit f = scan::FitThumbnail(c.w, c.h, c.tileW, c.tileH);
        EXPECT_EQ(f.width, c.fitW) << "case " << i;
        EXPECT_EQ(f.height, c.fitH) << "case " << i;
        // The factor is the number of halvings plus one, not a ratio: 250 x 100 goes to 125 x 50
        // and then 62 x 25, which gives 3.
        EXPECT_EQ(f.factor, c.factor) << "case " << i;
        EXPECT_EQ(f.offsetX, c.offX) << "case " << i;
        EXPECT_EQ(f.offsetY, c.offY) << "case " << i;
    }
}

// A 24-bit bottom-up picture whose every pixel names its position.
std::vector<uint8_t> Picture(int w, int h, size_t* rowBytes) {
    *rowBytes = (size_t(w) * 3 + 3) & ~size_t(3);
    // A row of 250 pixels takes 750 bytes and is padded to 752; the two padding bytes keep 0xEE
    // instead of a position.
    std::vector<uint8_t> p(*rowBytes * size_t(h), 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[size_t(y) * *rowBytes + size_t(x) * 3];
            // The cast keeps the low eight bits, so a column or row is unambiguous only below 256;
            // the widest picture used here is 250.
            q[0] = uint8_t(x);
            q[1] = uint8_t(y);
            q[2] = uint8_t(x ^ y);
        }
    return p;
}

// Row 0 is the bottom of the tile. The pointer goes into the vector's own storage and the position
// is not checked, so callers must stay inside the tile.
const uint8_t* TilePixel(const std::vector<uint8_t>& tile, int tileW, int x, int y) {
    const size_t row = (size_t(tileW) * 3 + 3) & ~size_t(3);
    return &tile[size_t(y) * row + size_t(x) * 3];
}

TEST(DrawThumbnail, SamplesTheFirstPixelOfEachBlockInsideTwoFrames) {
    const int w = 250, h = 100, tw = 100, th = 100;
    size_t rowBytes;
    const std::vector<uint8_t> pic = Picture(w, h, &rowBytes);
    const scan::ThumbnailFit fit = scan::FitThumbnail(w, h, tw, th);
    std::vector<uint8_t> tile(scan::TileBytes(tw, th));
    scan::DrawThumbnail(pic.data(), w, h, rowBytes, fit, tw, th, tile.data());
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            const uint8_t* p = TilePixel(tile, tw, x, y);
            const int px = x - fit.offsetX, py = y - fit.offsetY;
            uint8_t want[3];
            // The order of these branches settles the corners: at (0, 0) the light left edge wins
            // over the dark bottom one. As y counts upwards, light is left and top.
            if (x == 0 || y == th - 1) {
                std::memset(want, scan::kFrameLight, 3);
            } else if (x == tw - 1 || y == 0) {
                std::memset(want, scan::kFrameDark, 3);
            } else if (px < 0 || py < 0 || px >= fit.width || py >= fit.height) {
                std::memset(want, scan::kTileGrey, 3);
            } else if (px == 0 || py == fit.height - 1) {
                // The inner frame has its shades the other way round and covers the picture's own
                // outermost pixels, so of 62 x 25 only 60 x 23 show samples.
                std::memset(want, scan::kFrameDark, 3);
            } else if (px == fit.width - 1 || py == 0) {
                std::memset(want, scan::kFrameLight, 3);
            } else {
                // The step is the true ratio of the sides, not the factor: column 60 comes from 60
                // * 250 / 62 = 241, where a fixed step of 4 would give 240.
                const int sx = px * w / fit.width, sy = py * h / fit.height;
                want[0] = uint8_t(sx);
                want[1] = uint8_t(sy);
                want[2] = uint8_t(sx ^ sy);
            }
            ASSERT_EQ(0, std::memcmp(p, want, 3)) << "pixel " << x << "," << y;
        }
}

TEST(DrawThumbnail, TinyPicturesAndThePlaceholderFillTheWholeTile) {
    for (int side : {1, 2, 9}) {
        size_t rowBytes;
        const std::vector<uint8_t> pic = Picture(side, side, &rowBytes);
        const scan::ThumbnailFit fit = scan::FitThumbnail(side, side, 20, 30);
        // The tile starts as 0x11, so a pixel that DrawThumbnail left alone would show up as
        // neither grey nor frame.
        std::vector<uint8_t> tile(scan::TileBytes(20, 30), 0x11);
        scan::DrawThumbnail(pic.data(), side, side, rowBytes, fit, 20, 30, tile.data());
        EXPECT_EQ(fit.factor, 1);
        // Row 2 lies below the picture for all three sides, as the lowest offset is (30 - 9) / 2 =
        // 10. One byte is enough, since grey has three equal channels.
        EXPECT_EQ(TilePixel(tile, 20, 10, 2)[0], scan::kTileGrey) << side;
        EXPECT_EQ(TilePixel(tile, 20, fit.offsetX, fit.offsetY)[0], scan::kFrameDark) << side;
    }
    std::vector<uint8_t> tile(scan::TileBytes(100, 100), 0x11);
    scan::DrawPlaceholderTile(100, 100, tile.data());
    EXPECT_EQ(TilePixel(tile, 100, 0, 50)[0], scan::kFrameLight);
    EXPECT_EQ(TilePixel(tile, 100, 5, 50)[0], scan::kTileGrey);
}

TEST(FolderHistory, NewestFirstWithoutDuplicatesAndOnlyWhatFits) {
    char h[5][16] = {};
    // The result is 0 for a folder put in front, 1 for one already listed and -1 for one refused.
    EXPECT_EQ(scan::RememberFolder(h[0], 5, 16, "C:\\a\\"), 0);
    EXPECT_EQ(scan::RememberFolder(h[0], 5, 16, "C:\\b\\"), 0);
    EXPECT_STREQ(h[0], "C:\\b\\");
    EXPECT_STREQ(h[1], "C:\\a\\");
    EXPECT_EQ(scan::RememberFolder(h[0], 5, 16, "C:\\a\\"), 1); // already there: not moved
    EXPECT_STREQ(h[0], "C:\\b\\");
    // With a and b these make six folders for five fields, so the oldest, a, drops out.
    for (const char* f : {"C:\\c\\", "C:\\d\\", "C:\\e\\", "C:\\f\\"})
        EXPECT_EQ(scan::RememberFolder(h[0], 5, 16, f), 0);
    const char* want[5] = {"C:\\f\\", "C:\\e\\", "C:\\d\\", "C:\\c\\", "C:\\b\\"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(h[i], want[i]) << i;
    // 16 characters do not fit a 16-byte field with its NUL.
    EXPECT_EQ(scan::RememberFolder(h[0], 5, 16, "C:\\0123456789ab\\"), -1);
    EXPECT_EQ(scan::RememberFolder(h[0], 5, 16, "C:"), -1);
    // A refused folder must leave the list as it was.
    EXPECT_STREQ(h[0], "C:\\f\\");
    EXPECT_FALSE(scan::HistoryEntryCounts("C:"));
    EXPECT_TRUE(scan::HistoryEntryCounts("C:\\"));
}

TEST(Labels, NameAndFactorRoundTrip) {
    EXPECT_EQ(scan::ThumbnailLabel("photo.bmp", 2), "photo.bmp  [1:2]");
    // The second name holds two blanks itself, so the suffix has to be cut at its own blanks, not
    // at the first pair; the empty name leaves a label that is all suffix.
    for (const char* name : {"photo.bmp", "two  blanks.png", "a.gif", ""})
        EXPECT_EQ(scan::NameOfLabel(scan::ThumbnailLabel(name, 13)), name);
    EXPECT_EQ(scan::NameOfLabel("nolabel"), "nolabel");
}

TEST(NewNames, RefuseAnythingThatLeavesTheFolder) {
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"b.bmp", true},       {"with blank.png", true}, {"", false},        {"..\\b.bmp", false},
        {"sub\\b.bmp", false}, {"sub/b.bmp", false},     {"C:b.bmp", false}, {"..", false},
        {"a..b.bmp", false}};
    // Two dots are refused anywhere in the name, even in a..b.bmp, which would stay in the folder.
    for (const auto& c : cases)
        EXPECT_EQ(scan::IsPlainFileName(c.name), c.plain) << c.name;
    EXPECT_FALSE(scan::IsPlainFileName(nullptr));
}

TEST(OptionsSides, OnlyNumbersInRangeReplaceTheOldValue) {
    const struct {
        const char* text;
        int kept;
    } cases[] = {{"250", 250},
                 {"10", 10},
                 {"500", 500},
                 {"5", 77},
                 {"600", 77},
                 {"", 77},
                 {"12a", 77},
                 {"-20", 77},
                 {"0000000000000000100", 100},
                 {"00000000000000000100", 77},
                 {"99999999999999999999", 77}};
    // 77 is the old value and matches none of the texts, so a refusal is visible. Length counts
    // too: one more leading zero before 100 gets it refused.
    for (const auto& c : cases)
        EXPECT_EQ(scan::ParseTileSide(c.text, 77), c.kept) << c.text;
}

TEST(Layout, ToolbarOnTopTreeLeftListRest) {
    const scan::ViewerLayout l = scan::LayOutViewer(600, 400, 200);
    EXPECT_EQ(l.toolbar.width, 600);
    EXPECT_EQ(l.toolbar.height, 30);
    EXPECT_EQ(l.tree.y, 30);
    EXPECT_EQ(l.tree.height, 370);
    EXPECT_EQ(l.list.x, 200);
    EXPECT_EQ(l.list.width, 400);
    // The window is narrower than the tree and lower than the toolbar: the tree is cut to 100, and
    // the list gets 0 rather than 100 - 200 or 20 - 30.
    const scan::ViewerLayout narrow = scan::LayOutViewer(100, 20, 200);
    EXPECT_EQ(narrow.tree.width, 100);
    EXPECT_EQ(narrow.list.width, 0);
    EXPECT_EQ(narrow.list.height, 0);
    const scan::ToolbarChildren c = scan::LayOutToolbarChildren(1024);
    EXPECT_EQ(c.meter.x, 224);
    EXPECT_EQ(c.meter.width, 394);
    // The history starts 4 pixels after the meter ends: 224 + 394 = 618, and 394 + 228 = 622.
    EXPECT_EQ(c.history.x, 394 + 228);
}

} // namespace
