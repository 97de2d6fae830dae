// Shared set-up of the image window and selection tests: the real main
// window (which creates the image window) and small images with known
// pixels.
#pragma once
#include <windows.h>

#include <cstring>

#include "document/document.h"
#include "view/imagewin.h"
#include "view/selection.h"
#include "document/undo.h"
#include "editor_test_util.h"
#include "resource.h"
#include "shell/mainwin.h"
#include "document/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace iwtest {

// The real main window at (20, 30) - (620, 530), shown, with its image
// window. The selection options start off.
inline HWND MakeMainWindow(const char* dirName) {
    return edtest::MakeMainWindow(dirName, 620, 530, [] {
        gSettings.backgroundOption = 0;
        gSettings.transparentOption = 0;
    });
}

inline void CloseMainWindow(HWND main) {
    FreeImage(1);
    FreeAllPages();
    DiscardSelection();
    gView.tool = kToolZoom;
    gView.level = scan::kZoomOneToOne;
    gView.g = {};
    gSettings.backgroundOption = 0;
    gSettings.transparentOption = 0;
    gUndo.limit = kUndoLimitDefault;
    DestroyWindow(main);
    edtest::DrainQuit();
}

// A new blank image of the depth choice; pages reset. A new image fits the
// main window to its picture; these tests keep the window's own size, so that
// zoomed views have room.
inline bool NewImage(int width, int height, int depthChoice) {
    HWND main = gUi.mainWindow;
    RECT r{};
    if (main) GetWindowRect(main, &r);
    if (!edtest::NewImage(width, height, depthChoice)) return false;
    if (main)
        SetWindowPos(main, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

inline int BytesPerPixel() {
    return gDocument.image.logicalDepth > 8 ? 3 : 1;
}

inline uint32_t ImageRowBytes() {
    return RowBytes(gDocument.image.width, gDocument.image.logicalDepth > 8 ? 24 : 8);
}

// The bytes of image pixel (x, y), top-left origin.
inline BYTE* Pixel(int x, int y) {
    return gDocument.image.pixels + size_t(gDocument.image.height - 1 - y) * ImageRowBytes() +
           size_t(x) * size_t(BytesPerPixel());
}

// Fills every pixel with a value that tells where it is: 8-bit (x + 16 y)
// masked to the depth, 24-bit three bytes from x and y.
inline void FillPattern() {
    const int mask =
        gDocument.image.logicalDepth >= 8 ? 0xFF : (1 << gDocument.image.logicalDepth) - 1;
    for (int y = 0; y < gDocument.image.height; ++y)
        for (int x = 0; x < gDocument.image.width; ++x) {
            BYTE* p = Pixel(x, y);
            if (BytesPerPixel() == 1) {
                p[0] = BYTE((x + 16 * y) & mask);
            } else {
                p[0] = BYTE(x * 5 + 1);
                p[1] = BYTE(y * 7 + 2);
                p[2] = BYTE((x * 3 + y * 11) & 0xFF);
            }
        }
}

// Shows the image at the zoom level from its top-left corner.
inline void ShowAt(int level) {
    gView.level = level;
    gView.g.sourceX = gView.g.sourceY = 0;
    ComputeView(0, 0, kViewKeepAnchor);
}

// A drag with the left button between two window points counted from the
// picture's top-left corner on the window, as the select tool sees it.
inline void DragOnPicture(POINT from, POINT to) {
    const scan::ViewGeometry g = gView.g;
    auto mouse = [&g](UINT message, POINT p) {
        SendMessageA(gUi.imageWindow, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                     MAKELPARAM(g.destX + p.x, g.destY + p.y));
    };
    mouse(WM_LBUTTONDOWN, from);
    mouse(WM_MOUSEMOVE, to);
    mouse(WM_LBUTTONUP, to);
}

// A new image as NewImage makes it, filled with the pattern and shown at 1:1
// from its top-left corner.
inline bool NewPatternImage(int width, int height, int depthChoice) {
    if (!NewImage(width, height, depthChoice)) return false;
    FillPattern();
    ShowAt(scan::kZoomOneToOne);
    return true;
}

} // namespace iwtest
