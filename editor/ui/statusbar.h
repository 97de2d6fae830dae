// The status bar: help texts in part 0, the pen colours in part 1 and the
// progress meter of long operations drawn over part 0.
#pragma once
#include <windows.h>

constexpr int kStatusBarId = 12888;

struct StatusBarState {
    HWND window; // null until made, and while a colour change rebuilds it
    int shown;   // 1: visible (command 50603)
    int height;
};

// Written only by the functions below.
extern StatusBarState gStatusBar;

// Creates the status bar at the bottom of the main window; long operations
// report their progress on its meter. Null when it cannot be made.
HWND CreateStatusBar(HWND mainWindow);

// Destroys the status bar (a system colour change builds it again).
void DestroyStatusBar();

// Shows or hides the bar; a shown bar is placed at the bottom of the main
// window's client area.
void ShowStatusBar(HWND mainWindow, bool shown);

// Height the bar takes off the main window's client area (0 when hidden).
int StatusBarHeight();

// Places the bar at the bottom of area, full width, sets its parts and the
// program's resource name in part 0, and takes its height off area.
void LayoutStatusBar(RECT* area);

// SB_SETTEXT of text into a part (type SBT_* flags); only while the bar is
// shown.
void SetStatusText(const char* text, int part, int type);

// The main window's WM_MENUSELECT: the command's help string in part 0, the
// program's name when the menu closes or on a separator, nothing for a
// pop-up item.
LRESULT OnMenuSelect(HWND window, UINT item, UINT flags, HMENU menu);

// Progress callbacks of long library operations. They draw nothing while
// the status bar is hidden.
void ProgressBegin(int steps);
void ProgressStep();
void ProgressEnd();
