// Cut, Copy, Paste and Paste Window on the real main window through the
// system clipboard: pictures copied out at each logical depth, pictures put
// there as other programs put them (every header size, top-down rows, bit
// fields, bitmap objects), malformed blocks refused with nothing changed,
// and the failure paths of Cut and Paste Window.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/clipboard.h"
#include "document/dibread_core.h"
#include "document/undo.h"
#include "image_util.h"
#include "imagewin_test_util.h"
#include "msgbox_hook.h"
#include "orv/pixbuf.h"
#include "packed_dib_util.h"
#include "view/selection.h"

namespace {

using iwtest::CloseMainWindow;
using iwtest::MakeMainWindow;
using iwtest::NewPatternImage;
using iwtest::Pixel;
using orvtest::MakePackedDib;
using orvtest::PackedDibLayout;

bool Lift(int left, int top, int right, int bottom) {
    return LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels, left, top,
                         right, bottom, 0) == 1;
}

void PlaceOnClipboard(HWND owner, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    ASSERT_TRUE(block);
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    EXPECT_TRUE(SetClipboardData(CF_DIB, block));
    CloseClipboard();
}

std::vector<uint8_t> ClipboardDib(HWND owner) {
    std::vector<uint8_t> out;
    if (!OpenClipboard(owner)) return out;
    HGLOBAL block = GetClipboardData(CF_DIB);
    if (block) {
        const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
        out.assign(p, p + GlobalSize(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return out;
}

std::vector<uint8_t> ImageBytes() {
    const uint32_t n = ImagePixelBytes(gDocument.image);
    return std::vector<uint8_t>(gDocument.image.pixels, gDocument.image.pixels + n);
}

// The selection's picture, top row first.
orvtest::RgbImage SelectionPicture() {
    orv::InfoBlock block;
    EXPECT_TRUE(ImageReadHeader(gSelection.image, &block));
    return orvtest::FromDib(block, gSelection.image.pixels);
}

BOOL WINAPI RefuseToOpen(HWND) {
    return FALSE;
}

} // namespace

// Copy puts the selection at the image's logical depth: packed rows, a table
// of 2^depth entries (none at 24 bits); the selection is then part of the
// image and no longer floats.
TEST(Clipboard, CopyPutsThePictureAtTheLogicalDepth) {
    const int depths[] = {24, 8, 4, 1};
    for (int depth : depths) {
        HWND main = MakeMainWindow("clip_copy");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(9, 5, depth)) << depth;
        ASSERT_TRUE(Lift(1, 1, 8, 4)) << depth;
        const orvtest::RgbImage selected = SelectionPicture();
        const std::vector<uint8_t> before = ImageBytes();
        SendMessageA(main, WM_COMMAND, IDM_COPY, 0);
        EXPECT_FALSE(FloatingSelection()) << depth;
        EXPECT_TRUE(ImageBytes() == before) << depth;
        std::vector<uint8_t> dib = ClipboardDib(main);
        ASSERT_GE(dib.size(), 40u) << depth;
        orv::InfoBlock info{};
        std::memcpy(&info.h, dib.data(), 40);
        EXPECT_EQ(info.h.biSize, 40u);
        EXPECT_EQ(info.h.biBitCount, depth);
        EXPECT_EQ(info.h.biWidth, 7);
        EXPECT_EQ(info.h.biHeight, 3);
        const uint32_t entries = depth <= 8 ? 1u << depth : 0;
        EXPECT_EQ(info.h.biClrUsed, entries) << depth;
        const uint32_t stride = ((7 * depth + 31) / 32) * 4;
        EXPECT_EQ(info.h.biSizeImage, stride * 3) << depth;
        ASSERT_GE(dib.size(), 40 + 4 * entries + stride * 3) << depth;
        std::memcpy(info.colors, dib.data() + 40, 4 * entries);
        orvtest::RgbImage copied =
            orvtest::Picture(info, dib.data() + 40 + 4 * entries, depth, false);
        EXPECT_EQ(orvtest::FirstDifference(copied, selected), "") << depth;
        CloseMainWindow(main);
    }
}

// When the clipboard cannot be opened, Cut tells so and leaves everything:
// the selection still floats and the image keeps its pixels.
TEST(Clipboard, CutWithoutTheClipboardLeavesThePixels) {
    HWND main = MakeMainWindow("clip_cut_fail");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(8, 6, 24));
    ASSERT_TRUE(Lift(2, 1, 6, 5));
    const std::vector<uint8_t> before = ImageBytes();
    const int pages = gUndo.newest;
    gOpenClipboardSeam = RefuseToOpen;
    orvtest::ExpectMessageBox(IDOK);
    SendMessageA(main, WM_COMMAND, IDM_CUT, 0);
    gOpenClipboardSeam = OpenClipboard;
    auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to opening the clipboard");
    EXPECT_TRUE(FloatingSelection());
    EXPECT_TRUE(ImageBytes() == before);
    EXPECT_EQ(gUndo.newest, pages);
    CloseMainWindow(main);
}

