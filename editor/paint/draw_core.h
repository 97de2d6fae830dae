// Lines, boxes and crops on plain bottom-up pixel buffers, for the paint
// tools. No window system here, so it is tested natively.
#pragma once
#include <cstdint>

#include "view/selection_core.h"

namespace scan {

// Paints the square of width w that a line point stands for: columns and
// rows -(w / 2) .. w - 1 - w / 2 around it for odd w, 1 - w / 2 .. w / 2 for
// even w. Pixels outside the image are skipped.
void PaintSquare(const PixelPlane& image, int x, int y, int width, const uint8_t* colour);

// A line from (x1, y1) to (x2, y2) (top-left origin) through every column or
// row between them, both ends included, each point a square of the width.
void DrawLineOn(const PixelPlane& image, int x1, int y1, int x2, int y2, const uint8_t* colour,
                int width);

// A box over [x1, x2) x [y1, y2): a border width pixels thick inside it in
// the pen, and with filled the inside in the brush. Pixels outside the image
// are skipped.
void DrawBoxOn(const PixelPlane& image, int x1, int y1, int x2, int y2, const uint8_t* pen,
               const uint8_t* brush, int width, bool filled);

// The part of the image a crop keeps: the rectangle between two image
// points, corners ordered and clamped to the picture.
struct CropArea {
    int left, top, width, height;
    uint64_t bytes; // the new pixel buffer's size
};
// False when nothing of the picture lies inside (an empty crop) or the new
// buffer would pass the size cap.
bool CropAreaOf(int imageWidth, int imageHeight, int bits, int x1, int y1, int x2, int y2,
                CropArea* area);

} // namespace scan
