// The colour map's grid, usage counts and slot rules, and the bits-per-pixel
// command's field rules and conversion chains, without windows.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "commands/bits_core.h"
#include "pickers/colourmap_core.h"

// A hit turns a point into row times 16 plus column, with cells starting at 9 and repeating every
// 20 pixels. For (40, 40) both offsets are 31, giving column 1 and row 1, so cell 17. The answer
// is -1 outside the grid or when the index reaches the colour count, as with (9, 29) at 16
// colours, where row 1 begins at index 16.
TEST(ColourMapCore, PointsHitTheCellsOfTheColourCount) {
    struct Row {
        int x, y, count, cell;
    };
    // Pixel 26 still hits cell 0 although the square's exclusive right edge is 26. The far limit
    // is tighter: 324 hits the last cell and 325 misses.
    static const Row kRows[] = {
        {9, 9, 256, 0},    {26, 26, 256, 0},  {29, 9, 256, 1},   {324, 324, 256, 255},
        {8, 9, 256, -1},   {9, 325, 256, -1}, {325, 9, 256, -1}, {60, 15, 2, -1},
        {30, 15, 2, 1},    {9, 29, 16, -1},   {309, 9, 16, 15},  {9, 29, 256, 16},
        {-5, 20, 256, -1}, {40, 40, 256, 17},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i)
        EXPECT_EQ(scan::CellAtPoint(kRows[i].x, kRows[i].y, kRows[i].count), kRows[i].cell)
            << "row " << i;
}

TEST(ColourMapCore, CellSquaresAreSeventeenPixelsOnATwentyPixelPitch) {
    const scan::CellSquare a = scan::CellSquareOf(0), b = scan::CellSquareOf(17);
    EXPECT_EQ(a.left, 9);
    EXPECT_EQ(a.top, 9);
    EXPECT_EQ(a.right - a.left, 17);
    EXPECT_EQ(b.left, 29);
    EXPECT_EQ(b.top, 29);
}

// Counts add up over calls, so the caller clears the array once, before the first row. Value 5
// gets 3 from the full row and 1 from the two-pixel call, making 4.
TEST(ColourMapCore, UsageIsCountedInOnePassPerRow) {
    std::vector<uint8_t> row = {0, 5, 5, 255, 7, 5};
    uint32_t counts[256] = {};
    scan::CountRowUsage(row.data(), int64_t(row.size()), counts);
    scan::CountRowUsage(row.data(), 2, counts); // only the first two pixels
    EXPECT_EQ(counts[0], 2u);
    EXPECT_EQ(counts[5], 4u);
    EXPECT_EQ(counts[7], 1u);
    EXPECT_EQ(counts[255], 1u);
    EXPECT_EQ(counts[1], 0u);
    // A full counter stays at its maximum; wrapping to 0 would make a heavily used colour look
    // unused.
    counts[9] = UINT32_MAX;
    const uint8_t nine = 9;
    scan::CountRowUsage(&nine, 1, counts);
    EXPECT_EQ(counts[9], UINT32_MAX);
}

TEST(ColourMapCore, LetterColourAndSlotClamp) {
    // One channel above its limit is enough for a dark letter. The limits are exclusive: 200 for
    // red and green, 240 for blue.
    EXPECT_TRUE(scan::LetterIsDark(201, 0, 0));
    EXPECT_TRUE(scan::LetterIsDark(0, 201, 0));
    EXPECT_TRUE(scan::LetterIsDark(0, 0, 241));
    EXPECT_FALSE(scan::LetterIsDark(200, 200, 240));
    // An index at or past the count falls back to slot 0, not to the last slot.
    EXPECT_EQ(scan::ClampSlotIndex(16, 16), 0);
    EXPECT_EQ(scan::ClampSlotIndex(15, 16), 15);
    EXPECT_EQ(scan::ClampSlotIndex(1, 2), 1);
    EXPECT_EQ(scan::ClampSlotIndex(2, 2), 0);
    EXPECT_EQ(scan::ColourCountForDepth(1), 2);
    EXPECT_EQ(scan::ColourCountForDepth(4), 16);
    EXPECT_EQ(scan::ColourCountForDepth(8), 256);
    EXPECT_EQ(scan::ColourCountForDepth(24), 256);
}

