// JPEG files through libjpeg-turbo: grey, YCbCr, RGB, CMYK and YCCK,
// baseline and progressive, read into 8-bit grey or 24-bit rows; written
// from the editor's 8- or 24-bit images.
#pragma once
#include <cstdint>

#include "codec_common.h"
#include "orv/pixbuf.h"

namespace orvcodec {

// Decodes a JPEG file held in memory: fills the header (biBitCount 8 with a
// grey table for grey files, else 24) and returns rows top row first, or
// null with the reason in err. A file that ends before its last scan is
// refused rather than shown half grey; a picture, or the library's working
// memory, past maxBytes is refused.
uint8_t* JpegDecode(const uint8_t* data, size_t size, orv::InfoBlock* info, CodecError* err,
                    uint64_t maxBytes = kDefaultLoadCap);

// JpegDecode on the whole file at path.
uint8_t* JpegRead(const char* path, orv::InfoBlock* info, CodecError* err);

// JpegRead offered a spare buffer to decode into (see orv::PixTake): the
// result is that buffer when the picture fits in it.
uint8_t* JpegReadInto(const char* path, orv::InfoBlock* info, CodecError* err,
                      const orv::PixReuse* reuse);

// Writes a bottom-up 24-bit image, or an 8-bit one (grey when every used
// table entry is grey, else in colour through the table). quality is clamped
// to 1-100 and smoothing to 0-100, the ranges the library accepts.
bool JpegWrite(const char* path, const orv::InfoBlock& info, const uint8_t* pixels, int quality,
               int smoothing, CodecError* err);

} // namespace orvcodec
