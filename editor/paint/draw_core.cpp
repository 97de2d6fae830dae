/*
 * Draws lines and boxes into 8- or 24-bit pixel buffers and works out the area of a crop. Lines
 * become runs of squares and boxes become filled rectangles; both end in one pixel writer, which
 * maps top-left coordinates to the bottom-up buffer and drops points outside it. Colours arrive as
 * bytes in buffer order, so no palette is consulted. No state is kept between calls.
 */
#include "paint/draw_core.h"

#include <cstdlib>

#include "orv/imagesize.h"

namespace scan {

namespace {

void PutPixel(const PixelPlane& image, int x, int y, const uint8_t* colour) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    // Row 0 is stored last: with height 10, y = 0 lands in stored row 9.
    uint8_t* p = image.pixels + uint64_t(image.height - 1 - y) * image.rowBytes +
                 uint64_t(x) * image.bytesPerPixel;
    p[0] = colour[0];
    if (image.bytesPerPixel == 3) {
        p[1] = colour[1];
        p[2] = colour[2];
    }
}

// Clamping first bounds the loops by the image; a reversed or outside rectangle leaves them empty.
void FillSpan(const PixelPlane& image, int x1, int x2, int y1, int y2, const uint8_t* colour) {
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > image.width) x2 = image.width;
    if (y2 > image.height) y2 = image.height;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            PutPixel(image, x, y, colour);
}

} // namespace

void PaintSquare(const PixelPlane& image, int x, int y, int width, const uint8_t* colour) {
    if (width <= 1) {
        PutPixel(image, x, y, colour);
        return;
    }
    // Width 5 covers x - 2 to x + 2, width 4 covers x - 1 to x + 2.
    const int low = width % 2 ? -(width / 2) : 1 - width / 2;
    FillSpan(image, x + low, x + low + width, y + low, y + low + width, colour);
}

void DrawLineOn(const PixelPlane& image, int x1, int y1, int x2, int y2, const uint8_t* colour,
                int width) {
    // Walked from the left end (for equal columns, from the second point).
    if (x1 >= x2) {
        int t = x1;
        x1 = x2;
        x2 = t;
        t = y1;
        y1 = y2;
        y2 = t;
    }
    // Integer steps, so the walk ends exactly on the far end.
    const int64_t dx = int64_t(x2) - x1, dy = std::llabs(int64_t(y2) - y1);
    const int sy = y2 >= y1 ? 1 : -1;
    int64_t x = x1, y = y1;
    if (dx >= dy) {
        // From (0, 0) to (4, 2) the error starts at 2 and y steps after x = 1 and x = 3, giving
        // rows 0, 0, 1, 1, 2.
        int64_t error = dx / 2;
        for (; x <= x2; ++x) {
            PaintSquare(image, int(x), int(y), width, colour);
            error -= dy;
            if (error < 0) {
                y += sy;
                error += dx;
            }
        }
    } else {
        int64_t error = dy / 2;
        for (int64_t n = 0; n <= dy; ++n, y += sy) {
            PaintSquare(image, int(x), int(y), width, colour);
            error -= dx;
            if (error < 0) {
                ++x;
                error += dy;
            }
        }
    }
}

void DrawBoxOn(const PixelPlane& image, int x1, int y1, int x2, int y2, const uint8_t* pen,
               const uint8_t* brush, int width, bool filled) {
    if (x2 <= x1 || y2 <= y1 || width < 1) return;
    // The edge strips stop at the opposite side, so a border thicker than the box stays inside it.
    FillSpan(image, x1, x2, y1, y1 + width < y2 ? y1 + width : y2, pen);
    FillSpan(image, x1, x2, y2 - width > y1 ? y2 - width : y1, y2, pen);
    FillSpan(image, x1, x1 + width < x2 ? x1 + width : x2, y1, y2, pen);
    FillSpan(image, x2 - width > x1 ? x2 - width : x1, x2, y1, y2, pen);
    if (filled) FillSpan(image, x1 + width, x2 - width, y1 + width, y2 - width, brush);
}

bool CropAreaOf(int imageWidth, int imageHeight, int bits, int x1, int y1, int x2, int y2,
                CropArea* area) {
    auto clamp = [](int v, int top) { return v < 0 ? 0 : v > top ? top : v; };
    // Corners 120 and 30 on a 100-wide image give left 30, right 100.
    int left = clamp(x1 < x2 ? x1 : x2, imageWidth), right = clamp(x1 < x2 ? x2 : x1, imageWidth);
    int top = clamp(y1 < y2 ? y1 : y2, imageHeight), bottom = clamp(y1 < y2 ? y2 : y1, imageHeight);
    uint64_t bytes = 0;
    if (!orv::ImageBytes(int64_t(right) - left, int64_t(bottom) - top, bits, &bytes)) return false;
    *area = {left, top, right - left, bottom - top, bytes};
    return true;
}

} // namespace scan
