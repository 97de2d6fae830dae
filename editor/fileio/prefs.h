// The graphics format preferences dialog (File > Preferences > Graphics
// formats). What it sets and the writers use is imageio/save_prefs.h.
#pragma once
#include <windows.h>

// Dialog IDD_PREFERENCES, modal to the owner. IDOK (the choices and numbers
// stored) or IDCANCEL (nothing stored but what opening derives: the TIFF
// value from its choice, and an image's own GIF transparent index).
INT_PTR RunPreferencesDialog(HWND owner);

// Command 50007 (File > Preferences > Graphics formats): the dialog owned
// by the main window.
LRESULT OnPreferencesCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// Test seam: the pick of a palette index for the GIF page's Get Color
// button (the colour map's PickPaletteIndex).
extern int (*gTestSeamPickPaletteIndex)(HWND owner, int* index);