// Cut with the clipboard: the picture is there and the rectangle takes the
// background colour.
TEST(Clipboard, CutLeavesTheBackground) {
    HWND main = MakeMainWindow("clip_cut");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(8, 6, 8));
    ASSERT_TRUE(Lift(2, 1, 6, 5));
    const orvtest::RgbImage selected = SelectionPicture();
    SendMessageA(main, WM_COMMAND, IDM_CUT, 0);
    EXPECT_FALSE(FloatingSelection());
    const BYTE background = BYTE(gSettings.backgroundIndex & 0xFF);
    for (int y = 1; y < 5; ++y)
        for (int x = 2; x < 6; ++x)
            EXPECT_EQ(Pixel(x, y)[0], background) << x << "," << y;
    std::vector<uint8_t> dib = ClipboardDib(main);
    ASSERT_GE(dib.size(), 40u + 1024u + 16u);
    orv::InfoBlock info{};
    std::memcpy(&info.h, dib.data(), 40);
    std::memcpy(info.colors, dib.data() + 40, 1024);
    EXPECT_EQ(orvtest::FirstDifference(orvtest::Picture(info, dib.data() + 40 + 1024, 8, false),
                                       selected),
              "");
    CloseMainWindow(main);
}

// Pictures as other programs place them paste exactly into a 24-bit image.
TEST(Clipboard, PasteReadsEveryHeaderKind) {
    struct Row {
        const char* name;
        PackedDibLayout layout;
    };
    auto with = [](PackedDibLayout s, uint32_t header, uint32_t compression,
                   std::vector<uint32_t> masks) {
        s.headerBytes = header;
        s.compression = compression;
        s.masks = masks;
        return s;
    };
    PackedDibLayout rgb = orvtest::Layout(5, 3, 24);
    rgb.rows = orvtest::CountingRows(5, 3, 24, 7);
    PackedDibLayout topDown = rgb;
    topDown.height = -3;
    PackedDibLayout core = rgb;
    core.headerBytes = 12;
    PackedDibLayout bf32 = orvtest::Layout(5, 3, 32);
    bf32.rows = orvtest::CountingRows(5, 3, 32, 3);
    PackedDibLayout bf16 = orvtest::Layout(5, 3, 16);
    bf16.rows = orvtest::CountingRows(5, 3, 16, 9);
    PackedDibLayout pal8 = orvtest::Layout(5, 3, 8);
    pal8.table = orvtest::RampTable(256);
    pal8.rows = orvtest::CountingRows(5, 3, 8, 40);
    const Row rows[] = {
        {"40-byte header", rgb},
        {"12-byte header", core},
        {"52-byte header", with(rgb, 52, 0, {})},
        {"56-byte header", with(rgb, 56, 0, {})},
        {"108-byte header", with(rgb, 108, 0, {})},
        {"124-byte header", with(rgb, 124, 0, {})},
        {"top-down rows", topDown},
        {"32-bit fields after the header", with(bf32, 40, 3, {0xFF0000, 0xFF00, 0xFF})},
        {"32-bit fields in a 124-byte header", with(bf32, 124, 3, {0xFF, 0xFF00, 0xFF0000})},
        {"16-bit 5-6-5 fields", with(bf16, 40, 3, {0xF800, 0x07E0, 0x001F})},
        {"8 bits with a table", pal8},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        HWND main = MakeMainWindow("clip_paste_kinds");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(12, 10, 24));
        std::vector<uint8_t> block = MakePackedDib(rows[i].layout);
        PlaceOnClipboard(main, block);
        // What the reader makes of the same bytes, as the expected picture.
        orv::InfoBlock want{};
        scan::BmpDecoded decoded;
        ASSERT_EQ(
            scan::DecodePackedDib(block.data(), block.size(), scan::kBmpWorking, &want, &decoded),
            scan::kBmpOk)
            << rows[i].name;
        const orvtest::RgbImage expected = orvtest::FromDib(want, decoded.pixels);
        orv::PixFree(decoded.pixels, want.h.biSizeImage);
        SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
        ASSERT_TRUE(FloatingSelection()) << rows[i].name;
        EXPECT_EQ(gSelection.image.width, 5) << rows[i].name;
        EXPECT_EQ(gSelection.image.height, 3) << rows[i].name;
        EXPECT_EQ(orvtest::FirstDifference(SelectionPicture(), expected), "") << rows[i].name;
        EXPECT_EQ(gView.tool, kToolSelect) << rows[i].name;
        CloseMainWindow(main);
    }
}

