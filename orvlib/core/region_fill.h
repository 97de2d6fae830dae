// The connected region of a start colour, found on a bit mask and painted
// in memory order (flood fill styles 0 and 1).
#pragma once
#include <cstdint>

#include "fill.h"

namespace orvlib {

// Paints the region of pixels with the colour target that (x, y) belongs
// to, 4-connected, or 8-connected with diagonals. Throws std::bad_alloc
// when its lists cannot be had, and then no pixel has changed.
void FillRegion(const PaintTarget& t, int x, int y, const uint8_t target[3],
                const uint8_t colour[3], bool diagonals);

} // namespace orvlib
