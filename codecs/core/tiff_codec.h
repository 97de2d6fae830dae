// TIFF files through libtiff: the first page of bilevel, palette, grey and
// RGB files, stripped or tiled, with any of the usual compressions; written
// from the editor's 1-, 4-, 8- and 24-bit images.
#pragma once
#include <cstdint>

#include "codec_common.h"

namespace orvcodec {

// Decodes a TIFF file held in memory: fills the header (biBitCount 1, 4, 8
// with their colour table, or 24) and returns rows top row first, or null
// with the reason in err. Refuses a picture, or a strip, tile or working
// raster, of more than maxBytes. An alpha sample is dropped and the colour
// kept as stored, the rule of every loader of the system: unassociated alpha
// gives the straight colour; associated alpha gives the premultiplied colour
// the file holds (dividing it back out would invent colour where alpha is
// small, and is not what dropping alpha means).
uint8_t* TiffDecode(const uint8_t* data, size_t size, orv::InfoBlock* info, CodecError* err,
                    uint64_t maxBytes = kDefaultLoadCap);

// TiffDecode on the whole file at path.
uint8_t* TiffRead(const char* path, orv::InfoBlock* info, CodecError* err);

enum TiffSaveResult {
    kTiffSaved,
    kTiffNeedsBilevel, // a CCITT compression asked for an image that is not 1-bit
    kTiffFailed,
};

// Writes a bottom-up 1-, 4-, 8- or 24-bit image with the compression given
// by its TIFF tag value: 1 none, 5 LZW, 32773 PackBits, 2 CCITT RLE, 32771
// CCITT RLE/W, 3 CCITT Group 3, 4 CCITT Group 4 (the CCITT ones for 1-bit
// images only). The old file is replaced only when the new one is complete.
TiffSaveResult TiffWrite(const char* path, const orv::InfoBlock& info, const uint8_t* pixels,
                         int compression, CodecError* err);

// The libtiff compression scheme for a tag value, or 0 when it is not one
// the writer offers.
int TiffCompressionScheme(int value);

} // namespace orvcodec
