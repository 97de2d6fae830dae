// The eight file formats as one list (code, name, extension, the bit counts
// its reader may hand back, reader, writer, failure message), and the work of
// loading and saving that needs no window system: names to format codes, the
// exact colour list of a GIF reduction and the checks on what a loader hands
// back.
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

// A set of bit counts, a bit set per count (1 << bits).
constexpr uint64_t DepthBit(int bits) {
    return uint64_t(1) << bits;
}
constexpr uint64_t kPaletteDepths = DepthBit(1) | DepthBit(4) | DepthBit(8);
// A PNG comes as 24-bit rows whatever its depth; a paletted one says its
// depth (2 bits among them) in biBitCount.
constexpr uint64_t kPngDepths = kPaletteDepths | DepthBit(2) | DepthBit(24);

// The one list of formats, in code order. X(code, name, extension, load
// depths, reader, top-row-first loader, loader offered a spare buffer,
// writer, numbered message of a failed read or 0 for the general text). The
// last five are the editor's functions (imageio/formats.cpp expands them);
// the platform-free part takes the first four.
#define ORV_FILE_FORMATS(X)                                                                        \
    X(scan::kFormatBmp, "BMP", "bmp", scan::kPaletteDepths | scan::DepthBit(24), ReadBmpFormat,    \
      nullptr, nullptr, WriteBmp, 0)                                                               \
    X(scan::kFormatGif, "GIF", "gif", scan::kPaletteDepths, ReadGifFormat, nullptr, nullptr,       \
      WriteGif, kGifReadFailed)                                                                    \
    X(scan::kFormatJpeg, "JPEG", "jpg", scan::DepthBit(8) | scan::DepthBit(24), kCodecTopDownRead, \
      kJpegLoad, kJpegLoadInto, WriteJpeg, 0)                                                      \
    X(scan::kFormatPpm, "PPM", "ppm", scan::DepthBit(24), ReadTopDownFormat, PPMLoad, PPMLoadInto, \
      WritePpm, 0)                                                                                 \
    X(scan::kFormatTiff, "TIFF", "tif", scan::kPaletteDepths | scan::DepthBit(24),                 \
      kCodecTopDownRead, kTiffLoad, nullptr, WriteTiff, 0)                                         \
    X(scan::kFormatTga, "TGA", "tga", scan::DepthBit(24), ReadTopDownFormat, TGALoad, nullptr,     \
      WriteTga, 0)                                                                                 \
    X(scan::kFormatPng, "PNG", "png", scan::kPngDepths, kCodecPngRead, nullptr, kPngLoadInto,      \
      WritePng, 0)                                                                                 \
    X(scan::kFormatPcx, "PCX", "pcx", scan::kPaletteDepths | scan::DepthBit(24),                   \
      ReadTopDownFormat, PCXLoad, nullptr, WritePcx, 0)

// What the platform-free code knows of a format.
struct FormatInfo {
    int code;
    const char* name;      // "BMP" ... "PCX"
    const char* extension; // the default extension, "bmp" ... "pcx"
    uint64_t loadDepths;   // bit counts its reader may hand back (DepthBit)
};

// The format of a code, null for others.
const FormatInfo* FindFormatInfo(int code);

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