// Empty text reads as 0 and asks for no rewrite. Text that is not a plain number, or is above the
// maximum, gives the maximum and sets the rewrite flag; "-1" therefore becomes 100, not 0.
TEST(BitsCore, KeptValuesFromTheFields) {
    struct Row {
        const char* text;
        int max, value;
        bool rewrite;
    };
    static const Row kRows[] = {
        {"", 15, 0, false},        {"7", 15, 7, false},      {"15", 15, 15, false},
        {"99", 15, 15, true},      {"16", 15, 15, true},     {"abc", 15, 15, true},
        {"1x", 100, 100, true},    {"100", 100, 100, false}, {"0100", 100, 100, false},
        {"10000", 100, 100, true}, {"101", 100, 100, true},  {"-1", 100, 100, true},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        bool rewrite = false;
        EXPECT_EQ(scan::ReadKeptValue(kRows[i].text, kRows[i].max, &rewrite), kRows[i].value)
            << "row " << i;
        EXPECT_EQ(rewrite, kRows[i].rewrite) << "row " << i;
    }
}

// In these rows nearest colour needs a target of 1 or 4 below the current depth, and locking needs
// a target of 4 as well. A drop from 24 to 8 enables neither.
TEST(BitsCore, EditsEnabledByTargetAndDepth) {
    struct Row {
        int target, depth;
        bool lock, nearest;
    };
    static const Row kRows[] = {
        {8, 8, false, false},  {24, 8, false, false}, {1, 8, false, true},
        {1, 24, false, true},  {4, 8, true, true},    {4, 24, true, true},
        {8, 24, false, false}, {4, 4, false, false},  {8, 1, false, false},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const scan::EditChoice c = scan::EditsFor(kRows[i].target, kRows[i].depth);
        EXPECT_EQ(c.lockHighest, kRows[i].lock) << "row " << i;
        EXPECT_EQ(c.nearestRgb, kRows[i].nearest) << "row " << i;
    }
}

TEST(BitsCore, ChainsOfSteps) {
    using S = scan::DepthStep;
    struct Row {
        int depth, target, count;
        S first, second;
    };
    // Only 24 to 1 and 24 to 4 take two steps, passing through 8 bits. In rows with a count of 0
    // or 1, the surplus step columns are fillers that are not compared.
    static const Row kRows[] = {
        {24, 1, 2, S::kReduceTo8, S::kReduceTo1},   {24, 4, 2, S::kReduceTo8, S::kReduceTo4},
        {24, 8, 1, S::kReduceTo8, S::kReduceTo8},   {8, 4, 1, S::kReduceTo4, S::kReduceTo4},
        {8, 1, 1, S::kReduceTo1, S::kReduceTo1},    {4, 1, 1, S::kReduceTo1, S::kReduceTo1},
        {1, 24, 1, S::kExpandTo24, S::kExpandTo24}, {8, 24, 1, S::kExpandTo24, S::kExpandTo24},
        {1, 8, 0, S::kReduceTo8, S::kReduceTo8},    {4, 8, 0, S::kReduceTo8, S::kReduceTo8},
        {1, 4, 0, S::kReduceTo8, S::kReduceTo8},    {8, 8, 0, S::kReduceTo8, S::kReduceTo8},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const scan::DepthPlan p = scan::PlanDepthChange(kRows[i].depth, kRows[i].target);
        // The count is asserted first because it decides which entries of steps may be read below.
        ASSERT_EQ(p.count, kRows[i].count) << "row " << i;
        if (p.count > 0) EXPECT_EQ(p.steps[0], kRows[i].first) << "row " << i;
        if (p.count > 1) EXPECT_EQ(p.steps[1], kRows[i].second) << "row " << i;
    }
}
