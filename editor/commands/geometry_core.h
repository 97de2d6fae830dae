// The arithmetic of the geometry commands that needs no window system: the
// checks and the canvas of Attach Size, and the sizes the Resize dialog
// derives from its mode and factor.
#pragma once
#include <cstdint>

namespace scan {

// Fields of Attach Size, in the order the dialog checks them.
enum class AttachCheck {
    kOk,
    kBadWidth,
    kBadHeight,
    kBadLeft,
    kBadTop,
    kUnchanged, // nothing to do: the dialog just ends
    kZero,      // the canvas would have no pixel
    kTooLarge,  // past the image size cap
};

// The canvas is (width + left) x (height + top); every sum is made in 64
// bits and the result held against the image size cap at the image's bits
// per pixel (8 or 24).
AttachCheck CheckAttachSize(int64_t oldWidth, int64_t oldHeight, int64_t left, int64_t top,
                            int64_t width, int64_t height, int bits);

// Builds the new canvas into dst (bottom-up rows of newWidth x newHeight at
// bits 8 or 24): the picture src (oldWidth x oldHeight) goes with its
// top-left corner at (left, top) of the canvas (negative values cut that
// many columns or rows away), everything else takes the fill colour (one
// index, or blue, green, red). Whole rows are copied, never a call per
// pixel.
void BuildAttachCanvas(const uint8_t* src, int64_t oldWidth, int64_t oldHeight, int bits,
                       int64_t left, int64_t top, int64_t newWidth, int64_t newHeight,
                       const uint8_t fill[3], uint8_t* dst);

// Resize dialog modes.
enum ResizeMode {
    kResizeCustom = 0,
    kResizeAutoBoth = 1,
    kResizeAutoWidth = 2,
    kResizeAutoHeight = 3
};

// The requested sizes a mode derives from the starting size (W, H), the
// factor and the sizes typed so far (integers truncated toward zero, never
// below 0, never above the int range).
void RecomputeResize(int mode, int startWidth, int startHeight, double factor, int* width,
                     int* height);

} // namespace scan
