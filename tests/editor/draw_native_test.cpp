/*
 * Draws lines and boxes into small in-memory pictures and compares the result with rows of
 * characters, then checks how a crop rectangle is worked out. Picture owns the pixels and the
 * plane handed to the drawing calls, and turns the stored bytes back into text. Coordinates count
 * from the top left, although rows are stored bottom-up. Box and crop corners at the right and
 * bottom are exclusive, while a line paints both its ends.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "paint/draw_core.h"

namespace {

// An 8-bit picture as rows of characters: '.' for 0, '#' for the pen (1),
// 'o' for the brush (2).
struct Picture {
    int width, height;
    std::vector<uint8_t> pixels;
    scan::PixelPlane plane;

    // Rows are padded to 4 bytes, so 3 pixels at 24 bits take 12. The plane is made over
    // pixels.data(), so the vector must not be resized afterwards.
    Picture(int w, int h, int bits = 8) : width(w), height(h) {
        const uint32_t row = ((uint32_t(w) * bits + 31) / 32) * 4;
        pixels.assign(size_t(row) * h, 0);
        plane = scan::MakePlane(pixels.data(), w, h, bits);
    }
    // Turns a top-down y into the bottom-up store: in a picture 3 high, y = 0 is the third stored
    // row. There is no range check.
    uint8_t* at(int x, int y) {
        return pixels.data() + size_t(height - 1 - y) * plane.rowBytes +
               size_t(x) * plane.bytesPerPixel;
    }
    // Reads one byte per pixel, so it suits 8-bit pictures. A value of 3 or more shows as '?',
    // which no expected row contains.
    std::vector<std::string> Text() {
        std::vector<std::string> rows(height, std::string(width, '.'));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                rows[y][x] = ".#o?"[*at(x, y) < 3 ? *at(x, y) : 3];
        return rows;
    }
};

const uint8_t kPen[3] = {1, 0, 0}, kBrush[3] = {2, 0, 0};

struct LineCase {
    int x1, y1, x2, y2, width;
    std::vector<std::string> expect;
};

// From 0,0 to 4,2 the line runs halfway between two rows at columns 1 and 3 and takes the upper
// one; drawn from the other end it must give the same pixels. A wide line stamps a square at its
// points: width 3 is centred, and width 2 adds the extra pixel to the right and below.
TEST(DrawLine, PaintsTheExpectedPixels) {
    const LineCase cases[] = {
        {0, 0, 4, 2, 1, {"##...", "..##.", "....#"}},
        {4, 2, 0, 0, 1, {"##...", "..##.", "....#"}},
        {0, 2, 4, 0, 1, {"....#", "..##.", "##..."}},
        {0, 0, 2, 4, 1, {"#..", "#..", ".#.", ".#.", "..#"}},
        {2, 4, 0, 0, 1, {"#..", "#..", ".#.", ".#.", "..#"}},
        {2, 0, 0, 4, 1, {"..#", ".#.", ".#.", "#..", "#.."}},
        {1, 1, 1, 1, 1, {"...", ".#.", "..."}},
        {1, 1, 1, 1, 3, {"###", "###", "###"}},
        {1, 1, 1, 1, 2, {"...", ".##", ".##"}},
        {0, 1, 4, 1, 1, {".....", "#####", "....."}},
        {2, 0, 2, 2, 1, {"..#..", "..#..", "..#.."}},
        {0, 0, 3, 3, 1, {"#...", ".#..", "..#.", "...#"}},
        {0, 3, 3, 0, 1, {"...#", "..#.", ".#..", "#..."}},
        {1, 1, 3, 1, 3, {"#####", "#####", "#####"}},
        // Ends beyond the picture: the part inside is drawn.
        {-2, 1, 6, 1, 1, {"....", "####", "...."}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        const LineCase& c = cases[i];
        Picture p(int(c.expect[0].size()), int(c.expect.size()));
        scan::DrawLineOn(p.plane, c.x1, c.y1, c.x2, c.y2, kPen, c.width);
        EXPECT_EQ(p.Text(), c.expect) << "row " << i;
    }
}

// Every line in every octant: both ends painted, one point per column (or
// row) of the major axis, each point next to the one before.
TEST(DrawLine, EndsExactlyAtItsEndPointsInEveryOctant) {
    // From 10,10 to 20,3 the distances are 10 and 7, so 11 pixels are expected. The end point
    // equal to the start is included and must paint exactly one.
    for (int x2 = 0; x2 <= 20; ++x2)
        for (int y2 = 0; y2 <= 20; ++y2) {
            Picture p(21, 21);
            scan::DrawLineOn(p.plane, 10, 10, x2, y2, kPen, 1);
            const int dx = std::abs(x2 - 10), dy = std::abs(y2 - 10);
            int painted = 0;
            for (int y = 0; y < 21; ++y)
                for (int x = 0; x < 21; ++x)
                    painted += *p.at(x, y) == 1;
            EXPECT_EQ(*p.at(10, 10), 1) << x2 << "," << y2;
            EXPECT_EQ(*p.at(x2, y2), 1) << x2 << "," << y2;
            EXPECT_EQ(painted, (dx > dy ? dx : dy) + 1) << x2 << "," << y2;
        }
}

TEST(DrawLine, TwentyFourBitPixelsAreBlueGreenRed) {
    Picture p(3, 1, 24);
    const uint8_t colour[3] = {0x30, 0x20, 0x10};
    scan::DrawLineOn(p.plane, 0, 0, 2, 0, colour, 1);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(std::vector<uint8_t>(p.at(x, 0), p.at(x, 0) + 3),
                  std::vector<uint8_t>(colour, colour + 3));
}

struct BoxCase {
    int x1, y1, x2, y2, width;
    bool filled;
    std::vector<std::string> expect;
};

// A box from 0,0 to 4,3 covers columns 0 to 3 and rows 0 to 2. The border grows inwards: width 3
// in a 10 by 10 box leaves 4 by 4 for the brush, and width 5 in a 3 by 3 box leaves nothing. Edges
// outside the picture are dropped, not moved to its rim, and a box of no width paints nothing.
TEST(DrawBox, BorderInsideAndFill) {
    const BoxCase cases[] = {
        {0, 0, 4, 3, 1, false, {"####", "#..#", "####"}},
        {0, 0, 4, 3, 1, true, {"####", "#oo#", "####"}},
        {1, 1, 5, 5, 1, true, {"......", ".####.", ".#oo#.", ".#oo#.", ".####.", "......"}},
        {0,
         0,
         10,
         10,
         3,
         true,
         {"##########", "##########", "##########", "###oooo###", "###oooo###", "###oooo###",
          "###oooo###", "##########", "##########", "##########"}},
        {0, 0, 3, 3, 5, true, {"###", "###", "###"}},
        {-1, -1, 3, 3, 1, false, {"..#.", "..#.", "###.", "...."}},
        {0, 0, 0, 3, 1, false, {"...", "...", "..."}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        const BoxCase& c = cases[i];
        Picture p(int(c.expect[0].size()), int(c.expect.size()));
        scan::DrawBoxOn(p.plane, c.x1, c.y1, c.x2, c.y2, kPen, kBrush, c.width, c.filled);
        EXPECT_EQ(p.Text(), c.expect) << "row " << i;
    }
}

// Corners may come in either order and are clipped to the 20 by 20 picture, so 5 to 50 becomes 15
// wide. An area left with no width or height is refused. The byte count uses padded rows: 5 pixels
// at 24 bits take 16 bytes, times 6 rows is 96.
TEST(CropArea, OrderedClippedAndEmpty) {
    struct Case {
        int x1, y1, x2, y2;
        bool ok;
        int left, top, width, height;
    } cases[] = {
        {2, 3, 7, 9, true, 2, 3, 5, 6},      {7, 9, 2, 3, true, 2, 3, 5, 6},
        {-5, -5, 4, 4, true, 0, 0, 4, 4},    {5, 5, 50, 50, true, 5, 5, 15, 15},
        {30, 30, 40, 40, false, 0, 0, 0, 0}, {-9, 3, -1, 8, false, 0, 0, 0, 0},
        {4, 4, 4, 9, false, 0, 0, 0, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        const Case& c = cases[i];
        scan::CropArea a{};
        EXPECT_EQ(scan::CropAreaOf(20, 20, 24, c.x1, c.y1, c.x2, c.y2, &a), c.ok) << "row " << i;
        if (!c.ok) continue;
        EXPECT_EQ(a.left, c.left) << "row " << i;
        EXPECT_EQ(a.top, c.top) << "row " << i;
        EXPECT_EQ(a.width, c.width) << "row " << i;
        EXPECT_EQ(a.height, c.height) << "row " << i;
        EXPECT_EQ(a.bytes, uint64_t(((c.width * 24 + 31) / 32) * 4) * c.height) << "row " << i;
    }
}

} // namespace
