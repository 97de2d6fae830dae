#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/pen.h"
#include "imageio/formats_core.h"
#include "fileio/fileio.h"
#include "image_util.h"
#include "imagewin_test_util.h"
#include "msgbox_hook.h"
#include "oracle.h"
#include "orvlib.h"
#include "paint/draw.h"
#include "paint/tools.h"
#include "resource.h"
#include "shell/bars.h"
#include "ui/statusbar.h"
#include "ui/stylecontrols.h"
#include "view/cropframe.h"

namespace {

using iwtest::MakeMainWindow;
using iwtest::NewPatternImage;
using iwtest::Pixel;

// Puts back what the tests change besides the image window's state.
void CloseMainWindow(HWND main) {
    ForgetCropFrame();
    ResetPenColours();
    iwtest::CloseMainWindow(main);
}

std::vector<BYTE> Snapshot() {
    const uint32_t bytes = ImagePixelBytes(gDocument.image);
    return std::vector<BYTE>(gDocument.image.pixels, gDocument.image.pixels + bytes);
}

// The window point at the middle of image pixel (x, y) as the view shows it.
POINT WindowPointOf(int x, int y) {
    const scan::ViewGeometry& g = gView.g;
    const int f = scan::ZoomFactor(gView.level);
    if (gView.level <= scan::kZoomOneToOne)
        return {g.destX + (x - g.sourceX) / f, g.destY + (y - g.sourceY) / f};
    return {g.destX + (x - g.sourceX) * f + f / 2, g.destY + (y - g.sourceY) * f + f / 2};
}

void Send(UINT message, WPARAM flags, POINT p) {
    SendMessageA(gUi.imageWindow, message, flags, MAKELPARAM(p.x, p.y));
}

// A left-button stroke through the image pixels given, as the mouse makes it.
void Stroke(const std::vector<POINT>& imagePoints) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, WindowPointOf(imagePoints[0].x, imagePoints[0].y));
    for (size_t i = 1; i < imagePoints.size(); ++i)
        Send(WM_MOUSEMOVE, MK_LBUTTON, WindowPointOf(imagePoints[i].x, imagePoints[i].y));
    const POINT& last = imagePoints.back();
    Send(WM_LBUTTONUP, 0, WindowPointOf(last.x, last.y));
}

void ChooseToolButton(int tool) {
    SendMessageA(gBars.styleBar, WM_COMMAND, WPARAM(tool), 0);
}

void SetObjectStyle(int kind, int filled, int width) {
    SendMessageA(gStyleControls.objectList, CB_SETCURSEL, WPARAM(kind), 0);
    SendMessageA(gStyleControls.fillList, CB_SETCURSEL, WPARAM(filled), 0);
    SendMessageA(gStyleControls.widthSpin, UDM_SETPOS32, 0, width);
}

void SetPenColours() {
    SetPen(200, RGB(250, 10, 20));
    SetBrush(100, RGB(5, 60, 70));
}

struct StrokeCase {
    const char* name;
    int tool;
    int objectKind; // objects only
    int filled;
    std::vector<POINT> points;
};

