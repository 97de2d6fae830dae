// The status bar: help texts in part 0, the pen colours in part 1 and the
// progress meter of long operations drawn over part 0.
#pragma once
#include <windows.h>

// Creates the status bar at the bottom of the main window and routes the
// document's progress callbacks to its meter. Null when it cannot be made.
HWND CreateStatusBar(HWND mainWindow);

// Destroys the status bar (a system colour change builds it again).
void DestroyStatusBar();

// Sets the parts for the main window's client width and fills them: the
// program's resource name in part 0, the pen status in part 1.
void LayoutStatusParts(int clientWidth);

// SB_SETTEXT of text into a part (type SBT_* flags); only while the bar is
// shown.
void SetStatusText(const char* text, int part, int type);

// The pen status in part 1: "Pen R=%d, G=%d, B=%d" for 24-bit images,
// otherwise the pen and brush indexes.
void ShowPenStatus();

// The main window's WM_MENUSELECT: the command's help string in part 0, the
// program's name when the menu closes or on a separator, nothing for a
// pop-up item.
LRESULT OnMenuSelect(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Progress callbacks of long library operations. They draw nothing while
// the status bar is hidden.
void ProgressBegin(int steps);
void ProgressStep();
void ProgressEnd();
