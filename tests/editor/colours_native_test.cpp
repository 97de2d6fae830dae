// The colour commands' arithmetic: grey levels, colour adjustment and
// colorize against the values the commands are documented with.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pickers/colours_core.h"
#include "pickers/pixel_paths_core.h"

namespace {

using scan::Rows;

// Swapping green and blue moves the result from 6 to 22, so the argument order matters. Pure green
// gives 247, more than white's 239, so a plain weighted average cannot replace this rule.
TEST(Grey, ValuesAtLevelEight) {
    struct Case {
        int r, g, b, want;
    };
    const Case cases[] = {{255, 255, 255, 239}, {0, 0, 0, 0},     {0, 0, 255, 231},
                          {0, 255, 0, 247},     {255, 0, 0, 239}, {128, 128, 128, 112},
                          {10, 20, 30, 6},      {10, 30, 20, 22}, {5, 3, 4, 0}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(scan::GreyValue(cases[i].r, cases[i].g, cases[i].b, 8), cases[i].want) << i;
}

// Controls 40 to 44 map to doubling levels; 42, for example, is index 2 and gives 8.
TEST(Grey, LevelsOfTheRadioButtons) {
    const int want[] = {2, 4, 8, 16, 32};
    for (int c = 40; c <= 44; ++c)
        EXPECT_EQ(scan::GreyLevelOfControl(c), want[c - 40]);
}

TEST(Grey, PixelsTakeTheGreyOfTheirOwnColour) {
    std::mt19937 rng(5);
    const int w = 7, h = 4;
    // Seven pixels fill 21 bytes, leaving 3 padding bytes per row. The 0xEE fill in the
    // destination shows whether a pass writes there.
    const size_t stride = 24;
    std::vector<uint8_t> src(stride * h), dst(stride * h, 0xEE);
    for (uint8_t& b : src)
        b = uint8_t(rng());
    scan::GreyPixels(src.data(), Rows{dst.data(), w, h, stride}, 16);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixels are stored blue, green, red, while GreyValue takes red first, hence the
            // reversed indexes.
            const uint8_t* s = &src[y * stride + x * 3];
            const uint8_t v = scan::GreyValue(s[2], s[1], s[0], 16);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(dst[y * stride + x * 3 + c], v);
        }
        for (size_t p = w * 3; p < stride; ++p)
            EXPECT_EQ(dst[y * stride + p], 0xEE) << "padding";
    }
}

TEST(Adjust, RedBarScalesByTheChannel) {
    struct Case {
        int offset, value, want;
    };
    // The offset is divided by 4, 3, 2 or 1 as the channel gets brighter, then the sum is held to
    // 0..255. With +50, 40 gains 12, 100 gains 16, 150 gains 25, and 220 would reach 270 but stops
    // at 255. Division drops the fraction toward zero, so -50 on 40 takes away 12 and leaves 28.
    const Case cases[] = {{50, 40, 52},  {50, 100, 116}, {50, 150, 175},  {50, 220, 255},
                          {-50, 40, 28}, {-50, 0, 0},    {255, 255, 255}, {-255, 200, 0}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        const scan::Triplet t = scan::AdjustTriplet({uint8_t(c.value), 9, 9}, 1, c.offset);
        EXPECT_EQ(t.red, c.want) << i;
        EXPECT_EQ(t.green, 9) << i;
        std::vector<uint8_t> px = {9, 9, uint8_t(c.value), 0};
        // Bar index 1 is red in both forms, so the single-colour rule and the row pass must agree,
        // with the other two channels left at 9.
        scan::AdjustOffsets o{{0, c.offset, 0, 0}};
        std::vector<uint8_t> out(4, 0);
        scan::AdjustPixels(px.data(), Rows{out.data(), 1, 1, 4}, o);
        EXPECT_EQ(out[2], c.want) << i;
        EXPECT_EQ(out[1], 9) << i;
        EXPECT_EQ(out[0], 9) << i;
    }
}

TEST(Adjust, BarsApplyInOrderOnTheChangedValue) {
    // All-channel +100 first takes red 40 to 140; the red bar's +50 is then
    // halved (140 lies in 128..193): 165.
    std::vector<uint8_t> px = {0, 10, 40, 0}, out(4);
    // The order shows in the result: applying the red bar first would give 40 + 12 + 100 = 152,
    // not 165. Blue likewise would be held at 0 by its own bar and end at 100, not 90.
    scan::AdjustPixels(px.data(), Rows{out.data(), 1, 1, 4},
                       scan::AdjustOffsets{{100, 50, 0, -30}});
    EXPECT_EQ(out[2], 165);
    EXPECT_EQ(out[1], 110);
    EXPECT_EQ(out[0], 100 - 10); // blue 100 lies in 64..127: -30 / 3
}