// Every tool, on 8- and 24-bit images, below, at and above 1:1: one stroke
// adds exactly one page, and Undo Back gives back the exact pixels.
TEST(PaintTools, EachStrokeIsOneUndoPage) {
    HWND main = MakeMainWindow("paint_pages");
    ASSERT_TRUE(main);
    const StrokeCase cases[] = {
        {"pen", kToolPen, 0, 0, {{4, 4}, {10, 6}, {20, 18}, {20, 18}, {3, 25}}},
        {"rectangle", kToolObjects, 0, 0, {{4, 4}, {12, 9}, {24, 20}}},
        {"filled rectangle", kToolObjects, 0, 1, {{24, 20}, {6, 8}}},
        {"line", kToolObjects, 1, 0, {{2, 28}, {9, 9}, {27, 3}}},
        {"ellipse", kToolObjects, 2, 0, {{3, 3}, {25, 22}}},
        {"filled ellipse", kToolObjects, 2, 1, {{3, 3}, {25, 22}}},
        {"flood fill", kToolFloodFill, 0, 0, {{6, 6}}},
        {"airbrush", kToolAirbrush, 0, 0, {{10, 10}, {12, 14}, {16, 16}}},
    };
    for (int depth : {8, 24}) {
        for (int level : {14, 15, 17}) {
            for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
                const StrokeCase& c = cases[i];
                const std::string where = std::string(c.name) + " depth " + std::to_string(depth) +
                                          " level " + std::to_string(level);
                ASSERT_TRUE(NewPatternImage(32, 32, depth)) << where;
                iwtest::ShowAt(level);
                if (c.tool == kToolFloodFill) // a flat area to fill
                    for (int y = 0; y < 32; ++y)
                        for (int x = 0; x < 32; ++x)
                            std::memset(Pixel(x, y), 0, iwtest::BytesPerPixel());
                ResetPages(); // page 0 holds the picture as the test made it
                SetPenColours();
                SeedSprayGenerator(1234);
                ChooseToolButton(c.tool);
                SetObjectStyle(c.objectKind, c.filled, 3);
                const std::vector<BYTE> before = Snapshot();
                const int pages = gUndo.newest;
                Stroke(c.points);
                EXPECT_EQ(gUndo.newest, pages + 1) << where;
                EXPECT_EQ(gView.dragFlag, 0) << where;
                EXPECT_NE(Snapshot(), before) << where;
                SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
                EXPECT_TRUE(Snapshot() == before) << where;
            }
        }
    }
    CloseMainWindow(main);
}

// A drag whose mouse capture is taken away (another window takes it, or
// the window is told to cancel its mode, as Alt+Tab and pop-ups do) ends as
// a release would: its page is recorded, later moves paint nothing, and the
// next stroke works again.
TEST(PaintTools, ADragEndsWhenTheMouseIsTakenAway) {
    HWND main = MakeMainWindow("paint_capture_lost");
    ASSERT_TRUE(main);
    struct Case {
        const char* name;
        int tool, objectKind;
        bool cancelMode; // WM_CANCELMODE, else another window takes the capture
    };
    const Case cases[] = {
        {"pen, capture taken", kToolPen, 0, false},
        {"pen, cancel mode", kToolPen, 0, true},
        {"rectangle, capture taken", kToolObjects, 0, false},
        {"rectangle, cancel mode", kToolObjects, 0, true},
        {"airbrush, capture taken", kToolAirbrush, 0, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(NewPatternImage(32, 32, 24)) << c.name;
        ResetPages();
        SetPenColours();
        SeedSprayGenerator(99);
        ChooseToolButton(c.tool);
        SetObjectStyle(c.objectKind, 0, 1);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, WindowPointOf(4, 4));
        Send(WM_MOUSEMOVE, MK_LBUTTON, WindowPointOf(12, 10));
        ASSERT_EQ(gView.dragFlag, 1) << c.name;
        if (c.cancelMode)
            SendMessageA(gUi.imageWindow, WM_CANCELMODE, 0, 0);
        else
            SetCapture(main);
        EXPECT_EQ(gView.dragFlag, 0) << c.name;
        EXPECT_EQ(gUndo.newest, 1) << c.name;
        if (GetCapture() == main) ReleaseCapture();
        // A move after the loss changes nothing.
        const std::vector<BYTE> ended = Snapshot();
        Send(WM_MOUSEMOVE, MK_LBUTTON, WindowPointOf(25, 25));
        EXPECT_TRUE(Snapshot() == ended) << c.name;
        EXPECT_EQ(gUndo.newest, 1) << c.name;
        // The next stroke draws and records as usual.
        Stroke({{20, 20}, {28, 28}});
        EXPECT_EQ(gUndo.newest, 2) << c.name;
        EXPECT_FALSE(Snapshot() == ended) << c.name;
    }
    CloseMainWindow(main);
}

