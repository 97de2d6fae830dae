// The image window on the real main window: painting at zoom levels against
// ImageMagick's sampling, titles, zoom commands and the zoom tool, scrolling,
// and the tiled painting of images larger than the screen.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "image_util.h"
#include "imagewin_test_util.h"
#include "oracle.h"

namespace {

using iwtest::CloseMainWindow;
using iwtest::MakeMainWindow;
using iwtest::NewImage;

// A 24-bit memory DC the size of the image window's client area.
struct MemoryCanvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // The bitmap the DC held when it was made. It is kept so that the destructor can put it back,
    // because a bitmap still selected into a DC cannot be deleted.
    HGDIOBJ old = nullptr;
    // Points into the DIB section's own memory, so it is valid only while the bitmap lives and
    // must not be freed separately.
    BYTE* bits = nullptr;
    int width = 0, height = 0;

    MemoryCanvas(int w, int h) : width(w), height(h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h; // top-down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        void* p = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        old = SelectObject(dc, bitmap);
    }
    // The order matters: the old bitmap goes back first, which releases ours for deletion, and the
    // DC goes last.
    ~MemoryCanvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // The rectangle as a top-down RGB picture.
    orvtest::RgbImage Take(int x, int y, int w, int h) const {
        // GDI may hold drawing calls back in a batch. Flushing makes sure they have reached the
        // bits before these are read directly.
        GdiFlush();
        orvtest::RgbImage img(w, h);
        // DIB rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels
        // and a stride of 16.
        const int stride = ((width * 3) + 3) & ~3;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                // There is no clipping here, so the caller must pass a rectangle that lies wholly
                // inside the canvas.
                const BYTE* p = bits + size_t(y + r) * stride + size_t(x + c) * 3;
                uint8_t* q = img.at(c, r);
                // The DIB stores blue, green, red; the picture wants red, green, blue.
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
            }
        return img;
    }
};

// The info block is a global memory handle, so it must be locked while the header is read. The
// result is an independent RGB picture that later repaints can be compared with.
orvtest::RgbImage DocumentPicture() {
    const auto* info = static_cast<const orv::InfoBlock*>(GlobalLock(gDocument.image.info));
    orvtest::RgbImage img = orvtest::FromDib(*info, gDocument.image.pixels);
    GlobalUnlock(gDocument.image.info);
    return img;
}

// Sets the level, lets ComputeView work out the geometry, paints the whole client area into memory
// and cuts out the picture's rectangle. The scaled picture has to fit the client area, because
// Take does not clip.
orvtest::RgbImage PaintAtLevel(int level) {
    gView.level = level;
    ComputeView(0, 0, kViewNoRepaint);
    const scan::ViewGeometry g = gView.g;
    MemoryCanvas canvas(gView.client.right, gView.client.bottom);
    PaintImage(canvas.dc, Margins::kFill);
    return canvas.Take(g.destX, g.destY, g.destWidth, g.destHeight);
}

// Has ImageMagick scale the picture through two temporary files. Returns false if writing, running
// the tool or reading back fails, so that a broken tool is not mistaken for a painting difference.
bool Sample(const orvtest::RgbImage& in, int width, int height, orvtest::RgbImage* out) {
    const std::string src = orvtest::TempPath("sample_in.ppm");
    const std::string dst = orvtest::TempPath("sample_out.ppm");
    if (!orvtest::WritePpm(src, in)) return false;
    char geometry[64];
    // The "!" forces the exact size. Without it ImageMagick keeps the aspect ratio and may return
    // a picture of another size than the painted one.
    std::snprintf(geometry, sizeof geometry, " -sample %dx%d! ", width, height);
    if (orvtest::RunTool(orvtest::Magick() + " " + orvtest::HostPath(src) + geometry +
                         orvtest::HostPath(dst)) != 0)
        return false;
    return orvtest::ReadPnm(dst, out);
}

} // namespace

TEST(ImageWindow, IsTheMainWindowsChildWithItsClassAndId) {
    HWND main = MakeMainWindow("iw_class");
    ASSERT_TRUE(main);
    HWND w = gUi.imageWindow;
    ASSERT_TRUE(w);
    EXPECT_EQ(GetParent(w), main);
    EXPECT_EQ(GetDlgCtrlID(w), kImageWindowId);
    char cls[32] = {};
    GetClassNameA(w, cls, sizeof cls);
    EXPECT_STREQ(cls, "ClientWin");
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(style & WS_BORDER);
    // WS_EX_NOPARENTNOTIFY is masked out, so the check passes whether or not it is set; another
    // extended style fails it.
    EXPECT_EQ(GetWindowLongA(w, GWL_EXSTYLE) & ~WS_EX_NOPARENTNOTIFY, 0);
    CloseMainWindow(main);
}

