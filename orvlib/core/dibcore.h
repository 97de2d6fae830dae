// Colour counts and table sizes of DIB headers, shared by every orvlib core.
#pragma once
#include <cstdint>

#include "orv/bytes.h"
#include "orv/dibtypes.h"

namespace orvlib {

// Colours for a bit count: 1 -> 2, 4 -> 16, 8 and 24 -> 256, else 0.
unsigned ColorsForBits(unsigned bits);

// The bit count of a BITMAPINFOHEADER or (when biSize is 12) BITMAPCOREHEADER.
inline unsigned HeaderBitCount(const void* header) {
    const uint8_t* p = static_cast<const uint8_t*>(header);
    uint32_t size = orv::LoadLE32(p);
    return size == sizeof(orv::CoreHeader) ? orv::LoadLE16(p + 10) : orv::LoadLE16(p + 14);
}

} // namespace orvlib
