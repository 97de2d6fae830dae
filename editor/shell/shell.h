// Program-wide state of the editor shell that other modules read: the main
// and image windows, the resource name and the program directory.
#pragma once
#include <windows.h>

struct ShellState {
    HWND mainWindow;  // null until the main window exists
    HWND imageWindow; // the one image window, child of the main window
    char resourceName[12];
    // The installed product's folder, without a trailing backslash: the
    // settings file, pictures and help file live here.
    char programDirectory[256];
};

extern ShellState gShell;