// A size typed outside the up-downs' range counts as 1, as a position
// outside 1-99 does: the airbrush (size = position - 1) then sprays nothing,
// the pen paints one pixel.
TEST(PaintTools, SizesTypedOutsideTheRangeCountAsOne) {
    HWND main = MakeMainWindow("paint_typed_sizes");
    ASSERT_TRUE(main);
    struct Row {
        int tool;
        const char* text;
        int changed; // pixels the click changes
    } rows[] = {
        {kToolAirbrush, "0", 0}, {kToolAirbrush, "150", 0}, {kToolAirbrush, "1", 0},
        {kToolPen, "0", 1},      {kToolPen, "150", 1},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(NewPatternImage(40, 40, 8));
        SetPenColours();
        SeedSprayGenerator(7);
        ChooseToolButton(r.tool);
        HWND spin = r.tool == kToolPen ? gStyleControls.widthSpin : gStyleControls.airbrushSpin;
        HWND field = reinterpret_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0));
        ASSERT_TRUE(field);
        SetWindowTextA(field, r.text);
        const std::vector<BYTE> before = Snapshot();
        Stroke({{20, 20}});
        const std::vector<BYTE> after = Snapshot();
        int changed = 0;
        for (size_t i = 0; i < after.size(); ++i)
            changed += after[i] != before[i];
        EXPECT_EQ(changed, r.changed) << r.tool << " " << r.text;
    }
    CloseMainWindow(main);
}

// An ellipse whose mask cannot be made says so; the picture and the pages
// stay as they were.
TEST(PaintTools, AnEllipseWithoutMemorySaysSo) {
    HWND main = MakeMainWindow("paint_ellipse_no_memory");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(32, 32, 24));
    ResetPages();
    ChooseToolButton(kToolObjects);
    SetObjectStyle(2, 1, 1);
    const std::vector<BYTE> before = Snapshot();
    gTestSeamDrawEllipse = [](int, int, int, int, HDC, HPALETTE, BYTE*, HGLOBAL, BYTE, BYTE,
                              COLORREF, COLORREF, int, int) { return false; };
    orvtest::TakeMessageBoxes();
    orvtest::ExpectMessageBox(IDOK);
    Stroke({{3, 3}, {25, 22}});
    gTestSeamDrawEllipse = DrawEllipse;
    const auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Not enough available memory !!!");
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(gUndo.newest, 0);
    EXPECT_EQ(gView.dragFlag, 0);
    CloseMainWindow(main);
}

TEST(PaintTools, PenClickPaintsOneSquare) {
    HWND main = MakeMainWindow("paint_pen");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(20, 20, 8));
    SetPenColours();
    ChooseToolButton(kToolPen);
    SetObjectStyle(0, 0, 3);
    const std::vector<BYTE> before = Snapshot();
    Stroke({{5, 5}});
    EXPECT_EQ(gUndo.newest, 1);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 4 && x <= 6 && y >= 4 && y <= 6;
            const BYTE old = before[size_t(19 - y) * iwtest::ImageRowBytes() + x];
            EXPECT_EQ(*Pixel(x, y), inside ? 200 : old) << x << "," << y;
        }
    CloseMainWindow(main);
}

TEST(PaintTools, FilledRectangleWidthThree) {
    HWND main = MakeMainWindow("paint_box");
    ASSERT_TRUE(main);
    for (int depth : {8, 24}) {
        ASSERT_TRUE(NewPatternImage(16, 16, depth));
        SetPenColours();
        ChooseToolButton(kToolObjects);
        SetObjectStyle(0, 1, 3);
        const std::vector<BYTE> before = Snapshot();
        // At 1:1 the band's end point is exclusive: a 10 x 10 box from (2, 3).
        Send(WM_LBUTTONDOWN, MK_LBUTTON, WindowPointOf(2, 3));
        Send(WM_MOUSEMOVE, MK_LBUTTON, WindowPointOf(12, 13));
        Send(WM_LBUTTONUP, 0, WindowPointOf(12, 13));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool box = x >= 2 && x < 12 && y >= 3 && y < 13;
                const bool inner = x >= 5 && x < 9 && y >= 6 && y < 10;
                const BYTE* p = Pixel(x, y);
                const size_t at =
                    size_t(15 - y) * iwtest::ImageRowBytes() + size_t(x) * iwtest::BytesPerPixel();
                if (depth == 8) {
                    EXPECT_EQ(*p, !box ? before[at] : inner ? 100 : 200) << x << "," << y;
                } else {
                    const COLORREF c = !box    ? RGB(before[at + 2], before[at + 1], before[at])
                                       : inner ? RGB(5, 60, 70)
                                               : RGB(250, 10, 20);
                    EXPECT_EQ(RGB(p[2], p[1], p[0]), c) << x << "," << y;
                }
            }
        // A rectangle of no width draws nothing and records no page.
        const int pages = gUndo.newest;
        Send(WM_LBUTTONDOWN, MK_LBUTTON, WindowPointOf(4, 4));
        Send(WM_LBUTTONUP, 0, WindowPointOf(4, 9));
        EXPECT_EQ(gUndo.newest, pages);
    }
    CloseMainWindow(main);
}

