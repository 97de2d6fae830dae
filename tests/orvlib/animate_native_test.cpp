/*
 * Runs orvlib's outline and sweep passes on small in-memory pictures and compares the resulting
 * pixels with hand-written expectations. Pictures are drawn as text, turned into a bottom-up
 * buffer with its paint target, handed to a pass, and then read back either as text or pixel by
 * pixel. Colours travel as byte triples: at 8 bits the first byte is the palette index, at 24 bits
 * the order is blue, green, red. The last test checks only that a pass stays inside the buffer at
 * many sizes, so it needs the sanitizers to be of full use.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animate.h"
#include "orv/imagesize.h"

namespace {

using orvlib::PaintTarget;

// A picture sized exactly as a pixel buffer is (rows padded to 4 bytes,
// no room to spare), so a pass outside the rows shows under the sanitizers.
struct Canvas {
    // The paint target points into this vector's storage, so the vector must not be resized once
    // the constructor has run. A copied Canvas would still paint into the original's pixels.
    std::vector<uint8_t> pixels;
    PaintTarget t;

    Canvas(int w, int h, int bits) {
        // Rows are padded to 4 bytes: 5 pixels at 24 bits take 15 bytes and are stored in 16.
        const uint64_t row = orv::RowBytes64(w, bits);
        pixels.assign(row * h, 0);
        EXPECT_TRUE(orvlib::MakePaintTarget(pixels.data(), w, h, bits, row * h, &t));
    }
    // y counted from the top of the picture.
    uint8_t* at(int x, int y) {
        // The buffer holds the bottom row first, so in a picture 4 rows high y = 0 is buffer row
        // 3. The result points at the pixel's first byte, which is the index at 8 bits and blue at
        // 24.
        return pixels.data() + uint64_t(t.height - 1 - y) * t.rowBytes + x * (t.bits / 8);
    }
};

// Pictures as text, top row first. 8 bits: each character is its index
// ('.' 0, '#' 1, 'o' 2). 24 bits: '.' white, '#' black, 'o' red.
uint8_t IndexOf(char c) {
    // Any character other than '.' and '#' counts as 'o', so a typing slip in a picture goes
    // unnoticed here.
    return c == '.' ? 0 : c == '#' ? 1 : 2;
}
// Writes blue, green, red, which is why red is {0, 0, 255}.
void RgbOf(char c, uint8_t bgr[3]) {
    const uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0}, red[3] = {0, 0, 255};
    const uint8_t* s = c == '.' ? white : c == '#' ? black : red;
    bgr[0] = s[0], bgr[1] = s[1], bgr[2] = s[2];
}

Canvas FromText(const std::vector<std::string>& rows, int bits) {
    // The width comes from the first row, so there must be at least one row, and all rows need
    // that same length.
    Canvas c(int(rows[0].size()), int(rows.size()), bits);
    for (int y = 0; y < c.t.height; ++y)
        for (int x = 0; x < c.t.width; ++x) {
            if (bits == 8)
                *c.at(x, y) = IndexOf(rows[y][x]);
            else
                RgbOf(rows[y][x], c.at(x, y));
        }
    // Returning the local by value keeps the vector's storage, moved or built in place, so the
    // target inside it still points at live pixels.
    return c;
}

std::vector<std::string> ToText(Canvas& c) {
    // A pixel that matches none of the known colours stays '?', so a wrong colour shows up in the
    // printed difference.
    std::vector<std::string> rows(c.t.height, std::string(c.t.width, '?'));
    const char names[] = ".#o";
    for (int y = 0; y < c.t.height; ++y)
        for (int x = 0; x < c.t.width; ++x)
            for (char n : std::string(names)) {
                uint8_t want[3] = {IndexOf(n), 0, 0};
                if (c.t.bits == 24) RgbOf(n, want);
                const uint8_t* p = c.at(x, y);
                // The depth is tested before p[1] and p[2] are read, because at 8 bits those bytes
                // belong to other pixels or lie past the end of the buffer.
                if (p[0] == want[0] && (c.t.bits == 8 || (p[1] == want[1] && p[2] == want[2])))
                    rows[y][x] = n;
            }
    return rows;
}

struct OutlineCase {
    const char* name;
    int bits;
    std::vector<std::string> before, after;
};

// Outlining reaches the four direct neighbours and no diagonal ones, which is why the corners
// around the 2 x 2 squares stay '.'. At 24 bits a drawn pixel on the edge turns into 'o' itself
// and its neighbours stay clear; at 8 bits it is left as it is.
const OutlineCase kOutlineCases[] = {
    {"24-bit square in the middle",
     24,
     {".......", ".......", "..##...", "..##...", ".......", "......."},
     {".......", "..oo...", ".o##o..", ".o##o..", "..oo...", "......."}},
    {"24-bit pixels on the edge are repainted themselves",
     24,
     {"#....#", "......", "......", "#....."},
     {"o....o", "......", "......", "o....."}},
    {"8-bit square in the middle",
     8,
     {".......", ".......", "..##...", "..##...", ".......", "......."},
     {".......", "..oo...", ".o##o..", ".o##o..", "..oo...", "......."}},
    // Edge pixels are neither repainted nor outlined; an inner pixel still
    // outlines its neighbours on the edge.
    {"8-bit edge pixels stay as they are",
     8,
     {"#....#", ".#....", "......", "#...#."},
     {"#o...#", "o#o...", ".o....", "#...#."}},
    {"one pixel", 24, {"#"}, {"o"}},
    {"one 8-bit pixel", 8, {"#"}, {"#"}},
    {"one column", 24, {"#", ".", "#"}, {"o", ".", "o"}},
};

TEST(Animate, OutlineTable) {
    for (size_t i = 0; i < std::size(kOutlineCases); ++i) {
        const OutlineCase& k = kOutlineCases[i];
        Canvas c = FromText(k.before, k.bits);
        // At 8 bits only the first byte matters: index 2 is 'o' and index 0 is '.'. The 24-bit
        // cases replace both with full colours.
        uint8_t outline[3] = {2, 0, 0}, clear[3] = {0, 0, 0};
        if (k.bits == 24) {
            RgbOf('o', outline);
            RgbOf('.', clear);
        }
        ASSERT_TRUE(orvlib::OutlineImage(c.t, outline, clear)) << k.name;
        EXPECT_EQ(ToText(c), k.after) << "case " << i << ": " << k.name;
    }
}

// The indices along the sweep's lines, line 0 first.
std::vector<int> SweepIndices(int lines, int start, int from, int to, int option = 2) {
    // Starts 0 and 1 sweep over columns, the others over rows. The picture is 3 pixels wide across
    // the sweep so that each line has more than one pixel to compare.
    const bool columns = start < 2;
    Canvas c(columns ? lines : 3, columns ? 3 : lines, 8);
    orvlib::SweepColours colours;
    colours.from[0] = uint8_t(from);
    colours.to[0] = uint8_t(to);
    EXPECT_EQ(orvlib::SweepImage(c.t, start, option, colours, {}), orvlib::kSweepDone);
    std::vector<int> out;
    for (int u = 0; u < lines; ++u) {
        int x = 0, y = 0;
        switch (start) {
        case 0:
            x = u;
            break;
        case 1:
            x = lines - 1 - u;
            break;
        case 2:
            y = lines - 1 - u;
            break; // buffer row u from the bottom
        default:
            y = u;
            break;
        }
        // One pixel stands for the line, and the loop below holds the line's three pixels against
        // it.
        out.push_back(*c.at(x, y));
        // every pixel of a line has the line's colour
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(*c.at(columns ? x : k, columns ? k : y), out.back());
    }
    return out;
}

struct SweepCase {
    const char* name;
    int lines, start, from, to;
    std::vector<int> expected;
};

const SweepCase kSweepCases[] = {
    // 10 / 3 = 3.3333: the first round paints nothing and moves on to 1.
    {"more lines than colours", 10, 0, 0, 3, {1, 1, 1, 2, 2, 2, 3, 3, 3, 3}},
    {"FROM above TO", 10, 0, 3, 0, {1, 1, 1, 2, 2, 2, 3, 3, 3, 3}},
    {"from the right", 10, 1, 0, 3, {1, 1, 1, 2, 2, 2, 3, 3, 3, 3}},
    {"from the top", 10, 2, 0, 3, {1, 1, 1, 2, 2, 2, 3, 3, 3, 3}},
    {"from the bottom", 10, 3, 0, 3, {1, 1, 1, 2, 2, 2, 3, 3, 3, 3}},
    // 255 / 10 = 25.5: lines 0 and 1 keep 0, then jumps of 25 or 26.
    {"more colours than lines", 10, 2, 0, 255, {0, 0, 26, 51, 77, 102, 128, 153, 179, 204}},
    {"one line", 1, 0, 4, 9, {4}},
};

TEST(Animate, SweepTable) {
    for (size_t i = 0; i < std::size(kSweepCases); ++i) {
        const SweepCase& k = kSweepCases[i];
        EXPECT_EQ(SweepIndices(k.lines, k.start, k.from, k.to), k.expected)
            << "case " << i << ": " << k.name;
    }
}

TEST(Animate, SweepOfSixteenColoursOverAHundredColumns) {
    // 100 columns over 15 steps give 6.67 columns a step, hence runs of 6 or 7. Index 0 does not
    // appear, because the sweep moves on to 1 before it paints.
    const std::vector<int> v = SweepIndices(100, 0, 0, 15);
    EXPECT_EQ(v.front(), 1);
    EXPECT_EQ(v.back(), 15);
    int runStart = 0;
    for (int u = 1; u <= 100; ++u) {
        // The round with u = 100 lies past the end of v, so the bound is tested before each read.
        // The length of the last run is therefore not checked.
        if (u < 100 && v[u] == v[u - 1]) continue;
        if (u < 100) {
            EXPECT_EQ(v[u], v[u - 1] + 1) << "column " << u;
            EXPECT_TRUE(u - runStart == 6 || u - runStart == 7) << "run ending at " << u;
        }
        runStart = u;
    }
}

TEST(Animate, SweepOfSevenToThreeEqualsThreeToSeven) {
    EXPECT_EQ(SweepIndices(37, 3, 7, 3), SweepIndices(37, 3, 3, 7));
}

TEST(Animate, TwentyFourBitSweepStepsOnlyTheChannelsThatGrow) {
    Canvas c(30, 1, 24);
    orvlib::SweepColours colours;
    colours.to[0] = 255; // blue
    // Green and red have no increase and must stay 0.
    colours.increase[0] = 10;
    ASSERT_EQ(orvlib::SweepImage(c.t, 0, 2, colours, {}), orvlib::kSweepDone);
    // 255 / 30 = 8.5: columns 0 and 1 keep black, then 9 and 8 steps of 10.
    const int expected[] = {0, 0, 90, 170, 250};
    for (int x = 0; x < 30; ++x) {
        EXPECT_EQ(c.at(x, 0)[0], x < 5 ? expected[x] : 250) << "column " << x;
        EXPECT_EQ(c.at(x, 0)[1], 0);
        EXPECT_EQ(c.at(x, 0)[2], 0);
    }
}

TEST(Animate, TwentyFourBitColoursAreExchangedWhenFromIsHigher) {
    Canvas a(5, 2, 24), b(5, 2, 24);
    orvlib::SweepColours up, down;
    up.to[0] = up.to[1] = up.to[2] = 40;
    up.increase[0] = up.increase[1] = up.increase[2] = 1;
    down = up;
    // Only the end colours are exchanged; the increases stay positive in both sweeps.
    std::swap(down.from, down.to);
    orvlib::SweepImage(a.t, 3, 2, up, {});
    orvlib::SweepImage(b.t, 3, 2, down, {});
    EXPECT_EQ(a.pixels, b.pixels);
}

TEST(Animate, PixelOptionChoosesWhatIsRepainted) {
    // Option 0 repaints just the pixels of the transparent colour, 1 just the others, 2 both, and
    // an unknown option none. The picture is a single line with one step from 9 to 10, so a
    // repainted pixel gets 10.
    struct Row {
        int option;
        const char* after; // 'F' repainted
    } rows[] = {{0, "F.F."}, {1, "#F#F"}, {2, "FFFF"}, {5, "#.#."}};
    for (const Row& r : rows) {
        Canvas c = FromText({"#.#."}, 8);
        orvlib::SweepColours colours;
        colours.from[0] = 9;
        colours.to[0] = 10;
        colours.transparent[0] = 1; // '#'
        orvlib::SweepImage(c.t, 2, r.option, colours, {});
        for (int x = 0; x < 4; ++x) {
            const int want = r.after[x] == 'F' ? 10 : IndexOf(r.after[x]);
            EXPECT_EQ(*c.at(x, 0), want) << "option " << r.option << " column " << x;
        }
    }
}

TEST(Animate, EqualColoursPaintNothing) {
    for (int bits : {8, 24}) {
        Canvas c = FromText({"#.#", ".#."}, bits);
        const std::vector<uint8_t> before = c.pixels;
        orvlib::SweepColours colours;
        // The other two channels are 0 in both colours, so FROM equals TO at 24 bits as well.
        colours.from[0] = colours.to[0] = 5;
        EXPECT_EQ(orvlib::SweepImage(c.t, 0, 2, colours, {}), orvlib::kSweepSameColours);
        EXPECT_EQ(c.pixels, before);
    }
}

// The callbacks carry no context, so they count in globals. The -1 tells a begin that was not
// called from one called with 0 lines. Another test using these would have to reset them first.
int gBegun = -1, gSteps = 0, gEnded = 0;
void Begin(int n) {
    gBegun = n;
}
void Step() {
    ++gSteps;
}
void End() {
    ++gEnded;
}

TEST(Animate, SweepReportsProgressOverTheLines) {
    Canvas c(7, 40, 8);
    orvlib::SweepColours colours;
    colours.to[0] = 200;
    orvlib::Progress p;
    p.begin = Begin;
    p.step = Step;
    p.end = End;
    orvlib::SweepImage(c.t, 2, 2, colours, p);
    EXPECT_EQ(gBegun, 40);
    EXPECT_EQ(gSteps, 40); // one round per line when colours outnumber lines
    EXPECT_EQ(gEnded, 1);
}

TEST(Animate, EveryStartAndSizeStaysInsideTheBuffer) {
    for (int bits : {8, 24})
        for (int w : {1, 2, 3, 5})
            for (int h : {1, 2, 3, 7})
                for (int start = 0; start < 5; ++start) {
                    // Start 4 lies outside the four known directions and must be harmless too. The
                    // painted colours are not compared here.
                    Canvas c(w, h, bits);
                    orvlib::SweepColours colours;
                    colours.to[0] = colours.to[1] = colours.to[2] = 255;
                    colours.increase[0] = 3;
                    orvlib::SweepImage(c.t, start, 2, colours, {});
                    const uint8_t o[3] = {1, 2, 3}, tr[3] = {9, 9, 9};
                    EXPECT_TRUE(orvlib::OutlineImage(c.t, o, tr));
                }
}

} // namespace
