// Placing and showing the bars.
#include "shell/bars.h"

#include "resource.h"
#include "shell/stylebar.h"
#include "ui/ids.h"
#include "ui/statusbar.h"
#include "ui/ui.h"

// Keeps the visibility and window handles of the style bar, and works out how much client area the
// bars take. A toggle changes the state first, then the menu check mark, and last sends WM_SIZE so
// that the window is laid out from the new state. The strip starts as shown before its window
// exists, so the code tests the handle as well as the flag.
BarsState gBars = {1, nullptr, nullptr};

namespace {

void CheckMenuCommand(HWND mainWindow, UINT id, int checked) {
    HMENU menu = GetMenu(mainWindow);
    if (menu) CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

} // namespace

void SetStyleBarWindows(HWND styleBar, HWND toolbar) {
    gBars.styleBar = styleBar;
    gBars.toolbar = toolbar;
}

int StyleBarHeight() {
    return UiScale(kStyleBarHeight);
}

// Counts the style bar under the same condition as LayoutBars; the two must change together. With
// heights of 20 and 26 the result is 46.
int BarsHeight() {
    int height = StatusBarHeight();
    if (gBars.toolbarShown && gBars.styleBar) height += StyleBarHeight();
    return height;
}

void LayoutBars(HWND, RECT* area) {
    int width = area->right - area->left;
    if (StatusBarHeight()) {
        LayoutStatusBar(area);
        ShowPenStatus();
    }
    if (gBars.toolbarShown && gBars.styleBar) {
        const int height = StyleBarHeight();
        MoveWindow(gBars.styleBar, area->left, area->top, width, height, TRUE);
        area->top += height;
    }
    // In a very low window the bars can need more than there is. With top 0, bottom 20 and a
    // 26-pixel strip, top becomes 26 and bottom is raised to 26, giving an empty area and not a
    // negative height.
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
    SendMessageA(mainWindow, WM_SIZE, kSizeRelayout, 0);
}

void ToggleStatusBar(HWND mainWindow) {
    ShowStatusBar(mainWindow, !gStatusBar.shown);
    CheckMenuCommand(mainWindow, IDM_STATUSBAR, gStatusBar.shown);
    SendMessageA(mainWindow, WM_SIZE, kSizeRelayout, 0);
    ShowPenStatus();
}
