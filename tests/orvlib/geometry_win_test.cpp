/*
 * Checks ResizeBM and obrniImage, which take a picture as a global memory handle holding its
 * header and a separate pixel buffer. A successful resize or quarter turn returns a new buffer and
 * rewrites the header behind the handle, so the tests check both; mirrors return the buffer they
 * were given. Pixel values encode their position, which lets the expected bytes be worked out by
 * hand. Callbacks write to the shared progress log, cleared before each call whose steps are
 * checked.
 */
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orv/dibtypes.h"
#include "orv/pixbuf.h"
#include "orvlib.h"
#include "progress_log.h"
#include "win_dib_fixture.h"

namespace {

using orvtest::LogBegin;
using orvtest::LogEnd;
using orvtest::LogStep;
using orvtest::progressLog;

// The destructor frees only the header block. Tests whose calls fail release the pixels
// themselves; those that get a new buffer release that one.
struct Image {
    HGLOBAL info = nullptr;
    BYTE* pixels = nullptr;
    Image(int w, int h, int bits) {
        info = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(orv::InfoBlock));
        auto* b = static_cast<orv::InfoBlock*>(GlobalLock(info));
        b->h.biSize = 40;
        b->h.biWidth = w;
        b->h.biHeight = h;
        b->h.biPlanes = 1;
        b->h.biBitCount = WORD(bits);
        // This field and biClrImportant start nonzero so that the resize test can see them set to
        // 0.
        b->h.biXPelsPerMeter = 2835;
        b->h.biClrImportant = 3;
        b->h.biSizeImage = DWORD(Row(w, bits) * h);
        GlobalUnlock(info);
        pixels = orv::PixAlloc(b->h.biSizeImage);
        // Each byte is row * 16 + its offset in the row, cut to 8 bits: 35 means row 2, byte 3.
        // Values are unique only while a row has at most 16 bytes and there are at most 16 rows.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w * bits / 8; ++x)
                pixels[y * Row(w, bits) + x] = BYTE(y * 16 + x);
    }
    ~Image() { GlobalFree(info); }
    static int Row(int w, int bits) { return ((w * bits + 31) / 32) * 4; }
    orv::DibHeader Header() const { return orvtest::Read(info).h; }
};

TEST(ResizeBM, TakesTheColumnsAndRowsOfTheRatio) {
    // 4 -> 2 takes columns 1 and 3; 3 -> 7 rows 0 0 1 1 2 2 2 (8-bit).
    Image img(4, 3, 8);
    progressLog.clear();
    BYTE* out = ResizeBM(2, 7, img.info, img.pixels, LogBegin, LogStep, LogEnd);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(progressLog, "B2 ss E B7 sssssss E ");
    // The header is read again through the handle, as the call changes it there. Two 8-bit pixels
    // pad to 4 bytes, and seven rows give 28.
    orv::DibHeader h = img.Header();
    EXPECT_EQ(h.biWidth, 2);
    EXPECT_EQ(h.biHeight, 7);
    EXPECT_EQ(h.biSizeImage, 28u);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biXPelsPerMeter, 0);
    EXPECT_EQ(h.biClrImportant, 0u);
    const int rows[] = {0, 0, 1, 1, 2, 2, 2};
    // Row 4 comes from old row 2, so its two pixels are 33 and 35: columns 1 and 3.
    for (int y = 0; y < 7; ++y) {
        EXPECT_EQ(out[y * 4], rows[y] * 16 + 1) << y;
        EXPECT_EQ(out[y * 4 + 1], rows[y] * 16 + 3) << y;
    }
    orv::PixFree(out, 28);
}

TEST(ResizeBM, HalfHeightSkipsTheHorizontalPass) {
    Image img(100, 100, 24);
    progressLog.clear();
    BYTE* out = ResizeBM(100, 50, img.info, img.pixels, LogBegin, LogStep, LogEnd);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(progressLog, " E B50 " + std::string(50, 's') + " E ");
    // The expected value wraps like the fill does: y = 8 takes old row 17, and 17 * 16 = 272
    // becomes 16.
    for (int y = 0; y < 50; ++y)
        EXPECT_EQ(out[y * 300], BYTE((2 * y + 1) * 16)) << y;
    orv::PixFree(out, 300 * 50);
}

