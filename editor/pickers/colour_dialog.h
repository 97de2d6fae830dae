// What the colour dialogs (grey scale, colour adjust, colorize) share: the
// copies they make of the document when they open (the colour table twice
// and, above 8 bits, the pixels), one life cycle (copies made, dialog run,
// copies freed; OK keeps the changes as one undo page, Cancel puts the
// opening state back), and the preview drawn through the view's paint
// function.
#pragma once
#include <windows.h>

#include "pickers/colours_core.h"

struct OpeningCopies {
    scan::Triplet base[256];    // the colour table at opening, red-green-blue
    scan::Triplet restore[256]; // a copy of it that nothing changes
    int entries;                // 2^d entries (256 above 8 bits)
    BYTE* pixels;               // above 8 bits: the pixels at opening
    uint32_t bytes;
    scan::Rows rows; // the document's pixels as 24-bit rows
};

// Makes the copies of the document's image. False, after telling the user,
// when the pixel copy cannot be allocated: the dialog then does not open.
bool MakeOpeningCopies(HWND owner, OpeningCopies* c);
void FreeOpeningCopies(OpeningCopies* c);

// Runs the dialog template name over owner with state as its parameter;
// copies (a member of state) are made first and freed when it closes.
// The dialog's result; 0 when there is no image or the copies could not be
// made (the user has been told), and then the dialog never opens.
INT_PTR RunColourDialog(HWND owner, const char* name, DLGPROC proc, OpeningCopies* copies,
                        void* state);

// OK: the colours as they stand become one undo page; the dialog ends with 1.
void FinishColourDialog(HWND dialog);
// Cancel: the opening table and pixels go back; the dialog ends with 0.
void CancelColourDialog(HWND dialog, const OpeningCopies& c);

// The number of colour-table entries in use (biClrUsed, at most 256).
int TableEntriesInUse();
// Writes count triplets into the colour table / reads them from it.
void WriteTable(const scan::Triplet* table, int count);
void ReadTable(scan::Triplet* table, int count);
// The pixel copy back into the document (images above 8 bits).
void RestorePixels(const OpeningCopies& c);

// The dialogs' offset bars run from 0 to 510 with 255 as no change.
void ResetOffsetBar(HWND bar);
// Moves a bar by one WM_HSCROLL request (SB_*, with the thumb position it
// carries); false when the request does not move it (thumb tracking, end of
// scroll), else *offset is its new offset.
bool StepOffsetBar(HWND bar, int request, int thumb, int* offset);

// Paints the document into area of the dialog's control: the whole image
// stretched into dest (in the control's coordinates), or at 1:1 from its
// bottom-left corner when dest is the image's own size, clipped to area.
void PaintDocumentPreview(HDC dc, const RECT& area, const RECT& dest);

// The 24-bit rows of the document's pixels and their byte count; false for
// images at 8 bits or without pixels.
bool DocumentRows(scan::Rows* rows, uint32_t* bytes);

// Test seam: how the dialogs allocate their copy of the pixels (the pixel
// buffer allocator; tests make it fail to see the dialogs refuse to open).
extern BYTE* (*gTestSeamPixelCopyAlloc)(uint64_t bytes);
