// Truevision TGA: every common kind read into a 24-bit picture, 24-bit
// run-length-encoded files written.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codec.h"

namespace trifmt {

// Decodes a TGA file held in memory. On success fills the header of *info
// (its colour table is left as it is) and returns a PixAlloc buffer of
// info->h.biSizeImage bytes: 24-bit rows, top row of the picture first.
// Returns null, with *info untouched, when the header is refused or cut
// short, or the buffer would exceed maxBytes. A pixel-data error still
// returns the picture, its undecoded pixels zero, and is noted in *diags.
uint8_t* TgaDecode(const uint8_t* data, size_t size, orv::InfoBlock* info, Diagnostics* diags,
                   uint64_t maxBytes = kDefaultLoadCap);

// TgaDecode on the whole file at path; null also when it cannot be opened.
uint8_t* TgaRead(const char* path, orv::InfoBlock* info, Diagnostics* diags);

// Writes a bottom-up 24-bit picture as a run-length-encoded TGA file (type
// 10, bottom-left origin). The target is replaced only when the new file is
// complete.
SaveStatus TgaWrite(const char* path, const orv::DibHeader& header, const uint8_t* pixels);

} // namespace trifmt