// A refusal must leave no trace: null result, no callbacks, and the same header and pixels. One
// image serves all the rows, so a change made by one would show.
TEST(ResizeBM, RefusesSizesAndLeavesTheImage) {
    const int sizes[][2] = {{0, 5}, {5, 0}, {40000, 5}, {5, 40000}, {32768, 1}, {-2, 5}};
    Image img(6, 5, 24);
    orv::DibHeader before = img.Header();
    std::vector<BYTE> pixels(img.pixels, img.pixels + before.biSizeImage);
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
        progressLog.clear();
        EXPECT_EQ(
            ResizeBM(sizes[i][0], sizes[i][1], img.info, img.pixels, LogBegin, LogStep, LogEnd),
            nullptr)
            << "row " << i;
        EXPECT_EQ(progressLog, "") << "row " << i;
        orv::DibHeader after = img.Header();
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "row " << i;
        EXPECT_EQ(std::vector<BYTE>(img.pixels, img.pixels + before.biSizeImage), pixels);
    }
    // An image of width 0 has no ratio to resize by.
    auto* b = static_cast<orv::DibHeader*>(GlobalLock(img.info));
    b->biWidth = 0;
    GlobalUnlock(img.info);
    EXPECT_EQ(ResizeBM(5, 5, img.info, img.pixels, LogBegin, LogStep, LogEnd), nullptr);
    EXPECT_EQ(ResizeBM(5, 5, nullptr, img.pixels, LogBegin, LogStep, LogEnd), nullptr);
    // The refused calls have left the buffer with the test. Its size comes from the header copy
    // saved at the start.
    orv::PixFree(img.pixels, before.biSizeImage);
}

TEST(ObrniImage, MirrorsInPlaceAndTurnsIntoANewBuffer) {
    Image img(3, 2, 8); // bottom row 0 1 2, top row 16 17 18
    // Operation 0 exchanges the rows and 1 reverses each row, both in the same buffer; 2 is the
    // quarter turn.
    EXPECT_EQ(obrniImage(img.info, img.pixels, 0, LogBegin, LogStep, LogEnd), img.pixels);
    EXPECT_EQ(img.pixels[0], 16);
    EXPECT_EQ(img.pixels[4], 0);
    EXPECT_EQ(obrniImage(img.info, img.pixels, 1, LogBegin, LogStep, LogEnd), img.pixels);
    EXPECT_EQ(img.pixels[0], 18);
    EXPECT_EQ(img.pixels[6], 0);
    // Now bottom row 18 17 16, top row 2 1 0. A quarter turn anticlockwise
    // makes the right column the top row: 0 16 (top to bottom of the column).
    progressLog.clear();
    BYTE* turned = obrniImage(img.info, img.pixels, 2, LogBegin, LogStep, LogEnd);
    ASSERT_NE(turned, nullptr);
    ASSERT_NE(turned, img.pixels);
    // The steps count the old height, 2, not the new height, 3.
    EXPECT_EQ(progressLog, "B2 ss E ");
    orv::DibHeader h = img.Header();
    EXPECT_EQ(h.biWidth, 2);
    EXPECT_EQ(h.biHeight, 3);
    EXPECT_EQ(h.biSizeImage, 12u);
    EXPECT_EQ(turned[8], 0);
    EXPECT_EQ(turned[9], 16);
    // Buffer row 0 is the bottom one, the old left column read downwards: 2 18.
    EXPECT_EQ(turned[0], 2);
    EXPECT_EQ(turned[1], 18);
    orv::PixFree(turned, 12);
}

// The failures differ: without a header handle the caller gets its own pixel pointer back, while a
// height of 0 gives null for a mirror and a turn alike.
TEST(ObrniImage, FailureResults) {
    Image img(3, 2, 24);
    EXPECT_EQ(obrniImage(nullptr, img.pixels, 2, LogBegin, LogStep, LogEnd), img.pixels);
    auto* b = static_cast<orv::DibHeader*>(GlobalLock(img.info));
    b->biHeight = 0;
    GlobalUnlock(img.info);
    EXPECT_EQ(obrniImage(img.info, img.pixels, 0, LogBegin, LogStep, LogEnd), nullptr);
    EXPECT_EQ(obrniImage(img.info, img.pixels, 2, LogBegin, LogStep, LogEnd), nullptr);
    // Two rows of 12 bytes, the size allocated before the height was set to 0.
    orv::PixFree(img.pixels, 24);
}

} // namespace
