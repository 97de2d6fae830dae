// The flood fill when its work list cannot grow: it says so instead of
// throwing, since it runs under a DLL export, and a later fill works. This
// program's operator new refuses large blocks on request, as a 32-bit
// process's full address space does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fill.h"
#include "orv/imagesize.h"
#include "small_blocks_only.h"

namespace {

// A comb: a full top row and below it one-pixel teeth between one-pixel
// gaps. Filling from the top row finds every tooth at once, so the work
// list must hold thousands of runs (at least 8 bytes each: far above the
// limit the test sets).
struct Comb {
    static constexpr int kWidth = 16000, kHeight = 3;
    std::vector<uint8_t> pixels;
    orvlib::PaintTarget t;

    explicit Comb(int bits) {
        const uint64_t row = orv::RowBytes64(kWidth, bits);
        pixels.assign(size_t(row * kHeight), 0);
        const int b = bits / 8;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (y == 0 || x % 2 == 0)
                    for (int k = 0; k < b; ++k)
                        pixels[size_t(row * (kHeight - 1 - y)) + size_t(x * b + k)] = 200;
        EXPECT_TRUE(
            orvlib::MakePaintTarget(pixels.data(), kWidth, kHeight, bits, pixels.size(), &t));
    }
    // Whether every pixel of the comb has the first byte of the fill.
    bool Filled(uint8_t first) const {
        const int b = t.bits / 8;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; x += 2 - (y == 0))
                if (pixels[size_t(t.rowBytes * (kHeight - 1 - y)) + size_t(x * b)] != first)
                    return false;
        return true;
    }
};

TEST(FloodFill, WorkListThatCannotGrowGivesNoMemoryAndALaterFillWorks) {
    const uint8_t fill[3] = {7, 8, 9};
    for (int bits : {8, 24})
        for (int style : {0, 1}) {
            Comb comb(bits);
            const std::vector<uint8_t> before = comb.pixels;
            {
                SmallBlocksOnly limit(16 * 1024);
                EXPECT_EQ(orvlib::FloodFill(comb.t, 5, 0, fill, style), orvlib::kFillNoMemory)
                    << bits << " bits, style " << style;
                // A small region (a gap between two teeth) still fills
                // under the same limit.
                EXPECT_EQ(orvlib::FloodFill(comb.t, 1, 1, fill, style), orvlib::kFillDone)
                    << bits << " bits, style " << style;
                EXPECT_EQ(comb.pixels[size_t(comb.t.rowBytes) + size_t(bits / 8)], 7);
            }
            comb.pixels = before;
            EXPECT_EQ(orvlib::FloodFill(comb.t, 5, 0, fill, style), orvlib::kFillDone)
                << bits << " bits, style " << style;
            EXPECT_TRUE(comb.Filled(7)) << bits << " bits, style " << style;
        }
}

} // namespace