TEST(PaintTools, EllipseTakesTheExactPenAndBrush) {
    HWND main = MakeMainWindow("paint_ellipse");
    ASSERT_TRUE(main);
    for (int depth : {8, 24}) {
        ASSERT_TRUE(NewPatternImage(30, 30, depth));
        // No display palette: the colours still come out exact.
        if (gDocument.displayPalette) {
            DeleteObject(gDocument.displayPalette);
            gDocument.displayPalette = nullptr;
        }
        SetPenColours();
        ChooseToolButton(kToolObjects);
        SetObjectStyle(2, 1, 2);
        Stroke({{5, 5}, {25, 21}});
        auto is = [depth](int x, int y, BYTE index, COLORREF colour) {
            const BYTE* p = Pixel(x, y);
            return depth == 8 ? p[0] == index : RGB(p[2], p[1], p[0]) == colour;
        };
        EXPECT_TRUE(is(15, 13, 100, RGB(5, 60, 70))) << depth;    // the middle: brush
        EXPECT_TRUE(is(15, 5, 200, RGB(250, 10, 20))) << depth;   // top edge: pen
        EXPECT_TRUE(is(5, 13, 200, RGB(250, 10, 20))) << depth;   // left edge: pen
        EXPECT_FALSE(is(5, 5, 200, RGB(250, 10, 20))) << depth;   // the corner stays
        EXPECT_FALSE(is(26, 22, 200, RGB(250, 10, 20))) << depth; // outside the box
        EXPECT_EQ(gUndo.newest, 1);
    }
    CloseMainWindow(main);
}

TEST(PaintTools, RightClickPicksThePenColour) {
    HWND main = MakeMainWindow("paint_pick");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(40, 40, 24));
    for (int level : {14, 15, 17}) {
        iwtest::ShowAt(level);
        ChooseToolButton(kToolPen);
        SetPen(0, RGB(0, 0, 0));
        const BYTE* p = Pixel(10, 12);
        Send(WM_RBUTTONDOWN, MK_RBUTTON, WindowPointOf(10, 12));
        EXPECT_EQ(SlotColour(kSlotPen), RGB(p[2], p[1], p[0])) << level;
        char text[64] = "";
        SendMessageA(gStatusBar.window, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
        char expect[64];
        wsprintfA(expect, "Pen R=%d, G=%d, B=%d", p[2], p[1], p[0]);
        EXPECT_STREQ(text, expect) << level;
    }
    // A point in the margin beside the picture changes nothing.
    iwtest::ShowAt(15);
    SetPen(3, RGB(1, 2, 3));
    Send(WM_RBUTTONDOWN, MK_RBUTTON, POINT{gView.g.destX + gView.g.destWidth + 5, 5});
    EXPECT_EQ(SlotColour(kSlotPen), RGB(1, 2, 3));
    EXPECT_EQ(SlotIndex(kSlotPen), 3);
    CloseMainWindow(main);
}

TEST(PaintTools, FloodFillOutsideThePictureOrOnItsOwnColourAddsNoPage) {
    HWND main = MakeMainWindow("paint_fill");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(20, 20, 8));
    iwtest::ShowAt(15);
    ChooseToolButton(kToolFloodFill);
    SetPen(0, RGB(0, 0, 0));
    *Pixel(3, 3) = 0;
    const int pages = gUndo.newest;
    Send(WM_LBUTTONDOWN, MK_LBUTTON, WindowPointOf(3, 3)); // already index 0
    Send(WM_LBUTTONDOWN, MK_LBUTTON, POINT{gView.g.destX + gView.g.destWidth + 5, 5});
    EXPECT_EQ(gUndo.newest, pages);
    SetPen(9, RGB(0, 0, 0));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, WindowPointOf(3, 3));
    EXPECT_EQ(gUndo.newest, pages + 1);
    EXPECT_EQ(*Pixel(19, 19), 9);
    CloseMainWindow(main);
}

