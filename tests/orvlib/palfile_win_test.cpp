/*
 * Checks SavePalette, LoadPalette and KovLoadResourcePalette against golden files, files made on
 * the spot and a palette resource. The save and load tests build an Image, hand its info handle to
 * the library and then compare the file, or the header, colour table and pixels, with what was
 * there before. LoadPalette works in place on both the info block and the pixel buffer, so a test
 * that needs the old state has to copy it before the call. Tests that write temporary files delete
 * them at the end, so an ASSERT that stops a test early can leave one behind.
 */
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image_util.h"
#include "msgbox_hook.h"
#include "orv/dibtypes.h"
#include "orv/pixbuf.h"
#include "orvlib.h"
#include "win_dib_fixture.h"

namespace {

// Each row is red, green, blue, the order in which the resource test compares peRed, peGreen and
// peBlue. The Image constructor swaps the outer two because an RgbQuad starts with blue.
const BYTE kVga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                          {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                          {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                          {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

std::vector<uint8_t> Golden(const char* name) {
    return orvtest::ReadFileBytes(orvtest::SourcePath(std::string("tests/orvlib/data/") + name));
}

// An 8-bit image in an info block of the editor's kind; colours[i] for
// i < 16 are the VGA colours, pixels cycle through 0..maxIndex.
struct Image {
    // The block is movable memory, so its address holds only between GlobalLock and GlobalUnlock;
    // the handle is what gets passed around.
    HGLOBAL info = nullptr;
    BYTE* pixels = nullptr;
    int w, h;
    uint64_t bytes;
    Image(int width, int height, int bits, int clrUsed, int maxIndex) : w(width), h(height) {
        info = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(orv::InfoBlock));
        auto* b = static_cast<orv::InfoBlock*>(GlobalLock(info));
        b->h.biSize = 40;
        b->h.biWidth = w;
        b->h.biHeight = h;
        b->h.biPlanes = 1;
        b->h.biBitCount = WORD(bits);
        b->h.biClrUsed = DWORD(clrUsed);
        // Rows are padded to whole 4-byte units. Width 13 at 8 bits gives (104 + 31) / 32 = 4
        // units, or 16 bytes; width 5 at 24 bits also gives 16.
        uint64_t row = ((uint64_t(w) * bits + 31) / 32) * 4;
        bytes = row * h;
        b->h.biSizeImage = DWORD(bytes);
        // XOR with i / 16 makes all 256 entries different while the first 16 stay plain VGA: entry
        // 1 is (128, 0, 0) and entry 17 is (129, 1, 1). A lost or shifted entry therefore shows in
        // a comparison.
        for (int i = 0; i < 256; ++i) {
            const BYTE* c = kVga[i % 16];
            b->colors[i] = {BYTE(c[2] ^ (i / 16)), BYTE(c[1] ^ (i / 16)), BYTE(c[0] ^ (i / 16)), 0};
        }
        GlobalUnlock(info);
        pixels = orv::PixAlloc(bytes);
        // 7 shares no factor with 16 or 256, so with maxIndex 15 or 255 every index turns up: 0,
        // 7, 14, 5, 12 and so on. Padding bytes are filled as well.
        for (uint64_t i = 0; i < bytes; ++i)
            pixels[i] = BYTE(i * 7 % (maxIndex + 1));
    }
    // PixFree is given the size from construction, so pixels must stay the buffer allocated there.
    ~Image() {
        orv::PixFree(pixels, bytes);
        GlobalFree(info);
    }
    // Returns the block by value, so a copy taken before a call keeps the old header and colours
    // for comparison.
    orv::InfoBlock Copy() const { return orvtest::Read(info); }
};

TEST(SavePalette, WritesTheGoldenFiles) {
    Image img(4, 4, 8, 16, 15);
    const char* files[] = {"vga16.kpb", "vga16.kpa", "vga16.pal"};
    std::string path = orvtest::TempPath("save.pal");
    orvtest::WriteFileBytes(path, std::vector<uint8_t>(5000, 'x')); // replaced whole
    // The path ends in .pal for all three types, so the format has to follow from the type
    // argument and not from the file name.
    for (int type = 1; type <= 3; ++type) {
        EXPECT_EQ(SavePalette(path.c_str(), img.info, BYTE(type), 16), 1) << type;
        EXPECT_EQ(orvtest::ReadFileBytes(path), Golden(files[type - 1])) << type;
    }
    DeleteFileA(path.c_str());
}

TEST(SavePalette, FailsWithoutTouchingTheOldFile) {
    Image img(4, 4, 8, 16, 15);
    std::string path = orvtest::TempPath("keep.kpa");
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    ASSERT_TRUE(orvtest::WriteFileBytes(path, old));
    // Each of these five calls has one bad argument: a count of 15, a count of 0, no info block, a
    // type past the three formats, and no path. The file is read once after them all, so a change
    // made by one of the calls would show there.
    EXPECT_EQ(SavePalette(path.c_str(), img.info, 2, 15), 0);
    EXPECT_EQ(SavePalette(path.c_str(), img.info, 2, 0), 0);
    EXPECT_EQ(SavePalette(path.c_str(), nullptr, 2, 16), 0);
    EXPECT_EQ(SavePalette(path.c_str(), img.info, 4, 16), 0);
    EXPECT_EQ(SavePalette(nullptr, img.info, 2, 16), 0);
    EXPECT_EQ(orvtest::ReadFileBytes(path), old);

    // A file that cannot be replaced (held open by another program) stays as
    // it was, and no temporary file is left beside it.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    // The handle shares reading only, so until it is closed Windows refuses to let the file be
    // written, deleted or replaced. Without a valid handle the save below would simply succeed.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SavePalette(path.c_str(), img.info, 2, 16), 0);
    CloseHandle(held);
    EXPECT_EQ(orvtest::ReadFileBytes(path), old);
    WIN32_FIND_DATAA found;
    // Temporary files are named "~<hex digits>.tmp" in the target's folder.
    const std::string dir = path.substr(0, path.find_last_of("/\\") + 1);
    HANDLE search = FindFirstFileA((dir + "~*.tmp").c_str(), &found);
    // An invalid handle means that nothing matched, which is the result wanted here. The name in
    // found is printed only on failure, when the search has filled it in.
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    DeleteFileA(path.c_str());

    // A folder that does not exist: nothing created, failure reported.
    std::string missing = orvtest::TempPath("no-such-folder") + "\\x.kpb";
    EXPECT_EQ(SavePalette(missing.c_str(), img.info, 1, 16), 0);
    EXPECT_EQ(GetFileAttributesA(missing.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(LoadPalette, RoundTripsEveryType) {
    for (int type = 1; type <= 3; ++type) {
        Image src(4, 4, 8, 256, 255);
        std::string path = orvtest::TempPath("round.pal");
        ASSERT_EQ(SavePalette(path.c_str(), src.info, BYTE(type), 256), 1);
        Image dst(9, 5, 8, 256, 255);
        // Make the target's table different, then load: all 256 come back.
        auto* b = static_cast<orv::InfoBlock*>(GlobalLock(dst.info));
        // This overwrites the fourth byte of each entry too. The source has 0 there and memcmp
        // covers whole entries, so the load must write that byte as well.
        std::memset(b->colors, 0x11, sizeof b->colors);
        GlobalUnlock(dst.info);
        // The number before the callbacks is the image's current colour depth, and the result is
        // the depth after the load.
        EXPECT_EQ(LoadPalette(path.c_str(), dst.info, dst.pixels, BYTE(type), 8, nullptr, nullptr,
                              nullptr),
                  8);
        orv::InfoBlock a = src.Copy(), c = dst.Copy();
        EXPECT_EQ(std::memcmp(a.colors, c.colors, sizeof a.colors), 0) << type;
        DeleteFileA(path.c_str());
    }
}

// A 256-colour JASC file into a 16-colour image: 8-bit depth, every old
// index remapped to its nearest new colour, the whole table from the file.
TEST(LoadPalette, AppliesAJascFileToASixteenColourImage) {
    // The image has 16 colours but still stores one byte per pixel. Its colour depth reaches
    // LoadPalette as the argument 4, and the result 8 reports the growth to 256 colours.
    Image img(13, 7, 8, 16, 15);
    orv::InfoBlock before = img.Copy();
    std::vector<BYTE> oldPixels(img.pixels, img.pixels + img.bytes);
    std::string path = orvtest::SourcePath("tests/orvlib/data/ramp256.pal");
    EXPECT_EQ(LoadPalette(path.c_str(), img.info, img.pixels, 3, 4, nullptr, nullptr, nullptr), 8);
    orv::InfoBlock after = img.Copy();
    EXPECT_EQ(after.h.biClrUsed, 256u);
    // The three channels of entry 3 differ, so swapped channels would be noticed.
    EXPECT_EQ(after.colors[3].rgbRed, 3);
    EXPECT_EQ(after.colors[3].rgbGreen, 21);
    EXPECT_EQ(after.colors[3].rgbBlue, 252);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // 16 is the padded row length for width 13. The three padding bytes of each row are
            // not checked.
            size_t at = size_t(y) * 16 + x;
            // The old colour has to come from the copy, since the load has replaced the table in
            // the block.
            const orv::RgbQuad& old = before.colors[oldPixels[at]];
            int best = 0;
            long bestD = -1;
            for (int k = 0; k < 256; ++k) {
                long dr = after.colors[k].rgbRed - old.rgbRed,
                     dg = after.colors[k].rgbGreen - old.rgbGreen,
                     db = after.colors[k].rgbBlue - old.rgbBlue;
                long d = dr * dr + dg * dg + db * db;
                // The strict comparison lets the lowest index win when two colours are equally
                // near, and LoadPalette must settle ties the same way. A negative bestD means that
                // no candidate has been seen yet.
                if (bestD < 0 || d < bestD) best = k, bestD = d;
            }
            ASSERT_EQ(img.pixels[at], best) << x << "," << y;
        }
}

TEST(LoadPalette, TwoColoursIntoA256ColourImage) {
    Image img(8, 3, 8, 256, 255);
    std::string path = orvtest::SourcePath("tests/orvlib/data/two.kpb");
    EXPECT_EQ(LoadPalette(path.c_str(), img.info, img.pixels, 1, 8, nullptr, nullptr, nullptr), 1);
    orv::InfoBlock after = img.Copy();
    EXPECT_EQ(after.h.biClrUsed, 2u);
    EXPECT_EQ(after.colors[1].rgbRed, 220);
    for (int i = 2; i < 256; ++i)
        EXPECT_EQ(after.colors[i].rgbRed | after.colors[i].rgbGreen, 0) << i;
    // A row of 8 pixels needs no padding, so all 24 bytes are pixels, and each must now point at
    // one of the two remaining colours.
    for (uint64_t i = 0; i < img.bytes; ++i)
        ASSERT_LE(img.pixels[i], 1) << i;
}

TEST(LoadPalette, RefusesWrongFilesWithTheirMessage) {
    struct Case {
        BYTE type;
        // A std::string can hold zero bytes. The first row passes its length, 4, explicitly
        // because a plain literal would end at its leading zero.
        std::string bytes;
        const char* text;
    } cases[] = {
        {1, std::string("\x00\x02\x10\x00", 4) + std::string(64, '\0'),
         "This is not a >KovBin Palette<"},
        {2, "KOVPALv02\r\n16\r\n", "This is not a 'KovAscii Palette'"},
        {2, "KOVPALv01\r\n17\r\n", "This is not a 'KovAscii Palette'"},
        {3, "JASC-PAL\r\n0100\r\n15\r\n", "This is not a JASC-PALETTE"},
        {3, "", "This is not a JASC-PALETTE"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Image img(5, 5, 8, 16, 15);
        orv::InfoBlock before = img.Copy();
        std::vector<BYTE> oldPixels(img.pixels, img.pixels + img.bytes);
        std::string path = orvtest::TempPath("refused.pal");
        ASSERT_TRUE(orvtest::WriteFileBytes(
            path, std::vector<uint8_t>(cases[i].bytes.begin(), cases[i].bytes.end())));
        // The reply to the message box is arranged before the call that opens it, and the record
        // is collected afterwards.
        orvtest::ExpectMessageBox(IDOK);
        EXPECT_EQ(LoadPalette(path.c_str(), img.info, img.pixels, cases[i].type, 4, nullptr,
                              nullptr, nullptr),
                  4)
            << "row " << i;
        std::vector<orvtest::MessageBoxRecord> boxes = orvtest::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "row " << i;
        EXPECT_EQ(boxes[0].text, cases[i].text) << "row " << i;
        orv::InfoBlock after = img.Copy();
        // Compares the whole block, header and table together, so a refused file must not have
        // changed even the colour count.
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "row " << i;
        EXPECT_EQ(std::vector<BYTE>(img.pixels, img.pixels + img.bytes), oldPixels) << "row " << i;
        // The file was closed again: it can be deleted at once.
        EXPECT_TRUE(DeleteFileA(path.c_str())) << "row " << i;
    }
}

TEST(LoadPalette, UnreadableFilesAndBadBlocks) {
    Image img(5, 5, 8, 16, 15);
    std::string missing = orvtest::TempPath("missing.kpa");
    EXPECT_EQ(LoadPalette(missing.c_str(), img.info, img.pixels, 2, 4, nullptr, nullptr, nullptr),
              4);
    EXPECT_EQ(LoadPalette(missing.c_str(), img.info, img.pixels, 7, 4, nullptr, nullptr, nullptr),
              4);
    // Type 100 needs no file, so the null path is not the problem here. Without an info block the
    // result is 0, not the depth passed in.
    EXPECT_EQ(LoadPalette(nullptr, nullptr, img.pixels, 100, 4, nullptr, nullptr, nullptr), 0);
    // A missing file, an unknown type and a missing block are all reported by the return value
    // alone, unlike a file with the wrong contents, which opens a message box.
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
}

TEST(LoadPalette, GreyRampOnA24BitImageOnlyRewritesTheTable) {
    Image img(5, 2, 24, 0, 255);
    std::vector<BYTE> oldPixels(img.pixels, img.pixels + img.bytes);
    // Type 100 builds a grey ramp without reading a file. At 24 bits the pixels hold colours and
    // not indices, so there is nothing to remap and the depth stays 24.
    EXPECT_EQ(LoadPalette(nullptr, img.info, img.pixels, 100, 24, nullptr, nullptr, nullptr), 24);
    orv::InfoBlock after = img.Copy();
    EXPECT_EQ(after.h.biClrUsed, 256u);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(after.colors[i].rgbBlue, i);
    EXPECT_EQ(std::vector<BYTE>(img.pixels, img.pixels + img.bytes), oldPixels);
}

TEST(KovLoadResourcePalette, BuildsThePaletteOfTheResource) {
    HPALETTE pal = KovLoadResourcePalette("KOVPAL16");
    ASSERT_NE(pal, nullptr);
    PALETTEENTRY e[20] = {};
    // Asking for 20 entries and getting 16 shows that the palette has no more than 16.
    ASSERT_EQ(GetPaletteEntries(pal, 0, 20, e), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(e[i].peRed, kVga[i][0]) << i;
        EXPECT_EQ(e[i].peGreen, kVga[i][1]) << i;
        EXPECT_EQ(e[i].peBlue, kVga[i][2]) << i;
    }
    // The caller owns the returned palette and has to delete it.
    DeleteObject(pal);
    EXPECT_EQ(KovLoadResourcePalette("NOSUCHPALETTE"), nullptr);
}

} // namespace
