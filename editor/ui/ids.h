// Timers and private messages of the editor's windows, in one place so that
// no two parts of the program pick the same number.
#pragma once
#include <windows.h>

// Timers of the main window.
constexpr UINT_PTR kOutlineTimer = 1112;    // the floating selection's outline and drag step
constexpr UINT_PTR kAutoScrollTimer = 1114; // a band dragged out of the image window
constexpr UINT kOutlineTimerMs = 200;

// WM_SIZE codes the main window sends itself. They are not SIZE_* values, so
// a handler tells them from the system's: lay the window out again as it
// stands (the bars or the image changed), or after entering full screen.
constexpr WPARAM kSizeRelayout = 45678;
constexpr WPARAM kSizeFullScreen = 222;

// Private messages to the main window.
// The background pop-up menu at a point of the main window's client area
// (wParam x, lParam y), asked for by a child window.
constexpr UINT kMsgBackgroundMenu = WM_APP + 1;
// The image was replaced (open, new): fit the window to it without showing
// and lay out again.
constexpr UINT kMsgImageReplaced = WM_APP + 2;
// The help viewer was opened: a topmost main window stops being topmost.
constexpr UINT kMsgHelpOpened = WM_APP + 3;
// What the commands may do changed (undo pages, selection, image): the
// toolbar's buttons are enabled again by the command list's rules.
constexpr UINT kMsgCommandStateChanged = WM_APP + 4;
// A command chose a paint tool (wParam the tool id, 500-507): the style bar
// presses its button, as a click on it does. Paste chooses the select tool
// for the picture that floats.
constexpr UINT kMsgToolChosen = WM_APP + 5;

// Private messages of the image viewer's window.
// Go to the folder of history entry wParam (an index, never a pointer).
constexpr UINT kMsgViewerHistory = 0x1686;
// A thumbnail loader finished a file: take the tiles that are ready.
constexpr UINT kMsgThumbnailsReady = WM_APP + 40;
