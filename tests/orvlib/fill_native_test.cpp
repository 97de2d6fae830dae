/*
 * Exercises flood fill and spray on pictures held in plain memory. Fill results are compared with
 * three references: small pictures drawn as digits, ImageMagick's output for the same operation,
 * and a simple search that visits one pixel at a time. Canvas converts between those forms and the
 * bottom-up, padded rows that the painting functions work on. Random pictures and dabs come from
 * fixed seeds, so a failure repeats. The limit set by CapFillVectors outlasts the call, so the
 * test that lowers it also raises it again.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fill.h"
#include "image_util.h"
#include "oracle.h"
#include "orv/imagesize.h"

namespace {

using orvlib::PaintTarget;

// A picture held as the painting functions see it, made from an RgbImage
// (24 bits) or from a text of index digits (8 bits).
struct Canvas {
    // The target t points into this vector's heap block. Moving a Canvas keeps that block, but the
    // t of a copy would still point at the original's bytes.
    std::vector<uint8_t> pixels;
    PaintTarget t;

    // The slack lies behind the last row and is left out of the size given to MakePaintTarget.
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    Canvas(int w, int h, int bits) {
        const uint64_t row = orv::RowBytes64(w, bits);
        pixels.assign(row * h + orv::kPixelSlack, 0);
        EXPECT_TRUE(orvlib::MakePaintTarget(pixels.data(), w, h, bits, row * h, &t));
    }
    // Takes y from the top although the bottom row is stored first. In a picture of 3 x 2 at 8
    // bits rows take 4 bytes, so at(1, 0) is byte (2 - 1 - 0) * 4 + 1 = 5. Nothing is range
    // checked here.
    uint8_t* at(int x, int y) {
        return pixels.data() + uint64_t(t.height - 1 - y) * t.rowBytes + x * (t.bits / 8);
    }
    static Canvas FromRgb(const orvtest::RgbImage& img) {
        Canvas c(img.width, img.height, 24);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                // RgbImage stores red first and the canvas blue first, so bytes 0 and 2 change
                // places; ToRgb swaps them back.
                const uint8_t* s = img.at(x, y);
                uint8_t* d = c.at(x, y);
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        return c;
    }
    orvtest::RgbImage ToRgb() {
        orvtest::RgbImage img;
        img.width = t.width;
        img.height = t.height;
        // The RGB form has no row padding, so its size is exactly three bytes a pixel.
        img.rgb.resize(size_t(t.width) * t.height * 3);
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                const uint8_t* s = at(x, y);
                uint8_t* d = img.at(x, y);
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        return img;
    }
    // Rows of digits, top row first.
    static Canvas FromText(const std::vector<std::string>& rows) {
        // The width comes from the first row, so there must be at least one row and the others
        // must be as long.
        Canvas c(int(rows[0].size()), int(rows.size()), 8);
        for (int y = 0; y < c.t.height; ++y)
            for (int x = 0; x < c.t.width; ++x)
                *c.at(x, y) = uint8_t(rows[y][x] - '0');
        return c;
    }
    // The inverse of FromText, which lets a failed comparison print the picture as readable rows.
    std::vector<std::string> Text() {
        std::vector<std::string> rows(t.height, std::string(t.width, '0'));
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                rows[y][x] = char('0' + *at(x, y));
        return rows;
    }
};

// A colour is passed as three bytes at either depth; in an 8-bit picture the first one is the
// index that gets painted.
const uint8_t kIndex7[3] = {7, 0, 0};

// One fill on a digit picture. Styles 0 to 3 are normal, global, x-direct and colour; result is 1
// if something was painted and 0 if not, in which case after equals before.
struct TextCase {
    const char* name;
    std::vector<std::string> before;
    int x, y, style;
    int result;
    std::vector<std::string> after;
};

TEST(FloodFill, StylesOnSmallPictures) {
    // The first two rows share a picture whose centre pixel touches the four corner areas only
    // diagonally. Normal paints the 4 pixels of one corner; global passes through the centre and
    // paints all 17. X-direct moves diagonally, which never changes whether x + y is even, so from
    // (2, 2) it reaches 13 of the 25 pixels.
    const TextCase cases[] = {
        {"normal stays inside a diagonal gap",
         {"00100", "00100", "11011", "00100", "00100"},
         0,
         0,
         0,
         1,
         {"77100", "77100", "11011", "00100", "00100"}},
        {"global leaks through the diagonal gap",
         {"00100", "00100", "11011", "00100", "00100"},
         0,
         0,
         1,
         1,
         {"77177", "77177", "11711", "77177", "77177"}},
        {"x-direct on a uniform 5 x 5 paints x + y even",
         {"00000", "00000", "00000", "00000", "00000"},
         2,
         2,
         2,
         1,
         {"70707", "07070", "70707", "07070", "70707"}},
        {"colour recolours every island",
         {"00100", "11111", "00100", "11111", "00100"},
         0,
         0,
         3,
         1,
         {"77177", "11111", "77177", "11111", "77177"}},
        {"another style paints the start pixel only", {"000", "000"}, 1, 1, 9, 1, {"000", "070"}},
        {"a pixel of the fill colour already", {"070", "000"}, 1, 0, 0, 0, {"070", "000"}},
        {"y beyond the height", {"000", "000"}, 1, 2, 0, 0, {"000", "000"}},
        {"x beyond the width, inside the row padding", {"000", "000"}, 3, 0, 0, 0, {"000", "000"}},
        {"negative x", {"000", "000"}, -1, 0, 0, 0, {"000", "000"}},
        {"normal goes round walls", {"001", "100", "000"}, 2, 1, 0, 1, {"771", "177", "777"}},
        {"normal at the right edge stops at the row's end",
         {"110", "011"},
         2,
         0,
         0,
         1,
         {"117", "011"}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        const TextCase& c = cases[i];
        Canvas canvas = Canvas::FromText(c.before);
        EXPECT_EQ(int(orvlib::FloodFill(canvas.t, c.x, c.y, kIndex7, c.style)), c.result)
            << "row " << i << " " << c.name;
        EXPECT_EQ(canvas.Text(), c.after) << "row " << i << " " << c.name;
    }
}

// Each refusal has its own cause. 10 x 10 at 24 bits needs 32 * 10 = 320 bytes and 64 are offered;
// 4 x 4 at 16 bits would fit in 32 and fails for its depth; then come a zero width and a null
// pointer. The last call shows that an exact fit of 16 bytes is accepted.
TEST(FloodFill, RefusesBuffersTooSmallForTheHeader) {
    std::vector<uint8_t> pixels(64);
    PaintTarget t;
    EXPECT_FALSE(orvlib::MakePaintTarget(pixels.data(), 10, 10, 24, pixels.size(), &t));
    EXPECT_FALSE(orvlib::MakePaintTarget(pixels.data(), 4, 4, 16, pixels.size(), &t));
    EXPECT_FALSE(orvlib::MakePaintTarget(pixels.data(), 0, 4, 8, pixels.size(), &t));
    EXPECT_FALSE(orvlib::MakePaintTarget(nullptr, 4, 4, 8, pixels.size(), &t));
    EXPECT_TRUE(orvlib::MakePaintTarget(pixels.data(), 4, 4, 8, 16, &t));
}

// A maze of one-pixel corridors between one-pixel walls, the same for every
// seed value.
orvtest::RgbImage Maze(int cellsX, int cellsY, uint32_t seed) {
    // Cell (cx, cy) lies at pixel (2 * cx + 1, 2 * cy + 1) and the pixels between cells are walls,
    // so 60 x 40 cells give 121 x 81 pixels. The walk goes depth first and enters each cell once,
    // so the corridors form a tree without loops.
    orvtest::RgbImage img;
    img.width = cellsX * 2 + 1;
    img.height = cellsY * 2 + 1;
    img.rgb.assign(size_t(img.width) * img.height * 3, 0); // black walls
    std::vector<char> seen(size_t(cellsX) * cellsY, 0);
    std::vector<std::pair<int, int>> stack = {{0, 0}};
    seen[0] = 1;
    auto open = [&img](int x, int y) {
        uint8_t* p = img.at(x, y);
        p[0] = 255;
        p[1] = 255;
        p[2] = 255;
    };
    open(1, 1);
    while (!stack.empty()) {
        // The cell is copied out, not referenced, because the push_back below may move the stack's
        // storage.
        auto [cx, cy] = stack.back();
        static const int kDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        int choices[4], n = 0;
        for (int d = 0; d < 4; ++d) {
            const int nx = cx + kDirs[d][0], ny = cy + kDirs[d][1];
            if (nx >= 0 && ny >= 0 && nx < cellsX && ny < cellsY && !seen[size_t(ny) * cellsX + nx])
                choices[n++] = d;
        }
        // A dead end: step back to the cell before. The loop ends once the walk has backed out of
        // the first cell.
        if (!n) {
            stack.pop_back();
            continue;
        }
        // Unsigned arithmetic wraps the same way everywhere, so a seed gives one maze on every
        // platform. The choice uses the upper bits, as the low bits of such a generator repeat
        // after short periods.
        seed = seed * 1103515245u + 12345u;
        const int d = choices[(seed >> 16) % n];
        const int nx = cx + kDirs[d][0], ny = cy + kDirs[d][1];
        seen[size_t(ny) * cellsX + nx] = 1;
        // Opens the wall pixel first and then the new cell: going right from cell (0, 0) opens (2,
        // 1) and (3, 1).
        open(cx * 2 + 1 + kDirs[d][0], cy * 2 + 1 + kDirs[d][1]);
        open(nx * 2 + 1, ny * 2 + 1);
        stack.push_back({nx, ny});
    }
    return img;
}

// A flat picture with a few shapes of other colours in it.
orvtest::RgbImage Flat(int w, int h) {
    orvtest::RgbImage img;
    img.width = w;
    img.height = h;
    img.rgb.assign(size_t(w) * h * 3, 200);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            // The first match wins, so the disc covers the lines and the lines cover the blocks.
            // At 160 x 120 the disc has its centre at (80, 60) and radius 30, and the lines run at
            // x = 53 and y = 24.
            if ((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < (h / 4) * (h / 4)) {
                p[0] = 10; // a disc
            } else if (x == w / 3 || y == h / 5) {
                p[1] = 30; // two lines that cut the region
            } else if ((x / 7 + y / 5) % 11 == 0) {
                p[2] = 99; // scattered blocks
            }
        }
    return img;
}

// Runs ImageMagick on a picture and returns its result.
bool MagickResult(const orvtest::RgbImage& in, const std::string& name, const std::string& op,
                  orvtest::RgbImage* out) {
    // The name becomes a temporary file, so callers pass a different one for each picture. The
    // file is removed whether or not the conversion worked.
    const std::string path = orvtest::TempPath(name + ".ppm");
    if (!orvtest::WritePpm(path, in)) return false;
    const bool ok =
        orvtest::DecodeWith(orvtest::Magick(), orvtest::HostPath(path), out, op + " ppm:-");
    std::remove(path.c_str());
    return ok;
}

// The point and style are repeated inside the magick text, so both must be changed together.
struct OracleCase {
    const char* name;
    orvtest::RgbImage picture;
    int x, y, style;
    std::string magick; // the same operation for ImageMagick
};

TEST(FloodFill, EqualsImageMagick) {
    // Without the tool the test fails instead of being skipped.
    ASSERT_TRUE(orvtest::ToolAvailable("/usr/bin/convert"));
    // The bytes 0x30, 0x20, 0x10 are blue 48, green 32 and red 16, the same colour as
    // rgb(16,32,48) in the command. A fuzz of 0 makes ImageMagick match exact colours only, as the
    // fill does.
    const uint8_t fill[3] = {0x30, 0x20, 0x10}; // blue, green, red
    const std::string colour = "-fill 'rgb(16,32,48)' -fuzz 0 ";
    const OracleCase cases[] = {
        {"normal, flat region", Flat(160, 120), 3, 3, 0, colour + "-draw 'color 3,3 floodfill'"},
        {"normal, inside the disc", Flat(160, 120), 80, 60, 0,
         colour + "-draw 'color 80,60 floodfill'"},
        {"normal, maze", Maze(60, 40, 7), 1, 1, 0, colour + "-draw 'color 1,1 floodfill'"},
        {"normal, maze walls", Maze(60, 40, 11), 0, 0, 0, colour + "-draw 'color 0,0 floodfill'"},
        {"colour, flat", Flat(160, 120), 10, 10, 3, colour + "-opaque 'rgb(200,200,200)'"},
        {"colour, maze", Maze(30, 20, 3), 1, 1, 3, colour + "-opaque 'rgb(255,255,255)'"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        const OracleCase& c = cases[i];
        orvtest::RgbImage expect;
        ASSERT_TRUE(MagickResult(c.picture, "fill" + std::to_string(i), c.magick, &expect))
            << "row " << i << " " << c.name;
        Canvas canvas = Canvas::FromRgb(c.picture);
        EXPECT_EQ(int(orvlib::FloodFill(canvas.t, c.x, c.y, fill, c.style)), 1)
            << "row " << i << " " << c.name;
        EXPECT_EQ(orvtest::FirstDifference(canvas.ToRgb(), expect), "")
            << "row " << i << " " << c.name;
    }
}

// After the first fill the start pixel already has the fill colour, so the second call reports
// nothing to do. The wall at (0, 0) is still black and can be filled.
TEST(FloodFill, AgainAtTheSamePointDoesNothing) {
    Canvas canvas = Canvas::FromRgb(Maze(20, 20, 5));
    const uint8_t fill[3] = {1, 2, 3};
    EXPECT_EQ(orvlib::FloodFill(canvas.t, 1, 1, fill, 0), orvlib::kFillDone);
    EXPECT_EQ(orvlib::FloodFill(canvas.t, 1, 1, fill, 0), orvlib::kFillNothing);
    EXPECT_EQ(orvlib::FloodFill(canvas.t, 0, 0, fill, 0), orvlib::kFillDone);
}

// The region of a start pixel found one pixel at a time, the plain way,
// for pictures of any depth: the run fill must paint exactly these.
std::vector<char> RegionByPixels(const PaintTarget& t, int x0, int y0, bool diagonals) {
    // The result holds one flag for each pixel, top row first. The start colour is read from the
    // picture itself, so this has to run before the fill changes it.
    const int b = t.bits / 8;
    auto at = [&t, b](int x, int y) {
        return t.pixels + uint64_t(t.height - 1 - y) * t.rowBytes + uint64_t(x) * b;
    };
    std::vector<char> in(size_t(t.width) * t.height, 0);
    const uint8_t* start = at(x0, y0);
    std::vector<std::pair<int, int>> todo = {{x0, y0}};
    // Pixels are marked when they are pushed, not when they are popped, so none enters the list
    // twice.
    in[size_t(y0) * t.width + x0] = 1;
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                // Without diagonals a step may change x or y but not both. The range checks stand
                // before the look-up in the flags and the pixel comparison, which would otherwise
                // read outside the picture.
                if ((!diagonals && dx && dy) || nx < 0 || ny < 0 || nx >= t.width ||
                    ny >= t.height || in[size_t(ny) * t.width + nx] ||
                    std::memcmp(at(nx, ny), start, size_t(b)) != 0)
                    continue;
                in[size_t(ny) * t.width + nx] = 1;
                todo.push_back({nx, ny});
            }
    }
    return in;
}

// Random pictures of two to four colours in runs of random length along
// the rows or down the columns (long ones cross the 16-pixel steps and the
// 64-pixel mask words, or make corridors one pixel wide), in buffers
// that end exactly where the last row does, so a read past a row's end is
// caught; each with every form of the pixel loops.
TEST(FloodFill, RunStylesPaintTheRegionFoundPixelByPixel) {
    // The seed runs on through all the loops, so each of the 3 * 2 * 12 * 12 = 864 cases gets its
    // own picture, and the same one in every run.
    uint32_t seed = 99;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const int kSizes[][2] = {{1, 1},   {8, 1},   {1, 9},   {16, 3}, {17, 5},  {24, 8},
                             {40, 30}, {64, 17}, {33, 40}, {65, 4}, {128, 9}, {200, 7}};
    int n = 0;
    for (auto vectors :
         {orvlib::FillVectors::kAvx2, orvlib::FillVectors::kSsse3, orvlib::FillVectors::kPlain})
        for (int bits : {8, 24})
            for (const auto& size : kSizes)
                for (int round = 0; round < 12; ++round, ++n) {
                    const int w = size[0], h = size[1], b = bits / 8;
                    const uint64_t rowBytes = orv::RowBytes64(w, bits);
                    // No slack here, unlike in Canvas: the vector ends with the last row.
                    std::vector<uint8_t> pixels(size_t(rowBytes * h));
                    const int colours = 2 + round % 3;
                    // Runs are at most 3 long in rounds 0 to 5, 20 in rounds 6 to 9 and 150 in the
                    // last two.
                    const int longest = round < 6 ? 3 : round < 10 ? 20 : 150;
                    // Every other picture has its runs down the columns,
                    // which makes long regions one pixel wide.
                    const bool down = round % 2 == 1;
                    const int lines = down ? w : h, length = down ? h : w;
                    for (int i = 0; i < lines; ++i)
                        for (int j = 0; j < length;) {
                            // Colour 0 is grey 5; colour c sets byte c - 1 to
                            // 40, so at 24 bits two colours may differ in
                            // one byte only.
                            const int c = int(next(colours));
                            for (int run = 1 + int(next(longest)); run > 0 && j < length;
                                 --run, ++j) {
                                uint8_t* p = pixels.data() + rowBytes * (down ? j : i) +
                                             size_t(down ? i : j) * b;
                                // At 8 bits colours 0 to 3 become 5, 40, 80 and 120. At 24 bits
                                // colour 0 is 5,5,5 and colour 2 is 5,80,5.
                                for (int k = 0; k < b; ++k)
                                    p[k] = uint8_t(c == k + 1 || (b == 1 && c) ? 40 * c : 5);
                            }
                        }
                    PaintTarget t;
                    ASSERT_TRUE(
                        orvlib::MakePaintTarget(pixels.data(), w, h, bits, pixels.size(), &t));
                    const int x = int(next(w)), y = int(next(h)), style = int(next(2));
                    // The region and the copy are both taken before the fill, which overwrites the
                    // pixels they are read from.
                    const std::vector<char> in = RegionByPixels(t, x, y, style == 1);
                    const std::vector<uint8_t> before = pixels;
                    // No picture colour has these bytes, so the start pixel always differs from
                    // the fill and the call must report kFillDone.
                    const uint8_t fill[3] = {7, 8, 9};
                    orvlib::CapFillVectors(vectors);
                    // EXPECT, not ASSERT: a failure must not leave the test before the limit is
                    // raised again below.
                    EXPECT_EQ(orvlib::FloodFill(t, x, y, fill, style), orvlib::kFillDone)
                        << "case " << n;
                    orvlib::CapFillVectors(orvlib::FillVectors::kAvx2);
                    for (int py = 0; py < h; ++py)
                        for (int px = 0; px < w; ++px) {
                            const size_t at = rowBytes * (h - 1 - py) + size_t(px) * b;
                            // Pixels inside the region must have the fill colour and the others
                            // their old bytes, so painting too much is caught as well as too
                            // little.
                            const uint8_t* expect = in[size_t(py) * w + px] ? fill : &before[at];
                            ASSERT_EQ(std::memcmp(&pixels[at], expect, size_t(b)), 0)
                                << "case " << n << " style " << style << " pixel " << px << ","
                                << py;
                        }
                }
}

// Two canvases sprayed with equal seeds must match byte for byte. The picture is larger than the
// permitted square, so a dot that strays outside it shows up instead of being clipped. The count
// of 1 to 6 includes the centre, which is always painted.
TEST(SprayDab, DotsStayInTheirSquareAndRepeatWithTheSeed) {
    const uint8_t colour[3] = {9, 0, 0};
    for (uint32_t seed : {1u, 2u, 12345u}) {
        Canvas a(40, 40, 8), b(40, 40, 8);
        orvlib::SprayRandom ra = {seed}, rb = {seed};
        EXPECT_TRUE(orvlib::SprayDab(a.t, 20, 20, colour, 10, &ra));
        EXPECT_TRUE(orvlib::SprayDab(b.t, 20, 20, colour, 10, &rb));
        EXPECT_EQ(a.pixels, b.pixels) << "seed " << seed;
        EXPECT_EQ(*a.at(20, 20), 9);
        int painted = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (*a.at(x, y)) {
                    ++painted;
                    // 9 up and left, 13 down and right of the centre.
                    EXPECT_TRUE(x >= 11 && x <= 33 && y >= 11 && y <= 33) << x << "," << y;
                }
        EXPECT_GE(painted, 1);
        EXPECT_LE(painted, 6);
    }
}

// Over a few hundred dabs the dots spread evenly: about a quarter of them
// lie an even number of pixels from the centre on both axes, as uniform
// offsets give, not on a lattice.
TEST(SprayDab, DotsSpreadWithoutALattice) {
    const uint8_t colour[3] = {9, 0, 0};
    for (uint32_t seed : {1u, 2u, 12345u}) {
        // One generator serves all 300 dabs, so the test looks at a continuing sequence and not at
        // 300 first dabs.
        orvlib::SprayRandom r = {seed};
        int dots = 0, evenEven = 0;
        int columns[4] = {};
        for (int dab = 0; dab < 300; ++dab) {
            // A fresh canvas for each dab keeps dots of different dabs from covering each other.
            Canvas a(80, 80, 8);
            const int size = 8 + dab % 24;
            ASSERT_TRUE(orvlib::SprayDab(a.t, 40, 40, colour, size, &r));
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 80; ++x) {
                    // The centre is painted by every dab and would add an even-even dot each time,
                    // so it is left out.
                    if (!*a.at(x, y) || (x == 40 && y == 40)) continue;
                    ++dots;
                    evenEven += (x - 40) % 2 == 0 && (y - 40) % 2 == 0;
                    // The remainder of a negative number is negative in C++. Adding 80, a multiple
                    // of 4, avoids that and keeps the class: x = 39 gives 79 % 4 = 3.
                    ++columns[(x - 40 + 80) % 4];
                }
        }
        // The shares below mean little for a small sample, so the test stops if there are too few
        // dots.
        ASSERT_GT(dots, 2000) << "seed " << seed;
        const double share = double(evenEven) / dots;
        EXPECT_GT(share, 0.20) << "seed " << seed;
        EXPECT_LT(share, 0.30) << "seed " << seed;
        for (int c : columns)
            EXPECT_NEAR(double(c) / dots, 0.25, 0.05) << "seed " << seed;
    }
}

// On an 8 x 8 picture x = 8 is the first column outside. The refused calls must also leave the
// pixels alone, which the loop checks over all 64 bytes.
TEST(SprayDab, SizeOneAndPointsOutsideSprayNothing) {
    const uint8_t colour[3] = {9, 0, 0};
    Canvas a(8, 8, 8);
    orvlib::SprayRandom r = {1};
    EXPECT_FALSE(orvlib::SprayDab(a.t, 4, 4, colour, 1, &r));
    EXPECT_FALSE(orvlib::SprayDab(a.t, 4, 4, colour, 0, &r));
    EXPECT_FALSE(orvlib::SprayDab(a.t, 8, 4, colour, 10, &r));
    EXPECT_FALSE(orvlib::SprayDab(a.t, 4, -1, colour, 10, &r));
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(a.pixels[i], 0);
}

// The dab sits on the bottom left pixel, which is stored first in the buffer, and its size of 99
// reaches far beyond the 3 x 3 picture. The call still returns true, because the centre itself
// lies inside.
TEST(SprayDab, DotsNearTheEdgeAreClipped) {
    const uint8_t colour[3] = {1, 2, 3};
    Canvas a(3, 3, 24);
    orvlib::SprayRandom r = {77};
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(orvlib::SprayDab(a.t, 0, 2, colour, 99, &r));
}

} // namespace
