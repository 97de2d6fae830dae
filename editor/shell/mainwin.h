// The main window: its class, creation, message and command tables, the
// menu enabling rules and the window modes.
#pragma once
#include <windows.h>

// Registers the main window class named by the resource name; 0 on failure.
// A class registered already gives its atom.
ATOM RegisterMainWindowClass(HINSTANCE instance);

// Clamps the saved rectangle into a screen of the given size so that the
// window is always reachable: moved in rather than cut where it fits, at
// least 10 pixels wide and high.
void ClampWindowRect(int screenWidth, int screenHeight, RECT* rect);

// Creates the main window at the saved window rectangle (clamped to the
// screen); null on failure. The window is not shown.
HWND CreateMainWindow(HINSTANCE instance);

// Removes one pair of quotes around the whole command line and copies at
// most size - 1 characters.
void TakeCommandPath(const char* commandLine, char* path, size_t size);

// The background pop-up menu at a client point of the main window; only
// inside the client area. Returns when the menu closes.
void ShowBackgroundMenu(HWND window, int x, int y);

// Sizes the main window so the image shows whole at zoom level 15, kept on
// the screen; nothing in full screen or while maximised.
void FitWindowToImage(int show);

// One step of the message loop's accelerator handling: the keys are
// translated for the main window whichever of its children has the focus.
bool TranslateMainAccelerator(HACCEL table, MSG* msg);
