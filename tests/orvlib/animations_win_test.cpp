// KovAnimations as the editor calls it: the export picks its rules by the
// depth argument, leaves a buffer of another depth alone, and reports equal
// FROM and TO colours with its warning box.
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "msgbox_hook.h"
#include "orvlib.h"
#include "win_dib_fixture.h"

namespace {

struct Picture {
    HGLOBAL info;
    std::vector<BYTE> pixels;
    Picture(int w, int h, int bits) : info(orvtest::NewInfo(w, h, bits)) {
        pixels.assign(orvtest::Read(info).h.biSizeImage, 0);
    }
    ~Picture() { GlobalFree(info); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

BYTE* Call(Picture& p, BYTE depth, BYTE effects, COLORREF from, COLORREF to, BYTE fromIndex,
           BYTE toIndex) {
    return KovAnimations(p.info, depth, p.pixels.data(), 0, 2, 7, 0, fromIndex, toIndex, 1, 1, 1,
                         RGB(255, 0, 0), RGB(0, 0, 0), from, to, effects, nullptr, nullptr,
                         nullptr);
}

TEST(KovAnimations, SweepsA24BitPictureFromLeftToRight) {
    Picture p(3, 1, 24);
    BYTE* result = Call(p, 24, 1, RGB(0, 0, 0), RGB(2, 2, 2), 0, 0);
    EXPECT_EQ(result, p.pixels.data());
    // 3 columns over 2 steps, ratio 1.5: a first round that paints nothing,
    // then columns 0 and 1 in (1, 1, 1) and column 2 in (2, 2, 2).
    EXPECT_EQ(p.pixels[0], 1);
    EXPECT_EQ(p.pixels[3], 1);
    EXPECT_EQ(p.pixels[6], 2);
}

TEST(KovAnimations, ABufferOfAnotherDepthIsLeftAlone) {
    Picture p(4, 2, 8);
    const std::vector<BYTE> before = p.pixels;
    Call(p, 24, 1, RGB(0, 0, 0), RGB(9, 9, 9), 0, 5);
    EXPECT_EQ(p.pixels, before);
}

TEST(KovAnimations, EqualColoursShowTheWarning) {
    Picture p(4, 2, 8);
    p.pixels[5] = 3;
    const std::vector<BYTE> before = p.pixels;
    orvtest::ExpectMessageBox(IDOK);
    Call(p, 8, 1, 0, 0, 4, 4);
    const auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "FROM color and TO color are the same");
    EXPECT_EQ(p.pixels, before);
}

} // namespace