// A bitmap object on the clipboard is read with GetDIBits.
TEST(Clipboard, PasteReadsABitmapObject) {
    HWND main = MakeMainWindow("clip_paste_bitmap");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(12, 10, 24));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 6;
    bi.bmiHeader.biHeight = 4;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bitmap);
    std::vector<uint8_t> rows = orvtest::CountingRows(6, 4, 24, 21);
    std::memcpy(bits, rows.data(), rows.size());
    GdiFlush();
    ASSERT_TRUE(OpenClipboard(main));
    EmptyClipboard();
    ASSERT_TRUE(SetClipboardData(CF_BITMAP, bitmap));
    CloseClipboard();
    SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
    ASSERT_TRUE(FloatingSelection());
    orv::InfoBlock want{};
    orvtest::SetHeader(&want.h, 6, 4, 24, 0);
    EXPECT_EQ(orvtest::FirstDifference(SelectionPicture(), orvtest::FromDib(want, rows.data())),
              "");
    CloseMainWindow(main);
}

// A palette picture whose table equals the image's keeps its indices; one
// whose entry differs is remapped to the image's nearest entry.
TEST(Clipboard, PasteRemapsOnlyEntriesThatDiffer) {
    HWND main = MakeMainWindow("clip_paste_remap");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(12, 10, 8));
    orv::InfoBlock image;
    ASSERT_TRUE(ImageReadHeader(gDocument.image, &image));
    PackedDibLayout s = orvtest::Layout(4, 2, 8);
    for (int i = 0; i < 256; ++i) {
        const orv::RgbQuad& c = image.colors[i];
        s.table.insert(s.table.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed, 0});
    }
    s.rows = {7, 7, 3, 200, 9, 7, 1, 0};
    PlaceOnClipboard(main, MakePackedDib(s));
    SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
    ASSERT_TRUE(FloatingSelection());
    EXPECT_EQ(0, std::memcmp(gSelection.image.pixels, s.rows.data(), 8));
    CloseMainWindow(main);
}

// Paste into a 1-bit image gives pixels of 0 and 1 only.
TEST(Clipboard, PasteIntoOneBitStaysInTheDepth) {
    HWND main = MakeMainWindow("clip_paste_1bit");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(12, 10, 1));
    PackedDibLayout s = orvtest::Layout(5, 3, 24);
    s.rows = orvtest::CountingRows(5, 3, 24, 100);
    PlaceOnClipboard(main, MakePackedDib(s));
    SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
    ASSERT_TRUE(FloatingSelection());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_LE(gSelection.image.pixels[y * 8 + x], 1) << x << "," << y;
    CloseMainWindow(main);
}

