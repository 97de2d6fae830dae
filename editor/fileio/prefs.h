// The graphics format preferences (File > Preferences > Graphics formats):
// what the image writers pass to the codecs, and the dialog that sets it.
// The choices and numbers live in the settings record (gSettings) and reach
// the settings file at exit; the two compression values and the new GIF
// transparent index last only while the program runs.
#pragma once
#include <windows.h>

#include "fileio/prefs_core.h"

struct FormatPreferences {
    // Derived from the choices when the dialog opens (TIFF) and when it is
    // closed with OK (both); until then the start values 9 and 5 apply.
    int pngCompression;
    int tiffCompression;
    int gifNewTransparentIndex; // 0-255, for GIF choice 2
};

extern FormatPreferences gFormatPreferences;

// Values for the writers, each brought into the range its codec accepts
// (a hand-edited settings file or a value the dialog kept must not reach a
// library out of range).
int PrefJpegQuality();            // 5-100
int PrefJpegSmoothing();          // 1-100
int PrefPngCompression();         // 9, 1, -1 or 0
int PrefTiffCompression();        // 1, 5, 32773, 2, 32771, 3 or 4
int PrefGifTransparency();        // 0 save original, 1 don't save, 2 set a new one
int PrefGifNewTransparentIndex(); // 0-255

// Dialog IDD_PREFERENCES, modal to the owner. IDOK or IDCANCEL; the choices
// made before Cancel stay.
INT_PTR RunPreferencesDialog(HWND owner);

// Command 50007 (File > Preferences > Graphics formats): the dialog owned
// by the main window.
LRESULT OnPreferencesCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// The colour map's pick of a palette index for the GIF page's Get Color
// button: 1 and the index when the user chose one. Null while the program
// has no colour map; the button then does nothing for images with a
// colour table.
extern int (*gPickPaletteIndex)(HWND owner, int* index);
void SetPaletteIndexPicker(int (*pick)(HWND owner, int* index));