// A fill that runs out of memory part way, as the library's does: it has
// painted some of the region when it gives up.
int FillThatRunsOutOfMemory(HGLOBAL info, BYTE* pixels, int x, int y, BYTE index, COLORREF colour,
                            BYTE style) {
    EXPECT_EQ(FillCurImage(info, pixels, x, y, index, colour, style), 1);
    return -1;
}

// The tool puts the picture back as it was, adds no page and says why; the
// next fill works.
TEST(PaintTools, FloodFillOutOfMemoryLeavesThePictureAndNoPage) {
    HWND main = MakeMainWindow("paint_fill_memory");
    ASSERT_TRUE(main);
    for (int depth : {8, 24}) {
        ASSERT_TRUE(NewPatternImage(40, 30, depth));
        ResetPages();
        iwtest::ShowAt(15);
        ChooseToolButton(kToolFloodFill);
        SetPen(9, RGB(250, 10, 20));
        const std::vector<BYTE> before = Snapshot();
        const int pages = gUndo.newest;
        gTestSeamFillCurImage = FillThatRunsOutOfMemory;
        orvtest::ExpectMessageBox(IDNO);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, WindowPointOf(6, 6));
        gTestSeamFillCurImage = FillCurImage;
        EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u) << depth;
        EXPECT_EQ(Snapshot(), before) << depth;
        EXPECT_EQ(gUndo.newest, pages) << depth;
        Send(WM_LBUTTONDOWN, MK_LBUTTON, WindowPointOf(6, 6));
        EXPECT_EQ(gUndo.newest, pages + 1) << depth;
        EXPECT_NE(Snapshot(), before) << depth;
    }
    CloseMainWindow(main);
}

// The busy flag goes down on every way out of a fill, early ones included.
TEST(FillCurImage, LaterFillsWorkAfterRefusedOnes) {
    HGLOBAL info = GlobalAlloc(GHND, sizeof(orv::InfoBlock));
    auto* block = static_cast<orv::InfoBlock*>(GlobalLock(info));
    block->h.biSize = 40;
    block->h.biWidth = 3;
    block->h.biHeight = 3;
    block->h.biPlanes = 1;
    block->h.biBitCount = 8;
    block->h.biSizeImage = 12;
    GlobalUnlock(info);
    std::vector<BYTE> pixels(12 + 6, 0);
    EXPECT_EQ(FillCurImage(info, pixels.data(), 0, 3, 5, 0, 0), 0); // y beyond the height
    EXPECT_EQ(FillCurImage(info, pixels.data(), 3, 0, 5, 0, 0), 0); // x in the row padding
    EXPECT_EQ(FillCurImage(info, nullptr, 0, 0, 5, 0, 0), 0);
    EXPECT_EQ(FillCurImage(info, pixels.data(), 0, 0, 5, 0, 0), 1);
    EXPECT_EQ(FillCurImage(info, pixels.data(), 0, 0, 5, 0, 0), 0); // its own colour
    EXPECT_EQ(FillCurImage(info, pixels.data(), 1, 1, 6, 0, 1), 1);
    EXPECT_EQ(pixels[0], 6);
    EXPECT_EQ(pixels[3], 0); // padding untouched
    GlobalFree(info);
}

