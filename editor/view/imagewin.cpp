#include "imagewin.h"

#include <windowsx.h>

#include <cstdio>
#include <cstring>

#include "document.h"
#include "orv/dibtypes.h"
#include "orv/pixbuf.h"
#include "resource.h"
#include "selection.h"
#include "shell/dispatch.h"
#include "shell/mainwin.h"
#include "shell/shell.h"
#include "undo.h"

const char kImageWindowClass[] = "ClientWin";

ImageView gView = [] {
    ImageView v{};
    v.level = orv::kZoomOneToOne;
    v.tool = kToolZoom;
    return v;
}();

void (*gToolActionHook)(HWND window, int x, int y, int action);

namespace {

// Cursor slots of gView.cursors and their resources.
enum CursorSlot {
    kCursorZoom,
    kCursorPen,
    kCursorFill,
    kCursorAirbrush,
    kCursorSelect,
    kCursorSize
};
constexpr int kCursorResources[5] = {IDR_CURSOR_ZOOM, IDR_CURSOR_PEN, IDR_CURSOR_FLOOD,
                                     IDR_CURSOR_AIRBRUSH, IDR_CURSOR_CROSS};

// The visible part of an image larger than the screen, magnified: a copy
// of just that part is painted, kept between paints.
struct VisibleCopy {
    BYTE* pixels;
    uint32_t bytes;
    int width, height, bits;
};
VisibleCopy gVisible;

int ScreenWidth() {
    return gShell.screenWidth > 0 ? gShell.screenWidth : GetSystemMetrics(SM_CXSCREEN);
}

int ScreenHeight() {
    return gShell.screenHeight > 0 ? gShell.screenHeight : GetSystemMetrics(SM_CYSCREEN);
}

bool HasScrollRange(HWND w, int bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE;
    if (!GetScrollInfo(w, bar, &si)) return false;
    return si.nMax > si.nMin;
}

void SetScrollRange(HWND w, int bar, int maximum) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = maximum;
    si.nPage = 0;
    SetScrollInfo(w, bar, &si, TRUE);
}

void SetScrollPagePos(HWND w, int bar, int page, int pos) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_PAGE | SIF_POS;
    si.nPage = UINT(page < 0 ? 0 : page);
    si.nPos = pos;
    SetScrollInfo(w, bar, &si, TRUE);
}

