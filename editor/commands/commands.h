// The commands of the image processing family: their handlers for the
// command list, and what other windows and dialogs of the editor use.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <cstdint>

#include "orvlib.h"

// The colour map itself and the other pickers live one floor below
// (pickers/pickers.h).

// Command 50203 (Colors > Palette colors box): the colour map on the
// current slot, owned by the main window.
LRESULT OnPaletteBoxCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// Palette files.

// Commands 50205 Save Palette and 50206 Load Palette.
LRESULT OnSavePaletteCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnLoadPaletteCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// The number of the next "Untiled%d" palette name (1 at every start).
int PaletteCounter();
// Back to the start of the program (tests).
void ResetPaletteCommands();

// The palette file dialogs, open (mode 0) or save (mode 1); tests replace
// them. Returns what GetOpenFileName / GetSaveFileName would.
extern BOOL (*gRunPaletteFileDialog)(OPENFILENAMEA* ofn, int mode);

// Bits per pixel (dialog IDD_NBIT).

// The two values the dialog keeps for the run; Paste reads them too.
struct BitsChoices {
    int lockHighestColours; // 0-15
    int nearestRgbValue;    // 0-100
};
extern BitsChoices gBitsChoices;
void SetBitsChoices(const BitsChoices& choices);

// Test seam: the 24-to-8 reduction Bits per pixel uses (the GIF writer's,
// ReduceForGif); tests make it fail.
typedef BYTE* (*ReduceTo8Proc)(HGLOBAL info, BYTE* pixels24, HPALETTE palette,
                               ProgressBeginProc begin, ProgressStepProc step, ProgressEndProc end);
extern ReduceTo8Proc gTestSeamReduceTo8;

// Changes the image to the logical depth target (1, 4, 8 or 24) through
// the library's conversions, a floating selection put down first. The whole
// chain runs on a copy: 1 when the image took the new depth (repainted, one
// undo page recorded), 0 with the image as it was.
int ChangeImageDepth(int target);

// Command 50252 (Image > Bits per pixel).
LRESULT OnBitsPerPixelCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// Borders (Tools menu).

// Command 50300: a frame in the pen colour along the image's edges, as
// thick as the style bar's width (1 outside 1-99); always on the image.
LRESULT OnAddBorderCommand(HWND window, WORD id, WORD code, LPARAM lParam);
// Command 50301: a one-pixel outline around the non-transparent parts of
// the floating selection, or of the image when none floats.
LRESULT OnBracketBorderCommand(HWND window, WORD id, WORD code, LPARAM lParam);
// Command 50302: the animation options dialog in command mode.
LRESULT OnAnimationCommand(HWND window, WORD id, WORD code, LPARAM lParam);