// The colour slots follow every image that arrives: after a 1- or 4-bit
// image is made or opened, no slot points past its table, so the pen
// writes only indices the image holds.
TEST(PaintTools, ThePenNeverWritesPastTheTableOfANewImage) {
    HWND main = MakeMainWindow("paint_pen_low");
    ASSERT_TRUE(main);
    for (int depth : {1, 4}) {
        SetPen(200, RGB(1, 2, 3));
        SetBrush(100, RGB(4, 5, 6));
        ASSERT_TRUE(NewPatternImage(12, 10, depth));
        EXPECT_LT(SlotIndex(kSlotPen), 1 << depth) << depth;
        EXPECT_LT(SlotIndex(kSlotBrush), 1 << depth) << depth;
        ChooseToolButton(kToolPen);
        SendMessageA(gStyleControls.widthSpin, UDM_SETPOS32, 0, 1);
        Stroke({{3, 3}, {8, 3}});
        for (int x = 3; x <= 8; ++x)
            EXPECT_LT(Pixel(x, 3)[0], 1 << depth) << depth << " " << x;
    }
    CloseMainWindow(main);
}

TEST(PaintTools, CropKeepsTheFramedPixels) {
    HWND main = MakeMainWindow("paint_crop");
    ASSERT_TRUE(main);
    for (int depth : {8, 24}) {
        for (int level : {14, 15, 17}) {
            ASSERT_TRUE(NewPatternImage(40, 30, depth));
            ResetPages();
            iwtest::ShowAt(level);
            const std::vector<BYTE> before = Snapshot();
            const uint32_t oldRow = iwtest::ImageRowBytes();
            ChooseToolButton(kToolCrop);
            EXPECT_FALSE(IsWindowEnabled(gStyleControls.cropButton));
            const POINT a = WindowPointOf(6, 4), b = WindowPointOf(20, 14);
            Send(WM_LBUTTONDOWN, MK_LBUTTON, a);
            Send(WM_MOUSEMOVE, MK_LBUTTON, b);
            Send(WM_LBUTTONUP, 0, b);
            ASSERT_TRUE(CropFrameShown()) << depth << " " << level;
            EXPECT_TRUE(IsWindowEnabled(gStyleControls.cropButton));
            const RECT frame = gCropFrame.rect;
            const POINT from = WindowPointToImage(frame.left, frame.top);
            const POINT to = WindowPointToImage(frame.right, frame.bottom);
            const int pages = gUndo.newest;
            SendMessageA(gBars.styleBar, WM_COMMAND, kIdCropButton, 0);
            EXPECT_FALSE(CropFrameShown());
            EXPECT_EQ(gUndo.newest, pages + 1);
            ASSERT_EQ(gDocument.image.width, to.x - from.x) << depth << " " << level;
            ASSERT_EQ(gDocument.image.height, to.y - from.y) << depth << " " << level;
            const int bpp = iwtest::BytesPerPixel();
            for (int y = 0; y < gDocument.image.height; ++y)
                for (int x = 0; x < gDocument.image.width; ++x) {
                    const BYTE* old = before.data() + size_t(29 - (y + from.y)) * oldRow +
                                      size_t(x + from.x) * bpp;
                    ASSERT_EQ(std::memcmp(Pixel(x, y), old, bpp), 0)
                        << depth << " " << level << " " << x << "," << y;
                }
            SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
            EXPECT_EQ(gDocument.image.width, 40);
            EXPECT_TRUE(Snapshot() == before) << depth << " " << level;
        }
    }
    CloseMainWindow(main);
}

// A selection made after the frame (Select All) goes down before the crop:
// the result is the framed part of the picture alone, and the page recorded
// holds just that.
TEST(PaintTools, CropPutsAFloatingSelectionDownFirst) {
    HWND main = MakeMainWindow("paint_crop_floating");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(40, 30, 24));
    ResetPages();
    const std::vector<BYTE> before = Snapshot();
    const uint32_t oldRow = iwtest::ImageRowBytes();
    ChooseToolButton(kToolCrop);
    Stroke({{6, 4}, {20, 14}});
    ASSERT_TRUE(CropFrameShown());
    const POINT from = WindowPointToImage(gCropFrame.rect.left, gCropFrame.rect.top);
    const POINT to = WindowPointToImage(gCropFrame.rect.right, gCropFrame.rect.bottom);
    SendMessageA(main, WM_COMMAND, IDM_SELECT_ALL, 0);
    ASSERT_TRUE(FloatingSelection());
    SendMessageA(gBars.styleBar, WM_COMMAND, kIdCropButton, 0);
    EXPECT_FALSE(FloatingSelection());
    ASSERT_EQ(gDocument.image.width, to.x - from.x);
    ASSERT_EQ(gDocument.image.height, to.y - from.y);
    for (int y = 0; y < gDocument.image.height; ++y)
        for (int x = 0; x < gDocument.image.width; ++x) {
            const BYTE* old =
                before.data() + size_t(29 - (y + from.y)) * oldRow + size_t(x + from.x) * 3;
            ASSERT_EQ(std::memcmp(Pixel(x, y), old, 3), 0) << x << "," << y;
        }
    const ImageRecord& page = gUndo.pages[gUndo.newest];
    ASSERT_EQ(page.width, gDocument.image.width);
    EXPECT_EQ(std::memcmp(page.pixels, gDocument.image.pixels, ImagePixelBytes(gDocument.image)),
              0);
    CloseMainWindow(main);
}

