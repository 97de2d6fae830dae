// The convolution against a small model of its arithmetic and against
// ImageMagick, the filter file layout, and the filter name rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "commands/filter_core.h"
#include "pickers/pixel_paths_core.h"
#include "commands/shipped_filters.h"
#include "image_util.h"
#include "oracle.h"

namespace {

using scan::FilterMatrix;

// The arithmetic written out as plainly as possible: own row or column for
// a neighbour outside, 64-bit sums, truncation toward zero, bias, clamp.
std::vector<uint8_t> Model(const FilterMatrix& m, const std::vector<uint8_t>& src, int w, int h,
                           size_t stride) {
    std::vector<uint8_t> out(src.size(), 0xAB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int b = 0; b < 3; ++b) {
                int64_t sum = 0;
                for (int k = 0; k < 7; ++k)
                    for (int j = 0; j < 7; ++j) {
                        int r = y - 3 + k, c = x - 3 + j;
                        if (r < 0 || r >= h) r = y;
                        if (c < 0 || c >= w) c = x;
                        sum += int64_t(src[size_t(r) * stride + size_t(c) * 3 + size_t(b)]) *
                               m.v[7 * k + j];
                    }
                int64_t v = sum / m.v[49] + m.v[50];
                v = v < 0 ? 0 : v > 255 ? 255 : v;
                out[size_t(y) * stride + size_t(x) * 3 + size_t(b)] = uint8_t(v);
            }
    return out;
}

size_t StrideOf(int w) {
    return (size_t(w) * 3 + 3) / 4 * 4;
}

std::vector<uint8_t> RandomPixels(std::mt19937& rng, int w, int h) {
    std::vector<uint8_t> p(StrideOf(w) * size_t(h));
    for (uint8_t& b : p)
        b = uint8_t(rng());
    return p;
}

FilterMatrix RandomMatrix(std::mt19937& rng, int lo, int hi, int zeroPercent) {
    FilterMatrix m{};
    std::uniform_int_distribution<int> weight(lo, hi), percent(0, 99);
    for (int i = 0; i < 49; ++i)
        m.v[i] = percent(rng) < zeroPercent ? 0 : weight(rng);
    m.v[49] = std::uniform_int_distribution<int>(1, 40)(rng);
    m.v[50] = std::uniform_int_distribution<int>(-300, 300)(rng);
    return m;
}

// The pass on every processor path, the plain rule first: each path this
// machine has must give the same bytes (a path it lacks falls back to one
// below, which then runs twice).
std::vector<uint8_t> Filtered(const FilterMatrix& m, const std::vector<uint8_t>& src, int w, int h,
                              int threads) {
    const scan::PixelPath paths[] = {scan::PixelPath::Plain, scan::PixelPath::Sse2,
                                     scan::PixelPath::Ssse3, scan::PixelPath::Avx2};
    std::vector<uint8_t> plain;
    for (scan::PixelPath path : paths) {
        scan::CapPixelPath(path);
        std::vector<uint8_t> dst(src.size(), 0xAB); // padding must stay as it was
        EXPECT_TRUE(scan::Convolve24(m, src.data(), dst.data(), w, h, StrideOf(w), threads));
        if (path == scan::PixelPath::Plain)
            plain = dst;
        else
            EXPECT_EQ(dst, plain) << "path " << int(path);
    }
    return plain;
}

TEST(Convolution, EqualsTheModelOverRandomKernelsAndPictures) {
    std::mt19937 rng(1234);
    struct Case {
        int w, h, lo, hi, zeroPercent;
    };
    // Sizes around the 7-pixel reach and the 16-byte vector step, small and
    // wide weights (the latter past 16 bits take the 64-bit path), sparse
    // and dense kernels.
    const Case cases[] = {
        {1, 1, -9, 9, 0},      {2, 3, -9, 9, 0},           {7, 7, -50, 50, 10},
        {8, 9, -100, 100, 50}, {13, 5, -3, 3, 0},          {40, 17, -128, 127, 0},
        {67, 70, -9, 9, 80},   {33, 80, -32768, 32767, 0}, {21, 11, -2000000, 2000000, 30},
        {100, 3, -1, 1, 0}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        for (int round = 0; round < 3; ++round) {
            const FilterMatrix m = RandomMatrix(rng, c.lo, c.hi, c.zeroPercent);
            const std::vector<uint8_t> src = RandomPixels(rng, c.w, c.h);
            const std::vector<uint8_t> want = Model(m, src, c.w, c.h, StrideOf(c.w));
            EXPECT_EQ(Filtered(m, src, c.w, c.h, 1), want) << "case " << i << " round " << round;
            EXPECT_EQ(Filtered(m, src, c.w, c.h, 2), want) << "case " << i << " round " << round;
        }
    }
}

// Quotients by many divisors, on sums that land on, just below and just
// above their multiples: truncation toward zero on both signs.
TEST(Convolution, DivisionTruncatesTowardZeroForEveryDivisor) {
    std::mt19937 rng(42);
    const int32_t divisors[] = {1,
                                2,
                                3,
                                5,
                                7,
                                9,
                                16,
                                100,
                                255,
                                256,
                                257,
                                1000,
                                4097,
                                65536,
                                1 << 20,
                                (1 << 29) - 1,
                                (1 << 30) - 1,
                                1 << 30,
                                INT32_MAX};
    const int w = 24, h = 6;
    for (int32_t d : divisors) {
        for (int round = 0; round < 4; ++round) {
            FilterMatrix m = RandomMatrix(rng, -300, 300, 20);
            m.v[49] = d;
            m.v[50] = round * 60 - 30;
            std::vector<uint8_t> src = RandomPixels(rng, w, h);
            EXPECT_EQ(Filtered(m, src, w, h, 1), Model(m, src, w, h, StrideOf(w))) << d;
            // A lone centre weight: the sum is the pixel times it, so
            // multiples of small divisors come up often.
            FilterMatrix centre{};
            centre.v[24] = round % 2 ? -d % 997 - 1 : d % 997 + 1;
            centre.v[49] = d > 1000 ? d % 1000 + 1 : d;
            centre.v[50] = 128;
            EXPECT_EQ(Filtered(centre, src, w, h, 1), Model(centre, src, w, h, StrideOf(w))) << d;
        }
    }
}

TEST(Convolution, ExtremeWeightsDoNotOverflow) {
    FilterMatrix m{};
    for (int i = 0; i < 49; ++i)
        m.v[i] = INT32_MAX;
    m.v[49] = INT32_MAX;
    m.v[50] = 0;
    const int w = 20, h = 9;
    std::vector<uint8_t> src(StrideOf(w) * h, 200);
    // 49 x 200 x (2^31 - 1) / (2^31 - 1) = 9800: white everywhere. A 32-bit
    // sum would wrap and give black or noise.
    const std::vector<uint8_t> got = Filtered(m, src, w, h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            ASSERT_EQ(got[size_t(y) * StrideOf(w) + x], 255) << x << "," << y;
    m.v[49] = 1;
    m.v[50] = INT32_MIN;
    EXPECT_EQ(Filtered(m, src, w, h, 1), Model(m, src, w, h, StrideOf(w)));
}

TEST(Convolution, DivisorBelowOneDoesNothing) {
    FilterMatrix m{};
    m.v[24] = 1;
    const int w = 5, h = 5;
    std::vector<uint8_t> src(StrideOf(w) * h, 9), dst(src.size(), 7);
    for (int d : {0, -1, INT32_MIN}) {
        m.v[49] = d;
        EXPECT_FALSE(scan::Convolve24(m, src.data(), dst.data(), w, h, StrideOf(w)));
        EXPECT_EQ(dst, std::vector<uint8_t>(src.size(), 7));
    }
}

TEST(Convolution, CasesOfTheRule) {
    // A 1x1 image: every neighbour is the pixel itself.
    FilterMatrix m{};
    for (int i = 0; i < 49; ++i)
        m.v[i] = i % 3 - 1; // sum of weights -1 + 0 + 1 ... = 0 except the tail
    int weightSum = 0;
    for (int i = 0; i < 49; ++i)
        weightSum += m.v[i];
    m.v[49] = 3;
    m.v[50] = 100;
    std::vector<uint8_t> one = {10, 100, 250, 0};
    std::vector<uint8_t> got = Filtered(m, one, 1, 1, 1);
    for (int b = 0; b < 3; ++b) {
        int v = one[b] * weightSum / 3 + 100;
        EXPECT_EQ(got[b], v < 0 ? 0 : v > 255 ? 255 : v) << b;
    }
    EXPECT_EQ(got[3], 0xAB);

    // -7 / 2 truncates to -3: 0 with bias 0, 1 with bias 4.
    FilterMatrix centre{};
    centre.v[24] = -7;
    centre.v[49] = 2;
    std::vector<uint8_t> px = {1, 1, 1, 0};
    EXPECT_EQ(Filtered(centre, px, 1, 1, 1)[0], 0);
    centre.v[50] = 4;
    EXPECT_EQ(Filtered(centre, px, 1, 1, 1)[0], 1);

    // Storage row 1 reads its own row for rows -2 and -1, not row 0: weight
    // only on matrix row 0 (three rows below) shows it.
    FilterMatrix below{};
    below.v[3] = 1;
    below.v[49] = 1;
    const int w = 1, h = 3;
    std::vector<uint8_t> rows(StrideOf(w) * h);
    rows[0] = 10;
    rows[4] = 20;
    rows[8] = 30;
    got = Filtered(below, rows, w, h, 1);
    EXPECT_EQ(got[0], 10);
    EXPECT_EQ(got[4], 20);
    EXPECT_EQ(got[8], 30);
}

TEST(Convolution, NegativeFilterOnFlatAreas) {
    const ShippedFilter* negative = nullptr;
    for (const ShippedFilter& f : kShippedFilters)
        if (std::strcmp(f.name, "Negative") == 0) negative = &f;
    ASSERT_NE(negative, nullptr);
    const FilterMatrix m =
        scan::MatrixFromParts(negative->weights, negative->divisor, negative->bias);
    const int w = 9, h = 8;
    for (int v : {0, 50, 77, 78, 100, 150, 204, 205, 255}) {
        std::vector<uint8_t> src(StrideOf(w) * h, uint8_t(v));
        const std::vector<uint8_t> got = Filtered(m, src, w, h, 1);
        int want = 410 - 2 * v;
        want = want < 0 ? 0 : want > 255 ? 255 : want;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w * 3; ++x)
                ASSERT_EQ(got[size_t(y) * StrideOf(w) + x], want) << v << " at " << x << "," << y;
    }
}

TEST(Convolution, ShippedFiltersEqualTheModel) {
    std::mt19937 rng(99);
    const int w = 37, h = 23;
    const std::vector<uint8_t> src = RandomPixels(rng, w, h);
    for (const ShippedFilter& f : kShippedFilters) {
        const FilterMatrix m = scan::MatrixFromParts(f.weights, f.divisor, f.bias);
        EXPECT_EQ(Filtered(m, src, w, h, 1), Model(m, src, w, h, StrideOf(w))) << f.name;
    }
    EXPECT_EQ(kShippedFilterCount, 33);
}

// ImageMagick's Correlate over a top-down picture sees the matrix rows
// reversed. It is given the weights / 257 (its 16-bit scale) and a bias of
// 32768, so its 16-bit output is the exact integer sum plus 32768; the
// division, bias and clamp are then the rule's, and only the sum is IM's.
TEST(Convolution, InteriorSumsEqualImageMagick) {
    if (!orvtest::ToolAvailable("convert")) GTEST_SKIP() << "ImageMagick missing";
    std::mt19937 rng(77);
    const int w = 29, h = 21;
    for (int round = 0; round < 3; ++round) {
        FilterMatrix m = RandomMatrix(rng, -2, 2, round * 30);
        orvtest::RgbImage picture(w, h);
        for (uint8_t& b : picture.rgb)
            b = uint8_t(rng());
        const std::string in = orvtest::TempPath("conv_in.ppm");
        const std::string out = orvtest::TempPath("conv_out.ppm");
        ASSERT_TRUE(orvtest::WritePpm(in, picture));
        std::string kernel = "7x7:";
        for (int v = 0; v < 7; ++v)
            for (int u = 0; u < 7; ++u) {
                char cell[48];
                std::snprintf(cell, sizeof cell, "%s%.17g", v || u ? "," : " ",
                              m.v[7 * (6 - v) + u] / 257.0);
                kernel += cell;
            }
        const std::string cmd = orvtest::Magick() + " " + orvtest::HostPath(in) +
                                " -bias 32768 -morphology Correlate '" + kernel + "' -depth 16 " +
                                orvtest::HostPath(out);
        ASSERT_EQ(orvtest::RunTool(cmd), 0) << cmd;
        // The 16-bit samples, read raw (ReadPnm would scale them to 8 bits).
        std::vector<uint8_t> file = orvtest::ReadFileBytes(out);
        const size_t samples = size_t(w) * h * 3 * 2;
        ASSERT_GE(file.size(), samples);
        const uint8_t* raw = file.data() + file.size() - samples;

        // The same picture bottom-up for the filter.
        std::vector<uint8_t> src(StrideOf(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = picture.at(x, h - 1 - y);
                uint8_t* d = &src[size_t(y) * StrideOf(w) + size_t(x) * 3];
                d[0] = p[2];
                d[1] = p[1];
                d[2] = p[0];
            }
        const std::vector<uint8_t> got = Filtered(m, src, w, h, 1);
        for (int y = 3; y < h - 3; ++y)
            for (int x = 3; x < w - 3; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t at = (size_t(h - 1 - y) * w + x) * 3 + size_t(c);
                    const int64_t sum = int64_t(raw[at * 2] << 8 | raw[at * 2 + 1]) - 32768;
                    int64_t v = sum / m.v[49] + m.v[50];
                    v = v < 0 ? 0 : v > 255 ? 255 : v;
                    ASSERT_EQ(got[size_t(y) * StrideOf(w) + size_t(x) * 3 + size_t(2 - c)], v)
                        << "round " << round << " at " << x << "," << y << " channel " << c;
                }
    }
}

TEST(FilterFile, RoundTripAndShortFiles) {
    FilterMatrix m;
    for (int i = 0; i < 51; ++i)
        m.v[i] = (i - 25) * 1000003;
    uint8_t bytes[scan::kFilterFileBytes];
    scan::EncodeFilterFile(m, bytes);
    EXPECT_EQ(bytes[0], uint8_t(m.v[0]));
    EXPECT_EQ(bytes[203], uint8_t(uint32_t(m.v[50]) >> 24));
    FilterMatrix back{};
    EXPECT_EQ(scan::DecodeFilterFile(bytes, sizeof bytes, &back), 51);
    EXPECT_EQ(std::memcmp(back.v, m.v, sizeof m.v), 0);
    // A short file changes only what it holds; a partial value is ignored.
    FilterMatrix keep;
    for (int i = 0; i < 51; ++i)
        keep.v[i] = 7;
    EXPECT_EQ(scan::DecodeFilterFile(bytes, 10, &keep), 2);
    EXPECT_EQ(keep.v[0], m.v[0]);
    EXPECT_EQ(keep.v[1], m.v[1]);
    EXPECT_EQ(keep.v[2], 7);
    EXPECT_EQ(scan::DecodeFilterFile(bytes, 0, &keep), 0);
    // Bytes after the 51st value are not read.
    std::vector<uint8_t> longer(bytes, bytes + sizeof bytes);
    longer.resize(300, 0xFF);
    FilterMatrix fromLonger{};
    EXPECT_EQ(scan::DecodeFilterFile(longer.data(), longer.size(), &fromLonger), 51);
    EXPECT_EQ(std::memcmp(fromLonger.v, m.v, sizeof m.v), 0);
}

TEST(FilterNames, OnlyPlainNamesInTheFolder) {
    struct Case {
        const char* name;
        bool ok;
    };
    const Case cases[] = {
        {"Sharpen", true},   {"My filter 2", true}, {"a.b", true},      {"COM10", true},
        {"console", true},   {"", false},           {"..", false},      {".", false},
        {"..\\x", false},    {"a/b", false},        {"a\\b", false},    {"C:x", false},
        {"x:stream", false}, {"nul", false},        {"NUL.flt", false}, {"com1", false},
        {"Lpt9.txt", false}, {"con", false},        {"aux", false},     {"prn", false},
        {"a?", false},       {"a*", false},         {"a\"", false},     {"a<", false},
        {"a|", false},       {"tab\t", false},      {"end.", false},    {"end ", false},
        {"CONIN$", false}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(scan::IsSafeFilterName(cases[i].name), cases[i].ok)
            << "case " << i << " " << cases[i].name;
    EXPECT_FALSE(scan::IsSafeFilterName(std::string(201, 'a').c_str()));
}

TEST(FilterNames, PathsAreBounded) {
    char path[64];
    ASSERT_TRUE(scan::FilterPath("C:\\Prog", "Edge", path, sizeof path));
    EXPECT_STREQ(path, "C:\\Prog\\Filters\\Edge.flt");
    ASSERT_TRUE(scan::FilterPattern("C:\\Prog", path, sizeof path));
    EXPECT_STREQ(path, "C:\\Prog\\Filters\\*.flt");
    const std::string longDir(60, 'd');
    EXPECT_FALSE(scan::FilterPath(longDir.c_str(), "Edge", path, sizeof path));
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(scan::FilterPattern(longDir.c_str(), path, sizeof path));
}

TEST(FilterNames, CommandsMapToShippedNames) {
    EXPECT_STREQ(scan::ShippedFilterName(50430), "Noise");
    EXPECT_STREQ(scan::ShippedFilterName(50443), "SharpenStrongHard");
    EXPECT_STREQ(scan::ShippedFilterName(50465), "Bluer");
    EXPECT_EQ(scan::ShippedFilterName(50462), nullptr);
    EXPECT_EQ(scan::ShippedFilterName(50480), nullptr);
}

} // namespace
