// The outline effect and the colour sweep on 8- and 24-bit pixel buffers
// (rows bottom-up, padded to 4 bytes). Platform-free, so the rules are
// tested natively against tables of expected pixels.
#pragma once
#include <cstdint>

#include "fill.h"
#include "progress.h"

namespace orvlib {

// Colours as the effects see them: [0] is the index of an 8-bit image,
// [0..2] blue, green, red of a 24-bit one.
struct SweepColours {
    uint8_t from[3] = {};
    uint8_t to[3] = {};
    uint8_t transparent[3] = {};
    uint8_t increase[3] = {}; // blue, green, red steps of a 24-bit sweep
};

// Where the sweep starts; a line is a column for the first two, a buffer
// row for the others.
enum SweepStart { kSweepLeft = 0, kSweepRight = 1, kSweepTop = 2, kSweepBottom = 3 };

// Which pixels a sweep repaints.
enum SweepPixels { kSweepTransparent = 0, kSweepImage = 1, kSweepAll = 2 };

enum SweepResult { kSweepDone = 0, kSweepSameColours = 1 };

// Paints a one-pixel ring of the outline colour around everything that is
// not the transparent colour. 24 bits: a non-transparent pixel on the
// picture's edge is itself repainted; 8 bits: edge pixels never change.
// False, with nothing changed, when no memory is left for the copy that
// the tests read.
bool OutlineImage(const PaintTarget& t, const uint8_t outline[3], const uint8_t transparent[3]);

// Repaints the picture line by line from the starting point while the
// colour runs from FROM to TO. kSweepSameColours, with nothing painted,
// when the two colours are equal.
SweepResult SweepImage(const PaintTarget& t, int start, int pixelOption, const SweepColours& c,
                       const Progress& progress);

} // namespace orvlib