orvtest::RgbImage PictureOf(const ImageRecord& r) {
    orv::InfoBlock block;
    EXPECT_TRUE(ImageReadHeader(r, &block));
    return orvtest::FromDib(block, r.pixels);
}

// What ImageMagick's -crop makes of the picture for the frame from image
// point from to image point to (the corner past the frame), which may lie
// partly outside the picture: ImageMagick keeps the part inside.
bool MagickCrop(const orvtest::RgbImage& in, POINT from, POINT to, orvtest::RgbImage* out) {
    const std::string file = orvtest::TempPath("crop_in.ppm");
    if (!orvtest::WritePpm(file, in)) return false;
    char args[128];
    std::snprintf(args, sizeof args, " -crop %ldx%ld%+ld%+ld +repage -depth 8 ppm:-",
                  long(to.x - from.x), long(to.y - from.y), long(from.x), long(from.y));
    return orvtest::DecodeWith(orvtest::Magick(), file, out, args);
}

struct CropCase {
    const char* name;
    POINT from, to; // the frame dragged out, image pixels
    POINT move;     // then moved by this many image pixels
    bool outside;   // the moved frame reaches past the picture
};

// The frame dragged out and then moved with the mouse, also partly off the
// picture, crops what ImageMagick crops, at and above 1:1.
TEST(PaintTools, CropEqualsImageMagick) {
    HWND main = MakeMainWindow("paint_crop_magick");
    ASSERT_TRUE(main);
    const CropCase cases[] = {
        {"inside", {6, 4}, {20, 14}, {0, 0}, false},
        {"moved inside", {6, 4}, {20, 14}, {9, 7}, false},
        {"moved past the right and bottom edges", {6, 4}, {20, 14}, {28, 21}, true},
        {"moved past the left and top edges", {6, 4}, {20, 14}, {-9, -7}, true},
        {"moved past the right edge only", {2, 10}, {30, 22}, {15, 0}, true},
    };
    for (int depth : {8, 24})
        for (int level : {15, 17})
            for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
                const CropCase& c = cases[i];
                const std::string where = "row " + std::to_string(i) + " " + c.name + ", depth " +
                                          std::to_string(depth) + ", level " +
                                          std::to_string(level);
                ASSERT_TRUE(NewPatternImage(40, 30, depth));
                ResetPages();
                iwtest::ShowAt(level);
                const orvtest::RgbImage before = PictureOf(gDocument.image);
                ChooseToolButton(kToolCrop);
                Stroke({c.from, c.to});
                ASSERT_TRUE(CropFrameShown()) << where;
                if (c.move.x || c.move.y) {
                    const POINT grab = {c.from.x + 1, c.from.y + 1};
                    Stroke({grab, {grab.x + c.move.x, grab.y + c.move.y}});
                }
                const RECT frame = gCropFrame.rect;
                const POINT from = WindowPointToImage(frame.left, frame.top);
                const POINT to = WindowPointToImage(frame.right, frame.bottom);
                EXPECT_EQ(from.x < 0 || from.y < 0 || to.x > 40 || to.y > 30, c.outside) << where;
                orvtest::RgbImage want;
                ASSERT_TRUE(MagickCrop(before, from, to, &want)) << where;
                SendMessageA(gBars.styleBar, WM_COMMAND, kIdCropButton, 0);
                EXPECT_EQ(orvtest::FirstDifference(PictureOf(gDocument.image), want), "") << where;
            }
    CloseMainWindow(main);
}

