// Resampling, mirroring and quarter turns of 8- and 24-bit pixel buffers
// (rows bottom-up, padded to 4 bytes). Platform-free, so the same code is
// tested natively and timed by the benchmark program.
#pragma once
#include <cstdint>

#include "progress.h"

namespace orvlib {

// Sizes a resize accepts on either axis; the user-facing limit of the resize
// dialog, and small enough that the ratio arithmetic cannot overflow.
constexpr int kMaxResizeSide = 32767;

// Source position for each of newSize output positions (columns or rows),
// resampling oldSize to newSize by nearest neighbour with the ratio kept as
// new/old truncated to five decimal places. Both sizes must be >= 1.
void ResizeMap(int oldSize, int newSize, int32_t* map);

// A validated image geometry: 8 or 24 bits, width and height >= 1, and a
// buffer size inside the library's cap.
struct PixelGeometry {
    int width = 0;
    int height = 0;
    int bits = 0;
    uint64_t rowBytes = 0;
    uint64_t imageBytes = 0;
};

// Fills g when width, height and bits describe a buffer the geometry
// operations handle.
bool MakeGeometry(int64_t width, int64_t height, int bits, PixelGeometry* g);

// Resamples src to newWidth x newHeight (each 1..kMaxResizeSide) and returns
// a new buffer from PixAlloc (size RowBytes64(newWidth, bits) * newHeight),
// or null when the sizes are refused or memory runs out. Progress:
// begin(newWidth), a step per output column, end() for the horizontal pass
// (only end() when the width stays), then begin(newHeight), a step per
// output row, end().
uint8_t* ResizePixels(const uint8_t* src, const PixelGeometry& g, int newWidth, int newHeight,
                      const Progress& progress);

// Mirrors top to bottom in place: begin(height), a step per row, end().
void FlipVertical(uint8_t* pixels, const PixelGeometry& g, const Progress& progress);

// Mirrors left to right in place: begin(height), a step per row, end().
void FlipHorizontal(uint8_t* pixels, const PixelGeometry& g, const Progress& progress);

// Turns the picture a quarter turn anticlockwise (its top edge becomes the
// left edge) into a new PixAlloc buffer of height x width, or null when
// memory runs out. Progress: begin(height), a step per source row, end().
uint8_t* QuarterTurn(const uint8_t* src, const PixelGeometry& g, const Progress& progress);

// For tests: true turns and mirrors 24-bit pictures a pixel at a time even where the
// processor has the vector instructions of the block turn.
void UsePlainQuarterTurns(bool plain);

} // namespace orvlib