TEST(Colorize, ExtremesGiveWhiteAndBlack) {
    std::mt19937 rng(8);
    std::vector<uint8_t> px(64), out(64);
    for (uint8_t& b : px)
        b = uint8_t(rng());
    // Unlike the adjustment bars, the tint is added whole, whatever the channel's brightness, and
    // then clamped. An offset of 255 or -255 therefore drives even the opposite extreme to the end
    // of the range.
    scan::ColorizePixels(px.data(), Rows{out.data(), 5, 4, 16}, 255, 255, 255);
    // Five pixels take 15 of the 16 bytes in a row, so the loop leaves out the padding byte.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 15; ++x)
            EXPECT_EQ(out[y * 16 + x], 255);
    scan::ColorizePixels(px.data(), Rows{out.data(), 5, 4, 16}, -255, -255, -255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 15; ++x)
            EXPECT_EQ(out[y * 16 + x], 0);
    // Here 10 + 255 is cut to 255, 200 - 255 is raised to 0, and 128 + 3 stays 131.
    const scan::Triplet t = scan::ColorizeTriplet({10, 200, 128}, 255, -255, 3);
    EXPECT_EQ(t.red, 255);
    EXPECT_EQ(t.green, 0);
    EXPECT_EQ(t.blue, 131);
}

TEST(Negative, TwiceGivesTheOriginal) {
    std::vector<uint8_t> px(48);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint8_t(i * 37);
    const std::vector<uint8_t> before = px;
    scan::NegatePixels(Rows{px.data(), 3, 4, 12});
    // This check between the two calls matters, because a pass that did nothing would also restore
    // the original.
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[9], before[9]) << "padding untouched";
    scan::NegatePixels(Rows{px.data(), 3, 4, 12});
    EXPECT_EQ(px, before);
    // Table entries hold blue first and a reserved byte last. Negation changes the colours but
    // must keep the reserved byte.
    scan::TableEntry t[2] = {{1, 2, 3, 4}, {250, 0, 128, 9}};
    scan::NegateTable(t, 2);
    EXPECT_EQ(t[0].blue, 254);
    EXPECT_EQ(t[0].reserved, 4);
    EXPECT_EQ(t[1].red, 127);
}

