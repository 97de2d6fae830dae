// GDI palettes from info blocks and images, colour tables from palettes,
// block copies and the colour dialog, through the real exports.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "msgbox_hook.h"
#include "orv/dibtypes.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"
#include "orvlib.h"
#include "win_dib_fixture.h"

namespace {

// Returns an unlocked movable block that the caller must free. Table entry i holds blue i, green i
// * 7 modulo 256 and red 255 - i, so entry 40 is blue 40, green 24 (280 wraps) and red 215. The
// table is filled at whatever depth is asked for, so one helper serves the 24-bit and 16-bit cases
// too.
HGLOBAL NewInfo(int w, int h, int bits, uint32_t compression = 0) {
    HGLOBAL info = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(orv::InfoBlock));
    auto* b = static_cast<orv::InfoBlock*>(GlobalLock(info));
    // The used-colour count is 256 whatever the depth, and the image size stays 0. Tests that need
    // another count must overwrite biClrUsed themselves.
    b->h = {40, w, h, 1, uint16_t(bits), compression, 0, 0, 0, 256, 0};
    for (int i = 0; i < 256; ++i)
        b->colors[i] = {BYTE(i), BYTE(i * 7), BYTE(255 - i), 0};
    GlobalUnlock(info);
    return info;
}

using orvtest::Edit;
using orvtest::Entries;

// The size of the system's halftone palette is measured first and not written as a constant. It is
// the yardstick for depths that have no table size of their own, here 0 and 2.
TEST(CreateDIBPalette, CountsByBitCount) {
    HDC screen = GetDC(nullptr);
    HPALETTE halftone = CreateHalftonePalette(screen);
    ReleaseDC(nullptr, screen);
    const size_t halftoneCount = Entries(halftone).size();
    DeleteObject(halftone);
    ASSERT_GT(halftoneCount, 0u);
    struct Case {
        int bits;
        size_t count; // 0: the halftone palette
    } cases[] = {{1, 2}, {4, 16}, {8, 256}, {24, 256}, {16, 256}, {32, 256}, {0, 0}, {2, 0}};
    // Since biClrUsed is 256 in each block, the results of 2 and 16 entries show that the bit
    // count decides the size: two to the power of the depth up to 8 bits, and 256 for 16, 24 and
    // 32.
    for (const Case& c : cases) {
        HGLOBAL info = NewInfo(4, 4, c.bits);
        HPALETTE pal = CreateDIBPalette(info);
        ASSERT_NE(pal, nullptr) << c.bits;
        std::vector<PALETTEENTRY> e = Entries(pal);
        if (c.count == 0) {
            EXPECT_EQ(e.size(), halftoneCount) << c.bits;
        } else {
            ASSERT_EQ(e.size(), c.count) << c.bits;
            for (size_t i = 0; i < c.count; ++i) {
                // The table stores blue first and the palette red first, so a mix-up of the
                // channels would show here: entry 0 must come out with red 255 and blue 0.
                EXPECT_EQ(e[i].peRed, BYTE(255 - i)) << c.bits << " entry " << i;
                EXPECT_EQ(e[i].peGreen, BYTE(i * 7)) << c.bits << " entry " << i;
                EXPECT_EQ(e[i].peBlue, BYTE(i)) << c.bits << " entry " << i;
                EXPECT_EQ(e[i].peFlags, PC_NOCOLLAPSE);
            }
        }
        DeleteObject(pal);
        GlobalFree(info);
    }
    EXPECT_EQ(CreateDIBPalette(nullptr), nullptr);

    // A 12-byte core header is followed by 3-byte table entries.
    HGLOBAL core = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 12 + 2 * 3);
    BYTE* p = static_cast<BYTE*>(GlobalLock(core));
    // Header size 12, then width 2, height 2, one plane and one bit per pixel as 16-bit words,
    // then the entries (10, 20, 30) and (40, 50, 60), blue first. Entry 1 therefore has blue 40
    // and red 60; reading it with four-byte steps would give other values.
    const BYTE bytes[18] = {12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 1, 0, 10, 20, 30, 40, 50, 60};
    std::memcpy(p, bytes, sizeof bytes);
    GlobalUnlock(core);
    HPALETTE pal = CreateDIBPalette(core);
    ASSERT_NE(pal, nullptr);
    std::vector<PALETTEENTRY> e = Entries(pal);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].peRed, 60);
    EXPECT_EQ(e[1].peBlue, 40);
    DeleteObject(pal);
    GlobalFree(core);
}

