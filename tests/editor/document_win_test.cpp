/*
 * Drives the editor's document calls and checks what they leave in the shared gDocument: the
 * header block, pixels, display palette, title and modified flag. A test usually fills in the
 * new-image settings, calls CreateNewImage, then reads the result back, locking the header block
 * to look inside; the last test goes through OpenImageFile instead and follows one pixel buffer
 * from picture to picture. Because gDocument outlives a test, each one starts in a fresh program
 * directory and frees its image before it ends.
 */
#include <windows.h>

#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "editor_test_util.h"
#include "fileio/fileio.h"
#include "imageio/codec_link.h"
#include "imageio/formats_core.h"
#include "msgbox_hook.h"
#include "ui/ids.h"
#include "ui/ui.h"
#include "view/imagewin.h"

namespace {

// Holds the lock for the life of the object, so the pointer in block must not be kept beyond it.
// If GlobalLock fails, block is null and the destructor skips the unlock. A copy would unlock a
// second time.
struct Locked {
    HGLOBAL handle;
    orv::InfoBlock* block;
    explicit Locked(HGLOBAL h) : handle(h), block(static_cast<orv::InfoBlock*>(GlobalLock(h))) {}
    ~Locked() {
        if (block) GlobalUnlock(handle);
    }
};

bool AllZero(const BYTE* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

// The reserved byte is left out of the comparison.
bool SameColour(const orv::RgbQuad& q, int r, int g, int b) {
    return q.rgbRed == r && q.rgbGreen == g && q.rgbBlue == b;
}

// Stores the settings that CreateNewImage reads; nothing is created yet. The empty default also
// wipes a palette path left by an earlier test, and lstrcpynA cuts a long path to the field and
// terminates it. paletteFileType is not touched, so a test that needs it sets it itself.
void NewImage(int width, int height, int choice, const char* paletteFile = "") {
    gDocument.newImage.width = width;
    gDocument.newImage.height = height;
    gDocument.newImage.depthChoice = choice;
    lstrcpynA(gDocument.newImage.paletteFile, paletteFile, sizeof gDocument.newImage.paletteFile);
}

TEST(Document, CreateNewImageAtEachDepth) {
    std::string dir = edtest::UseFreshProgramDirectory("newimage");
    const struct {
        int choice;
        int logical;
        WORD bits;
        DWORD colours;
        bool palette; // a display palette is made
    } cases[] = {{1, 1, 8, 2, false},
                 {4, 4, 8, 16, false},
                 {8, 8, 8, 256, true},
                 {9, 8, 8, 256, false},
                 {24, 24, 24, 256, true}};
    // Each successful creation uses up one number, so starting from 1 makes row 0 expect number 1
    // and row 4 number 5 in the file name.
    gDocument.untitledCounter = 1;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        NewImage(37, 5, cases[i].choice);
        ASSERT_EQ(CreateNewImage(), 1) << "row " << i;
        ASSERT_TRUE(gDocument.image.info && gDocument.image.pixels) << "row " << i;
        EXPECT_EQ(gDocument.image.logicalDepth, cases[i].logical) << "row " << i;
        EXPECT_EQ(gDocument.image.width, 37) << "row " << i;
        EXPECT_EQ(gDocument.image.height, 5) << "row " << i;
        EXPECT_EQ(gDocument.fileType, 0) << "row " << i;
        EXPECT_EQ(gDocument.displayPalette != nullptr, cases[i].palette) << "row " << i;
        EXPECT_EQ(std::string(gDocument.filePath),
                  dir + "\\Untiled" + std::to_string(i + 1) + ".bmp")
            << "row " << i;
        Locked info(gDocument.image.info);
        ASSERT_TRUE(info.block) << "row " << i;
        // 1064 is the 40-byte header plus 256 entries of 4 bytes: the block has room for a full
        // table even when biClrUsed is 2 or 16.
        EXPECT_EQ(GlobalSize(gDocument.image.info), 1064u) << "row " << i;
        const orv::DibHeader& h = info.block->h;
        EXPECT_EQ(h.biBitCount, cases[i].bits) << "row " << i;
        EXPECT_EQ(h.biClrUsed, cases[i].colours) << "row " << i;
        EXPECT_EQ(h.biSizeImage, RowBytes(37, cases[i].bits) * 5) << "row " << i;
        // At 8 bits a 37-pixel row pads to 40 bytes, so the image is 200 bytes. The check reads 6
        // bytes further, so the buffer must be at least that much longer than biSizeImage, and
        // zeroed there too.
        EXPECT_TRUE(AllZero(gDocument.image.pixels, h.biSizeImage + 6)) << "row " << i;
        const orv::RgbQuad* t = info.block->colors;
        switch (cases[i].choice) {
        case 1:
            EXPECT_TRUE(SameColour(t[0], 0, 0, 0) && SameColour(t[1], 255, 255, 255));
            break;
        case 9:
            for (int c = 0; c < 256; ++c)
                ASSERT_TRUE(SameColour(t[c], c, c, c)) << c;
            break;
        case 4: {
            // The display's halftone palette: black, white and colours between.
            std::set<DWORD> distinct;
            for (int c = 0; c < 16; ++c)
                distinct.insert(t[c].rgbRed | t[c].rgbGreen << 8 | t[c].rgbBlue << 16);
            // The exact colours come from the display, so the test asks just for variety: more
            // than 8 different values among the 16, which a blank or two-colour table would fail.
            EXPECT_GT(distinct.size(), 8u);
            break;
        }
        // Entry 200, for example, is red 0, green 32, blue 192: 200 % 8 is 0, 25 % 8 is 1 and 200
        // / 64 is 3.
        default:
            // The fixed 3-3-2 palette, in the table even at 24 bits.
            for (int c = 0; c < 256; ++c)
                ASSERT_TRUE(SameColour(t[c], (c % 8) * 32, ((c / 8) % 8) * 32, (c / 64) * 64))
                    << "row " << i << " entry " << c;
        }
    }
    FreeImage(1);
}

// With a palette file named, the colours come from the file and no display palette is made, even
// for choice 8, which makes one otherwise.
TEST(Document, NewImageWithPaletteFile) {
    edtest::UseFreshProgramDirectory("palettefile");
    std::string pal = orvtest::SourcePath("tests/orvlib/data/vga16.kpb");
    gDocument.newImage.paletteFileType = 1;
    const int choices[] = {4, 8};
    for (int choice : choices) {
        NewImage(8, 2, choice, pal.c_str());
        ASSERT_EQ(CreateNewImage(), 1) << choice;
        EXPECT_EQ(gDocument.image.logicalDepth, choice) << choice;
        EXPECT_EQ(gDocument.displayPalette, nullptr) << choice;
        Locked info(gDocument.image.info);
        EXPECT_TRUE(SameColour(info.block->colors[1], 128, 0, 0)) << choice;
        EXPECT_TRUE(SameColour(info.block->colors[15], 255, 255, 255)) << choice;
    }
    // 24 bits takes no palette file and forgets it.
    NewImage(8, 2, 24, pal.c_str());
    ASSERT_EQ(CreateNewImage(), 1);
    EXPECT_STREQ(gDocument.newImage.paletteFile, "");
    FreeImage(1);
}

// The argument decides what happens to the display palette: 0 leaves it in place, 1 removes it as
// well. The image goes either way.
TEST(Document, FreeImageLeavesNoImage) {
    edtest::UseFreshProgramDirectory("free");
    NewImage(16, 16, 8);
    ASSERT_EQ(CreateNewImage(), 1);
    ASSERT_TRUE(gDocument.displayPalette);
    // The clipboard paste keeps the display palette.
    FreeImage(0);
    EXPECT_EQ(gDocument.image.info, nullptr);
    EXPECT_EQ(gDocument.image.pixels, nullptr);
    EXPECT_NE(gDocument.displayPalette, nullptr);
    FreeImage(1);
    EXPECT_EQ(gDocument.displayPalette, nullptr);
    FreeImage(1); // nothing left to free
    EXPECT_EQ(gDocument.image.info, nullptr);
}

// No image, nothing to save: once the image is freed, Exit or Open must
// not ask to save what is not there.
TEST(Document, FreeImageLeavesNothingToSave) {
    edtest::UseFreshProgramDirectory("nothing");
    NewImage(4, 4, 8);
    ASSERT_EQ(CreateNewImage(), 1);
    SetModified(true);
    FreeImage(1);
    EXPECT_EQ(gDocument.modified, 0);
}

// The cases cover a zero width, a height one over the limit and a depth that is not offered.
// Comparing the handle shows that the fields are checked before the current image is given up.
TEST(Document, CreateNewImageRefusesUnusableFieldsAndKeepsTheImage) {
    edtest::UseFreshProgramDirectory("refuse");
    NewImage(10, 10, 8);
    ASSERT_EQ(CreateNewImage(), 1);
    HGLOBAL info = gDocument.image.info;
    const int bad[][3] = {{0, 10, 8}, {10, 8193, 8}, {10, 10, 2}};
    for (auto& b : bad) {
        NewImage(b[0], b[1], b[2]);
        EXPECT_EQ(CreateNewImage(), 0);
        EXPECT_EQ(gDocument.image.info, info);
    }
    FreeImage(1);
}

// Choice 9 starts without a display palette, so the one found after the first call was built from
// the grey table. The call with 100 goes the other way and changes the image's own table: entry 7
// turns from grey 7 into the 3-3-2 colour 224, 0, 0.
TEST(Document, RebuildDisplayPaletteFromTheImage) {
    edtest::UseFreshProgramDirectory("rebuild");
    NewImage(8, 8, 9);
    ASSERT_EQ(CreateNewImage(), 1);
    ASSERT_EQ(gDocument.displayPalette, nullptr);
    RebuildDisplayPalette(0);
    ASSERT_TRUE(gDocument.displayPalette);
    PALETTEENTRY e[256];
    ASSERT_EQ(GetPaletteEntries(gDocument.displayPalette, 0, 256, e), 256u);
    EXPECT_TRUE(e[200].peRed == 200 && e[200].peGreen == 200 && e[200].peBlue == 200);
    // An 8-bit image keeps its own table.
    {
        Locked info(gDocument.image.info);
        EXPECT_TRUE(SameColour(info.block->colors[7], 7, 7, 7));
    }
    RebuildDisplayPalette(100);
    Locked info(gDocument.image.info);
    EXPECT_TRUE(SameColour(info.block->colors[7], 224, 0, 0));
    FreeImage(1);
}

TEST(Document, ANewImageTitlesAndAsksForTheFit) {
    edtest::UseFreshProgramDirectory("adopt");
    HWND main = edtest::CreateStandInMainWindow();
    UiSetMainWindow(main);
    NewImage(20, 10, 24);
    ASSERT_EQ(CreateNewImage(), 1);
    SetTitleName("old");
    SetZoomLevel(20);
    // The first creation has sent its own notices by now. Clearing them leaves those of the second
    // to be counted.
    edtest::Received().clear();
    ASSERT_EQ(CreateNewImage(), 1);
    EXPECT_STREQ(gDocument.titleName, gDocument.filePath);
    EXPECT_EQ(gView.level, scan::kZoomOneToOne);
    EXPECT_EQ(gView.anchorX, 0);
    EXPECT_EQ(gView.anchorY, 0);
    // One fit and layout (the undo pages' own notice may come with it).
    int fits = 0;
    for (const auto& m : edtest::Received())
        fits += m.message == kMsgImageReplaced;
    EXPECT_EQ(fits, 1);
    // The window is taken out of use before it is destroyed, so later calls such as FreeImage are
    // not left with a dead handle.
    UiSetMainWindow(nullptr);
    DestroyWindow(main);
    FreeImage(1);
}

} // namespace

