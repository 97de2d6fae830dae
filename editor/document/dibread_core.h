// Reading device-independent pictures, as BMP files store them and as the
// clipboard passes them: one bounded parse of the headers (12 to 124 bytes),
// masks, colour table and rows, shared by the file loader and Paste.
#pragma once
#include <cstddef>
#include <cstdint>

#include "orv/dibtypes.h"
#include "orv/imagesize.h"

namespace scan {

enum BmpStatus {
    kBmpOk,
    kBmpNotBmp,     // no "BM" signature, or the headers are cut short
    kBmpBadHeader,  // header size, dimensions, offsets or table unusable
    kBmpBadDepth,   // a bit count other than 1, 4, 8, 16, 24 or 32
    kBmpCompressed, // embedded JPEG or PNG data: never decoded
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
// to 124 bytes are read; top-down files are turned upright, and 8- and
// 4-bit run-length pictures (BI_RLE8, BI_RLE4) decoded, pixels their runs
// never reach being index 0. On success the
// info block holds a 40-byte header (biBitCount 8 or 24 in the working
// form, biCompression 0, biSizeImage of the returned buffer, biClrUsed 2, 16
// or 256) and the file's colour table. On failure *info and *out are left
// untouched and nothing is allocated.
BmpStatus DecodeBmp(const uint8_t* data, size_t size, BmpForm form, orv::InfoBlock* info,
                    BmpDecoded* out, uint64_t maxBytes = orv::kMaxImageBytes);

// Decodes a packed picture (a header, its masks and colour table, then the
// rows, with no file header) such as a clipboard's CF_DIB block, by the same
// rules: size is the block's real size and nothing past it is read. The
// rows start right after the colour table, whose length is biClrUsed (or
// the whole depth when 0); 16- and 32-bit pictures come out as 24 bits.
BmpStatus DecodePackedDib(const uint8_t* data, size_t size, BmpForm form, orv::InfoBlock* info,
                          BmpDecoded* out, uint64_t maxBytes = orv::kMaxImageBytes);

// DecodePackedDib into a buffer the caller holds (pixelBytes long) instead
// of a new one, for callers that recycle their pixel buffers: out->pixels
// is pixels on success, and kBmpTooLarge says the picture does not fit.
// The buffer may hold anything before; every byte of the decoded rows,
// padding included, is written.
BmpStatus DecodePackedDibInto(const uint8_t* data, size_t size, BmpForm form, orv::InfoBlock* info,
                              uint8_t* pixels, uint64_t pixelBytes, BmpDecoded* out);

// Converts the rows of a 16- or 32-bit image (info.h.biBitCount) to a new
// 24-bit buffer: the masks when given and biCompression is non-zero, the
// defaults (5-5-5, 8-8-8) otherwise. The header becomes 24-bit and
// uncompressed; the old buffer is left to the caller. irregular (optional)
// tells whether a mask was not one run of bits. Null for another depth, a
// bad size or no memory, with nothing changed.
uint8_t* BitfieldsTo24Core(orv::InfoBlock& info, const uint8_t* pixels, const uint32_t* masks,
                           bool* irregular);

} // namespace scan