void FillMargin(HDC dc, int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    RECT r = {left, top, right, bottom};
    FillRect(dc, &r,
             gShell.backgroundBrush ? gShell.backgroundBrush
                                    : static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}

void PaintMargins(HDC dc) {
    const orv::ViewGeometry& g = gView.g;
    RECT c = gView.client;
    ++c.right;
    ++c.bottom;
    if (g.destX > 0) {
        FillMargin(dc, c.left, c.top, g.destX, c.bottom);
        FillMargin(dc, g.destX + g.destWidth, c.top, c.right, c.bottom);
    } else if (g.sourceX + g.sourceWidth >= gDocument.width) {
        FillMargin(dc, g.destX + g.destWidth, c.top, c.right, c.bottom);
    }
    if (g.destY > 0) {
        FillMargin(dc, c.left, c.top, c.right, g.destY);
        FillMargin(dc, c.left, g.destY + g.destHeight, c.right, c.bottom);
    } else if (g.sourceY + g.sourceHeight >= gDocument.height) {
        FillMargin(dc, c.left, g.destY + g.destHeight, c.right, c.bottom);
    }
}

// Source y of a rectangle of the bottom-up buffer, counted from the bottom.
int BottomUpY(int top, int height) {
    return gDocument.height - height - top;
}

void Stretch(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
             const void* pixels, const BITMAPINFO* info) {
    StretchDIBits(dc, dx, dy, dw, dh, sx, sy, sw, sh, pixels, info, DIB_RGB_COLORS, SRCCOPY);
}

// The picture below 1:1, and images larger than the screen above it, are
// painted from a copy of just the visible part, kept between paints: the
// copy holds one pixel per screen pixel below 1:1 (the middle pixel of each
// factor x factor block, as nearest-neighbour sampling takes it) and the
// visible image pixels above. StretchDIBits thus never gets more than a
// window of source pixels, and painting costs what the window shows, not
// what the image holds.
void PaintVisibleCopy(HDC dc, const orv::InfoBlock* image) {
    const orv::ViewGeometry& g = gView.g;
    const bool shrink = gView.level < orv::kZoomOneToOne;
    const int f = orv::ZoomFactor(gView.level);
    const int width = shrink ? g.destWidth : g.sourceWidth;
    const int height = shrink ? g.destHeight : g.sourceHeight;
    const int bits = image->h.biBitCount;
    const uint32_t row = RowBytes(width, bits);
    if (!row || height <= 0) return;
    const uint32_t bytes = row * uint32_t(height);
    if (!gVisible.pixels || gVisible.width != width || gVisible.height != height ||
        gVisible.bits != bits) {
        if (gVisible.pixels) orv::PixFree(gVisible.pixels, gVisible.bytes);
        gVisible = {orv::PixAlloc(bytes), bytes, width, height, bits};
        if (!gVisible.pixels) {
            gVisible = {};
            return;
        }
    }
    auto* scratch =
        gShell.scratchInfo ? static_cast<orv::InfoBlock*>(GlobalLock(gShell.scratchInfo)) : nullptr;
    if (!scratch) return;
    *scratch = *image;
    scratch->h.biWidth = width;
    scratch->h.biHeight = height;
    scratch->h.biSizeImage = bytes;
    const uint32_t imageRow = RowBytes(gDocument.width, bits);
    const size_t bpp = bits == 24 ? 3 : 1;
    const int middle = shrink ? (f - 1) / 2 : 0;
    for (int r = 0; r < height; ++r) {
        // Row r of the copy counts from the top of the visible part.
        int y = shrink ? g.sourceY + r * f + middle : g.sourceY + r;
        if (y >= gDocument.height) y = gDocument.height - 1;
        const BYTE* from = gDocument.pixels + size_t(gDocument.height - 1 - y) * imageRow;
        BYTE* to = gVisible.pixels + size_t(height - 1 - r) * row;
        if (!shrink) {
            std::memcpy(to, from + size_t(g.sourceX) * bpp, size_t(width) * bpp);
            continue;
        }
        for (int c = 0; c < width; ++c, to += bpp) {
            int x = g.sourceX + c * f + middle;
            if (x >= gDocument.width) x = gDocument.width - 1;
            std::memcpy(to, from + size_t(x) * bpp, bpp);
        }
    }
    Stretch(dc, g.destX, g.destY, g.destWidth, g.destHeight, 0, 0, width, height, gVisible.pixels,
            reinterpret_cast<const BITMAPINFO*>(scratch));
    GlobalUnlock(gShell.scratchInfo);
}

LRESULT OnCreate(HWND, UINT, WPARAM, LPARAM lParam) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
    HINSTANCE instance = cs ? cs->hInstance : GetModuleHandleA(nullptr);
    for (int i = 0; i < 5; ++i) {
        HCURSOR c = LoadCursorA(instance, MAKEINTRESOURCEA(kCursorResources[i]));
        gView.cursors[i] = c ? c : LoadCursor(nullptr, IDC_ARROW);
    }
    gView.cursors[kCursorSize] = LoadCursor(nullptr, IDC_SIZEALL);
    gView.nullPen = GetStockObject(NULL_PEN);
    gView.nullBrush = GetStockObject(NULL_BRUSH);
    return 0;
}

// The window goes with the main window; nothing may paint into it after.
LRESULT OnDestroy(HWND window, UINT, WPARAM, LPARAM) {
    if (gShell.imageWindow == window) gShell.imageWindow = nullptr;
    if (gVisible.pixels) orv::PixFree(gVisible.pixels, gVisible.bytes);
    gVisible = {};
    return 0;
}

