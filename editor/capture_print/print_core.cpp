/*
 * Works out page and dialog positions from plain numbers and keeps no state. ComputePageTarget
 * chooses the rule for the size mode; custom sizes pass through HundredthsToDots, which scales in
 * 64 bits and clamps before narrowing to int.
 */
#include "capture_print/print_core.h"

#include <climits>
#include <cstdint>

namespace scan {

namespace {

int ClampToInt(int64_t v) {
    return v > INT_MAX ? INT_MAX : v < 0 ? 0 : int(v);
}

// a * b / c rounded to nearest, in 64 bits; c > 0, a and b not negative.
int64_t ScaleRounded(int64_t a, int64_t b, int64_t c) {
    return (a * b + c / 2) / c;
}

} // namespace

int HundredthsToDots(int hundredths, int dpi) {
    if (hundredths <= 0 || dpi <= 0) return 0;
    // At 150 dpi, 1 hundredth gives (150 + 50) / 100 = 2 dots.
    return ClampToInt(ScaleRounded(hundredths, dpi, 100));
}

bool ComputePageTarget(int mode, int customX, int customY, int imageWidth, int imageHeight,
                       const PrinterPage& page, PageTarget* out) {
    *out = {0, 0};
    if (imageWidth <= 0 || imageHeight <= 0) return false;
    if (page.width <= 0 || page.height <= 0 || page.dpiX <= 0 || page.dpiY <= 0) return false;
    switch (mode) {
    case kPrintComputeSize: {
        // height = width * h * dpiY / (w * dpiX), truncated; the 64-bit
        // products cannot overflow for int sizes and dpi.
        const int64_t across = int64_t(imageWidth) * page.dpiX;
        const int64_t down = int64_t(imageHeight) * page.dpiY;
        int64_t width = page.width;
        int64_t height = width * down / across;
        // A 1000 x 2000 picture on a 4800 x 6400 page with equal dpi first gets height 9600. That
        // is too tall, so height becomes 6400 and width 3200.
        if (height > page.height) {
            height = page.height;
            width = height * across / down;
        }
        *out = {ClampToInt(width), ClampToInt(height)};
        break;
    }
    case kPrintCustomSize:
        *out = {HundredthsToDots(customX, page.dpiX), HundredthsToDots(customY, page.dpiY)};
        break;
    default:
        *out = {page.width, page.height};
        break;
    }
    // Truncation can empty a very flat picture: 10000 x 1 at width 4800 has height 0.
    return out->width > 0 && out->height > 0;
}

DialogPlace CentreOver(int ownerLeft, int ownerTop, int ownerWidth, int ownerHeight, int w, int h,
                       int screenW, int screenH) {
    int x = ownerLeft + (ownerWidth - w) / 2;
    int y = ownerTop + (ownerHeight - h) / 2;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // A dialog wider than the screen stays at 0, keeping its left edge visible.
    if (x + w > screenW) x = screenW - w > 0 ? screenW - w : 0;
    if (y + h > screenH) y = screenH - h > 0 ? screenH - h : 0;
    return {x, y};
}

} // namespace scan
