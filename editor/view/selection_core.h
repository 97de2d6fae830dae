// Pixel work of the floating selection on plain bottom-up buffers: copying a
// rectangle out of the image, filling it, drawing the selection in while
// keeping what it covers, and putting the covered pixels back. Also the
// mapping between the selection's image position and its window rectangle.
// No window system here, so it is tested natively.
#pragma once
#include <cstdint>

namespace scan {

// A bottom-up pixel buffer: rows of rowBytes, row 0 at the bottom of the
// picture, bytesPerPixel 1 (palette index) or 3 (blue, green, red).
struct PixelPlane {
    uint8_t* pixels;
    int width, height;
    int bytesPerPixel;
    uint32_t rowBytes;
};

// The plane of a buffer described by width, height and bits (8 or 24).
PixelPlane MakePlane(uint8_t* pixels, int width, int height, int bits);

// Copies the image rectangle whose top-left is (left, top) and whose size is
// the selection's into the selection buffer. The rectangle must lie inside
// the image.
void CopyRectangleOut(const PixelPlane& image, int left, int top, const PixelPlane& selection);

// Sets every pixel of the rectangle that lies inside the image to the colour
// (bytesPerPixel bytes: an index, or blue, green, red).
void FillRectangle(const PixelPlane& image, int left, int top, int width, int height,
                   const uint8_t* colour);

// Draws the selection into the image with its top-left at (x, y): for every
// selection pixel inside the image, the image pixel goes to the same place
// of the under buffer first. With a transparent colour (non-null), selection
// pixels of that colour leave the image pixel as it is.
void PlaceOver(const PixelPlane& image, int x, int y, const PixelPlane& selection,
               const PixelPlane& under, const uint8_t* transparent);

// Puts the under buffer back into the image where the selection lies at
// (x, y), for every pixel inside the image.
void RestoreUnder(const PixelPlane& image, int x, int y, const PixelPlane& under);

// The view that the selection's rectangles are mapped through.
struct SelectionView {
    int level;
    int destX, destY;
    int sourceX, sourceY;
};

// The window rectangle of the image rectangle [left, right) x [top, bottom).
struct ScreenRect {
    int x, y, width, height;
};
ScreenRect SelectionScreenRect(const SelectionView& v, int left, int top, int right, int bottom);

// The image position (top-left) where a selection whose window rectangle
// starts at (screenX, screenY) is drawn.
void SelectionImagePosition(const SelectionView& v, int screenX, int screenY, int* x, int* y);

// The grab point of a drag, in zoomed units: window pixels times the factor
// below 1:1 and above it whole image pixels, so a drag at a magnified level
// moves the selection by whole pixels.
int GrabPoint(int level, int windowPos, int dest);

// The window distance a change of the grab point moves the selection by.
int GrabShift(int level, int grabDelta);

} // namespace scan