LRESULT OnPaint(HWND window, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (gDocument.info && gDocument.pixels) {
        PaintImage(dc, 0);
    } else {
        RECT r;
        GetClientRect(window, &r);
        FillRect(dc, &r,
                 gShell.backgroundBrush ? gShell.backgroundBrush
                                        : static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    EndPaint(window, &ps);
    return 0;
}

void ToolAction(HWND window, int x, int y, int action) {
    if (!gDocument.info || !gDocument.pixels) return;
    switch (gView.tool) {
    case kToolSelect:
        SelectToolAction(window, x, y, action);
        break;
    case kToolZoom:
        if (action == kActionDown && gView.level < orv::kZoomMax) {
            ++gView.level;
            ComputeView(x, y, kViewZoomIn);
        } else if (action == kActionRightDown && gView.level > orv::kZoomMin) {
            --gView.level;
            ComputeView(x, y, kViewZoomOut);
        }
        break;
    default:
        if (gToolActionHook) gToolActionHook(window, x, y, action);
        break;
    }
}

HCURSOR ToolCursor(int x, int y) {
    switch (gView.tool) {
    case kToolSelect:
        return gView.cursors[PointInSelection(x, y) ? kCursorSize : kCursorSelect];
    case kToolObjects:
    case kToolCrop:
        return gView.cursors[kCursorSelect];
    case kToolFloodFill:
        return gView.cursors[kCursorFill];
    case kToolPen:
        return gView.cursors[kCursorPen];
    case kToolZoom:
        return gView.cursors[kCursorZoom];
    case kToolAirbrush:
        return gView.cursors[kCursorAirbrush];
    default:
        return nullptr; // the text tool keeps its cursor
    }
}

void Hover(HWND window, int x, int y) {
    if (!gDocument.info) {
        if (GetCapture() == window) ReleaseCapture();
        return;
    }
    POINT p = {x, y};
    if (PtInRect(&gView.client, p) || gView.dragFlag) {
        HCURSOR c = ToolCursor(x, y);
        if (c) SetCursor(c);
        if (GetCapture() != window) SetCapture(window);
    } else if (GetCapture() == window) {
        ReleaseCapture();
    }
}

LRESULT OnLButtonDown(HWND window, UINT, WPARAM, LPARAM lParam) {
    if (GetFocus() != window) SetFocus(window);
    if (gView.popupClickPending) {
        gView.popupClickPending = 0;
        return 0;
    }
    // The crop tool works on the image, not on a floating piece of it.
    if (gView.tool == kToolCrop && FloatingSelection()) CommitSelection();
    ToolAction(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), kActionDown);
    return 0;
}

LRESULT OnMouseMove(HWND window, UINT, WPARAM, LPARAM lParam) {
    if (gView.movingMouse) return 0;
    gView.movingMouse = 1;
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (gView.dragFlag)
        ToolAction(window, x, y, kActionMove);
    else
        Hover(window, x, y);
    gView.movingMouse = 0;
    return 0;
}

LRESULT OnLButtonUp(HWND window, UINT, WPARAM, LPARAM lParam) {
    if (gView.dragFlag) ToolAction(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), kActionUp);
    return 0;
}

LRESULT OnRButtonDown(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (wParam & MK_CONTROL) {
        if (!gShell.mainWindow) return 0;
        POINT p = {x, y};
        MapWindowPoints(window, gShell.mainWindow, &p, 1);
        gView.popupClickPending = 1;
        ShowBackgroundMenu(gShell.mainWindow, p.x, p.y);
        return 0;
    }
    ToolAction(window, x, y, kActionRightDown);
    return 0;
}

void Scroll(HWND window, bool vertical, WPARAM wParam) {
    if (!gDocument.info) return;
    const bool floating = FloatingSelection();
    if (floating) gSelection.outlineState = 2;
    orv::ViewGeometry& g = gView.g;
    int& position = vertical ? g.sourceY : g.sourceX;
    const int size = vertical ? gDocument.height : gDocument.width;
    const int shown = vertical ? g.sourceHeight : g.sourceWidth;
    const int target = orv::ScrollTarget(LOWORD(wParam), HIWORD(wParam), position, size, shown);
    if (target >= 0) {
        position = target;
        ComputeViewAxis(vertical);
        SetScrollPagePos(
            window, vertical ? SB_VERT : SB_HORZ,
            orv::ScrollPage(gView.level, vertical ? gView.client.bottom : gView.client.right),
            position);
        if (gView.dragFlag && gView.dragDc) {
            // A band being dragged: the selection stays on its image pixels,
            // so the band's end can put it down where it lies.
            SyncSelectionToView();
            PaintImage(gView.dragDc, 5);
        } else {
            // The selection floats over the window: scrolling carries it
            // across the image, the way to move it further than one view.
            RepaintImage();
        }
    }
    if (floating) gSelection.outlineState = 0;
}

LRESULT OnHScroll(HWND window, UINT, WPARAM wParam, LPARAM) {
    Scroll(window, false, wParam);
    return 0;
}

LRESULT OnVScroll(HWND window, UINT, WPARAM wParam, LPARAM) {
    Scroll(window, true, wParam);
    return 0;
}

// Commands that reach the image window (accelerators, or a control that
// sends them here) belong to the main window.
LRESULT Resend(HWND, WORD id, WORD, LPARAM) {
    if (gShell.mainWindow) SendMessageA(gShell.mainWindow, WM_COMMAND, id, 0);
    return 0;
}

