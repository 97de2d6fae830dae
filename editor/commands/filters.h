// The filter and colour commands: the handlers the main window's command
// list calls, and the filter machinery the matrix editor shares with them.
#pragma once
#include <windows.h>

#include "commands/filter_core.h"

// The filter machinery's state for the run of the program (never saved).
struct FilterState {
    scan::FilterMatrix matrix; // shared by the menu commands and the dialog
    char currentName[260];     // filter last loaded or saved
    char newName[256];         // typed in the new-name dialog
    int listPosition;          // list entry selected when the dialog opens
};

// Written only by filters.cpp and through the functions below.
extern FilterState gFilters;

void SetCurrentFilterName(const char* name);
void SetNewFilterName(const char* name);
void SetFilterListPosition(int position);
void SetFilterValue(int index, int32_t value);

// Reads the current filter's file into the matrix; false (with the "File
// error" box already shown) when the name is empty (silently) or the file
// cannot be read.
bool LoadFilterFile();

// Writes the matrix under the new filter name, which becomes the current
// one. Asks for a name first when it is empty. A name that would leave the
// Filters folder is refused with a message. The file is written beside the
// target and replaces it only when complete; false, with the old file kept
// and the failure shown, when it could not be written.
bool SaveFilterFile();

// Runs the matrix over the image or the floating selection. source is what
// the pass reads: the selection's reserve buffer, or a copy of the image's
// pixels (null: a copy of the pixels as they are now is made for the pass).
// 1 when it ran, 0 when it did nothing (8-bit image, divisor below 1, no
// pixels, memory short).
int ApplyFilterMatrix(const scan::FilterMatrix& matrix, const BYTE* source = nullptr);

// Refills the dialog's filter list (control 300) from the Filters folder and
// selects the remembered position.
void FillFilterList(HWND list);

// Test seams: how a pass without a selection allocates and frees the copy
// of the image it reads (tests count the copies still held after a pass).
extern BYTE* (*gTestSeamFilterCopyAlloc)(uint64_t bytes);
extern void (*gTestSeamFilterCopyFree)(void* buffer, uint64_t bytes);

// The new-name dialog: starts with text, takes up to 255 characters on OK
// into the new filter name. True on OK.
bool AskNewFilterName(HWND owner, const char* text);

LRESULT OnShippedFilterCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnFilterDialogCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnNegativeCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnGrayScaleCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnColorAdjustCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnColorizeCommand(HWND window, WORD id, WORD code, LPARAM lParam);