TEST(ImageWindow, PaintsLikeSamplingAtLevels14_15And17) {
    HWND main = MakeMainWindow("iw_paint");
    ASSERT_TRUE(main);
    for (int depth : {24, 8}) {
        FreeImage(1);
        ASSERT_TRUE(NewImage(40, 30, depth));
        iwtest::FillPattern();
        // Taken once per depth: the levels below change the view, not the pixels.
        const orvtest::RgbImage picture = DocumentPicture();
        for (int level : {14, 15, 17}) {
            const orvtest::RgbImage painted = PaintAtLevel(level);
            // The factor is 2 at level 14, 1 at level 15 and 3 at level 17, so the 40x30 picture
            // must appear as 20x15, 40x30 and 120x90.
            const int f = scan::ZoomFactor(level);
            const int w = level < 15 ? 40 / f : 40 * f, h = level < 15 ? 30 / f : 30 * f;
            ASSERT_EQ(painted.width, w) << depth << " level " << level;
            ASSERT_EQ(painted.height, h) << depth << " level " << level;
            orvtest::RgbImage expected;
            ASSERT_TRUE(Sample(picture, w, h, &expected)) << depth << " level " << level;
            EXPECT_TRUE(painted == expected) << depth << " level " << level << ": "
                                             << orvtest::FirstDifference(painted, expected);
        }
    }
    CloseMainWindow(main);
}

TEST(ImageWindow, TitleShowsTheZoom) {
    HWND main = MakeMainWindow("iw_title");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewImage(40, 30, 8));
    lstrcpyA(gDocument.titleName, "C:\\pics\\a.bmp");
    struct Row {
        int level;
        const char* title;
    };
    // Level 15 is 1:1. Each level above it adds one to the left number and each level below adds
    // one to the right: 17 is 3:1, 14 is 1:2, and 0, fifteen steps down, is 1:16.
    static const Row kRows[] = {
        {14, "ORVSCAN - View[1:2] - C:\\pics\\a.bmp[40x30]"},
        {15, "ORVSCAN - View[1:1] - C:\\pics\\a.bmp[40x30]"},
        {17, "ORVSCAN - View[3:1] - C:\\pics\\a.bmp[40x30]"},
        {0, "ORVSCAN - View[1:16] - C:\\pics\\a.bmp[40x30]"},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        gView.level = kRows[i].level;
        // The title is rewritten as part of computing the view; setting the level alone would
        // leave the previous row's text.
        ComputeView(0, 0, kViewKeepAnchor);
        char title[256] = {};
        GetWindowTextA(main, title, sizeof title);
        EXPECT_STREQ(title, kRows[i].title) << "row " << i;
    }
    CloseMainWindow(main);
}

TEST(ImageWindow, ZoomCommandsStopAtTheEnds) {
    HWND main = MakeMainWindow("iw_zoom");
    ASSERT_TRUE(main);
    // Without an image the commands do nothing.
    SendMessageA(main, WM_COMMAND, IDM_ZOOM_IN, 0);
    // Relies on the view starting at level 15, to which CloseMainWindow sets it back after each
    // test.
    EXPECT_EQ(gView.level, 15);
    ASSERT_TRUE(NewImage(40, 30, 8));
    struct Row {
        int from;
        WORD command;
        int to;
    };
    // The first two rows are plain steps. The last two start at the ends of the range, 30 and 0,
    // where the command must leave the level as it is.
    static const Row kRows[] = {
        {15, IDM_ZOOM_IN, 16}, {15, IDM_ZOOM_OUT, 14}, {30, IDM_ZOOM_IN, 30}, {0, IDM_ZOOM_OUT, 0}};
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        gView.level = kRows[i].from;
        SendMessageA(main, WM_COMMAND, kRows[i].command, 0);
        EXPECT_EQ(gView.level, kRows[i].to) << "row " << i;
    }
    // The image window hands the zoom commands to the main window.
    gView.level = 15;
    SendMessageA(gUi.imageWindow, WM_COMMAND, IDM_ZOOM_IN, 0);
    EXPECT_EQ(gView.level, 16);
    CloseMainWindow(main);
}