// A frame drawn on one picture does not outlive it: its corners are window
// points over that picture's view, so opening another picture puts it away
// (erased, the Crop button grey) and the Crop button then changes nothing;
// a frame drawn on the new picture crops that one.
TEST(PaintTools, OpeningAnotherPictureDropsTheCropFrame) {
    HWND main = MakeMainWindow("paint_crop_open");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(60, 50, 24));
    iwtest::ShowAt(17);
    ChooseToolButton(kToolCrop);
    Stroke({{30, 20}, {55, 45}});
    ASSERT_TRUE(CropFrameShown());
    orvtest::RgbImage other(20, 15);
    for (int y = 0; y < other.height; ++y)
        for (int x = 0; x < other.width; ++x) {
            uint8_t* p = other.at(x, y);
            p[0] = uint8_t(x * 12);
            p[1] = uint8_t(y * 16);
            p[2] = uint8_t(x + y);
        }
    const std::string path = orvtest::TempPath("crop_open.ppm");
    ASSERT_TRUE(orvtest::WritePpm(path, other));
    SetFilePath(path.c_str());
    ASSERT_EQ(OpenImageFile(gDocument.filePath, scan::kFormatPpm), 1);
    EXPECT_FALSE(CropFrameShown());
    EXPECT_FALSE(gCropFrame.onView);
    EXPECT_FALSE(IsWindowEnabled(gStyleControls.cropButton));
    const int pages = gUndo.newest;
    SendMessageA(gBars.styleBar, WM_COMMAND, kIdCropButton, 0);
    EXPECT_EQ(gUndo.newest, pages);
    EXPECT_EQ(orvtest::FirstDifference(PictureOf(gDocument.image), other), "");

    ChooseToolButton(kToolCrop);
    Stroke({{3, 2}, {14, 11}});
    ASSERT_TRUE(CropFrameShown());
    const POINT from = WindowPointToImage(gCropFrame.rect.left, gCropFrame.rect.top);
    const POINT to = WindowPointToImage(gCropFrame.rect.right, gCropFrame.rect.bottom);
    orvtest::RgbImage want;
    ASSERT_TRUE(MagickCrop(other, from, to, &want));
    SendMessageA(gBars.styleBar, WM_COMMAND, kIdCropButton, 0);
    EXPECT_EQ(gUndo.newest, pages + 1);
    EXPECT_EQ(orvtest::FirstDifference(PictureOf(gDocument.image), want), "");
    CloseMainWindow(main);
}

// A command that changes the picture's size puts the frame away, since its
// window corners would frame other pixels; one that keeps the size keeps it.
TEST(PaintTools, ACommandThatResizesThePictureDropsTheCropFrame) {
    const struct {
        WORD command;
        bool frameStays;
    } rows[] = {{IDM_ROTATE_LR, true}, {IDM_ROTATE_HV, false}, {IDM_UNDO_BACK, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        HWND main = MakeMainWindow("paint_crop_resized");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(40, 30, 8));
        if (row.command == IDM_UNDO_BACK) SendMessageA(main, WM_COMMAND, IDM_ROTATE_HV, 0);
        ChooseToolButton(kToolCrop);
        Stroke({{3, 3}, {9, 9}});
        ASSERT_TRUE(CropFrameShown());
        SendMessageA(main, WM_COMMAND, row.command, 0);
        EXPECT_EQ(CropFrameShown(), row.frameStays);
        EXPECT_EQ(IsWindowEnabled(gStyleControls.cropButton) != 0, row.frameStays);
        CloseMainWindow(main);
    }
}

TEST(PaintTools, AnotherToolPutsTheCropFrameAway) {
    HWND main = MakeMainWindow("paint_cropaway");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(40, 30, 8));
    ChooseToolButton(kToolCrop);
    Stroke({{3, 3}, {9, 9}});
    ASSERT_TRUE(CropFrameShown());
    ChooseToolButton(kToolPen);
    EXPECT_FALSE(CropFrameShown());
    EXPECT_FALSE(IsWindowEnabled(gStyleControls.cropButton));
    CloseMainWindow(main);
}

} // namespace
