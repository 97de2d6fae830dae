// The pickers every feature may open: the colour map (dialog LOCKDLG), which
// is also the program's colour picker, and the grey-level dialog.
#pragma once
#include <windows.h>

#include <cstdint>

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

// The pick of a palette index (the GIF page of the format preferences): the
// colour map on the reserved slot, locked. 1 with the reserved slot's index
// when the map was closed with OK, else 0.
int PickPaletteIndex(HWND owner, int* index);

// The pick of a canvas colour (Attach Size): the colour map on the
// background slot, locked, so that the new canvas takes the colour chosen
// there.
void PickAttachColour(HWND owner);

// Test seam: the usage count an open colour map dialog holds for an
// index.
uint32_t ColourMapUsage(HWND dialog, int index);

// The system colour dialog as the colour map calls it: owner, the initial
// colour and the 16 custom colours; returns the colour chosen (the initial
// one on Cancel). Tests replace it.
extern COLORREF (*gChooseColour)(HWND owner, COLORREF initial, COLORREF* custom);

// Dialog GrayScaleBox: turns the image grey at one of five levels, previewed
// on the image itself. 1 when it ended with OK (one undo page recorded), 0
// with Cancel (the image as it was). The Grey scale command opens it, and a
// JPEG save of a palette image asks through it.
int OpenGrayScaleDialog(HWND owner);
