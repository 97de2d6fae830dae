// Row arithmetic and the blank-image layout of the image document, and the
// number rule of the new-image dialog: the parts of the document that need no
// window system, so they are tested natively.
#pragma once
#include <cstdint>

#include "orv/dibtypes.h"

// Bytes in one stored row of width pixels at bits per pixel, padded to a
// multiple of 4. 0 for a non-positive width or a row past 32 bits.
uint32_t RowBytes(int32_t width, int bits);

namespace scan {

// New images are at most 8192 pixels on each side: the dialog's range.
constexpr int kNewImageMin = 1;
constexpr int kNewImageMax = 8192;
// What the dialog stores while an edit is empty.
constexpr int kNewImageEmpty = 8193;

// Depth choices of the new-image dialog; 9 is 8 bits with a grey table.
constexpr int kDepthChoiceGrey = 9;

struct NewImageLayout {
    int logicalDepth;  // 1, 4, 8 or 24
    bool grey;         // 256 grey levels in the table
    uint16_t bitCount; // 8 or 24 in memory
    uint32_t colours;  // meaningful table entries: 2, 16 or 256
};

// The layout of a depth choice (1, 4, 8, 9 or 24); false for anything else.
bool NewImageLayoutFor(int depthChoice, NewImageLayout* out);

// Fills a zeroed info block for a blank image: header by the row rule, the
// black/white table for 1 bit and the grey ramp for the grey choice (other
// tables are filled by the caller from a palette). False, with the block
// untouched, for a size outside 1..8192 or an unknown depth choice.
bool FillNewImageInfo(int width, int height, int depthChoice, orv::InfoBlock* info);

// Reads the text of a width or height edit of the new-image dialog. Empty
// text gives kNewImageEmpty; digits only with a value from 1 to 8192 give
// that value. Anything else (a sign, a thousands separator, 0, 8193 ...)
// is refused: false.
bool ParseNewImageSize(const char* text, int* value);

} // namespace scan
