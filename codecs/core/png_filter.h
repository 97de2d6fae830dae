// PNG row filters: choosing and applying one per row when writing, undoing
// them when reading. Rows are handed over with 16 readable bytes before and
// after them (zeros before), so the vector loops need no edge cases.
#pragma once
#include <cstddef>
#include <cstdint>

namespace orvcodec {

// Bytes of margin a row buffer keeps on each side of its row.
constexpr size_t kRowMargin = 16;

// Writes the filter type and the filtered bytes of cur (rowBytes bytes,
// pixels of bpp bytes) to out[0 .. rowBytes]. prev is the row above (zeros
// for the first row). adaptive picks, per row, the filter whose output has
// the smallest sum of magnitudes (as signed bytes), the lowest type on a tie,
// which makes the data compress well; otherwise the row is left unfiltered.
void FilterRow(const uint8_t* cur, const uint8_t* prev, size_t rowBytes, int bpp, bool adaptive,
               uint8_t* out);

// Undoes filter type `type` on rowBytes bytes of in into cur, given the
// unfiltered row above in prev. False for an unknown type.
bool UnfilterRow(int type, const uint8_t* in, const uint8_t* prev, size_t rowBytes, int bpp,
                 uint8_t* cur);

// Undoes the filter of one 8-bit red-green-blue row (in: its filter type,
// then the bytes) straight into a blue-green-red row, given the previous
// blue-green-red row (zeros for the first). out may lie before in, within
// the same buffer, as long as it starts at least a byte earlier. False for
// an unknown type.
bool UnfilterRgbToBgr(const uint8_t* in, const uint8_t* prev, size_t width, uint8_t* out);

} // namespace orvcodec