// The third argument selects the method: 'd' gives the fixed 3-3-2 table, while 0 derives the
// palette from the pixels or the colour table. The header stays locked for the whole test because
// h is reused and edited between the calls.
TEST(CreateBIPalette, FixedTableAndRanked) {
    BYTE pixels[64] = {};
    HGLOBAL info = NewInfo(2, 2, 24);
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(info));

    HPALETTE pal = CreateBIPalette(h, pixels, 'd');
    ASSERT_NE(pal, nullptr);
    std::vector<PALETTEENTRY> e = Entries(pal);
    ASSERT_EQ(e.size(), 256u);
    // Red is the low three bits of the index, green the next three and blue the top two. 201 is 11
    // 001 001 in binary, so red and green are 1 * 32 and blue is 3 * 64 = 192.
    EXPECT_EQ(e[201].peRed, 32); // 201 mod 8 = 1
    EXPECT_EQ(e[201].peGreen, 32);
    EXPECT_EQ(e[201].peBlue, 192);
    DeleteObject(pal);

    // A 24-bit picture of one colour: that colour, rounded to 5-6-5, comes first.
    for (int k = 0; k < 2; ++k) {
        // Two 24-bit pixels take 6 bytes, and rows are padded to a multiple of four, so the second
        // row starts at byte 8.
        BYTE* row = pixels + 8 * k;
        for (int x = 0; x < 2; ++x)
            row[3 * x] = 0x55, row[3 * x + 1] = 0x66, row[3 * x + 2] = 0x77;
    }
    pal = CreateBIPalette(h, pixels, 0);
    ASSERT_NE(pal, nullptr);
    e = Entries(pal);
    ASSERT_EQ(e.size(), 256u);
    // The low bits are cut off: red 0x77 keeps five bits and becomes 0x70, green 0x66 keeps six
    // and becomes 0x64, blue 0x55 keeps five and becomes 0x50.
    EXPECT_EQ(e[0].peRed, 0x70);
    EXPECT_EQ(e[0].peGreen, 0x64);
    EXPECT_EQ(e[0].peBlue, 0x50);
    EXPECT_EQ(e[0].peFlags, 0);
    DeleteObject(pal);

    // 16-bit 5-6-5 bit fields are accepted without a word.
    h->biBitCount = 16;
    h->biCompression = BI_BITFIELDS;
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    // The masks lie directly behind the header and overwrite the first three table entries. The
    // 8-bit check further down looks at entry 15, which they do not touch.
    std::memcpy(h + 1, masks, sizeof masks);
    // Two 16-bit pixels fill a four-byte row exactly, so the four words are the whole picture.
    // Green occurs three times and red once, which puts green first: 63 shifted left by 2 is 252,
    // and 31 shifted left by 3 is 248.
    const WORD px[4] = {0x07E0, 0x07E0, 0x07E0, 0xF800};
    std::memcpy(pixels, px, sizeof px);
    pal = CreateBIPalette(h, pixels, 0);
    ASSERT_NE(pal, nullptr);
    e = Entries(pal);
    EXPECT_EQ(e[0].peGreen, 252);
    EXPECT_EQ(e[1].peRed, 248);
    DeleteObject(pal);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());

    // 8 bits: the used entries of the table; none used, no palette.
    h->biBitCount = 8;
    h->biCompression = 0;
    h->biClrUsed = 16;
    pal = CreateBIPalette(h, pixels, 0);
    ASSERT_NE(pal, nullptr);
    e = Entries(pal);
    ASSERT_EQ(e.size(), 16u);
    // Entry 15 of the table from NewInfo has red 255 - 15 = 240.
    EXPECT_EQ(e[15].peRed, 240);
    DeleteObject(pal);
    h->biClrUsed = 70000; // never more than the table holds
    pal = CreateBIPalette(h, pixels, 0);
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(Entries(pal).size(), 256u);
    DeleteObject(pal);
    h->biClrUsed = 0;
    EXPECT_EQ(CreateBIPalette(h, pixels, 0), nullptr);
    // An unsupported depth yields no palette, and neither does a null header or null pixels, even
    // with 'd', which needs no colours from the picture.
    h->biBitCount = 48;
    EXPECT_EQ(CreateBIPalette(h, pixels, 0), nullptr);
    EXPECT_EQ(CreateBIPalette(nullptr, pixels, 'd'), nullptr);
    EXPECT_EQ(CreateBIPalette(h, nullptr, 'd'), nullptr);
    GlobalUnlock(info);
    GlobalFree(info);
}

