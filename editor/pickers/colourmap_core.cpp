/*
 * Maps cell numbers to squares and client points back to cells on a grid filled row by row, and
 * keeps the stateless rules for usage counts, letter colour and slot indices.
 */
#include "pickers/colourmap_core.h"

namespace scan {

CellSquare CellSquareOf(int cell) {
    const int column = cell % kGridColumns, row = cell / kGridColumns;
    const int left = kGridOrigin + kGridPitch * column, top = kGridOrigin + kGridPitch * row;
    return {left, top, left + kGridSquare, top + kGridSquare};
}

int CellAtPoint(int x, int y, int colourCount) {
    if (x < kGridOrigin || x > kGridEnd || y < kGridOrigin || y > kGridEnd) return -1;
    // The 3-pixel gap after a square counts as its cell: x = 27 gives (27 - 9) / 20 = column 0,
    // though that square ends before 26.
    const int cell =
        (x - kGridOrigin) / kGridPitch + kGridColumns * ((y - kGridOrigin) / kGridPitch);
    return cell < colourCount ? cell : -1;
}

int ColourCountForDepth(int logicalDepth) {
    switch (logicalDepth) {
    case 1:
        return 2;
    case 4:
        return 16;
    default:
        return 256;
    }
}

void CountRowUsage(const uint8_t* row, int64_t width, uint32_t counts[256]) {
    for (int64_t x = 0; x < width; ++x) {
        uint32_t& c = counts[row[x]];
        // Without the stop a full count would wrap to 0, as if the index were unused.
        if (c != UINT32_MAX) ++c;
    }
}

bool LetterIsDark(uint8_t red, uint8_t green, uint8_t blue) {
    return red > 200 || green > 200 || blue > 240;
}

uint8_t ClampSlotIndex(uint8_t index, int colourCount) {
    return index < colourCount ? index : 0;
}

} // namespace scan