// Malformed blocks are refused with a message; nothing floats and the
// image is as it was.
TEST(Clipboard, MalformedBlocksAreRefused) {
    HWND main = MakeMainWindow("clip_malformed");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(12, 10, 24));
    const std::vector<uint8_t> before = ImageBytes();
    const int pages = gUndo.newest;
    const std::vector<orvtest::MalformedDib> cases = orvtest::MalformedDibs();
    for (size_t i = 0; i < cases.size(); ++i) {
        PlaceOnClipboard(main, cases[i].bytes);
        orvtest::ExpectMessageBox(IDOK);
        SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
        auto boxes = orvtest::TakeMessageBoxes();
        EXPECT_EQ(boxes.size(), 1u) << "row " << i << ": " << cases[i].name;
        EXPECT_FALSE(FloatingSelection()) << "row " << i;
        EXPECT_TRUE(ImageBytes() == before) << "row " << i;
        EXPECT_EQ(gUndo.newest, pages) << "row " << i;
    }
    CloseMainWindow(main);
}

// Paste Window asks before a modified image goes; Cancel keeps it.
TEST(Clipboard, PasteWindowKeepsAModifiedImageOnCancel) {
    HWND main = MakeMainWindow("clip_window_cancel");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(12, 10, 24));
    RecordPage();
    ASSERT_TRUE(gDocument.modified);
    const BYTE* pixels = gDocument.image.pixels;
    const std::vector<uint8_t> before = ImageBytes();
    PackedDibLayout s = orvtest::Layout(5, 3, 24);
    s.rows = orvtest::CountingRows(5, 3, 24, 1);
    PlaceOnClipboard(main, MakePackedDib(s));
    orvtest::ExpectMessageBox(IDCANCEL);
    SendMessageA(main, WM_COMMAND, IDM_PASTE_WINDOW, 0);
    EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u);
    EXPECT_EQ(gDocument.image.pixels, pixels);
    EXPECT_TRUE(ImageBytes() == before);
    EXPECT_TRUE(gDocument.modified);
    CloseMainWindow(main);
}

// Paste Window makes the picture the image, named by the untitled counter.
TEST(Clipboard, PasteWindowMakesUntitledImages) {
    HWND main = MakeMainWindow("clip_window");
    ASSERT_TRUE(main);
    FreeImage(1);
    PackedDibLayout s = orvtest::Layout(5, 3, 4);
    s.table = orvtest::RampTable(16);
    s.rows = orvtest::CountingRows(5, 3, 4, 0x12);
    PlaceOnClipboard(main, MakePackedDib(s));
    const int counter = gDocument.untitledCounter;
    SendMessageA(main, WM_COMMAND, IDM_PASTE_WINDOW, 0);
    ASSERT_TRUE(HasImage());
    EXPECT_EQ(gDocument.image.logicalDepth, 4);
    EXPECT_EQ(gDocument.image.width, 5);
    EXPECT_FALSE(gDocument.modified);
    EXPECT_EQ(std::string(gDocument.filePath),
              std::string(gUi.programDirectory) + "\\Untiled" + std::to_string(counter) + ".bmp");
    SendMessageA(main, WM_COMMAND, IDM_PASTE_WINDOW, 0);
    EXPECT_EQ(std::string(gDocument.filePath), std::string(gUi.programDirectory) + "\\Untiled" +
                                                   std::to_string(counter + 1) + ".bmp");
    CloseMainWindow(main);
}

// Copy then Paste brings the same picture back.
TEST(Clipboard, CopyThenPasteRoundTrips) {
    const int depths[] = {24, 8, 4};
    for (int depth : depths) {
        HWND main = MakeMainWindow("clip_round");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(10, 7, depth));
        ASSERT_TRUE(Lift(1, 2, 9, 6));
        const orvtest::RgbImage selected = SelectionPicture();
        SendMessageA(main, WM_COMMAND, IDM_COPY, 0);
        SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
        ASSERT_TRUE(FloatingSelection()) << depth;
        EXPECT_EQ(orvtest::FirstDifference(SelectionPicture(), selected), "") << depth;
        CloseMainWindow(main);
    }
}
