// TIFF's LZW coding of one strip, written by the codec itself: the
// library's coder looks codes up in a crowded hash table and costs most of
// a TIFF save; this one keeps its table at most a quarter full, so nearly
// every lookup is one probe.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvcodec {

// Appends the LZW codes of n bytes to out as a TIFF strip: a clear code
// first, 9- to 12-bit codes packed from the most significant bit, code
// widths growing one code early as TIFF readers expect, a clear code when
// the table is full, and the end-of-information code last. Throws
// std::bad_alloc when out cannot grow.
void LzwEncodeStrip(const uint8_t* in, size_t n, std::vector<uint8_t>* out);

// TIFF's horizontal predictor on one row of 8-bit samples in place: each
// sample becomes its difference from the same sample of the pixel on its
// left (samples per pixel 1 or 3).
void PredictRow(uint8_t* row, size_t samples, int perPixel);

} // namespace orvcodec
