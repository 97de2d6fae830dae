// The bars around the image window: the style bar strip at the top (the
// toolbar and the controls of the current tool) and the status bar at the
// bottom, both children of the main window.
#pragma once
#include <windows.h>

// Heights and ids of the bars; heights are given at 96 dots per inch.
constexpr int kStyleBarHeight = 26; // the toolbar's 24 pixels and a margin
constexpr int kStyleBarId = 2218;
constexpr int kToolbarId = 2219;

struct BarsState {
    int toolbarShown; // 1: the style bar strip is visible (command 50600)
    HWND styleBar;
    HWND toolbar;
};

// Written only by bars.cpp.
extern BarsState gBars;

// The style bar and its toolbar as they are made (or gone: null).
void SetStyleBarWindows(HWND styleBar, HWND toolbar);

// Places the shown bars in the main window's client area (status bar at the
// bottom with its parts laid out, style bar at the top, both full width) and
// shrinks the area by them; what is left is the image window's.
void LayoutBars(HWND mainWindow, RECT* area);

// The style bar's height at the current resolution.
int StyleBarHeight();

// Height the shown bars take off the main window's client area.
int BarsHeight();

// Commands 50600 and 50603.
void ToggleToolbar(HWND mainWindow);
void ToggleStatusBar(HWND mainWindow);
