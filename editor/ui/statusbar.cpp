// The status bar and its progress meter.
#include "statusbar.h"

#include <commctrl.h>

#include <cstdio>

#include "bars.h"
#include "document/document.h"
#include "shell.h"
#include "statusbar_core.h"
#include "stylebar.h"

namespace {

// Shown in part 0 when a menu closes or a separator is selected.
const char kProgramName[] = "Orvane Scanner";
// The longest help string the string table holds, with room to spare.
constexpr int kHelpStringChars = 260;
// The meter: one-pixel columns 2 pixels inside the bar's top and bottom.
constexpr int kMeterInset = 2;
const COLORREF kMeterColour = RGB(0, 0, 0xFF);

struct MeterRun {
    orv::ProgressMeter meter;
    HWND bar; // the bar the DC belongs to
    HDC dc;
    HBRUSH brush;
    HGDIOBJ oldBrush;
    RECT column;
};
MeterRun gMeter;

bool StatusShown() {
    return gBars.statusBarShown && gBars.statusBar;
}

} // namespace

HWND CreateStatusBar(HWND mainWindow) {
    gBars.statusBar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | WS_BORDER, gShell.resourceName,
                                          mainWindow, kStatusBarId);
    if (!gBars.statusBar) return nullptr;
    RECT r;
    GetWindowRect(gBars.statusBar, &r);
    gBars.statusBarHeight = r.bottom - r.top;
    if (!gBars.statusBarShown) ShowWindow(gBars.statusBar, SW_HIDE);
    // Long operations report their progress on this bar's meter.
    gDocumentLinks.progressBegin = ProgressBegin;
    gDocumentLinks.progressStep = ProgressStep;
    gDocumentLinks.progressEnd = ProgressEnd;
    return gBars.statusBar;
}

void DestroyStatusBar() {
    if (gBars.statusBar) DestroyWindow(gBars.statusBar);
    gBars.statusBar = nullptr;
}

void LayoutStatusParts(int clientWidth) {
    if (!gBars.statusBar) return;
    int edges[2];
    orv::StatusPartEdges(clientWidth, edges);
    SendMessageA(gBars.statusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    SetStatusText(gShell.resourceName, 0, 0);
    ShowPenStatus();
}

void SetStatusText(const char* text, int part, int type) {
    if (!StatusShown()) return;
    SendMessageA(gBars.statusBar, SB_SETTEXTA, WPARAM(part | type), reinterpret_cast<LPARAM>(text));
}

void ShowPenStatus() {
    char text[64];
    if (gDocument.info && gDocument.logicalDepth == 24)
        std::snprintf(text, sizeof text, "Pen R=%d, G=%d, B=%d", GetRValue(gTools.penColour),
                      GetGValue(gTools.penColour), GetBValue(gTools.penColour));
    else
        std::snprintf(text, sizeof text, "Pen = %d,  Brush = %d", gTools.penIndex,
                      gTools.brushIndex);
    SetStatusText(text, 1, 0);
}

LRESULT OnMenuSelect(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    UINT flags = HIWORD(wParam);
    if ((flags == 0xFFFF && lParam == 0) || (flags & MF_SEPARATOR)) {
        SetStatusText(kProgramName, 0, 0);
        return 0;
    }
    char text[kHelpStringChars] = "";
    // A pop-up item's number is its position, not a command: it has no help.
    if (!(flags & MF_POPUP)) {
        auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
        LoadStringA(instance, LOWORD(wParam), text, sizeof text);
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
    GetClientRect(gBars.statusBar, &client);
    orv::BeginMeter(&run.meter, client.right - client.left, steps);
    run.column = {0, kMeterInset, 1, gBars.statusBarHeight - kMeterInset};
    run.bar = gBars.statusBar;
    run.dc = GetDC(run.bar);
    if (!run.dc) return;
    run.brush = CreateSolidBrush(kMeterColour);
    run.oldBrush = run.brush ? SelectObject(run.dc, run.brush) : nullptr;
}

void ProgressStep() {
    MeterRun& run = gMeter;
    if (!run.dc || !run.brush) return;
    for (int columns = orv::StepMeterColumns(&run.meter); columns > 0; --columns) {
        FillRect(run.dc, &run.column, run.brush);
        if (orv::AdvanceMeterColumn(&run.meter)) SetStatusText("", 0, 0);
        run.column.left = run.meter.left;
        run.column.right = run.meter.left + 1;
    }
}

void ProgressEnd() {
    MeterRun& run = gMeter;
    if (!run.dc) return;
    if (run.oldBrush) SelectObject(run.dc, run.oldBrush);
    ReleaseDC(run.bar, run.dc);
    if (run.brush) DeleteObject(run.brush);
    run = {};
    SetStatusText(gShell.resourceName, 0, 0);
}
