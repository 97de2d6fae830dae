// The colour map's arithmetic: the cell grid, the usage counts, the letter
// colour and the slot indices, without any window.
#pragma once
#include <cstdint>

namespace scan {

// 16 cells a row on a 20-pixel pitch, each square 17 pixels, from (9, 9).
constexpr int kGridOrigin = 9;
constexpr int kGridPitch = 20;
constexpr int kGridSquare = 17;
constexpr int kGridColumns = 16;
constexpr int kGridEnd = 324; // the last client pixel that still hits the grid

struct CellSquare {
    int left, top, right, bottom; // right and bottom exclusive
};

CellSquare CellSquareOf(int cell);

// The cell under a client point, or -1 outside the grid or past the colour
// count.
int CellAtPoint(int x, int y, int colourCount);

// Entries shown for a logical depth: 2, 16, 256, and 256 for 24 bits.
int ColourCountForDepth(int logicalDepth);

// Adds the pixels of one 8-bit row to the per-index counts: one pass, one
// table, whatever the number of colours. Counts stop at UINT32_MAX.
void CountRowUsage(const uint8_t* row, int64_t width, uint32_t counts[256]);

// The letter is dark on a light cell (red or green above 200, or blue
// above 240), light otherwise.
bool LetterIsDark(uint8_t red, uint8_t green, uint8_t blue);

// An index not below the colour count is set back to 0: a slot carried over
// from an image with more colours must not point past the table.
uint8_t ClampSlotIndex(uint8_t index, int colourCount);

} // namespace scan
