/*
 * Moves pixels between three bottom-up buffers (the image, the floating selection and the pixels
 * it covers) and converts positions between image and window. Callers give rows counted from the
 * top, and one helper turns them into memory addresses. Drawing the selection also saves what it
 * covers, so the covered pixels must be put back at that same position before the selection is
 * drawn elsewhere. Filling, drawing and putting back are clipped and let the rectangle hang over
 * the image edges; copying out is not. The functions keep no state and allocate nothing, so the
 * buffers stay the caller's.
 */
#include "view/selection_core.h"

#include <cstring>

#include "view/imagewin_core.h"

namespace scan {

namespace {

// Rows are counted from the top but stored from the bottom: in a plane 10 high, y = 0 is memory
// row 9. There is no range check, so x and y must already lie inside the plane.
uint8_t* At(const PixelPlane& p, int x, int y) {
    return p.pixels + size_t(p.height - 1 - y) * p.rowBytes + size_t(x) * size_t(p.bytesPerPixel);
}

// The part of the selection at (x, y) that lies inside the image, in
// selection coordinates: columns [x0, x1), rows [y0, y1). Empty when it lies
// wholly outside.
struct Overlap {
    int x0, x1, y0, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// A selection 10 wide on an image 100 wide gives columns [3, 10) at x = -3 and [0, 5) at x = 95.
// At x = 120 the end becomes -20, below the start, which is why empty() compares with >=.
Overlap OverlapOf(const PixelPlane& image, int x, int y, int width, int height) {
    Overlap o{0, width, 0, height};
    if (x < 0) o.x0 = -x;
    if (y < 0) o.y0 = -y;
    if (x + width > image.width) o.x1 = image.width - x;
    if (y + height > image.height) o.y1 = image.height - y;
    return o;
}

} // namespace

PixelPlane MakePlane(uint8_t* pixels, int width, int height, int bits) {
    PixelPlane p{};
    p.pixels = pixels;
    p.width = width;
    p.height = height;
    p.bytesPerPixel = bits == 24 ? 3 : 1;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4, so 16
    // bytes for 15 of pixels. The 64-bit product keeps a large width from overflowing.
    p.rowBytes = uint32_t(((int64_t(width) * (bits == 24 ? 24 : 8) + 31) / 32) * 4);
    return p;
}

void CopyRectangleOut(const PixelPlane& image, int left, int top, const PixelPlane& selection) {
    // Pixels without the row padding, measured by the selection's pixel size, so both planes must
    // have the same one.
    const size_t bytes = size_t(selection.width) * size_t(selection.bytesPerPixel);
    for (int r = 0; r < selection.height; ++r)
        std::memcpy(At(selection, 0, r), At(image, left, top + r), bytes);
}

void FillRectangle(const PixelPlane& image, int left, int top, int width, int height,
                   const uint8_t* colour) {
    Overlap o = OverlapOf(image, left, top, width, height);
    if (o.empty()) return;
    const int bpp = image.bytesPerPixel;
    for (int r = o.y0; r < o.y1; ++r) {
        uint8_t* row = At(image, left + o.x0, top + r);
        if (bpp == 1) {
            std::memset(row, colour[0], size_t(o.x1 - o.x0));
            continue;
        }
        for (int c = o.x0; c < o.x1; ++c, row += 3)
            std::memcpy(row, colour, 3);
    }
}

void PlaceOver(const PixelPlane& image, int x, int y, const PixelPlane& selection,
               const PixelPlane& under, const uint8_t* transparent) {
    Overlap o = OverlapOf(image, x, y, selection.width, selection.height);
    if (o.empty()) return;
    const int bpp = image.bytesPerPixel;
    const size_t span = size_t(o.x1 - o.x0) * size_t(bpp);
    for (int r = o.y0; r < o.y1; ++r) {
        uint8_t* img = At(image, x + o.x0, y + r);
        const uint8_t* sel = At(selection, o.x0, r);
        // Saved before the image row is overwritten, and for the whole span, transparent pixels
        // included, so that RestoreUnder can copy whole spans back without knowing the transparent
        // colour.
        std::memcpy(At(under, o.x0, r), img, span);
        if (!transparent) {
            std::memcpy(img, sel, span);
            continue;
        }
        for (int c = o.x0; c < o.x1; ++c, img += bpp, sel += bpp)
            if (std::memcmp(sel, transparent, size_t(bpp)) != 0) std::memcpy(img, sel, size_t(bpp));
    }
}

void RestoreUnder(const PixelPlane& image, int x, int y, const PixelPlane& under) {
    // The position must be the one last given to PlaceOver: only then is the overlap the part of
    // the under buffer that was filled.
    Overlap o = OverlapOf(image, x, y, under.width, under.height);
    if (o.empty()) return;
    const size_t span = size_t(o.x1 - o.x0) * size_t(image.bytesPerPixel);
    for (int r = o.y0; r < o.y1; ++r)
        std::memcpy(At(image, x + o.x0, y + r), At(under, o.x0, r), span);
}

namespace {

// Division rounding towards minus infinity: a window point left of or above
// the picture belongs to the pixel before it, not to the first one.
int FloorDiv(int a, int b) {
    const int q = a / b;
    // C++ division drops the fraction towards zero, so -1 / 4 is 0 and is corrected to -1; -4 / 4
    // leaves no remainder and stays -1.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

ScreenRect SelectionScreenRect(const SelectionView& v, int left, int top, int right, int bottom) {
    const int f = ZoomFactor(v.level);
    ScreenRect s{};
    if (v.level > kZoomOneToOne) {
        // Measured from the picture's own corner, so the outline lies on the
        // pixels it holds whatever the parity of the margin.
        s.x = v.destX + f * (left - v.sourceX);
        s.y = v.destY + f * (top - v.sourceY);
        s.width = f * (right - left);
        s.height = f * (bottom - top);
    } else {
        // Each edge is divided by itself, so rectangles that touch in the image also touch in the
        // window. With f = 4, left 3 and right 9 give a width of 2 - 0 = 2, not 6 / 4 = 1.
        s.x = v.destX + left / f - v.sourceX / f;
        s.y = v.destY + top / f - v.sourceY / f;
        s.width = right / f - left / f;
        s.height = bottom / f - top / f;
    }
    return s;
}

void SelectionImagePosition(const SelectionView& v, int screenX, int screenY, int* x, int* y) {
    const int f = ZoomFactor(v.level);
    if (v.level > kZoomOneToOne) {
        *x = v.sourceX + FloorDiv(screenX - v.destX, f);
        *y = v.sourceY + FloorDiv(screenY - v.destY, f);
    } else {
        *x = v.sourceX + f * (screenX - v.destX);
        *y = v.sourceY + f * (screenY - v.destY);
    }
}

// The added f shifts every result by a constant that cancels when two grab points are subtracted,
// and keeps the dividend from going negative up to f pixels before dest. With f = 4, distances 3
// and 4 give 7 / 4 = 1 and 8 / 4 = 2, a change of 1, which GrabShift turns into 4 window pixels.
int GrabPoint(int level, int windowPos, int dest) {
    const int f = ZoomFactor(level);
    return level > kZoomOneToOne ? (f + windowPos - dest) / f : f * (f + windowPos - dest);
}

int GrabShift(int level, int grabDelta) {
    const int f = ZoomFactor(level);
    return level > kZoomOneToOne ? grabDelta * f : grabDelta / f;
}

} // namespace scan
