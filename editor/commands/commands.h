// The commands of the image processing family: their handlers for the
// command list, and what other windows and dialogs of the editor use.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <cstdint>

#include "orvlib.h"

// The colour map (dialog LOCKDLG), also the program's colour picker.

// The slot (ColourSlot) the colour map opens on; callers set it first. A
// value outside 0-4 is ignored. Kept for the run.
void SetColourMapSlot(int slot);
int ColourMapSlot();

// Lock value that disables the five slot buttons.
constexpr int kColourMapLocked = 3;

// Opens the colour map over owner on the current slot; lock 3 keeps the
// slot fixed. Does nothing without an image (result 0); otherwise IDOK or
// IDCANCEL. The pen status is shown again afterwards.
INT_PTR OpenColourMap(HWND owner, int lock);

// The style bar's button: the pen or brush slot is kept, any other slot
// goes back to the pen; the colour map opens over owner without the lock.
void OpenColourMapFromStyleBar(HWND owner);

// The graphics-format preferences' pick of a palette index: the colour map
// on the reserved slot, locked. 1 with the reserved slot's index when the
// map was closed with OK, else 0.
int PickPaletteIndex(HWND owner, int* index);

// The Attach Size dialog's colour button: the colour map on the background
// slot, locked, so that the new canvas takes the colour chosen there.
void PickAttachColour(HWND owner);

// Test seam: the usage count an open colour map dialog holds for an
// index.
uint32_t ColourMapUsage(HWND dialog, int index);

// The system colour dialog as the colour map calls it: owner, the initial
// colour and the 16 custom colours; returns the colour chosen (the initial
// one on Cancel). Tests replace it.
extern COLORREF (*gChooseColour)(HWND owner, COLORREF initial, COLORREF* custom);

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

// The editor's 24-to-8 reduction (the GIF writer's): the shell hands it in,
// since it belongs to the file family. Until then a 24-bit image cannot be
// brought below 24 bits.
typedef BYTE* (*ReduceTo8Proc)(HGLOBAL info, BYTE* pixels24, HPALETTE palette,
                               ProgressBeginProc begin, ProgressStepProc step, ProgressEndProc end);
void SetReduceTo8(ReduceTo8Proc reduce);

// Changes the image to the logical depth target (1, 4, 8 or 24) through
// the library's conversions, a floating selection put down first. The whole
// chain runs on a copy: 1 when the image took the new depth (repainted, one
// undo page recorded), 0 with the image as it was.
int ChangeImageDepth(int target);

// Command 50252 (Image > Bits per pixel).
LRESULT OnBitsPerPixelCommand(HWND window, WORD id, WORD code, LPARAM lParam);
