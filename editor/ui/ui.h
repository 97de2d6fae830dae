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
    // Dots per inch of the main window's monitor (96 is 100 %); 0 until
    // read. Every hand-placed size is given at 96 and scaled by it.
    int dpi;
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

// Reads the screen size, depth and resolution from the display.
void UiReadScreen();

// The resolution of the monitor the window is on: the system's own where
// the system cannot tell monitors apart.
int UiWindowDpi(HWND window);
// Takes a new resolution (the main window moved to another monitor, or the
// user changed the scale): the fonts are made again at the new size.
void UiSetDpi(int dpi);
// The current resolution in dots per inch, read when first asked for.
int UiDpi();
// A length in pixels at 96 dots per inch, at the current resolution.
int UiScale(int pixels);

// A toolbar's strip of images (bitmap resource id, count pictures of size x
// size pixels) enlarged to the current resolution, its grey shades mapped to
// the system colours as a toolbar maps those of a resource. Null at 96 dots
// per inch, where the resource serves as it is; the caller deletes it.
HBITMAP UiScaledToolbarArt(HINSTANCE instance, int id, int count, int size);

// The fonts and stock pens, made once; the hatch brush follows the system
// colours, so it is made again by UiReadSystemColours.
void UiCreateSharedObjects();
void UiReadSystemColours();
// Deletes what UiCreateSharedObjects and UiReadSystemColours made.
void UiFreeSharedObjects();

// The brush of the image window's empty area, grey before the hatch exists.
HBRUSH UiBackgroundBrush();
