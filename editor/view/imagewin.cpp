#include "view/imagewin.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "document/undo.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "ui/ids.h"
#include "ui/ui.h"
#include "view/cropframe.h"
#include "view/paint.h"
#include "view/selection.h"

const char kImageWindowClass[] = "ClientWin";

ImageView gView = [] {
    ImageView v{};
    v.level = scan::kZoomOneToOne;
    v.tool = kToolZoom;
    return v;
}();

namespace {

bool OverSelection(int x, int y) {
    return PointInSelection(x, y);
}

// The view's own tools, the table until the program sets its own.
const ToolEntry kViewTools[] = {
    {kToolSelect, kCursorSelect, kShowNothing, SelectToolAction, OverSelection},
    {kToolZoom, kCursorZoom, kShowNothing, ZoomToolAction, nullptr},
};
const ToolEntry* gToolTable = kViewTools;
int gToolCount = int(sizeof kViewTools / sizeof *kViewTools);

// The drag DC's palette, put back at the drag's end.
HPALETTE gDragOldPalette;

// Cursor resources of the slots before kCursorSize.
constexpr int kCursorResources[5] = {IDR_CURSOR_ZOOM, IDR_CURSOR_PEN, IDR_CURSOR_FLOOD,
                                     IDR_CURSOR_AIRBRUSH, IDR_CURSOR_CROSS};

// The image window's copy of the visible part, kept between paints.
VisibleCopy gVisible;

int ScreenWidth() {
    return gUi.screenWidth > 0 ? gUi.screenWidth : GetSystemMetrics(SM_CXSCREEN);
}

int ScreenHeight() {
    return gUi.screenHeight > 0 ? gUi.screenHeight : GetSystemMetrics(SM_CYSCREEN);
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
    if (gUi.imageWindow == window) UiSetImageWindow(nullptr);
    FreeVisibleCopy(&gVisible);
    return 0;
}

LRESULT OnPaint(HWND window, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (HasImage()) {
        PaintImage(dc, Margins::kFill);
    } else {
        RECT r;
        GetClientRect(window, &r);
        FillRect(dc, &r, UiBackgroundBrush());
    }
    EndPaint(window, &ps);
    return 0;
}

void Hover(HWND window, int x, int y) {
    if (!gDocument.image.info) {
        if (GetCapture() == window) ReleaseCapture();
        return;
    }
    POINT p = {x, y};
    if (PtInRect(&gView.client, p) || gView.dragFlag) {
        HCURSOR c = ToolCursor(gView.tool, x, y);
        if (c) SetCursor(c);
        if (GetCapture() != window) SetCapture(window);
    } else if (GetCapture() == window) {
        ReleaseCapture();
    }
}

// The last point the mouse reported, where a drag ends when the mouse is
// taken away from it.
POINT gLastMouse;

// The mouse was taken away in the middle of a drag (another window took the
// capture, a pop-up opened, Alt+Tab): no button release will come, so the
// drag ends as one would, at the last point, recording its page.
void EndDragOnCaptureLoss(HWND window) {
    if (!gView.dragFlag) return;
    ToolAction(window, gLastMouse.x, gLastMouse.y, kActionUp);
}

LRESULT OnCaptureChanged(HWND window, HWND taker) {
    if (taker != window) EndDragOnCaptureLoss(window);
    return 0;
}

LRESULT OnCancelMode(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EndDragOnCaptureLoss(window);
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT OnLButtonDown(HWND window, int x, int y, UINT) {
    gLastMouse = {x, y};
    if (GetFocus() != window) SetFocus(window);
    if (gView.popupClickPending) {
        gView.popupClickPending = 0;
        return 0;
    }
    // A crop frame goes when another tool clicks into the window.
    if (gView.tool != kToolCrop && CropFrameShown()) HideCropFrame();
    // The crop tool works on the image, not on a floating piece of it.
    if (gView.tool == kToolCrop && FloatingSelection()) CommitSelection();
    ToolAction(window, x, y, kActionDown);
    return 0;
}

LRESULT OnMouseMove(HWND window, int x, int y, UINT) {
    if (gView.movingMouse) return 0;
    gLastMouse = {x, y};
    gView.movingMouse = 1;
    if (gView.dragFlag)
        ToolAction(window, x, y, kActionMove);
    else
        Hover(window, x, y);
    gView.movingMouse = 0;
    return 0;
}

LRESULT OnLButtonUp(HWND window, int x, int y, UINT) {
    if (gView.dragFlag) ToolAction(window, x, y, kActionUp);
    return 0;
}

LRESULT OnRButtonDown(HWND window, int x, int y, UINT keys) {
    if (keys & MK_CONTROL) {
        if (!gUi.mainWindow) return 0;
        POINT p = {x, y};
        MapWindowPoints(window, gUi.mainWindow, &p, 1);
        gView.popupClickPending = 1;
        SendMessageA(gUi.mainWindow, kMsgBackgroundMenu, WPARAM(p.x), LPARAM(p.y));
        return 0;
    }
    ToolAction(window, x, y, kActionRightDown);
    return 0;
}

// Moves one axis to a new source position and repaints.
void ScrollTo(HWND window, bool vertical, int target) {
    scan::ViewGeometry& g = gView.g;
    int& source = vertical ? g.sourceY : g.sourceX;
    source = target;
    ComputeViewAxis(vertical);
    SetScrollPagePos(
        window, vertical ? SB_VERT : SB_HORZ,
        scan::ScrollPage(gView.level, vertical ? gView.client.bottom : gView.client.right), source);
    if (gView.dragFlag && gView.dragDc) {
        // A band being dragged: the selection stays on its image pixels,
        // so the band's end can put it down where it lies.
        SyncSelectionToView();
        PaintImage(gView.dragDc, Margins::kSkip);
    } else {
        // The selection floats over the window: scrolling carries it
        // across the image, the way to move it further than one view.
        RepaintImage();
    }
}

void Scroll(HWND window, bool vertical, int request, int position) {
    if (!gDocument.image.info) return;
    const bool floating = FloatingSelection();
    if (floating) SetOutlineState(2);
    const scan::ViewGeometry& g = gView.g;
    const int source = vertical ? g.sourceY : g.sourceX;
    const int size = vertical ? gDocument.image.height : gDocument.image.width;
    const int shown = vertical ? g.sourceHeight : g.sourceWidth;
    const int target = scan::ScrollTarget(request, position, source, size, shown);
    if (target >= 0) ScrollTo(window, vertical, target);
    if (floating) SetOutlineState(0);
}

// What the wheel left over below a whole notch: scrolling down, across,
// and zooming.
int gWheelRest[3];
enum WheelUse { kWheelDown, kWheelAcross, kWheelZoom };

unsigned WheelLines(bool across) {
    UINT lines = 3;
    SystemParametersInfoA(across ? SPI_GETWHEELSCROLLCHARS : SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    return lines;
}

void WheelScroll(HWND window, bool vertical, int notches, unsigned linesPerNotch) {
    const bool floating = FloatingSelection();
    if (floating) SetOutlineState(2);
    const scan::ViewGeometry& g = gView.g;
    const int source = vertical ? g.sourceY : g.sourceX;
    const int size = vertical ? gDocument.image.height : gDocument.image.width;
    const int shown = vertical ? g.sourceHeight : g.sourceWidth;
    const int step = scan::WheelStep(gView.level, linesPerNotch, shown);
    const int target = scan::WheelScrollTarget(notches, step, source, size, shown);
    if (target >= 0) ScrollTo(window, vertical, target);
    if (floating) SetOutlineState(0);
}

// One axis after a zoom: the image coordinate that was under the pointer
// goes back under it, as far as the image reaches.
void KeepPointAt(HWND window, bool vertical, int imagePos, int windowPos) {
    scan::ViewGeometry& g = gView.g;
    const int size = vertical ? gDocument.image.height : gDocument.image.width;
    if ((vertical ? g.sourceHeight : g.sourceWidth) >= size) return; // the axis does not scroll
    int& source = vertical ? g.sourceY : g.sourceX;
    source = scan::SourceForPoint(gView.level, imagePos, windowPos, vertical ? g.destY : g.destX);
    ComputeViewAxis(vertical);
    SetScrollPagePos(
        window, vertical ? SB_VERT : SB_HORZ,
        scan::ScrollPage(gView.level, vertical ? gView.client.bottom : gView.client.right), source);
}

int Within(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// The wheel: down and up scroll, with Shift (or the sideways wheel) across;
// with Ctrl it zooms about the pointer, one level a notch. Nothing happens
// during a drag, whose tool owns the view until the button goes up.
LRESULT OnMouseWheel(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    const UINT keys = GET_KEYSTATE_WPARAM(wParam);
    if (!HasImage() || gView.dragFlag) return 0;
    const bool sideways = message == WM_MOUSEHWHEEL;
    if (!sideways && (keys & MK_CONTROL)) {
        const int notches = scan::TakeWheelNotches(&gWheelRest[kWheelZoom], delta);
        POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(window, &p);
        if (notches) ZoomAtPoint(p.x, p.y, gView.level + notches);
        return 0;
    }
    const bool across = sideways || (keys & MK_SHIFT);
    const int notches =
        scan::TakeWheelNotches(&gWheelRest[across ? kWheelAcross : kWheelDown], delta);
    // The wheel turned away from the user shows what lies above (or, with
    // Shift, to the left); the sideways wheel tilted right shows the right.
    if (notches) WheelScroll(window, !across, sideways ? notches : -notches, WheelLines(across));
    return 0;
}

// Dropped files are the main window's to open. The system hands a file
// dropped on the picture to the nearest window that accepts files, the
// main window, so the image window keeps its own styles; a drop that is
// sent here all the same goes on to it.
LRESULT OnDropFiles(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (gUi.mainWindow) return SendMessageA(gUi.mainWindow, message, wParam, lParam);
    DragFinish(reinterpret_cast<HDROP>(wParam));
    return 0;
}

LRESULT OnHScroll(HWND window, HWND, int request, int position) {
    Scroll(window, false, request, position);
    return 0;
}

LRESULT OnVScroll(HWND window, HWND, int request, int position) {
    Scroll(window, true, request, position);
    return 0;
}

// Commands that reach the image window (accelerators, or a control that
// sends them here) belong to the main window.
LRESULT Resend(HWND, WORD id, WORD, LPARAM) {
    if (gUi.mainWindow) SendMessageA(gUi.mainWindow, WM_COMMAND, id, 0);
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
    {WM_COMMAND, OnCommand},
    {WM_CREATE, OnCreate},
    {WM_PAINT, OnPaint},
    {WM_LBUTTONDOWN, MouseMessage<OnLButtonDown>},
    {WM_MOUSEMOVE, MouseMessage<OnMouseMove>},
    {WM_LBUTTONUP, MouseMessage<OnLButtonUp>},
    {WM_RBUTTONDOWN, MouseMessage<OnRButtonDown>},
    {WM_CAPTURECHANGED, CaptureChangedMessage<OnCaptureChanged>},
    {WM_CANCELMODE, OnCancelMode},
    {WM_HSCROLL, ScrollMessage<OnHScroll>},
    {WM_VSCROLL, ScrollMessage<OnVScroll>},
    {WM_MOUSEWHEEL, OnMouseWheel},
    {WM_MOUSEHWHEEL, OnMouseWheel},
    {WM_DROPFILES, OnDropFiles},
    {WM_DESTROY, OnDestroy},
};
const MessageTable kImageWindowMessageTable = {ORV_TABLE_SIZE(kImageWindowMessages),
                                               kImageWindowMessages, kDefaultWindowProc};

LRESULT CALLBACK ImageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kImageWindowMessageTable, window, message, wParam, lParam);
}

void SetTitleNow() {
    if (!gUi.mainWindow || gUi.fullScreen) return;
    char title[1100];
    FormatViewTitle(title, sizeof title);
    SetWindowTextA(gUi.mainWindow, title);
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
    UiSetImageWindow(w);
    return w;
}

void LayoutImageWindow(int x, int y, int width, int height) {
    HWND w = gUi.imageWindow;
    if (!w) return;
    MoveWindow(w, x, y, width < 0 ? 0 : width, height < 0 ? 0 : height, TRUE);
    ShowWindow(w, SW_SHOW);
    // Without an image too: the scroll ranges of an image that is gone go.
    ComputeView(gView.anchorX, gView.anchorY, kViewKeepAnchor);
    SetFocus(w);
}

void ComputeView(int ax, int ay, int mode) {
    ImageView& v = gView;
    HWND w = gUi.imageWindow;
    if (v.busy || !w) return;
    v.busy = 1;
    if (mode != kViewKeepAnchor && mode != kViewNoRepaint) {
        v.anchorX = ax;
        v.anchorY = ay;
    }
    if (!gDocument.image.info) {
        SetScrollRange(w, SB_HORZ, 0);
        SetScrollRange(w, SB_VERT, 0);
        GetClientRect(w, &v.client);
        InvalidateRect(w, nullptr, FALSE);
        v.busy = 0;
        return;
    }
    const ImageRecord& image = gDocument.image;
    RECT c;
    GetClientRect(w, &c);
    // The client area as it would be without the bars shown now.
    const int barSize = GetSystemMetrics(SM_CXVSCROLL);
    const scan::ViewInput in = {v.level,
                                image.width,
                                image.height,
                                c.right + (HasScrollRange(w, SB_VERT) ? barSize : 0),
                                c.bottom + (HasScrollRange(w, SB_HORZ) ? barSize : 0),
                                v.anchorX,
                                v.anchorY,
                                barSize};
    const scan::ScrollBarChoice bars = scan::ComputeViewGeometry(in, &v.g);
    SetScrollRange(w, SB_HORZ, bars.horizontal ? image.width : 0);
    SetScrollRange(w, SB_VERT, bars.vertical ? image.height : 0);
    GetClientRect(w, &c);
    if (bars.horizontal)
        SetScrollPagePos(w, SB_HORZ, scan::ScrollPage(v.level, c.right), v.g.sourceX);
    if (bars.vertical)
        SetScrollPagePos(w, SB_VERT, scan::ScrollPage(v.level, c.bottom), v.g.sourceY);
    v.client = c;
    SyncSelectionToView();
    HideCropFrameIfImageResized();
    if (mode != kViewNoRepaint) RepaintImage();
    SetTitleNow();
    v.busy = 0;
}

void ComputeViewAxis(bool vertical) {
    HWND w = gUi.imageWindow;
    if (!w || !gDocument.image.info) return;
    RECT c;
    GetClientRect(w, &c);
    gView.client = c;
    scan::ViewGeometry& g = gView.g;
    scan::ViewAxis a = vertical ? scan::ViewAxis{g.destY, g.destHeight, g.sourceY, g.sourceHeight}
                                : scan::ViewAxis{g.destX, g.destWidth, g.sourceX, g.sourceWidth};
    scan::ScrollAxis(gView.level, vertical ? gDocument.image.height : gDocument.image.width,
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

void PaintImage(HDC dc, Margins margins) {
    if (!dc || !HasImage()) return;
    const PictureView view = {gView.level, gView.g};
    PaintPicture(dc, gView.client, gDocument.image, gDocument.displayPalette, view, margins,
                 ScreenWidth(), ScreenHeight(), &gVisible);
    DrawCropFrameAfterPaint(dc);
}

void RepaintImage() {
    if (FloatingSelection() && gSelection.under) {
        PlaceSelection(Placement::kMove);
        return;
    }
    PaintImageWindowNow();
}

void PaintImageWindowNow() {
    HWND w = gUi.imageWindow;
    if (!w) return;
    HDC dc = GetDC(w);
    if (!dc) return;
    PaintImage(dc, Margins::kFill);
    ReleaseDC(w, dc);
}

void ResetZoom() {
    gView.anchorX = gView.anchorY = 0;
    gView.level = scan::kZoomOneToOne;
}

void SetZoomAnchor(int x, int y) {
    gView.anchorX = x;
    gView.anchorY = y;
}

void SetZoomOneToOne() {
    gView.level = scan::kZoomOneToOne;
}

void SetDrag(bool on, HDC dc) {
    gView.dragFlag = on ? 1 : 0;
    gView.dragDc = dc;
}

void SetTool(int tool) {
    gView.tool = tool;
}

void SetZoomLevel(int level) {
    gView.level = level < scan::kZoomMin   ? scan::kZoomMin
                  : level > scan::kZoomMax ? scan::kZoomMax
                                           : level;
    ComputeView(gView.anchorX, gView.anchorY, kViewKeepAnchor);
}

POINT WindowPointToImage(int x, int y) {
    const scan::ViewGeometry& g = gView.g;
    return {scan::WindowToImage(gView.level, x, g.destX, g.sourceX),
            scan::WindowToImage(gView.level, y, g.destY, g.sourceY)};
}

void FormatViewTitle(char* out, size_t size) {
    const char* format = gView.level < scan::kZoomOneToOne ? "%s - View[1:%d] - %s[%dx%d]"
                                                           : "%s - View[%d:1] - %s[%dx%d]";
    std::snprintf(out, size, format, gUi.resourceName, scan::ZoomFactor(gView.level),
                  gDocument.titleName, gDocument.image.width, gDocument.image.height);
}

void ShowViewTitle() {
    if (HasImage()) SetTitleNow();
}

void SetToolTable(const ToolEntry* table, int count) {
    if (!table || count <= 0) return;
    gToolTable = table;
    gToolCount = count;
}

const ToolEntry* FindTool(int tool) {
    for (int i = 0; i < gToolCount; ++i)
        if (gToolTable[i].id == tool) return &gToolTable[i];
    return nullptr;
}

HCURSOR ToolCursor(int tool, int x, int y) {
    const ToolEntry* entry = FindTool(tool);
    if (!entry || entry->cursor == kCursorKeep) return nullptr;
    if (entry->overMovable && entry->overMovable(x, y)) return gView.cursors[kCursorSize];
    return gView.cursors[entry->cursor];
}

void ToolAction(HWND window, int x, int y, int action) {
    if (!gDocument.image.info || !gDocument.image.pixels) return;
    const ToolEntry* entry = FindTool(gView.tool);
    if (entry && entry->action) entry->action(window, x, y, action);
}

void ZoomAtPoint(int x, int y, int level) {
    HWND w = gUi.imageWindow;
    level = Within(level, scan::kZoomMin, scan::kZoomMax);
    if (!w || !HasImage() || level == gView.level) return;
    POINT at = WindowPointToImage(x, y);
    at.x = Within(at.x, 0, gDocument.image.width - 1);
    at.y = Within(at.y, 0, gDocument.image.height - 1);
    gView.level = level;
    ComputeView(gView.anchorX, gView.anchorY, kViewNoRepaint);
    KeepPointAt(w, false, at.x, x);
    KeepPointAt(w, true, at.y, y);
    SyncSelectionToView();
    RepaintImage();
}

void ZoomToolAction(HWND, int x, int y, int action) {
    if (action == kActionDown && gView.level < scan::kZoomMax) {
        ++gView.level;
        ComputeView(x, y, kViewZoomIn);
    } else if (action == kActionRightDown && gView.level > scan::kZoomMin) {
        --gView.level;
        ComputeView(x, y, kViewZoomOut);
    }
}

HDC BeginToolDrag(HWND window) {
    if (gView.dragFlag) return nullptr;
    HDC dc = GetDC(window);
    if (!dc) return nullptr;
    gDragOldPalette = nullptr;
    if (gDocument.displayPalette) {
        gDragOldPalette = SelectPalette(dc, gDocument.displayPalette, FALSE);
        RealizePalette(dc);
    }
    SetCapture(window);
    gView.dragFlag = 1;
    gView.dragDc = dc;
    return dc;
}

void EndToolDrag() {
    HDC dc = gView.dragDc;
    HWND w = gUi.imageWindow;
    if (dc) {
        if (gDragOldPalette) SelectPalette(dc, gDragOldPalette, FALSE);
        if (w) ReleaseDC(w, dc);
    }
    gDragOldPalette = nullptr;
    gView.dragDc = nullptr;
    gView.dragFlag = 0;
    if (w && GetCapture() == w) ReleaseCapture();
}

bool PointOnPicture(int x, int y) {
    const scan::ViewGeometry& g = gView.g;
    return x >= g.destX && x < g.destX + g.destWidth && y >= g.destY && y < g.destY + g.destHeight;
}