// Both pixels of the one row are 0xFFFF, so each channel reads as its full mask and the expected
// colours depend on the masks alone.
TEST(CreateBIPalette, StrangeMasks) {
    BYTE pixels[16] = {0xFF, 0xFF, 0xFF, 0xFF};
    HGLOBAL info = NewInfo(2, 1, 16, BI_BITFIELDS);
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(info));
    DWORD* masks = reinterpret_cast<DWORD*>(h + 1);

    // A gap inside a mask: the user is told, and gets the 3-3-2 palette.
    masks[0] = 0xF00F, masks[1] = 0x07E0, masks[2] = 0x001F;
    // This has to come before the call, because the box is raised inside CreateBIPalette. The
    // first mask, 0xF00F, has eight clear bits between its two groups of set bits.
    orvtest::ExpectMessageBox(IDOK);
    HPALETTE pal = CreateBIPalette(h, pixels, 0);
    std::vector<orvtest::MessageBoxRecord> boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Problem?");
    EXPECT_EQ(boxes[0].text,
              "These DWORD masks look strange!\n\nI'm going to substitute a halftone palette.");
    ASSERT_NE(pal, nullptr);
    std::vector<PALETTEENTRY> e = Entries(pal);
    ASSERT_EQ(e.size(), 256u);
    EXPECT_EQ(e[255].peRed, 224);
    EXPECT_EQ(e[255].peBlue, 192);
    DeleteObject(pal);

    // A zero mask is a channel that stays 0, not an endless search for its lowest bit.
    masks[0] = 0xF800, masks[1] = 0, masks[2] = 0x001F;
    pal = CreateBIPalette(h, pixels, 0);
    ASSERT_NE(pal, nullptr);
    e = Entries(pal);
    // 0xFFFF under 0xF800 and under 0x001F gives 31 in both channels, which becomes 248, while the
    // empty green mask adds nothing. No message box may appear for this case.
    EXPECT_EQ(e[0].peRed, 248);
    EXPECT_EQ(e[0].peGreen, 0);
    EXPECT_EQ(e[0].peBlue, 248);
    DeleteObject(pal);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    GlobalUnlock(info);
    GlobalFree(info);
}

// The return value is the number of entries written. A biClrUsed above the table size is cut to
// 256, and 0 writes nothing.
TEST(FillColorTable, EntriesWritten) {
    BYTE pixels[4] = {};
    HGLOBAL info = NewInfo(1, 1, 8);
    // The 256 colours of the fixed table all differ, so an entry copied from the wrong index
    // cannot go unnoticed.
    HPALETTE fixed = CreateBIPalette(static_cast<BITMAPINFOHEADER*>(GlobalLock(info)), pixels, 'd');
    GlobalUnlock(info);
    std::vector<PALETTEENTRY> e = Entries(fixed);
    struct Case {
        DWORD clrUsed;
        int written;
    } cases[] = {{16, 16}, {256, 256}, {2, 2}, {0, 0}, {70000, 256}};
    for (const Case& c : cases) {
        Edit(info, [&](orv::InfoBlock& b) {
            b.h.biClrUsed = c.clrUsed;
            // The table is refilled with a marker for each row, so entries left over from the
            // previous row cannot pass as written ones.
            std::memset(b.colors, 0x11, sizeof b.colors);
        });
        EXPECT_EQ(FillColorTable(info, fixed), c.written) << c.clrUsed;
        auto* b = static_cast<orv::InfoBlock*>(GlobalLock(info));
        // With 16 entries, index 7 is compared with palette entry 7, index 8 with 248 and index 15
        // with 255. Entries past the written count must still hold the marker.
        for (int k = 0; k < 256; ++k) {
            if (k >= c.written) {
                ASSERT_EQ(b->colors[k].rgbRed, 0x11) << c.clrUsed << " entry " << k;
                continue;
            }
            // Sixteen of 256: the first eight and the last eight entries.
            int from = (c.written == 16 && k >= 8) ? 240 + k : k;
            ASSERT_EQ(b->colors[k].rgbRed, e[from].peRed) << c.clrUsed << " entry " << k;
            ASSERT_EQ(b->colors[k].rgbGreen, e[from].peGreen) << c.clrUsed << " entry " << k;
            ASSERT_EQ(b->colors[k].rgbBlue, e[from].peBlue) << c.clrUsed << " entry " << k;
            ASSERT_EQ(b->colors[k].rgbReserved, 0);
        }
        GlobalUnlock(info);
    }
    EXPECT_EQ(FillColorTable(info, nullptr), 0);
    EXPECT_EQ(FillColorTable(nullptr, fixed), 0);
    DeleteObject(fixed);
    GlobalFree(info);
}