const CommandEntry kImageWindowCommands[] = {
    {IDM_UNDO_FORWARD, Resend},   {IDM_COPY, Resend},    {IDM_PASTE, Resend},
    {IDM_BRACKET_BORDER, Resend}, {IDM_ZOOM_IN, Resend}, {IDM_ZOOM_OUT, Resend},
    {IDM_ENTER_KEY, Resend},      {IDM_OPTIONS, Resend},
};
const CommandTable kImageWindowOwnCommandTable = {ORV_TABLE_SIZE(kImageWindowCommands),
                                                  kImageWindowCommands, kDefaultWindowProc};

LRESULT OnCommand(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kImageWindowOwnCommandTable, window, wParam, lParam);
}

const MessageEntry kImageWindowMessages[] = {
    {WM_COMMAND, OnCommand},         {WM_CREATE, OnCreate},       {WM_PAINT, OnPaint},
    {WM_LBUTTONDOWN, OnLButtonDown}, {WM_MOUSEMOVE, OnMouseMove}, {WM_LBUTTONUP, OnLButtonUp},
    {WM_RBUTTONDOWN, OnRButtonDown}, {WM_HSCROLL, OnHScroll},     {WM_VSCROLL, OnVScroll},
    {WM_DESTROY, OnDestroy},
};
const MessageTable kImageWindowMessageTable = {ORV_TABLE_SIZE(kImageWindowMessages),
                                               kImageWindowMessages, kDefaultWindowProc};

LRESULT CALLBACK ImageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kImageWindowMessageTable, window, message, wParam, lParam);
}

void SetTitle() {
    if (!gShell.mainWindow || gShell.windowMode == IDM_MODE_FULL_SCREEN) return;
    char title[1100];
    FormatViewTitle(title, sizeof title);
    SetWindowTextA(gShell.mainWindow, title);
}

} // namespace

ATOM RegisterImageWindowClass(HINSTANCE instance) {
    WNDCLASSA existing;
    if (GetClassInfoA(instance, kImageWindowClass, &existing))
        return ATOM(1); // registered already (tests make several main windows)
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ImageWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kImageWindowClass;
    // Tried twice: a first failure can be a passing shortage.
    ATOM atom = RegisterClassA(&wc);
    if (!atom) atom = RegisterClassA(&wc);
    return atom;
}

HWND CreateImageWindow(HWND mainWindow) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(mainWindow, GWLP_HINSTANCE));
    if (!RegisterImageWindowClass(instance)) return nullptr;
    HWND w = CreateWindowExA(0, kImageWindowClass, "", WS_CHILD | WS_BORDER, 0, 0, 0, 0, mainWindow,
                             reinterpret_cast<HMENU>(INT_PTR(kImageWindowId)), instance, nullptr);
    gShell.imageWindow = w;
    gDocumentLinks.resetZoom = ResetZoom;
    gDocumentLinks.dropSelection = DropFloatingSelection;
    gDocumentLinks.resetUndoPages = ResetPages;
    return w;
}

void LayoutImageWindow(int x, int y, int width, int height) {
    HWND w = gShell.imageWindow;
    if (!w) return;
    MoveWindow(w, x, y, width < 0 ? 0 : width, height < 0 ? 0 : height, TRUE);
    ShowWindow(w, SW_SHOW);
    if (gDocument.info) ComputeView(gView.anchorX, gView.anchorY, kViewKeepAnchor);
    SetFocus(w);
}

void ComputeView(int ax, int ay, int mode) {
    ImageView& v = gView;
    HWND w = gShell.imageWindow;
    if (v.busy || !w) return;
    v.busy = 1;
    if (mode != kViewKeepAnchor && mode != kViewNoRepaint) {
        v.anchorX = ax;
        v.anchorY = ay;
    }
    if (!gDocument.info) {
        SetScrollRange(w, SB_HORZ, 0);
        SetScrollRange(w, SB_VERT, 0);
        GetClientRect(w, &v.client);
        InvalidateRect(w, nullptr, FALSE);
        v.busy = 0;
        return;
    }
    const int zw = orv::ZoomedSize(v.level, gDocument.width);
    const int zh = orv::ZoomedSize(v.level, gDocument.height);
    RECT c;
    GetClientRect(w, &c);
    const orv::ScrollBarChoice bars =
        orv::ChooseScrollBars(zw, zh, c.right, c.bottom, HasScrollRange(w, SB_HORZ),
                              HasScrollRange(w, SB_VERT), GetSystemMetrics(SM_CXVSCROLL));
    SetScrollRange(w, SB_HORZ, bars.horizontal ? gDocument.width : 0);
    SetScrollRange(w, SB_VERT, bars.vertical ? gDocument.height : 0);
    GetClientRect(w, &c);
    orv::ViewAxis x{0, 0, v.g.sourceX, 0}, y{0, 0, v.g.sourceY, 0};
    orv::ComputeAxis(v.level, gDocument.width, c.right, bars.horizontal, v.anchorX, &x);
    orv::ComputeAxis(v.level, gDocument.height, c.bottom, bars.vertical, v.anchorY, &y);
    v.g = {x.dest, y.dest, x.destSize, y.destSize, x.source, y.source, x.sourceSize, y.sourceSize};
    if (bars.horizontal) SetScrollPagePos(w, SB_HORZ, orv::ScrollPage(v.level, c.right), x.source);
    if (bars.vertical) SetScrollPagePos(w, SB_VERT, orv::ScrollPage(v.level, c.bottom), y.source);
    v.client = c;
    SyncSelectionToView();
    if (mode != kViewNoRepaint) RepaintImage();
    SetTitle();
    v.busy = 0;
}

