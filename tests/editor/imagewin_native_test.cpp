// The image window's view arithmetic and the floating selection's pixel work,
// without a window system.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "view/imagewin_core.h"
#include "view/selection_core.h"

namespace {

// Levels 0 to 14 shrink, 15 is one to one, and 16 to 30 magnify. The table value is 16 - level
// below 15 and level - 14 above it, so 14 and 16 both give 2 and the caller must tell from the
// level which way to apply the factor.
TEST(ImageViewCore, ZoomFactorsShrinkBelowAndMagnifyAboveOneToOne) {
    static const int kFactors[31] = {16, 15, 14, 13, 12, 11, 10, 9, 8,  7,  6,  5,  4,  3,  2, 1,
                                     2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16};
    for (int level = 0; level < 31; ++level)
        EXPECT_EQ(scan::ZoomFactor(level), kFactors[level]) << "level " << level;
    // A level outside 0 to 30 yields 16, the factor at both ends of the range, so a stray level
    // cannot lead to a division by zero or a read past a table.
    EXPECT_EQ(scan::ZoomFactor(-1), 16);
    EXPECT_EQ(scan::ZoomFactor(31), 16);
    // Shrunk sizes drop the remainder: 101 / 2 gives 50, so the last odd column has no screen
    // pixel of its own.
    EXPECT_EQ(scan::ZoomedSize(14, 101), 50);
    EXPECT_EQ(scan::ZoomedSize(15, 101), 101);
    EXPECT_EQ(scan::ZoomedSize(17, 101), 303);
    EXPECT_EQ(scan::ZoomedSize(0, 160), 10);
}

struct ViewRow {
    // fullWidth and fullHeight are the client size with no bars shown. A bar costs 16 of it: 400 x
    // 300 with a horizontal bar leaves 284 rows, and a picture 100 high is then centred at (284 -
    // 100) / 2 = 92.
    int level, imageWidth, imageHeight, fullWidth, fullHeight, anchorX, anchorY;
    int startX, startY; // source position before the computation
    bool horizontal, vertical;
    // The order is destination x, y, width, height, then source x, y, width, height. Destination
    // sizes are whole multiples of the factor when magnified: at 3:1 a client of 384 shows 128
    // columns and one more, 129, which makes 387 screen pixels and so runs past the client edge.
    scan::ViewGeometry expected;
};

TEST(ImageViewCore, ComputeViewGeometryCases) {
    static const ViewRow kRows[] = {
        // 2:1, fits: centred, no bars.
        {16, 100, 100, 500, 400, 0, 0, 0, 0, false, false, {150, 100, 200, 200, 0, 0, 100, 100}},
        // 1:1, 1000 wide in 400: horizontal bar, one extra partly visible column.
        {15, 1000, 100, 400, 300, 0, 0, 0, 0, true, false, {0, 92, 401, 100, 0, 0, 401, 100}},
        // The anchor term again: column 500, 400 wide client, anchor (0, 0): 300.
        {15, 1000, 100, 400, 300, 0, 0, 500, 0, true, false, {0, 92, 401, 100, 300, 0, 401, 100}},
        // Never beyond image width - source width.
        {15, 1000, 100, 400, 300, 0, 0, 900, 0, true, false, {0, 92, 400, 100, 600, 0, 400, 100}},
        // Never below column 0.
        {15, 1000, 100, 400, 300, 0, 0, 100, 0, true, false, {0, 92, 401, 100, 0, 0, 401, 100}},
        // 1:2 on a wide image: the extra screen column shows two image columns.
        {14, 2000, 100, 400, 300, 0, 0, 0, 0, true, false, {0, 117, 401, 50, 0, 0, 802, 100}},
        // 3:1, both bars; the client is 384 x 384 once they show.
        {17, 300, 300, 400, 400, 0, 0, 0, 0, true, true, {0, 0, 387, 387, 0, 0, 129, 129}},
        // 3:1 with a zoom click at (200, 100): anchor terms move the view.
        {17, 300, 300, 400, 400, 200, 100, 0, 0, true, true, {0, 0, 387, 387, 35, 0, 129, 129}},
        // 1:16: 160 x 160 becomes 10 x 10, centred.
        {0, 160, 160, 100, 100, 0, 0, 0, 0, false, false, {45, 45, 10, 10, 0, 0, 160, 160}},
        // The vertical bar takes the room that makes a horizontal one needed.
        {15, 390, 1000, 400, 300, 0, 0, 0, 0, true, true, {0, 0, 385, 285, 0, 0, 385, 285}},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const ViewRow& r = kRows[i];
        // The final 16 is the bar thickness, the same for both bars. Changing it shifts the
        // expected values of every row that shows a bar.
        scan::ViewInput in{r.level,      r.imageWidth, r.imageHeight, r.fullWidth,
                           r.fullHeight, r.anchorX,    r.anchorY,     16};
        scan::ViewGeometry g{};
        // The source position is input as well as output: the computation starts from it and
        // writes the clamped result back, so it has to be set before the call. Starting at 500
        // ends at 300 in the third row.
        g.sourceX = r.startX;
        g.sourceY = r.startY;
        scan::ScrollBarChoice bars = scan::ComputeViewGeometry(in, &g);
        EXPECT_EQ(bars.horizontal, r.horizontal) << "row " << i;
        EXPECT_EQ(bars.vertical, r.vertical) << "row " << i;
        const scan::ViewGeometry& e = r.expected;
        EXPECT_EQ(g.destX, e.destX) << "row " << i;
        EXPECT_EQ(g.destY, e.destY) << "row " << i;
        EXPECT_EQ(g.destWidth, e.destWidth) << "row " << i;
        EXPECT_EQ(g.destHeight, e.destHeight) << "row " << i;
        EXPECT_EQ(g.sourceX, e.sourceX) << "row " << i;
        EXPECT_EQ(g.sourceY, e.sourceY) << "row " << i;
        EXPECT_EQ(g.sourceWidth, e.sourceWidth) << "row " << i;
        EXPECT_EQ(g.sourceHeight, e.sourceHeight) << "row " << i;
    }
}

TEST(ImageViewCore, ScrollBarsCountTheRoomOfBarsAlreadyShown) {
    // A bar shown now gives its room back before the choice is made.
    scan::ScrollBarChoice c = scan::ChooseScrollBars(390, 100, 384, 284, true, true, 16);
    // The client of 384 x 284 plus 16 for each shown bar is 400 x 300, and 390 x 100 fits in that.
    // Measured against 384 alone, the width of 390 would keep a bar that is not needed.
    EXPECT_FALSE(c.horizontal);
    EXPECT_FALSE(c.vertical);
    EXPECT_EQ(c.clientWidth, 400);
    EXPECT_EQ(c.clientHeight, 300);
}

// The result is the new source position, or -1 for no scrolling. A line is one image pixel and a
// page ten. The far end is 1000 - 401 + 1 = 600, because the source size of 401 counts a last
// column that is partly visible. A thumb position is cut to its low 16 bits before it is clamped,
// so 0x10123 becomes 0x123.
TEST(ImageViewCore, ScrollRequests) {
    struct Row {
        int request, track, position, imageSize, sourceSize, expected;
    };
    static const Row kRows[] = {
        {scan::kScrollLineBack, 0, 0, 1000, 401, -1}, // the computed -1 is ignored
        {scan::kScrollLineBack, 0, 5, 1000, 401, 4},
        {scan::kScrollLineForward, 0, 5, 1000, 401, 6},
        {scan::kScrollPageBack, 0, 5, 1000, 401, 0},
        {scan::kScrollPageForward, 0, 5, 1000, 401, 15},
        {scan::kScrollPageForward, 0, 595, 1000, 401, 600}, // image size - source size + 1
        {scan::kScrollThumbTrack, 0x10123, 0, 1000, 401, 0x123},
        {scan::kScrollThumbTrack, 900, 0, 1000, 401, 600},
        {4 /* SB_THUMBPOSITION */, 300, 0, 1000, 401, -1},
        {8 /* SB_ENDSCROLL */, 0, 7, 1000, 401, -1},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        EXPECT_EQ(scan::ScrollTarget(r.request, r.track, r.position, r.imageSize, r.sourceSize),
                  r.expected)
            << "row " << i;
    }
}

TEST(ImageViewCore, ScrollAxisKeepsTheViewInsideTheImage) {
    // The third member is the source position, which the call reads; it fills in the two sizes.
    // From column 600 just 400 columns remain, so the extra partly visible column is left out
    // here.
    scan::ViewAxis a{0, 0, 600, 0};
    scan::ScrollAxis(15, 1000, 400, &a);
    EXPECT_EQ(a.source, 600);
    EXPECT_EQ(a.sourceSize, 400);
    EXPECT_EQ(a.destSize, 400);
    a = {0, 0, 10, 0};
    scan::ScrollAxis(16, 1000, 401, &a); // 2:1: 200 columns, one more partly shown
    EXPECT_EQ(a.source, 10);
    EXPECT_EQ(a.sourceSize, 201);
    EXPECT_EQ(a.destSize, 402);
}

// The arguments are level, window position, destination origin and source origin. The distance
// from the destination origin is scaled and added to the source origin: 10 * 2 + 5 = 25 at 1:2,
// and 10 / 3 + 5 = 8 at 3:1, with the remainder dropped.
TEST(ImageViewCore, WindowPointsMapToImagePixels) {
    EXPECT_EQ(scan::WindowToImage(15, 10, 0, 5), 15);
    EXPECT_EQ(scan::WindowToImage(14, 10, 0, 5), 25);
    EXPECT_EQ(scan::WindowToImage(17, 10, 0, 5), 8);
    EXPECT_EQ(scan::WindowToImage(16, 160, 150, 0), 5);
}

// 8-bit planes of w x h with distinct values per pixel.
struct Plane {
    std::vector<uint8_t> bytes;
    // This view points into the storage of bytes, so a Plane must not be copied (the copy would
    // still draw into the first one's buffer), and bytes must not be resized after construction.
    scan::PixelPlane p;
    Plane(int w, int h, int bits, uint8_t seed) {
        // Rows are padded to a multiple of four bytes, as in a DIB: 7 pixels of 24 bits are 21
        // bytes and take 24.
        uint32_t row = uint32_t(((w * bits + 31) / 32) * 4);
        // Six zero bytes follow the last row. Tests that compare the whole vector therefore also
        // notice a write that changes the bytes just past the pixels.
        bytes.assign(size_t(row) * size_t(h) + 6, 0);
        // Padding is patterned too. Steps of 7 repeat after 256 bytes, more than the planes in
        // these tests hold, and two planes built with the same arguments are identical, which
        // gives a test its untouched reference copy.
        for (size_t i = 0; i < bytes.size() - 6; ++i)
            bytes[i] = uint8_t(seed + i * 7);
        p = scan::MakePlane(bytes.data(), w, h, bits);
    }
    // Callers count y from the top, but rows are stored bottom first: in a plane 5 high, y = 4 is
    // at offset 0. No bounds are checked.
    uint8_t* at(int x, int y) {
        return p.pixels + size_t(p.height - 1 - y) * p.rowBytes + size_t(x) * p.bytesPerPixel;
    }
};

TEST(ImageViewCore, SourceForPointUndoesWindowToImage) {
    // At every level, a point put under a window position maps back to it.
    for (int level = 0; level <= 30; ++level) {
        for (int windowPos : {0, 7, 133, 400}) {
            // Window position 0 lies left of the destination origin 3, so negative distances are
            // covered and both functions must round them alike. The result is not clamped to the
            // image: at level 0, position 400 needs 5000 - 397 * 16 = -1352.
            const int dest = 3, imagePos = 5000;
            const int source = scan::SourceForPoint(level, imagePos, windowPos, dest);
            EXPECT_EQ(scan::WindowToImage(level, windowPos, dest, source), imagePos)
                << "level " << level << " at " << windowPos;
        }
    }
}

// A notch is 120 units, and a remainder is kept for the next call: 80 + 100 gives one notch and
// leaves 60. When the sign changes, the old remainder is dropped first, so 80 then -40 leaves -40
// rather than 40.
TEST(ImageViewCore, WheelNotchesAddUpAndTurningBackDropsTheRest) {
    struct Row {
        int rest, delta, notches, restAfter;
    };
    static const Row kRows[] = {
        {0, 120, 1, 0},     {0, -240, -2, 0},   {0, 40, 0, 40},        {80, 40, 1, 0},
        {80, 100, 1, 60},   {80, -40, 0, -40},  {-100, 30, 0, 30},     {0, 0, 0, 0},
        {-100, -20, -1, 0}, {0, 32767, 273, 7}, {0, -32768, -273, -8},
    };
    for (const Row& r : kRows) {
        // The remainder is updated in place, so each row works on its own copy and the messages
        // can still print the starting value.
        int rest = r.rest;
        EXPECT_EQ(scan::TakeWheelNotches(&rest, r.delta), r.notches) << r.rest << " + " << r.delta;
        EXPECT_EQ(rest, r.restAfter) << r.rest << " + " << r.delta;
    }
}

// A line is 16 screen pixels, converted by the zoom factor: three lines are 48 image pixels at
// 1:1, 96 at 1:2 and 3 at 16:1. Page scrolling uses the shown size, but at least 1. The step is
// capped at 1 << 24, which the row with four billion lines reaches.
TEST(ImageViewCore, WheelStepsAreScreenLinesInImagePixels) {
    struct Row {
        int level;
        unsigned lines;
        int shown, step;
    };
    static const Row kRows[] = {
        {15, 3, 100, 48},
        {14, 3, 100, 96},
        {0, 1, 100, 256},
        {16, 3, 100, 24},
        {30, 3, 100, 3},
        {30, 1, 100, 1},
        {15, 0, 100, 0},
        {15, scan::kWheelPageScroll, 100, 100},
        {15, scan::kWheelPageScroll, 0, 1},
        {0, 4000000000u, 10, 1 << 24},
    };
    for (const Row& r : kRows)
        EXPECT_EQ(scan::WheelStep(r.level, r.lines, r.shown), r.step)
            << "level " << r.level << " lines " << r.lines;
}

// The position moves by notches * step and is clamped to 0 and imageSize - shown: 700 + 240
// becomes 800. The result is -1 when nothing would move, at either end or when the whole image is
// shown. The two rows with 2147483 notches have products far beyond 32 bits and must still clamp
// to the correct end.
TEST(ImageViewCore, WheelScrollingStaysInsideTheImage) {
    struct Row {
        int notches, step, position, imageSize, shown, target;
    };
    static const Row kRows[] = {
        {1, 48, 0, 1000, 200, 48},
        {-1, 48, 100, 1000, 200, 52},
        {-1, 48, 30, 1000, 200, 0},
        {-1, 48, 0, 1000, 200, -1},
        {5, 48, 700, 1000, 200, 800},
        {1, 48, 800, 1000, 200, -1},
        {1, 48, 0, 100, 200, -1},
        {2147483, 1 << 24, 0, 1000, 10, 990},
        {-2147483, 1 << 24, 5, 1000, 10, 0},
    };
    for (const Row& r : kRows)
        EXPECT_EQ(scan::WheelScrollTarget(r.notches, r.step, r.position, r.imageSize, r.shown),
                  r.target)
            << r.notches << " notches from " << r.position;
}

TEST(SelectionCore, LiftPlaceAndRestoreOnEightAndTwentyFourBits) {
    for (int bits : {8, 24}) {
        const int bpp = bits / 8;
        // Both planes use seed 1 and start out equal; original is left alone as the reference for
        // the restore.
        Plane image(7, 5, bits, 1), original(7, 5, bits, 1);
        Plane sel(3, 2, bits, 0), under(3, 2, bits, 0);
        scan::CopyRectangleOut(image.p, 2, 1, sel.p);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(std::memcmp(sel.at(x, y), image.at(2 + x, 1 + y), size_t(bpp)), 0)
                    << bits << " " << x << "," << y;
        // Placed partly outside (right and bottom): only the inside is drawn.
        scan::PlaceOver(image.p, 5, 4, sel.p, under.p, nullptr);
        // The selection would cover columns 5 to 7 and rows 4 to 5 of a 7 x 5 image, so just its
        // first two pixels of the top row land inside.
        EXPECT_EQ(std::memcmp(image.at(5, 4), sel.at(0, 0), size_t(bpp)), 0) << bits;
        EXPECT_EQ(std::memcmp(image.at(6, 4), sel.at(1, 0), size_t(bpp)), 0) << bits;
        // The pixels underneath are saved before the selection is drawn over them.
        EXPECT_EQ(std::memcmp(under.at(0, 0), original.at(5, 4), size_t(bpp)), 0) << bits;
        // The restore needs the same position as the placing, since the saved pixels are clipped
        // against the image in the same way.
        scan::RestoreUnder(image.p, 5, 4, under.p);
        EXPECT_EQ(image.bytes, original.bytes) << bits;
        // Wholly outside: nothing at all.
        scan::PlaceOver(image.p, -3, 0, sel.p, under.p, nullptr);
        // Row 9 is below the 5 rows; the call before it ends at column -1, just left of the image.
        scan::PlaceOver(image.p, 0, 9, sel.p, under.p, nullptr);
        EXPECT_EQ(image.bytes, original.bytes) << bits;
    }
}

TEST(SelectionCore, TransparentPixelsLetTheImageShowThrough) {
    Plane image(4, 1, 8, 100), sel(4, 1, 8, 0), under(4, 1, 8, 0);
    // The value 5 is the transparent one, at columns 0 and 2, so drawn and skipped pixels
    // alternate.
    const uint8_t selPixels[4] = {5, 9, 5, 7};
    std::memcpy(sel.at(0, 0), selPixels, 4);
    const uint8_t before[4] = {image.at(0, 0)[0], image.at(1, 0)[0], image.at(2, 0)[0],
                               image.at(3, 0)[0]};
    const uint8_t transparent[1] = {5};
    scan::PlaceOver(image.p, 0, 0, sel.p, under.p, transparent);
    EXPECT_EQ(image.at(0, 0)[0], before[0]);
    EXPECT_EQ(image.at(1, 0)[0], 9);
    EXPECT_EQ(image.at(2, 0)[0], before[2]);
    EXPECT_EQ(image.at(3, 0)[0], 7);
    // 24 bits compare all three bytes.
    Plane rgb(2, 1, 24, 50), rgbSel(2, 1, 24, 0), rgbUnder(2, 1, 24, 0);
    // The two pixels differ in their third byte alone, so a comparison that stopped after two
    // bytes would wrongly skip the second one.
    const uint8_t px[6] = {1, 2, 3, 1, 2, 4};
    std::memcpy(rgbSel.at(0, 0), px, 6);
    const uint8_t keep[3] = {rgb.at(0, 0)[0], rgb.at(0, 0)[1], rgb.at(0, 0)[2]};
    const uint8_t t24[3] = {1, 2, 3};
    scan::PlaceOver(rgb.p, 0, 0, rgbSel.p, rgbUnder.p, t24);
    EXPECT_EQ(std::memcmp(rgb.at(0, 0), keep, 3), 0);
    EXPECT_EQ(std::memcmp(rgb.at(1, 0), px + 3, 3), 0);
}

TEST(SelectionCore, FillIsClippedToTheImage) {
    Plane image(4, 3, 24, 0);
    const uint8_t colour[3] = {10, 20, 30};
    scan::FillRectangle(image.p, 2, 1, 5, 5, colour);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // The rectangle runs past the right and bottom edges, leaving columns 2 and 3 of rows
            // 1 and 2. The background pattern rises by 7 from byte to byte and the colour by 10,
            // so an unpainted pixel cannot match by chance.
            const bool inside = x >= 2 && y >= 1;
            EXPECT_EQ(std::memcmp(image.at(x, y), colour, 3) == 0, inside) << x << "," << y;
        }
}