TEST(ImageWindow, ZoomToolClicksZoomAroundThePoint) {
    HWND main = MakeMainWindow("iw_zoomtool");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewImage(400, 300, 8));
    gView.tool = kToolZoom;
    gView.level = 15;
    ComputeView(0, 0, kViewKeepAnchor);
    // At 1:1 the 400x300 picture gets a left click, which zooms in one level and makes the clicked
    // point the anchor of the new view.
    SendMessageA(gUi.imageWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
    EXPECT_EQ(gView.level, 16);
    EXPECT_EQ(gView.anchorX, 300);
    EXPECT_EQ(gView.anchorY, 200);
    // 2:1 with the click right of the middle: the view moved right.
    EXPECT_GT(gView.g.sourceX, 0);
    // A right click without Ctrl zooms out one level. With MK_CONTROL in the flags it would open
    // the pop-up menu instead, as the last test of this file checks.
    SendMessageA(gUi.imageWindow, WM_RBUTTONDOWN, 0, MAKELPARAM(10, 20));
    EXPECT_EQ(gView.level, 15);
    EXPECT_EQ(gView.anchorX, 10);
    CloseMainWindow(main);
}

TEST(ImageWindow, ScrollingMovesTheViewByImagePixels) {
    HWND main = MakeMainWindow("iw_scroll");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewImage(2000, 100, 8));
    gView.level = 15;
    gView.g.sourceX = 0;
    ComputeView(0, 0, kViewKeepAnchor);
    HWND w = gUi.imageWindow;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(w, SB_HORZ, &si));
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 2000);
    // Columns visible at 1:1. It is noted before scrolling because the limit of the scroll bar is
    // worked out from it.
    const int shown = gView.g.sourceWidth;
    struct Row {
        WPARAM request;
        int expected;
    };
    // Each row starts where the one before it stopped, so their order matters: 0, 1, 11, back to
    // 1, then 300. A page is ten columns. Only SB_THUMBTRACK moves the view; the SB_THUMBPOSITION
    // request for 700 leaves it at 300.
    const Row kRows[] = {
        {SB_LINELEFT, 0}, // at column 0: nothing
        {SB_LINERIGHT, 1},
        {SB_PAGERIGHT, 11},
        {SB_PAGELEFT, 1},
        {MAKEWPARAM(SB_THUMBTRACK, 300), 300},
        {MAKEWPARAM(SB_THUMBPOSITION, 700), 300},
        {MAKEWPARAM(SB_THUMBTRACK, 1999), 2000 - shown + 1},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        SendMessageA(w, WM_HSCROLL, kRows[i].request, 0);
        // The last row asks beyond the end: the view stops at the last column.
        const int expected = i + 1 == sizeof kRows / sizeof kRows[0] ? 2000 - gView.g.sourceWidth
                                                                     : kRows[i].expected;
        EXPECT_EQ(gView.g.sourceX, expected) << "row " << i;
        si.fMask = SIF_POS;
        GetScrollInfo(w, SB_HORZ, &si);
        // Windows caps a thumb position at maximum - page + 1. With a maximum of 2000 and a page
        // of the shown columns that is 2000 - shown + 1, one more than the view's own first
        // column, hence the separate expectation.
        EXPECT_EQ(si.nPos,
                  i + 1 == sizeof kRows / sizeof kRows[0] ? 2000 - shown + 1 : kRows[i].expected)
            << "row " << i;
    }
    CloseMainWindow(main);
}

// Nearest-neighbour sampling as ImageMagick's -sample does it: below 1:1 the
// middle pixel of each block (the upper-left one of the middle four for even
// factors), above it each pixel repeated.
orvtest::RgbImage SampledView(const orvtest::RgbImage& picture, const scan::ViewGeometry& g,
                              int level) {
    const int f = scan::ZoomFactor(level);
    orvtest::RgbImage out(g.destWidth, g.destHeight);
    for (int y = 0; y < g.destHeight; ++y)
        for (int x = 0; x < g.destWidth; ++x) {
            // Below 1:1 with a factor of 6 the offset is 5 / 2 = 2, so output column 1 reads
            // source column 6 + 2 = 8. Above 1:1 with a factor of 3, output columns 3 to 5 all
            // read source column 1.
            int sx = level < 15 ? g.sourceX + x * f + (f - 1) / 2 : g.sourceX + x / f;
            int sy = level < 15 ? g.sourceY + y * f + (f - 1) / 2 : g.sourceY + y / f;
            // The last block can be incomplete. With 13 columns and a factor of 6 the third
            // block's middle would be column 14, so the last real column, 12, is taken.
            if (sx >= picture.width) sx = picture.width - 1;
            if (sy >= picture.height) sy = picture.height - 1;
            memcpy(out.at(x, y), picture.at(sx, sy), 3);
        }
    return out;
}

