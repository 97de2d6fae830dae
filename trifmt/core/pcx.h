// ZSoft PCX: 1-, 2- and 4-bit, bit-plane, 8-bit and 24-bit files read, and
// 1-, 4-, 8- and 24-bit pictures written.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codec.h"

namespace trifmt {

// Decodes a PCX file held in memory. On success fills the header and colour
// table of *info and returns a PixAlloc buffer of info->h.biSizeImage bytes,
// top row first, at the depth in biBitCount:
//   3 planes of 8 bits          -> 24-bit
//   1 plane of 1 bit            -> 1-bit, 2 colours
//   1 plane of 4 bits           -> 4-bit, 16 colours
//   1 plane of 8 bits           -> 8-bit, 256 colours
//   1 plane of 2 bits           -> 8-bit, 16 colours
//   2 to 4 planes of 1 bit      -> 8-bit, 16 colours for 4 planes, else 2
// Null, with *info untouched, for a short or refused header. Data that ends
// early leaves the rest of the picture zero.
uint8_t* PcxDecode(const uint8_t* data, size_t size, orv::InfoBlock* info, Diagnostics* diags,
                   uint64_t maxBytes = kDefaultLoadCap);

// PcxDecode on the whole file at path; null also when it cannot be opened.
uint8_t* PcxRead(const char* path, orv::InfoBlock* info, Diagnostics* diags);

// Writes a bottom-up 1-, 4-, 8- or 24-bit picture with the colour table of
// info (biClrUsed entries; 0 means all the depth has).
SaveStatus PcxWrite(const char* path, const orv::InfoBlock& info, const uint8_t* pixels);

} // namespace trifmt