// The ten colours are distinct, and (1, 2, 3) and (1, 2, 4) differ by a single step of blue, so
// rounding or merging near colours would shift the entries after them. The result must appear in
// the GDI palette and in the info block's own table.
TEST(CreateTriplePalette, TenColoursInScanOrder) {
    HGLOBAL info = NewInfo(5, 2, 24);
    BYTE* pixels = orv::PixAlloc(2 * 16);
    const COLORREF colours[10] = {
        RGB(1, 2, 3), RGB(200, 0, 0),     RGB(0, 200, 0), RGB(0, 0, 200),  RGB(9, 9, 9),
        RGB(1, 2, 4), RGB(255, 255, 255), RGB(0, 0, 0),   RGB(77, 66, 55), RGB(128, 0, 128)};
    for (int i = 0; i < 10; ++i) {
        // Five 24-bit pixels take 15 bytes, padded to 16. Colour 7 is in row 1, column 2, at byte
        // 16 + 6 = 22.
        BYTE* p = pixels + 16 * (i / 5) + 3 * (i % 5);
        p[0] = GetBValue(colours[i]), p[1] = GetGValue(colours[i]), p[2] = GetRValue(colours[i]);
    }
    HPALETTE pal = CreateTriplePalette(info, pixels, nullptr, nullptr, nullptr);
    ASSERT_NE(pal, nullptr);
    std::vector<PALETTEENTRY> e = Entries(pal);
    ASSERT_EQ(e.size(), 256u);
    auto* b = static_cast<orv::InfoBlock*>(GlobalLock(info));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(RGB(e[i].peRed, e[i].peGreen, e[i].peBlue), colours[i]) << i;
        EXPECT_EQ(e[i].peFlags, PC_NOCOLLAPSE);
        EXPECT_EQ(RGB(b->colors[i].rgbRed, b->colors[i].rgbGreen, b->colors[i].rgbBlue), colours[i])
            << i;
    }
    GlobalUnlock(info);
    DeleteObject(pal);
    Edit(info, [](orv::InfoBlock& blk) { blk.h.biBitCount = 8; });
    EXPECT_EQ(CreateTriplePalette(info, pixels, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateTriplePalette(nullptr, pixels, nullptr, nullptr, nullptr), nullptr);
    // The size passed here equals the 2 * 16 bytes requested from PixAlloc.
    orv::PixFree(pixels, 32);
    GlobalFree(info);
}

TEST(CopyHandle, SameSizeSameBytes) {
    for (SIZE_T size : {SIZE_T(1), SIZE_T(1064), SIZE_T(100000)}) {
        HGLOBAL src = GlobalAlloc(GMEM_MOVEABLE, size);
        BYTE* p = static_cast<BYTE*>(GlobalLock(src));
        for (SIZE_T i = 0; i < size; ++i)
            p[i] = BYTE(i * 13 + 1);
        GlobalUnlock(src);
        HGLOBAL copy = CopyHandle(src);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, src);
        // GlobalAlloc may round a request up, so the sizes and bytes are compared by GlobalSize
        // and not by the requested size.
        ASSERT_EQ(GlobalSize(copy), GlobalSize(src));
        const BYTE* a = static_cast<BYTE*>(GlobalLock(src));
        const BYTE* c = static_cast<BYTE*>(GlobalLock(copy));
        EXPECT_EQ(0, std::memcmp(a, c, GlobalSize(src))) << size;
        GlobalUnlock(copy);
        GlobalUnlock(src);
        GlobalFree(src);
        GlobalFree(copy);
    }
    EXPECT_EQ(CopyHandle(nullptr), nullptr);
}

// Closes the colour dialog of this process as soon as it shows.
void CancelColourDialog(std::atomic<bool>* done) {
    const DWORD self = GetCurrentProcessId();
    // Up to 1000 tries with 10 ms between them make roughly ten seconds. After that the thread
    // gives up, and a dialog that appears later stays open.
    for (int i = 0; i < 1000 && !*done; ++i) {
        HWND dlg = nullptr;
        // #32770 is the window class of standard dialogs. Passing the last window found back in
        // continues the search behind it, so dialogs of other processes are stepped over.
        while ((dlg = FindWindowExA(nullptr, dlg, "#32770", nullptr)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(dlg, &pid);
            if (pid == self && IsWindowVisible(dlg)) {
                // The message is posted, not sent, so this thread does not wait for the dialog to
                // handle it. It has the effect of pressing Cancel.
                PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
                return;
            }
        }
        Sleep(10);
    }
}

TEST(CMUColor, CancelGivesTheInitialColour) {
    COLORREF custom[16];
    for (int i = 0; i < 16; ++i)
        custom[i] = RGB(i, 2 * i, 3 * i);
    std::atomic<bool> done{false};
    // The thread must be running before the call, because CMUColor does not return while its
    // dialog is open.
    std::thread closer(CancelColourDialog, &done);
    COLORREF got = CMUColor(nullptr, RGB(12, 34, 56), custom);
    // Ends the search if the call returned without showing a dialog. The join must follow before
    // the test ends, since the thread holds a pointer to the local flag and destroying a joinable
    // std::thread terminates the program.
    done = true;
    closer.join();
    EXPECT_EQ(got, RGB(12, 34, 56));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(custom[i], RGB(i, 2 * i, 3 * i));
}

} // namespace
