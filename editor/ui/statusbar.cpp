// The status bar and its progress meter.
#include "ui/statusbar.h"

#include <commctrl.h>

#include <cstdio>

#include "ui/statusbar_core.h"
#include "ui/ui.h"

// Starts as shown, so the first bar is visible; the height stays 0 until CreateStatusBar measures
// it.
StatusBarState gStatusBar = {nullptr, 1, 0};

namespace {

// Shown in part 0 when a menu closes or a separator is selected.
const char kProgramName[] = "Orvane Scanner";
// The longest help string the string table holds, with room to spare.
constexpr int kHelpStringChars = 260;
// The meter: one-pixel columns 2 pixels inside the bar's top and bottom.
constexpr int kMeterInset = 2;
const COLORREF kMeterColour = RGB(0, 0, 0xFF);

// A non-null dc marks a run in progress. The brush can be null while dc is held, so each is tested
// separately.
struct MeterRun {
    scan::ProgressMeter meter;
    HWND bar; // the bar the DC belongs to
    HDC dc;
    HBRUSH brush;
    HGDIOBJ oldBrush;
    RECT column;
};
MeterRun gMeter;

bool StatusShown() {
    return gStatusBar.shown && gStatusBar.window;
}

} // namespace

HWND CreateStatusBar(HWND mainWindow) {
    StatusBarState& b = gStatusBar;
    b.window = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | WS_BORDER, gUi.resourceName, mainWindow,
                                   kStatusBarId);
    if (!b.window) return nullptr;
    RECT r;
    GetWindowRect(b.window, &r);
    b.height = r.bottom - r.top;
    // The window is created visible, so a bar hidden before a rebuild must be hidden again here.
    if (!b.shown) ShowWindow(b.window, SW_HIDE);
    return b.window;
}

// Leaves shown and height alone, so the next CreateStatusBar restores the same visibility.
void DestroyStatusBar() {
    if (gStatusBar.window) DestroyWindow(gStatusBar.window);
    gStatusBar.window = nullptr;
}

void ShowStatusBar(HWND mainWindow, bool shown) {
    StatusBarState& b = gStatusBar;
    // Recorded even without a window; CreateStatusBar applies it later.
    b.shown = shown;
    if (!b.window) return;
    if (shown) {
        RECT client;
        GetClientRect(mainWindow, &client);
        SetWindowPos(b.window, nullptr, 0, client.bottom - b.height, client.right, b.height,
                     SWP_NOZORDER | SWP_SHOWWINDOW);
    } else {
        SetWindowPos(b.window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    }
}

int StatusBarHeight() {
    return StatusShown() ? gStatusBar.height : 0;
}

void LayoutStatusBar(RECT* area) {
    if (!StatusShown()) return;
    const int width = area->right - area->left;
    // Taken off first, because the new bottom is also the bar's top: a bottom of 600 and a height
    // of 20 give 580 for both.
    area->bottom -= gStatusBar.height;
    MoveWindow(gStatusBar.window, area->left, area->bottom, width, gStatusBar.height, TRUE);
    int edges[2];
    scan::StatusPartEdges(width, edges, UiDpi());
    SendMessageA(gStatusBar.window, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    SetStatusText(gUi.resourceName, 0, 0);
}

void SetStatusText(const char* text, int part, int type) {
    if (!StatusShown()) return;
    // The part index sits in the low byte and the SBT_* flags above it, so OR combines them.
    SendMessageA(gStatusBar.window, SB_SETTEXTA, WPARAM(part | type),
                 reinterpret_cast<LPARAM>(text));
}

LRESULT OnMenuSelect(HWND window, UINT item, UINT flags, HMENU menu) {
    if ((flags == 0xFFFF && !menu) || (flags & MF_SEPARATOR)) {
        SetStatusText(kProgramName, 0, 0);
        return 0;
    }
    // Stays empty for a pop-up or an id without a string, which clears the previous help text.
    char text[kHelpStringChars] = "";
    // A pop-up item's number is its position, not a command: it has no help.
    if (!(flags & MF_POPUP)) {
        auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
        LoadStringA(instance, item, text, sizeof text);
    }
    SetStatusText(text, 0, 0);
    return 0;
}

void ProgressBegin(int steps) {
    MeterRun& run = gMeter;
    if (run.dc) ProgressEnd(); // an unbalanced run must not leak its DC
    run.meter = {};
    if (!StatusShown()) return;
    SetStatusText("", 0, 0);
    RECT client;
    GetClientRect(gStatusBar.window, &client);
    // Must get the same width and DPI rule as StatusPartEdges, so that the meter stays within part
    // 0.
    scan::BeginMeter(&run.meter, client.right - client.left, steps, UiDpi());
    run.column = {0, kMeterInset, 1, gStatusBar.height - kMeterInset};
    run.bar = gStatusBar.window;
    // Held until ProgressEnd; a null dc turns the later steps into no-ops.
    run.dc = GetDC(run.bar);
    if (!run.dc) return;
    run.brush = CreateSolidBrush(kMeterColour);
    run.oldBrush = run.brush ? SelectObject(run.dc, run.brush) : nullptr;
}

// Paints as many columns as the meter says are due, possibly none. Each is filled at the current
// position before the meter advances; when it wraps to the left edge, part 0 is cleared so the
// next pass starts on an empty bar.
void ProgressStep() {
    MeterRun& run = gMeter;
    if (!run.dc || !run.brush) return;
    for (int columns = scan::StepMeterColumns(&run.meter); columns > 0; --columns) {
        FillRect(run.dc, &run.column, run.brush);
        if (scan::AdvanceMeterColumn(&run.meter)) SetStatusText("", 0, 0);
        run.column.left = run.meter.left;
        run.column.right = run.meter.left + 1;
    }
}

void ProgressEnd() {
    MeterRun& run = gMeter;
    if (!run.dc) return;
    // The brush must be out of the DC before it is deleted, and the DC is released to the window
    // it came from, kept in run.bar.
    if (run.oldBrush) SelectObject(run.dc, run.oldBrush);
    ReleaseDC(run.bar, run.dc);
    if (run.brush) DeleteObject(run.brush);
    // Clearing dc makes a second ProgressEnd, or a late ProgressStep, do nothing.
    run = {};
    SetStatusText(gUi.resourceName, 0, 0);
}
