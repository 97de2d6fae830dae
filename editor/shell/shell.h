// State of the main window's modes that only the shell keeps. Written only
// by mainwin.cpp.
#pragma once
#include <windows.h>

struct ShellState {
    WORD windowMode;         // 50501 normal, 50502 on top, 50503 full screen
    WORD previousWindowMode; // the mode full screen was entered from
    HWND zOrder;             // HWND_NOTOPMOST or HWND_TOPMOST
    RECT fullScreenReturn;   // window rectangle when full screen was entered
    int layoutSuppressed;    // while 1, WM_SIZE leaves the layout alone
    int popupShown;          // 1 while the background pop-up menu is open
};

extern ShellState gShell;
