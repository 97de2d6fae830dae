// Colour depth conversion on an info block and its bottom-up pixel rows:
// repacking between 1, 4, 8 and 24 bits, and reduction of 8-bit images to
// two or sixteen colours in place.
#pragma once
#include <cstdint>

#include "orv/dibtypes.h"
#include "progress.h"

namespace orvlib {

// Repacks every row from `from` to `to` bits (1->8, 4->8, 8->1, 8->4, 8->24)
// into a new buffer from PixAlloc. commit: update biSizeImage, biBitCount,
// biClrUsed and free the old buffer; otherwise header and old buffer stay.
// Null for an unsupported pair, a bad size or no memory; nothing changes.
uint8_t* ChangeBitsCore(orv::InfoBlock& info, uint8_t* pixels, int from, int to, bool commit);

// Reduces an 8-bit image to indices 0 and 1 in place: a pixel is white when
// its table colour's red + green + blue exceeds nearest + 200. Sets table
// entries 0 (black) and 1 (white) and biClrUsed 2. False for a bad image.
bool TwoColourCore(orv::InfoBlock& info, uint8_t* pixels, int nearest, const Progress& progress);

// Reduces an 8-bit image to sixteen colours in place: the most used colours,
// similar ones merged (lock = number of leading slots never given up,
// nearest = how far the similarity threshold may grow), pixels moved to the
// nearest of them. out receives the 16 colours (flags PC_NOCOLLAPSE), which
// also become table entries 0-15; biClrUsed 16. False for a bad image.
bool SixteenColourCore(orv::InfoBlock& info, uint8_t* pixels, int lock, int nearest,
                       const Progress& progress, orv::PalEntry out[16]);

// A new 24-bit buffer holding each 8-bit pixel's table colour; the header
// becomes 24-bit (biClrUsed 256), the old buffer is left to the caller.
uint8_t* To24Core(orv::InfoBlock& info, const uint8_t* pixels, const Progress& progress);

} // namespace orvlib