// Each pass on every processor path against the rules for one pixel, on
// widths around the 16-pixel vector step (the rest of a row takes the plain
// loop), with row padding that must stay as it was. Grey and adjustment also
// run in place, as the dialogs' previews may.
TEST(PixelPasses, EveryPathFollowsThePixelRules) {
    std::mt19937 rng(31);
    const scan::PixelPath paths[] = {scan::PixelPath::Plain, scan::PixelPath::Sse2,
                                     scan::PixelPath::Ssse3, scan::PixelPath::Avx2};
    // Widths below 16 use no full step, 16, 32 and 48 leave no remainder, and the others end with
    // 1, 2 or 5 leftover pixels.
    const int widths[] = {1, 5, 15, 16, 17, 21, 32, 33, 48, 50};
    for (scan::PixelPath path : paths) {
        // The cap is shared state that the passes consult without an argument, so it must be set
        // before they run. It also outlives the test: after a full run it stays at Avx2.
        scan::CapPixelPath(path);
        for (int w : widths) {
            const int h = 3;
            // Rows are rounded up to 4 bytes and then get 4 more, so padding exists at every
            // width. Width 16 needs 48 bytes and gets 52; width 5 needs 15 and gets 20.
            const size_t stride = (size_t(w) * 3 + 3) / 4 * 4 + 4;
            std::vector<uint8_t> src(stride * h);
            for (uint8_t& b : src)
                b = uint8_t(rng());
            // Every range edge of the adjustment and the grey cuts shows up.
            const uint8_t edges[] = {0, 1, 63, 64, 127, 128, 193, 194, 254, 255};
            // A step of 5 spreads the edge values over the channels: bytes 0, 5 and 10 are blue,
            // red and green in the wider rows. At width 1 the buffer has 24 bytes, and the
            // remainder wraps index 25 to 1.
            for (size_t i = 0; i < sizeof edges && i < src.size(); ++i)
                src[i * 5 % src.size()] = edges[i];
            // Shifts of 0 to 4 give the levels 2, 4, 8, 16 and 32.
            const int level = 2 << (rng() % 5);
            scan::AdjustOffsets bars;
            // About one bar in three is zero, so runs mix idle and active bars. The others span
            // -255 to 255.
            for (int& b : bars.bar)
                b = rng() % 3 == 0 ? 0 : int(rng() % 511) - 255;
            // The first two tints reach 300 either way, beyond what a byte can hold, so a vector
            // path must clamp them correctly too.
            const int tint[3] = {int(rng() % 601) - 300, int(rng() % 601) - 300,
                                 int(rng() % 511) - 255};
            const std::string at =
                "path " + std::to_string(int(path)) + " width " + std::to_string(w);

            // The in-place buffers start as copies because they are both source and destination;
            // expected values still come from the unchanged src.
            std::vector<uint8_t> neg = src, grey(src.size(), 0xEE), adjust(src.size(), 0xEE),
                                 tinted(src.size(), 0xEE), greyInPlace = src, adjustInPlace = src;
            scan::NegatePixels(Rows{neg.data(), w, h, stride});
            scan::GreyPixels(src.data(), Rows{grey.data(), w, h, stride}, level);
            scan::GreyPixels(greyInPlace.data(), Rows{greyInPlace.data(), w, h, stride}, level);
            scan::AdjustPixels(src.data(), Rows{adjust.data(), w, h, stride}, bars);
            scan::AdjustPixels(adjustInPlace.data(), Rows{adjustInPlace.data(), w, h, stride},
                               bars);
            scan::ColorizePixels(src.data(), Rows{tinted.data(), w, h, stride}, tint[0], tint[1],
                                 tint[2]);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const size_t p = size_t(y) * stride + size_t(x) * 3;
                    const scan::Triplet base{src[p + 2], src[p + 1], src[p]};
                    scan::Triplet adjusted = base;
                    // Each bar works on the result of the one before, so the loop must run from 0
                    // to 3 to match the row pass.
                    for (int bar = 0; bar < 4; ++bar)
                        adjusted = scan::AdjustTriplet(adjusted, bar, bars.bar[bar]);
                    const scan::Triplet tint3 =
                        scan::ColorizeTriplet(base, tint[0], tint[1], tint[2]);
                    const uint8_t g = scan::GreyValue(base.red, base.green, base.blue, level);
                    // Triplets are red first and pixel bytes blue first, so the expected values
                    // are reordered for comparison by byte offset.
                    const uint8_t adjustWant[3] = {adjusted.blue, adjusted.green, adjusted.red};
                    const uint8_t tintWant[3] = {tint3.blue, tint3.green, tint3.red};
                    for (int c = 0; c < 3; ++c) {
                        ASSERT_EQ(neg[p + c], 255 - src[p + c]) << at << " x " << x;
                        ASSERT_EQ(grey[p + c], g) << at << " x " << x;
                        ASSERT_EQ(greyInPlace[p + c], g) << at << " x " << x;
                        ASSERT_EQ(adjust[p + c], adjustWant[c]) << at << " x " << x << " c " << c;
                        ASSERT_EQ(adjustInPlace[p + c], adjustWant[c]) << at << " x " << x;
                        ASSERT_EQ(tinted[p + c], tintWant[c]) << at << " x " << x << " c " << c;
                    }
                }
                for (size_t p = size_t(w) * 3; p < stride; ++p) {
                    const size_t i = size_t(y) * stride + p;
                    // Negation has no separate destination, so its padding is compared with the
                    // source bytes, not with 0xEE.
                    ASSERT_EQ(neg[i], src[i]) << at << " padding";
                    ASSERT_EQ(grey[i], 0xEE) << at << " padding";
                    ASSERT_EQ(adjust[i], 0xEE) << at << " padding";
                    ASSERT_EQ(tinted[i], 0xEE) << at << " padding";
                }
            }
        }
    }
}

// MovePosition changes the position through the pointer and returns whether the code is acted on.
// Positions stay within 0 to 510: code 3 adds 10, so 505 stops at 510.
TEST(ScrollBars, PositionsMoveAsTheCodesSay) {
    struct Case {
        int code, thumb, from, to;
        bool acts;
    };
    // A true result does not mean movement: code 0 at position 0 and codes 6 and 7 return true
    // with the position unchanged. Code 4 takes the thumb value, while code 5 ignores it and
    // returns false.
    const Case cases[] = {
        {0, 0, 255, 254, true},   {0, 0, 0, 0, true},        {1, 0, 510, 510, true},
        {2, 0, 5, 0, true},       {3, 0, 505, 510, true},    {3, 0, 255, 265, true},
        {4, 300, 255, 300, true}, {5, 300, 255, 255, false}, {8, 0, 255, 255, false},
        {6, 0, 100, 100, true},   {7, 0, 100, 100, true}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        int p = cases[i].from;
        EXPECT_EQ(scan::MovePosition(cases[i].code, cases[i].thumb, &p), cases[i].acts) << i;
        EXPECT_EQ(p, cases[i].to) << i;
    }
}

} // namespace
