// Placing and showing the bars.
#include "bars.h"

#include "resource.h"
#include "statusbar.h"

BarsState gBars = {1, 1, 0, nullptr, nullptr, nullptr};

namespace {

// The size type the program sends itself to lay the main window out again.
constexpr WPARAM kRelayout = 45678;

void CheckMenuCommand(HWND mainWindow, UINT id, int checked) {
    HMENU menu = GetMenu(mainWindow);
    if (menu) CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

} // namespace

int BarsHeight() {
    int height = 0;
    if (gBars.toolbarShown && gBars.styleBar) height += kStyleBarHeight;
    if (gBars.statusBarShown && gBars.statusBar) height += gBars.statusBarHeight;
    return height;
}

void LayoutBars(HWND, RECT* area) {
    int width = area->right - area->left;
    if (gBars.statusBarShown && gBars.statusBar) {
        area->bottom -= gBars.statusBarHeight;
        MoveWindow(gBars.statusBar, area->left, area->bottom, width, gBars.statusBarHeight, TRUE);
        LayoutStatusParts(width);
    }
    if (gBars.toolbarShown && gBars.styleBar) {
        MoveWindow(gBars.styleBar, area->left, area->top, width, kStyleBarHeight, TRUE);
        area->top += kStyleBarHeight;
    }
    if (area->bottom < area->top) area->bottom = area->top;
}

void ToggleToolbar(HWND mainWindow) {
    gBars.toolbarShown = !gBars.toolbarShown;
    if (gBars.styleBar)
        SetWindowPos(gBars.styleBar, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                         (gBars.toolbarShown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    CheckMenuCommand(mainWindow, IDM_TOOLBAR, gBars.toolbarShown);
    // Not SIZE_RESTORED (0): in full screen that would mean leaving it.
    SendMessageA(mainWindow, WM_SIZE, kRelayout, 0);
}

void ToggleStatusBar(HWND mainWindow, int internalCall) {
    gBars.statusBarShown = !gBars.statusBarShown;
    if (gBars.statusBar) {
        if (gBars.statusBarShown) {
            RECT client;
            GetClientRect(mainWindow, &client);
            SetWindowPos(gBars.statusBar, nullptr, 0, client.bottom - gBars.statusBarHeight,
                         client.right, gBars.statusBarHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
        } else {
            SetWindowPos(gBars.statusBar, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
        }
    }
    CheckMenuCommand(mainWindow, IDM_STATUSBAR, gBars.statusBarShown);
    if (!internalCall) SendMessageA(mainWindow, WM_SIZE, kRelayout, 0);
    ShowPenStatus();
}