// The view holds level, margins and source origin. A corner is margin + (position - origin) *
// factor when magnified: 150 + 2 * 2 = 154, and 3 + (8 - 10) * 2 = -1 for a start left of the
// visible part. Right and bottom are exclusive, so columns 2 to 12 are 10 wide.
TEST(SelectionCore, WindowRectangleAndImagePositionAgree) {
    struct Row {
        scan::SelectionView v;
        int left, top, right, bottom;
        scan::ScreenRect expected;
    };
    static const Row kRows[] = {
        {{15, 0, 0, 0, 0}, 2, 3, 12, 8, {2, 3, 10, 5}},
        {{15, 0, 0, 100, 50}, 120, 60, 130, 70, {20, 10, 10, 10}},
        {{16, 150, 100, 0, 0}, 2, 3, 12, 8, {154, 106, 20, 10}},
        {{18, 0, 0, 10, 0}, 12, 1, 14, 2, {8, 4, 8, 4}},
        {{14, 0, 0, 0, 0}, 4, 2, 12, 8, {2, 1, 4, 3}},
        // Margins of odd width: the rectangle still lies on its pixels.
        {{16, 151, 101, 0, 0}, 2, 3, 12, 8, {155, 107, 20, 10}},
        {{17, 7, 5, 0, 0}, 1, 2, 3, 4, {10, 11, 6, 6}},
        // Starting left of and above the visible part.
        {{16, 3, 5, 10, 10}, 8, 9, 12, 12, {-1, 3, 8, 6}},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        scan::ScreenRect s = scan::SelectionScreenRect(r.v, r.left, r.top, r.right, r.bottom);
        EXPECT_EQ(s.x, r.expected.x) << "row " << i;
        EXPECT_EQ(s.y, r.expected.y) << "row " << i;
        EXPECT_EQ(s.width, r.expected.width) << "row " << i;
        EXPECT_EQ(s.height, r.expected.height) << "row " << i;
        int x, y;
        // Going back must give the exact corner. The 1:2 row uses even coordinates for that
        // reason: one window pixel stands for two image pixels, so 4 becomes 2 and returns as 4,
        // while 4 and 5 could not both return.
        scan::SelectionImagePosition(r.v, s.x, s.y, &x, &y);
        EXPECT_EQ(x, r.left) << "row " << i;
        EXPECT_EQ(y, r.top) << "row " << i;
    }
}

TEST(SelectionCore, DragsMoveByWholeZoomSteps) {
    // 1:1: one window pixel is one image pixel.
    EXPECT_EQ(scan::GrabShift(15, scan::GrabPoint(15, 20, 0) - scan::GrabPoint(15, 15, 0)), 5);
    // 4:1: the selection moves by whole image pixels (4 window pixels).
    EXPECT_EQ(scan::GrabPoint(18, 9, 0), 3);
    // Window positions 9 and 11 lie within the same block of four, so a drag between them moves
    // nothing.
    EXPECT_EQ(scan::GrabPoint(18, 11, 0), 3);
    // From 3 to 12 the pointer travels 9 window pixels but crosses the block edges at 4, 8 and 12,
    // so the shift is three steps of 4. Subtracting grab points before scaling keeps the selection
    // aligned to image pixels.
    EXPECT_EQ(scan::GrabShift(18, scan::GrabPoint(18, 12, 0) - scan::GrabPoint(18, 3, 0)), 12);
    // 1:2: window pixels in image units.
    EXPECT_EQ(scan::GrabShift(14, scan::GrabPoint(14, 13, 0) - scan::GrabPoint(14, 10, 0)), 3);
}

} // namespace
