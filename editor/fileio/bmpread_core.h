// Reading BMP files, and the pixel work of loading and saving that needs no
// window system: bit-field pixels to 24 bits, the exact colour list of a GIF
// reduction, the checks on what a loader hands back, and the format codes.
#pragma once
#include <cstddef>
#include <cstdint>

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

enum BmpStatus {
    kBmpOk,
    kBmpNotBmp,     // no "BM" signature, or the headers are cut short
    kBmpBadHeader,  // header size, dimensions, offsets or table unusable
    kBmpBadDepth,   // a bit count other than 1, 4, 8, 16, 24 or 32
    kBmpCompressed, // run-length or embedded JPEG/PNG data: never decoded
    kBmpTooLarge,   // past the size cap
    kBmpTruncated,  // the colour table or pixel rows end past the file
    kBmpNoMemory,
};

enum BmpForm {
    // The editor's working form: 1- and 4-bit pixels widened to one byte
    // each, 16- and 32-bit pixels converted to 24 bits.
    kBmpWorking,
    // The viewer's form: 1, 4, 8 and 24 bits kept as stored; 16 and 32 bits
    // converted to 24 (there is no narrower form to keep them in).
    kBmpPlain,
};

struct BmpDecoded {
    uint8_t* pixels = nullptr;   // orv::PixAlloc buffer of info.h.biSizeImage bytes, bottom-up
    int logicalDepth = 0;        // 1, 4, 8 or 24
    bool irregularMasks = false; // a bit-field mask is not one run of bits
};

// Decodes a BMP file held in memory. Headers of 12 bytes (OS/2) and of 40
// to 124 bytes are read; top-down files are turned upright. On success the
// info block holds a 40-byte header (biBitCount 8 or 24 in the working
// form, biCompression 0, biSizeImage of the returned buffer, biClrUsed 2, 16
// or 256) and the file's colour table. On failure *info and *out are left
// untouched and nothing is allocated.
BmpStatus DecodeBmp(const uint8_t* data, size_t size, BmpForm form, orv::InfoBlock* info,
                    BmpDecoded* out, uint64_t maxBytes = orv::kMaxImageBytes);

// Converts the rows of a 16- or 32-bit image (info.h.biBitCount) to a new
// 24-bit buffer: the masks when given and biCompression is non-zero, the
// defaults (5-5-5, 8-8-8) otherwise. The header becomes 24-bit and
// uncompressed; the old buffer is left to the caller. irregular (optional)
// tells whether a mask was not one run of bits. Null for another depth, a
// bad size or no memory, with nothing changed.
uint8_t* BitfieldsTo24Core(orv::InfoBlock& info, const uint8_t* pixels, const uint32_t* masks,
                           bool* irregular);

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
