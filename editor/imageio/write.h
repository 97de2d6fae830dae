// Writing image files through the format table, and the 24-to-8 reduction
// the GIF writer and Bits per pixel share.
#pragma once
#include <windows.h>

#include "imageio/formats.h"
#include "orvlib.h"

// Writes an image (the document's, or a floating selection's) in the format
// of code. saved is true only when the whole file was written; a failure
// leaves any old file as it was and has been reported. The image is never
// changed here: a GIF save of a 24-bit image hands its reduced pixels back
// in the outcome, for the caller to take over and then call
// ReportGifReduced. A JPEG save of a palette image asks for its grey level
// first (while the main window exists); Cancel there writes nothing.
SaveOutcome SaveImageFile(const char* path, int code, const ImageRecord& image);
void ReportGifReduced();

// Test seam: the grey-level question of a JPEG save (OpenGrayScaleDialog);
// null asks nothing and writes the file grey, as tests with a stand-in main
// window need.
extern int (*gTestSeamJpegGreyQuestion)(HWND owner);

// A 24-bit image as a new 8-bit buffer: its exact colours when it has at
// most 255, otherwise the nearest entries of the palette (whose colours then
// fill the table). The header becomes 8-bit; the 24-bit buffer stays the
// caller's. Null when memory is short, the header unchanged.
BYTE* ReduceForGif(HGLOBAL info, BYTE* pixels24, HPALETTE palette, ProgressBeginProc begin,
                   ProgressStepProc step, ProgressEndProc end);
