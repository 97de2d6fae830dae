// Netpbm grey and colour maps: P2, P3, P5 and P6 read into a 24-bit picture
// and written from one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codec.h"
#include "orv/pixbuf.h"

namespace trifmt {

// Decodes a PGM/PPM file held in memory. On success fills the header of
// *info (the colour table is left as it is) and returns a PixAlloc buffer of
// info->h.biSizeImage bytes: 24-bit rows, top row first. Null, with *info
// untouched, for a refused header (kDiagPpmNotPpm when the file does not
// start with 'P'). Pixel data that ends early leaves the rest black.
uint8_t* PpmDecode(const uint8_t* data, size_t size, orv::InfoBlock* info, Diagnostics* diags,
                   uint64_t maxBytes = kDefaultLoadCap);

// PpmDecode on the whole file at path; kDiagPpmOpen when it cannot be opened.
uint8_t* PpmRead(const char* path, orv::InfoBlock* info, Diagnostics* diags);

// PpmDecode and PpmRead offered a spare buffer to decode into (see
// orv::PixTake): the result is that buffer when the picture fits in it.
uint8_t* PpmDecodeInto(const uint8_t* data, size_t size, orv::InfoBlock* info, Diagnostics* diags,
                       uint64_t maxBytes, const orv::PixReuse* reuse);
uint8_t* PpmReadInto(const char* path, orv::InfoBlock* info, Diagnostics* diags,
                     const orv::PixReuse* reuse);

// Writes a bottom-up 24-bit picture. mode above 0: binary, 2 gives P5 (the
// blue bytes) and any other value P6; 0 or below: text, -1 gives P2 and any
// other value P3. crlf ends every line with a carriage return and line feed,
// as a text-mode stream does on Windows.
SaveStatus PpmWrite(const char* path, const orv::DibHeader& header, const uint8_t* pixels, int mode,
                    bool crlf);

} // namespace trifmt
