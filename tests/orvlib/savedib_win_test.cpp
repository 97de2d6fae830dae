// SaveDIB through the real export: files that ImageMagick and netpbm decode
// pixel-exactly after the editor's narrow-then-save sequence, the file
// layout, and failed saves that leave the old file as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image_util.h"
#include "oracle.h"
#include "orv/bytes.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"
#include "orvlib.h"
#include "progress_log.h"
#include "win_dib_fixture.h"

namespace {

// A document image: info block handle plus pixel buffer.
struct Doc {
    // The handle stays the same for the life of the Doc, while pixels may be replaced by the
    // buffer that changeBits returns.
    HGLOBAL info = nullptr;
    BYTE* pixels = nullptr;

    Doc(int w, int h, int bits) {
        info = orvtest::NewInfo(w, h, bits);
        // The buffer size comes from the header that NewInfo filled in, so the block has to exist
        // first.
        pixels = orv::PixAlloc(copy().h.biSizeImage);
    }
    // The size is read from the block at the end and not remembered from construction, because
    // changeBits can leave the Doc with a buffer of another size. biSizeImage must therefore
    // always match the current buffer, and it has to be read before the block is freed.
    ~Doc() {
        orv::InfoBlock* b = lock();
        uint32_t bytes = b->h.biSizeImage;
        unlock();
        orv::PixFree(pixels, bytes);
        GlobalFree(info);
    }
    // Each lock needs a matching unlock, and the pointer must not be used after it.
    orv::InfoBlock* lock() { return static_cast<orv::InfoBlock*>(GlobalLock(info)); }
    void unlock() { GlobalUnlock(info); }
    orv::InfoBlock copy() { return orvtest::Read(info); }
};

// At 8 bits colours must be above 0, since it is the divisor for the indices. At 24 bits it is not
// used, and callers pass 0.
void Paint(Doc& doc, int colours) {
    orv::InfoBlock* b = doc.lock();
    const int w = b->h.biWidth, h = b->h.biHeight, bits = b->h.biBitCount;
    // The factors 53, 29 and 17 are odd, so each channel takes 256 different values modulo 256.
    // Entry 0 is blue 7, green 200, red 255 and entry 1 is 60, 229, 238, so any wrong index shows
    // up as a wrong colour.
    for (int i = 0; i < 256; ++i)
        b->colors[i] = {uint8_t(i * 53 + 7), uint8_t(i * 29 + 200), uint8_t(255 - i * 17), 0};
    const uint64_t stride = orv::RowBytes64(w, bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = doc.pixels + stride * y;
            // The remainder keeps each index below colours. With 16 colours the values fit in 4
            // bits, so narrowing loses nothing.
            if (bits == 8)
                p[x] = BYTE((x * 3 + y * 7 + x * y) % colours);
            else
                p[3 * x] = BYTE(x * 31 + y), p[3 * x + 1] = BYTE(y * 67),
                      p[3 * x + 2] = BYTE(x ^ y * 9);
        }
    doc.unlock();
}

using orvtest::begins;
using orvtest::CountBegin;
using orvtest::CountEnd;
using orvtest::CountStep;
using orvtest::ends;
using orvtest::steps;

TEST(SaveDIB, NarrowThenSaveDecodesExactly) {
    struct Case {
        int bits, width, height;
    } cases[] = {{1, 13, 4}, {1, 33, 2}, {4, 9, 3},  {4, 2, 2},
                 {8, 3, 2},  {8, 31, 7}, {24, 5, 3}, {24, 2, 6}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        // Images of 1 and 4 bits start out at 8 bits, one byte per pixel, and are narrowed just
        // before the save.
        Doc doc(c.width, c.height, c.bits == 24 ? 24 : 8);
        // The shift gives the number of colours the target depth can hold: 2 for 1 bit, 16 for 4
        // bits and 256 for 8 bits.
        Paint(doc, c.bits == 24 ? 0 : 1 << c.bits);
        const orv::InfoBlock start = doc.copy();
        // The expected picture is taken before narrowing, so a mistake in changeBits cannot also
        // slip into the reference.
        const orvtest::RgbImage expect = orvtest::FromDib(start, doc.pixels);
        const uint64_t wideBytes = start.h.biSizeImage;
        const std::vector<BYTE> indices(doc.pixels, doc.pixels + wideBytes);
        if (c.bits < 8) {
            BYTE* narrow = changeBits(doc.info, doc.pixels, 8, BYTE(c.bits), 1);
            ASSERT_NE(narrow, nullptr) << "row " << i;
            // The returned buffer has to be stored at once, because SaveDIB and the destructor
            // both work from doc.pixels.
            doc.pixels = narrow;
        }
        std::string path = orvtest::TempPath("save" + std::to_string(i) + ".bmp");
        // The counters are shared by all rows, so each row has to start them from zero.
        begins = steps = ends = 0;
        ASSERT_EQ(SaveDIB(path.c_str(), doc.info, doc.pixels, CountBegin, CountStep, CountEnd), 1)
            << "row " << i;
        EXPECT_EQ(begins, 1);
        EXPECT_EQ(steps, 0); // four steps for the four announced
        EXPECT_EQ(ends, 1);
        // Two independent decoders read the file, so a layout that only one of them tolerates
        // still fails. Only ImageMagick needs arguments to make it write 8-bit PPM to standard
        // output.
        for (const std::string& tool : {orvtest::Magick(), std::string("bmptopnm")}) {
            orvtest::RgbImage got;
            ASSERT_TRUE(
                orvtest::DecodeWith(tool, path, &got, tool == "bmptopnm" ? "" : "-depth 8 ppm:-"))
                << tool << " row " << i;
            EXPECT_EQ(orvtest::FirstDifference(got, expect), "") << tool << " row " << i;
        }
        if (c.bits < 8) { // and widened back, the document is as it was
            BYTE* wide = changeBits(doc.info, doc.pixels, BYTE(c.bits), 8, 1);
            ASSERT_NE(wide, nullptr);
            doc.pixels = wide;
            // Compares all wideBytes bytes, so the padding at the row ends has to come back as
            // well as the indices.
            EXPECT_EQ(std::vector<BYTE>(wide, wide + wideBytes), indices) << "row " << i;
            EXPECT_EQ(doc.copy().h.biBitCount, 8);
        }
        DeleteFileA(path.c_str());
    }
}

TEST(SaveDIB, ThreeByTwoLayout) {
    Doc doc(3, 2, 8);
    Paint(doc, 256);
    std::string path = orvtest::TempPath("three.bmp");
    ASSERT_EQ(SaveDIB(path.c_str(), doc.info, doc.pixels, nullptr, nullptr, nullptr), 1);
    std::vector<uint8_t> file = orvtest::ReadFileBytes(path);
    // 1078 is 14 bytes of file header, 40 of info header and 256 table entries of 4 bytes. A row
    // of 3 pixels is padded to 4 bytes, so two rows add 8, which makes 1086.
    ASSERT_EQ(file.size(), 1078u + 8u);
    // In a BMP file, offset 10 holds the start of the pixels and offset 2 the size of the whole
    // file.
    EXPECT_EQ(orv::LoadLE32(&file[10]), 1078u);
    EXPECT_EQ(orv::LoadLE32(&file[2]), 1086u);

    Doc deep(3, 2, 24);
    Paint(deep, 0);
    ASSERT_EQ(SaveDIB(path.c_str(), deep.info, deep.pixels, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(deep.copy().h.biClrUsed, 0u); // set in the caller's block
    file = orvtest::ReadFileBytes(path);
    // Three pixels take 9 bytes, padded to 12, so two rows add 24.
    ASSERT_EQ(file.size(), 1078u + 24u); // a 24-bit file still carries the full table
    EXPECT_EQ(orv::LoadLE32(&file[10]), 1078u);
    DeleteFileA(path.c_str());
}

TEST(SaveDIB, FailuresReturnZeroAndKeepTheOldFile) {
    Doc doc(8, 8, 24);
    Paint(doc, 0);
    EXPECT_EQ(SaveDIB(orvtest::TempPath("missing-folder\\x.bmp").c_str(), doc.info, doc.pixels,
                      nullptr, nullptr, nullptr),
              0);

    const std::string path = orvtest::TempPath("old.bmp");
    const std::vector<uint8_t> old = {'k', 'e', 'e', 'p', ' ', 'm', 'e'};
    ASSERT_TRUE(orvtest::WriteFileBytes(path, old));
    // Missing pixels and a missing info block are tried separately, with the old file read after
    // each call, so a failure points at the call that caused it.
    EXPECT_EQ(SaveDIB(path.c_str(), doc.info, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(orvtest::ReadFileBytes(path), old);
    EXPECT_EQ(SaveDIB(path.c_str(), nullptr, doc.pixels, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(orvtest::ReadFileBytes(path), old);

    // A header that is not a 40-byte info header is refused before any writing.
    orv::InfoBlock* b = doc.lock();
    b->h.biSize = 12;
    doc.unlock();
    EXPECT_EQ(SaveDIB(path.c_str(), doc.info, doc.pixels, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(orvtest::ReadFileBytes(path), old);
    b = doc.lock();
    // The size has to be put back, or the saves below would be refused for their header and never
    // reach the target file.
    b->h.biSize = 40;
    doc.unlock();

    // A target held open by another program cannot be replaced: the save
    // fails as a whole and the old file keeps its bytes.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // The handle shares reading only, which blocks replacing the file until CloseHandle.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SaveDIB(path.c_str(), doc.info, doc.pixels, nullptr, nullptr, nullptr), 0);
    CloseHandle(held);
    EXPECT_EQ(orvtest::ReadFileBytes(path), old);

    // Nor can a folder; no temporary file is left beside it.
    const std::string folder = orvtest::TempPath("folder.bmp");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    EXPECT_EQ(SaveDIB(folder.c_str(), doc.info, doc.pixels, nullptr, nullptr, nullptr), 0);
    WIN32_FIND_DATAA found;
    // Temporary files are named "~<hex digits>.tmp" in the target's folder.
    const std::string dir = folder.substr(0, folder.find_last_of("/\\") + 1);
    HANDLE search = FindFirstFileA((dir + "~*.tmp").c_str(), &found);
    // Finding nothing is the wanted result; the name is printed only if a leftover file was found.
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    EXPECT_TRUE(RemoveDirectoryA(folder.c_str()));

    // The same document and path now succeed, which shows that the refusals came from the target
    // and left the document usable. Eight pixels take 24 bytes, which need no padding, so the file
    // has 1078 + 192 bytes.
    EXPECT_EQ(SaveDIB(path.c_str(), doc.info, doc.pixels, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(orvtest::ReadFileBytes(path).size(), 1078u + 8u * 24u);
    DeleteFileA(path.c_str());
}

} // namespace
