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
    // The image path given on the command line, without surrounding quotes;
    // empty when there was none.
    char commandPath[512];
    WORD windowMode;         // 50501 normal, 50502 on top, 50503 full screen
    WORD previousWindowMode; // the mode full screen was entered from
    HWND zOrder;             // HWND_NOTOPMOST or HWND_TOPMOST
    RECT fullScreenReturn;   // window rectangle when full screen was entered
    int layoutSuppressed;    // while 1, WM_SIZE leaves the layout alone
    int popupShown;          // 1 while the background pop-up menu is open
    int screenWidth, screenHeight, screenBits;
    HPEN blackPen, whitePen;   // stock pens of the selection outline
    HBRUSH backgroundBrush;    // hatch of the image window's empty area
    COLORREF systemColours[4]; // button highlight, face, grey text, dark shadow
    HGLOBAL scratchInfo;       // info block for the painter of large images
    HFONT smallFont;           // "Small Fonts" 11: style bar, colour map, viewer
    HFONT sansFont;            // "MS Sans Serif" 13
};

extern ShellState gShell;
