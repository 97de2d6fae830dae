// The image document: the one image the editor works on, with the functions
// that create, adopt and free it.
#pragma once
#include <windows.h>

#include "document_core.h"
#include "orvlib.h"

constexpr size_t kDocumentPathBytes = 512;
constexpr size_t kPaletteFileBytes = 500;

struct ImageDocument {
    HGLOBAL info;      // 1064-byte info block; null when there is no image
    BYTE* pixels;      // bottom-up rows, biSizeImage + 6 bytes; null when no image
    BYTE logicalDepth; // 1, 4, 8 or 24 (in memory only 8 or 24 bits)
    int width, height; // copies of biWidth and biHeight
    HPALETTE displayPalette;
    char filePath[kDocumentPathBytes];  // what Save writes and the loaders read
    char titleName[kDocumentPathBytes]; // shown in the title; the settings' last file
    BYTE fileType;                      // format code - 1 of the file it came from
    int gifTransparencyPresent;
    int gifTransparentIndex; // 0-255
    int modified;
    int untitledCounter; // number of the next "Untiled%d" name
    // Values last accepted by dialog NEWBIT.
    int newWidth, newHeight;
    int newDepthChoice; // 1, 4, 8, 9 (8 bits grey) or 24
    char newPaletteFile[kPaletteFileBytes];
    int paletteFileType; // 1 KovBin, 2 KovAscii, 3 Paint Shop Pro
};

extern ImageDocument gDocument;

// Steps that belong to the selection and undo pages, the image window and
// the main window. Those modules fill the entries when they start; a null
// entry is skipped. The progress callbacks go to long library operations.
struct DocumentLinks {
    void (*dropSelection)();  // ends a floating selection, dropping it
    void (*resetUndoPages)(); // the current image becomes page 0
    void (*resetZoom)();      // zoom anchor (0, 0), zoom level 15
    void (*fitWindowToImage)(int show);
    ProgressBeginProc progressBegin;
    ProgressStepProc progressStep;
    ProgressEndProc progressEnd;
};

extern DocumentLinks gDocumentLinks;

// The selection outline timer of the main window.
constexpr UINT_PTR kSelectionTimer = 1112;

// Frees the pixel buffer and info block. full = 1 also first drops a floating
// selection and stops the outline timer, and deletes the display palette.
void FreeImage(int full);

// Replaces the display palette by CreateBIPalette(mode) of the image (mode 0
// from the image, 100 the fixed 3-3-2 palette) and, for mode 100 or images
// above 8 bits, writes it into the colour table.
void RebuildDisplayPalette(int mode);

// Builds a blank image from the new-image fields. 1 on success; 0 when the
// fields are unusable or memory is short, and then there is no image.
int CreateNewImage();

// After an open or a create: the title takes the file path, the zoom is
// reset, the main window is fitted to the image and laid out again.
void AdoptOpenedImage();

// Dialog NEWBIT, modal to the owner. On OK it stores the choices in the
// document and creates the image: the result is CreateNewImage's, 0 on
// Cancel.
INT_PTR RunNewBitDialog(HWND owner);