TEST(ImageWindow, ImagesLargerThanTheScreenPaintTheVisiblePartOnly) {
    HWND main = MakeMainWindow("iw_large");
    ASSERT_TRUE(main);
    // Larger than the screen in both directions at 1:1, which no single screen-sized piece can
    // cover.
    const int width = gUi.screenWidth * 3 + 17, height = gUi.screenHeight * 2 + 5;
    ASSERT_TRUE(NewImage(width, height, 24));
    iwtest::FillPattern();
    const orvtest::RgbImage picture = DocumentPicture();
    for (int level : {10, 14, 15, 18}) {
        gView.level = level;
        // A starting point well inside the picture. ComputeView may move it, since at a strong
        // reduction the picture can fit the window; that is why the check below begins at level
        // 14.
        gView.g.sourceX = width / 3;
        gView.g.sourceY = height / 4;
        ComputeView(0, 0, kViewNoRepaint);
        const scan::ViewGeometry g = gView.g;
        if (level >= 14) {
            EXPECT_GT(g.sourceX, 0) << "level " << level; // the view scrolled in
        }
        MemoryCanvas painted(gView.client.right, gView.client.bottom);
        PaintImage(painted.dc, Margins::kSkip);
        // The partly visible last column and row lie beyond the client area.
        scan::ViewGeometry shown = g;
        // Only the size is cut, never the origin, so the painted part and the sampled one still
        // start at the same source pixel. Without the cut, Take would read past the canvas.
        if (shown.destX + shown.destWidth > painted.width)
            shown.destWidth = painted.width - shown.destX;
        if (shown.destY + shown.destHeight > painted.height)
            shown.destHeight = painted.height - shown.destY;
        const orvtest::RgbImage a =
            painted.Take(shown.destX, shown.destY, shown.destWidth, shown.destHeight);
        const orvtest::RgbImage b = SampledView(picture, shown, level);
        EXPECT_TRUE(a == b) << "level " << level << ": " << orvtest::FirstDifference(a, b);
    }
    CloseMainWindow(main);
}

TEST(ImageWindow, FitToImageReturnsToOneToOne) {
    HWND main = MakeMainWindow("iw_fit");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewImage(120, 80, 8));
    gView.level = 18;
    ComputeView(0, 0, kViewKeepAnchor);
    SendMessageA(main, WM_COMMAND, IDM_FIT_TO_IMAGE, 0);
    EXPECT_EQ(gView.level, 15);
    // Fitted again at the fitted size: the view follows the level anyway.
    gView.level = 17;
    SendMessageA(main, WM_COMMAND, IDM_FIT_TO_IMAGE, 0);
    EXPECT_EQ(gView.level, 15);
    // At level 17 the picture was 360 by 240. The plain image size here proves that the geometry
    // was computed anew, not just the level reset.
    EXPECT_EQ(gView.g.destWidth, 120);
    EXPECT_EQ(gView.g.destHeight, 80);
    char title[256] = {};
    GetWindowTextA(main, title, sizeof title);
    EXPECT_TRUE(strstr(title, "View[1:1]")) << title;
    CloseMainWindow(main);
}

namespace {

// -1 means that the timer callback has not run. The test asks for exactly 1, so a menu that never
// opened cannot pass.
int gPopupWasShown = -1;

// Runs inside the pop-up menu's loop: notes that it is open, closes it.
void CALLBACK LookAndCloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
    // Thread timers repeat until killed, and this one has no window, so it is killed by the id
    // handed to the callback. EndMenu then ends the menu's loop, which lets the click that opened
    // it return.
    KillTimer(nullptr, id);
    gPopupWasShown = gShell.popupShown;
    EndMenu();
}

} // namespace

TEST(ImageWindow, HoverCapturesInsideAndControlRightClickSwallowsTheNextClick) {
    HWND main = MakeMainWindow("iw_mouse");
    ASSERT_TRUE(main);
    HWND w = gUi.imageWindow;
    // Without an image the window never keeps the mouse.
    SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_NE(GetCapture(), w);
    ASSERT_TRUE(NewImage(40, 30, 8));
    ComputeView(0, 0, kViewKeepAnchor);
    SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(GetCapture(), w);
    // A negative x, as a captured window receives it, stands for a pointer left of the window; the
    // capture must be given up there.
    SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(-5, 10));
    EXPECT_NE(GetCapture(), w);

    gView.tool = kToolZoom;
    // The timer has to be set before the click, because the click does not return while the menu
    // is open. The menu's own message loop delivers the timer.
    SetTimer(nullptr, 0, 50, LookAndCloseMenu);
    SendMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(20, 20));
    EXPECT_EQ(gPopupWasShown, 1); // the menu was open
    EXPECT_EQ(gView.level, 15);   // no zoom-out by the right click
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(gView.level, 15); // swallowed
    // The same click again: it must zoom, which shows that just one click is swallowed after the
    // menu.
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(gView.level, 16);
    CloseMainWindow(main);
}
