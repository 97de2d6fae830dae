// What the colour dialogs share: the copies they make when they open (the
// colour table twice and, above 8 bits, the pixels), putting them back, and
// the preview drawn through the view's paint function.
#pragma once
#include <windows.h>

#include "commands/colours_core.h"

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

// The number of colour-table entries in use (biClrUsed, at most 256).
int TableEntriesInUse();
// Writes count triplets into the colour table / reads them from it.
void WriteTable(const scan::Triplet* table, int count);
void ReadTable(scan::Triplet* table, int count);
// The pixel copy back into the document (images above 8 bits).
void RestorePixels(const OpeningCopies& c);

// The dialogs' offset bars run from 0 to 510 with 255 as no change.
void ResetOffsetBar(HWND bar);
// Moves a bar by one WM_HSCROLL request; false when the request does not
// move it (thumb tracking, end of scroll), else *offset is its new offset.
bool StepOffsetBar(HWND bar, WPARAM request, int* offset);

// Paints the document into area of the dialog's control: the whole image
// stretched into dest (in the control's coordinates), or at 1:1 from its
// bottom-left corner when dest is the image's own size, clipped to area.
void PaintDocumentPreview(HDC dc, const RECT& area, const RECT& dest);