namespace {

// A P6 file of a pattern that differs in every pixel of every row.
std::string PatternPpm(const std::string& name, int width, int height, int seed) {
    // The sums wrap at 256. A different seed shifts every byte by a multiple of 31, so seeds 1 and
    // 2 give pictures that differ in each byte and cannot pass for one another.
    std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                bytes += char(uint8_t(x * 7 + y * 13 + c * 50 + seed * 31 + x * y));
    const std::string path = orvtest::TempPath(name);
    orvtest::WriteFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return path;
}

// Returns a copy, since the document's buffer is reused or released by later opens.
std::vector<BYTE> DocumentPixels() {
    const uint32_t bytes = ImagePixelBytes(gDocument.image);
    return std::vector<BYTE>(gDocument.image.pixels, gDocument.image.pixels + bytes);
}

} // namespace

// Open decodes a PPM, PNG or JPEG file into the buffer of the image freed
// last (kept after the open before), even when that buffer holds garbage, and
// the picture is the one a fresh open gives. The buffer goes when asked.
TEST(Document, OpenDecodesIntoTheBufferOfTheImageFreedLast) {
    edtest::UseFreshProgramDirectory("sparepixels");
    const std::string ppm = PatternPpm("spare-a.ppm", 37, 21, 1);
    const std::string other = PatternPpm("spare-b.ppm", 37, 21, 2);
    ASSERT_EQ(OpenImageFile(ppm.c_str(), scan::kFormatPpm), 1);
    const std::string png = orvtest::TempPath("spare-a.png");
    const std::string jpeg = orvtest::TempPath("spare-a.jpg");
    // The PNG and JPEG files are made from the opened PPM. JPEG loses detail, so each file is
    // later compared with a fresh open of itself, not with the PPM.
    ASSERT_EQ(PNGSave(png.c_str(), gDocument.image.info, gDocument.image.pixels, 6, 0), 1);
    ASSERT_EQ(JPEGSave(jpeg.c_str(), gDocument.image.info, gDocument.image.pixels, 90, 0), 1);
    const struct {
        const std::string* file;
        int code;
    } cases[] = {{&ppm, scan::kFormatPpm}, {&png, scan::kFormatPng}, {&jpeg, scan::kFormatJpeg}};
    for (const auto& c : cases) {
        // A fresh open (the slot emptied first) gives the expected picture.
        ReleaseSparePixels();
        ASSERT_EQ(OpenImageFile(c.file->c_str(), c.code), 1) << c.code;
        const std::vector<BYTE> expected = DocumentPixels();
        // Remembers the address only. Opening the other picture makes this buffer the spare one,
        // and the open after that must pick it up again.
        BYTE* freed = gDocument.image.pixels;
        // Another picture of the same size: the first one's buffer is kept.
        ASSERT_EQ(OpenImageFile(other.c_str(), scan::kFormatPpm), 1) << c.code;
        // The document no longer shows this buffer, but the spare slot still holds it, which is
        // what makes the write valid. Any byte the decoder fails to set, padding included, would
        // keep 0xA7 and break the comparison.
        std::memset(freed, 0xA7, expected.size());
        ASSERT_EQ(OpenImageFile(c.file->c_str(), c.code), 1) << c.code;
        EXPECT_EQ(gDocument.image.pixels, freed) << c.code;
        EXPECT_TRUE(DocumentPixels() == expected) << c.code;
    }
    FreeImage(1);
    // Must follow FreeImage, which can itself leave a buffer in the slot.
    ReleaseSparePixels();
    EXPECT_EQ(TakeSparePixels().pixels, nullptr);
}
