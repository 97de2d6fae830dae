// Reading image files through the format table: the document's reads, which
// tell the user of a failure, and the viewer's silent thumbnail reads.
#pragma once
#include <windows.h>

#include "imageio/formats.h"

// Reads path with the reader of the format code. True with the picture in
// out (the caller owns it); false after the failure has been reported, with
// nothing of the program changed.
bool ReadImageFile(const char* path, int code, ReadResult* out);

// After an image with irregular bit-field masks was taken over.
void ReportIrregularMasks();

// The image viewer's loader: the picture of path as 24-bit bottom-up pixels
// for the caller's zeroed info block, or null. Shows no message and never
// touches the document.
BYTE* LoadThumbnailImage(const char* path, HGLOBAL info, int code);

// 16- and 32-bit pixels to a new 24-bit buffer (the old one is freed); the
// header becomes 24-bit. masks: red, green, blue, used when biCompression is
// non-zero. warn 1 tells the user about masks that are not one run of
// bits. Null on failure, nothing changed.
BYTE* BitfieldsTo24(HGLOBAL info, BYTE* pixels, const DWORD* masks, int warn);
