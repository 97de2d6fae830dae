// PNG files through libpng: every colour type and depth the format has, read
// into 24-bit rows with the file's palette kept for the editor, and written
// from the editor's 8- or 24-bit images.
#pragma once
#include <cstdint>

#include "codec_common.h"
#include "orv/pixbuf.h"

namespace orvcodec {

// Decodes a PNG file held in memory: fills the header (biBitCount 1, 4, 8
// for palette and grey files, 24 for colour ones; the colour table and
// biClrUsed for the former) and returns rows top row first, always 24-bit
// (blue, green, red) whatever biBitCount says; biSizeImage is the size of
// those 24-bit rows. Alpha is dropped and the colour kept as stored (PNG
// alpha is never premultiplied); 16-bit samples are rounded to 8 bits. Null
// on failure, with the reason in err; a picture past maxBytes is refused.
uint8_t* PngDecode(const uint8_t* data, size_t size, orv::InfoBlock* info, CodecError* err,
                   uint64_t maxBytes = kDefaultLoadCap);

// PngDecode on the whole file at path.
uint8_t* PngRead(const char* path, orv::InfoBlock* info, CodecError* err);

// PngRead offered a spare buffer to decode into (see orv::PixTake): the
// result is that buffer when it was large enough.
uint8_t* PngReadInto(const char* path, orv::InfoBlock* info, CodecError* err,
                     const orv::PixReuse* reuse);

// Writes a bottom-up 8-bit (as a palette or, with the identity grey table, a
// grey file, at the smallest depth that holds the used entries) or 24-bit
// image at compression level 0-9 (9 smallest, 1 fastest, -1: the default 6),
// compressed on both cores. The old file is replaced only
// when the new one is complete.
bool PngWrite(const char* path, const orv::InfoBlock& info, const uint8_t* pixels, int level,
              CodecError* err);

} // namespace orvcodec
