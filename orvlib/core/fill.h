// Flood fill and airbrush dabs on 8- and 24-bit pixel buffers (rows
// bottom-up, padded to 4 bytes; coordinates from the top-left).
// Platform-free, so the same code is tested natively and timed by the
// benchmark program.
#pragma once
#include <cstdint>

namespace orvlib {

// A pixel buffer as the painting functions see it.
struct PaintTarget {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bits = 0; // 8 or 24
    uint64_t rowBytes = 0;
};

// Fills t from a header's width, height and bits and the size of the
// buffer it describes (biSizeImage): false for anything the painting
// functions cannot work on, including a buffer too small for the rows.
bool MakePaintTarget(uint8_t* pixels, int64_t width, int64_t height, int bits, uint64_t bufferBytes,
                     PaintTarget* t);

// Fill styles of the flood-fill list.
enum FillStyle {
    kFillNormal = 0, // the 4-connected region
    kFillGlobal = 1, // the 8-connected region
    kFillDiagonal = 2,
    kFillColour = 3, // every pixel of the start colour
};

enum FillResult { kFillNothing = 0, kFillDone = 1, kFillNoMemory = -1 };

// Fills from (x, y) with the colour: colour[0] is the index of an 8-bit
// image, colour[0..2] blue, green, red of a 24-bit one. kFillNothing when
// the point lies outside the picture or already has the colour;
// kFillNoMemory when the work lists cannot grow: styles 0 and 1 then leave
// the pixels as they were, style 2 may leave them partly filled (the
// caller keeps a copy to go back to).
FillResult FloodFill(const PaintTarget& t, int x, int y, const uint8_t colour[3], int style);

// Styles 0 and 1 read and paint pixels with the widest vector
// instructions the processor has; a cap keeps them to narrower ones (for
// tests that compare every form on one machine).
enum class FillVectors { kPlain, kSsse3, kAvx2 };
void CapFillVectors(FillVectors cap);

// The airbrush's random numbers: a small generator whose whole state is a
// seed, so a test can make the dots repeatable.
struct SprayRandom {
    uint32_t state;
    // A non-negative value below 2^31.
    int32_t Next();
};

// One airbrush dab: the centre pixel and size / 2 dots scattered around
// it. False (nothing painted) when size / 2 is 0 or the centre lies
// outside the picture.
bool SprayDab(const PaintTarget& t, int x, int y, const uint8_t colour[3], int size,
              SprayRandom* random);

} // namespace orvlib
