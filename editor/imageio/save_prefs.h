// The graphics format preferences as the image writers use them. The
// choices and numbers live in the settings record (gSettings) and reach the
// settings file at exit; the two compression values and the new GIF
// transparent index last only while the program runs. The dialog that sets
// them is the File menu's (fileio/prefs.h).
#pragma once
#include "imageio/prefs_core.h"

struct FormatPreferences {
    // Derived from the choices when the dialog opens (TIFF) and when it is
    // closed with OK (both); until then the start values 9 and 5 apply.
    int pngCompression;
    int tiffCompression;
    int gifNewTransparentIndex; // 0-255, for GIF choice 2
};

extern FormatPreferences gFormatPreferences;
void SetFormatPreferences(const FormatPreferences& preferences);

// Values for the writers, each brought into the range its codec accepts
// (a hand-edited settings file or a value the dialog kept must not reach a
// library out of range).
int PrefJpegQuality();            // 5-100
int PrefJpegSmoothing();          // 1-100
int PrefPngCompression();         // 9, 1, -1 or 0
int PrefTiffCompression();        // 1, 5, 32773, 2, 32771, 3 or 4
int PrefGifTransparency();        // 0 save original, 1 don't save, 2 set a new one
int PrefGifNewTransparentIndex(); // 0-255
