// Reading BMP files, and the pixel work of loading and saving that needs no
// window system: bit-field pixels to 24 bits, the exact colour list of a GIF
// reduction, the checks on what a loader hands back, and the format codes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "document/dibread_core.h"
#include "orv/dibtypes.h"
#include "orv/imagesize.h"

namespace scan {

// Format codes: the file dialogs' filter index, the loaders' argument and,
// minus one, the document's file type.
enum FormatCode {
    kFormatUnknown = 0,
    kFormatBmp = 1,
    kFormatGif = 2,
    kFormatJpeg = 3,
    kFormatPpm = 4,
    kFormatTiff = 5,
    kFormatTga = 6,
    kFormatPng = 7,
    kFormatPcx = 8,
};
constexpr int kFormatCount = 8;

// The format a file name asks for, by its ending only (no dot needed, the
// content is never looked at). Lower-cases the name in place. 0 = unknown.
int FormatFromName(char* name);

// The default extension of a format code ("bmp" ... "pcx"), "" for others.
const char* DefaultExtension(int code);

// Forces the extension of a name chosen in the Save As dialog to the
// format's own: a three-letter extension is replaced, a four-letter one
// (".jpeg", ".tiff") replaced and cut to three. Names without such a dot are
// left as typed. name has room for size bytes.
void ForceExtension(char* name, size_t size, int code);

// The exact step of the GIF reduction: the distinct colours of a bottom-up
// 24-bit image in order of first appearance (rows in buffer order). Each
// pixel of the 8-bit buffer (rows padded to 4) gets its colour's index, each
// listed colour goes into the table. Returns the number of colours, or -1
// as soon as the 256th distinct colour appears: the image then needs a
// palette (pixels8 and the table are partly written).
int ListExactColours(orv::InfoBlock& info, const uint8_t* pixels24, uint8_t* pixels8);

// What a loader handed back, checked before the editor uses it: width and
// height from 1 up, the buffer size (biSizeImage) equal to the row rule for
// bufferBits, and a bit count the loader may give (allowed, a bit set per
// count: 1 << bits). biClrUsed above 256 is clamped.
bool LoadedHeaderIsSound(orv::DibHeader& h, int bufferBits, uint64_t allowedBitCounts);

} // namespace scan