void ComputeViewAxis(bool vertical) {
    HWND w = gShell.imageWindow;
    if (!w || !gDocument.info) return;
    RECT c;
    GetClientRect(w, &c);
    gView.client = c;
    orv::ViewGeometry& g = gView.g;
    orv::ViewAxis a = vertical ? orv::ViewAxis{g.destY, g.destHeight, g.sourceY, g.sourceHeight}
                               : orv::ViewAxis{g.destX, g.destWidth, g.sourceX, g.sourceWidth};
    orv::ScrollAxis(gView.level, vertical ? gDocument.height : gDocument.width,
                    vertical ? c.bottom : c.right, &a);
    if (vertical) {
        g.destHeight = a.destSize;
        g.sourceY = a.source;
        g.sourceHeight = a.sourceSize;
    } else {
        g.destWidth = a.destSize;
        g.sourceX = a.source;
        g.sourceWidth = a.sourceSize;
    }
}

void PaintImage(HDC dc, int mode) {
    if (!dc || !gDocument.info || !gDocument.pixels) return;
    if (mode != 5) PaintMargins(dc);
    const auto* image = static_cast<const orv::InfoBlock*>(GlobalLock(gDocument.info));
    if (!image) return;
    HPALETTE oldPalette = nullptr;
    if (gDocument.displayPalette) {
        oldPalette = SelectPalette(dc, gDocument.displayPalette, FALSE);
        RealizePalette(dc);
    }
    SetStretchBltMode(dc, COLORONCOLOR);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(image);
    const orv::ViewGeometry& g = gView.g;
    const bool large = gDocument.width > ScreenWidth() || gDocument.height > ScreenHeight();
    if (large || gView.level < orv::kZoomOneToOne)
        PaintVisibleCopy(dc, image);
    else
        Stretch(dc, g.destX, g.destY, g.destWidth, g.destHeight, g.sourceX,
                BottomUpY(g.sourceY, g.sourceHeight), g.sourceWidth, g.sourceHeight,
                gDocument.pixels, info);
    GlobalUnlock(gDocument.info);
    if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
}

void RepaintImage() {
    if (FloatingSelection() && gSelection.under) {
        PlaceSelection(2);
        return;
    }
    PaintImageWindowNow();
}

void PaintImageWindowNow() {
    HWND w = gShell.imageWindow;
    if (!w) return;
    HDC dc = GetDC(w);
    if (!dc) return;
    PaintImage(dc, 0);
    ReleaseDC(w, dc);
}

void ResetZoom() {
    gView.anchorX = gView.anchorY = 0;
    gView.level = orv::kZoomOneToOne;
}

void SetZoomLevel(int level) {
    gView.level = level < orv::kZoomMin   ? orv::kZoomMin
                  : level > orv::kZoomMax ? orv::kZoomMax
                                          : level;
    ComputeView(gView.anchorX, gView.anchorY, kViewKeepAnchor);
}

POINT WindowPointToImage(int x, int y) {
    const orv::ViewGeometry& g = gView.g;
    return {orv::WindowToImage(gView.level, x, g.destX, g.sourceX),
            orv::WindowToImage(gView.level, y, g.destY, g.sourceY)};
}

void FormatViewTitle(char* out, size_t size) {
    const char* format = gView.level < orv::kZoomOneToOne ? "%s - View[1:%d] - %s[%dx%d]"
                                                          : "%s - View[%d:1] - %s[%dx%d]";
    std::snprintf(out, size, format, gShell.resourceName, orv::ZoomFactor(gView.level),
                  gDocument.titleName, gDocument.width, gDocument.height);
}
