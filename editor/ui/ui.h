// What every window of the editor shares: the two top windows, the program's
// names and folder, the screen, and the GDI objects the windows paint with.
// Written only here, through the functions below; everything else reads.
#pragma once
#include <windows.h>

constexpr size_t kProgramDirectoryBytes = 256;
constexpr size_t kCommandPathBytes = 512;

struct UiState {
    HWND mainWindow;  // null until the main window exists
    HWND imageWindow; // the one image window, child of the main window
    char resourceName[12];
    // The installed product's folder, without a trailing backslash: the
    // settings file, pictures and help file live here.
    char programDirectory[kProgramDirectoryBytes];
    // The image path given on the command line, without surrounding quotes;
    // empty when there was none.
    char commandPath[kCommandPathBytes];
    bool fullScreen; // the main window fills the screen without a caption
    int screenWidth, screenHeight, screenBits;
    HPEN blackPen, whitePen;   // stock pens of the selection outline
    HBRUSH backgroundBrush;    // hatch of the image window's empty area
    COLORREF systemColours[4]; // button highlight, face, grey text, dark shadow
    HFONT smallFont;           // "Small Fonts" 11: style bar, colour map, viewer
    HFONT sansFont;            // "MS Sans Serif" 13
};

extern UiState gUi;

void UiSetMainWindow(HWND window);
void UiSetImageWindow(HWND window);
void UiSetResourceName(const char* name);
void UiSetProgramDirectory(const char* directory);
// Copies at most kCommandPathBytes - 1 characters.
void UiSetCommandPath(const char* path);
void UiSetFullScreen(bool on);
void UiSetScreen(int width, int height, int bits);

// Reads the screen size and depth from the display.
void UiReadScreen();

// The fonts and stock pens, made once; the hatch brush follows the system
// colours, so it is made again by UiReadSystemColours.
void UiCreateSharedObjects();
void UiReadSystemColours();
// Deletes what UiCreateSharedObjects and UiReadSystemColours made.
void UiFreeSharedObjects();

// The brush of the image window's empty area, grey before the hatch exists.
HBRUSH UiBackgroundBrush();
