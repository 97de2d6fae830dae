// The status bar's arithmetic: its parts, the progress meter and the help
// strings of the toolbar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/statusbar_core.h"

namespace {

std::vector<int> MeterRun(int clientWidth, int steps) {
    scan::ProgressMeter m;
    scan::BeginMeter(&m, clientWidth, steps);
    std::vector<int> columns;
    for (int i = 0; i < steps; ++i)
        columns.push_back(scan::StepMeterColumns(&m));
    return columns;
}

int Sum(const std::vector<int>& v) {
    int s = 0;
    for (int x : v)
        s += x;
    return s;
}

} // namespace

TEST(StatusBar, PartEdges) {
    struct Row {
        int width, edge0, edge1;
    };
    static const Row kRows[] = {
        {650, 500, 650}, {171, 21, 171}, {170, 154, 170}, {100, 84, 100}, {10, -6, 10},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        int edges[2];
        scan::StatusPartEdges(kRows[i].width, edges);
        EXPECT_EQ(edges[0], kRows[i].edge0) << "row " << i;
        EXPECT_EQ(edges[1], kRows[i].edge1) << "row " << i;
    }
}

// Three steps over 500 columns: 166.6666 a step, so the first step only
// collects its fraction, the carry arrives on the second.
TEST(StatusBar, MeterSpreadsThreeSteps) {
    scan::ProgressMeter m;
    scan::BeginMeter(&m, 650, 3);
    EXPECT_TRUE(m.active);
    EXPECT_EQ(m.width, 500);
    EXPECT_EQ(m.ratioWhole, 166);
    EXPECT_EQ(m.ratioDigits, 6666);
    EXPECT_EQ(MeterRun(650, 3), (std::vector<int>{0, 167, 166}));
}

TEST(StatusBar, MeterCases) {
    struct Row {
        int clientWidth, steps;
        int total;      // columns painted over the whole run
        int firstSteps; // the first nonzero step
    };
    static const Row kRows[] = {
        // More steps than columns: one column on the steps where a whole
        // column has been collected.
        {650, 1000, 500, 2},
        {650, 500, 499, 2},
        // Fewer steps: 71.4285 a step; the first step only collects.
        {650, 7, 0 + 71 + 72 + 71 + 72 + 71 + 71, 2},
        {650, 1, 0, -1},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        std::vector<int> run = MeterRun(kRows[i].clientWidth, kRows[i].steps);
        EXPECT_EQ(Sum(run), kRows[i].total) << "row " << i;
        int first = -1;
        for (size_t s = 0; s < run.size(); ++s)
            if (run[s]) {
                first = int(s) + 1;
                break;
            }
        EXPECT_EQ(first, kRows[i].firstSteps) << "row " << i;
    }
}

// No steps or no room: the meter stays idle instead of dividing by zero.
TEST(StatusBar, MeterIdleCases) {
    static const int kRows[][2] = {{650, 0}, {650, -5}, {16, 10}, {17, 10}, {0, 3}};
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        scan::ProgressMeter m;
        scan::BeginMeter(&m, kRows[i][0], kRows[i][1]);
        EXPECT_FALSE(m.active) << "row " << i;
        EXPECT_EQ(scan::StepMeterColumns(&m), 0) << "row " << i;
    }
}

// The meter restarts at the left edge when its right edge reaches W - 1.
TEST(StatusBar, MeterWrapsAtItsEnd) {
    scan::ProgressMeter m;
    scan::BeginMeter(&m, 32, 2); // W = 16
    int wraps = 0, painted = 0;
    for (int i = 0; i < 40; ++i) {
        ++painted;
        if (scan::AdvanceMeterColumn(&m)) {
            ++wraps;
            EXPECT_EQ(painted, 14) << "wrap " << wraps;
            painted = 0;
        }
        EXPECT_LE(m.left, m.width - 3);
    }
    EXPECT_EQ(wraps, 2);
}

TEST(StatusBar, HelpStringSplits) {
    struct Row {
        const char* text;
        const char* tip;
        const char* status;
    };
    static const Row kRows[] = {
        {"New file; Creates a new graphics object", "New file", " Creates a new graphics object"},
        {"Zoom In", "Zoom In", ""},
        {"Crop;", "Crop", ""},
        {";only status", "", "only status"},
        {"", "", ""},
        {"a;b;c", "a", "b;c"},
        {"12345678901234567890123456789012345678901234567890123; rest",
         "12345678901234567890123456789012345678901234567890", " rest"},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        char tip[scan::kTooltipChars + 1];
        const char* status = nullptr;
        scan::SplitHelpString(kRows[i].text, tip, sizeof tip, &status);
        EXPECT_STREQ(tip, kRows[i].tip) << "row " << i;
        EXPECT_STREQ(status, kRows[i].status) << "row " << i;
    }
}
