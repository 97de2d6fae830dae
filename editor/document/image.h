// The image record: one picture as the editor holds it in memory. The
// document, the floating selection's working copy and every undo page hold
// one; previews, the viewer and printing can make their own.
#pragma once
#include <windows.h>

#include <cstdint>

#include "orv/dibtypes.h"

struct ImageRecord {
    HGLOBAL info;      // info block (header and 256-entry table); null when empty
    BYTE* pixels;      // bottom-up rows of biSizeImage bytes (PixAlloc); null when empty
    int width, height; // copies of biWidth and biHeight
    BYTE logicalDepth; // 1, 4, 8 or 24; in memory the rows are 8 or 24 bits
};

// Whether the record holds a picture.
bool ImageHolds(const ImageRecord& image);

// biSizeImage of the record's header: what its pixel buffer was made with.
uint32_t ImagePixelBytes(const ImageRecord& image);

// A record around an info block and its pixels (both taken over), the size
// read from the header. An empty record when either is missing or the header
// cannot be read.
ImageRecord ImageFromParts(HGLOBAL info, BYTE* pixels, int logicalDepth);

// A new info block with a copy of the given one; null when memory is short.
HGLOBAL NewInfoBlock(const orv::InfoBlock* from = nullptr);

// Frees the record's buffer and block; the record becomes empty.
void ImageRelease(ImageRecord* image);

// A complete copy (block and pixels) into out, which must be empty; false
// with out unchanged when memory is short or there is nothing to copy.
bool ImageCopy(const ImageRecord& from, ImageRecord* out);

// Reads the record's header into block; false when there is none.
bool ImageReadHeader(const ImageRecord& image, orv::InfoBlock* block);
