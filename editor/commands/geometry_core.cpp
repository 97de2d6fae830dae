/*
 * Checks and arithmetic for the canvas and resize dialogs, with no window calls and nothing kept
 * between calls. CheckAttachSize goes through the fields in a fixed order and returns the first
 * failure. BuildAttachCanvas repeats none of those checks: it relies on a canvas of at least one
 * pixel and a destination large enough for it, then writes each row in full. RecomputeResize is
 * independent of both and brings its results into int range through ClampToInt.
 */
#include "commands/geometry_core.h"

#include <climits>
#include <cstring>

#include "orv/imagesize.h"

namespace scan {

namespace {

// The dialog's own limit on every field: sizes and offsets below 330000.
constexpr int64_t kAttachFieldLimit = 330000;

// A count of zero or less writes nothing, so margins can be passed without testing them first. A
// bytesPerPixel other than 1 is treated as 3.
void FillRow(uint8_t* row, int64_t pixels, int bytesPerPixel, const uint8_t fill[3]) {
    if (pixels <= 0) return;
    if (bytesPerPixel == 1) {
        std::memset(row, fill[0], size_t(pixels));
        return;
    }
    std::memcpy(row, fill, 3);
    // Doubling copies: the pattern spreads in log2(pixels) calls.
    size_t done = 3, total = size_t(pixels) * 3;
    while (done < total) {
        // The copy never exceeds what is already filled, so source and target do not overlap, as
        // memcpy requires. For 5 pixels (15 bytes) the copies after the first pixel are 3, 6 and 3
        // bytes.
        size_t n = done < total - done ? done : total - done;
        std::memcpy(row + done, row, n);
        done += n;
    }
}

int ClampToInt(double v) {
    // The negated test also sends NaN to 0; converting NaN or an out-of-range double to int would
    // be undefined.
    if (!(v > 0)) return 0;
    if (v >= double(INT_MAX)) return INT_MAX;
    return int(v);
}

} // namespace

AttachCheck CheckAttachSize(int64_t oldWidth, int64_t oldHeight, int64_t left, int64_t top,
                            int64_t width, int64_t height, int bits) {
    if (width < 1 || width >= kAttachFieldLimit) return AttachCheck::kBadWidth;
    if (height < 1 || height >= kAttachFieldLimit) return AttachCheck::kBadHeight;
    // The offset may not cut away the whole old width: for 100 columns, -99 passes and -100 fails.
    // At the other end left + width must stay below 330000.
    if (left <= -oldWidth || left >= kAttachFieldLimit - width) return AttachCheck::kBadLeft;
    if (top <= -oldHeight || top >= kAttachFieldLimit - height) return AttachCheck::kBadTop;
    if (left == 0 && top == 0 && width == oldWidth && height == oldHeight)
        return AttachCheck::kUnchanged;
    // Fields that pass one by one can still cancel out: width 50 with left -60 gives a canvas of
    // -10 columns.
    if (width + left < 1 || height + top < 1) return AttachCheck::kZero;
    uint64_t bytes = 0;
    if (!orv::ImageBytes(width + left, height + top, bits, &bytes)) return AttachCheck::kTooLarge;
    return AttachCheck::kOk;
}

void BuildAttachCanvas(const uint8_t* src, int64_t oldWidth, int64_t oldHeight, int bits,
                       int64_t left, int64_t top, int64_t newWidth, int64_t newHeight,
                       const uint8_t fill[3], uint8_t* dst) {
    const int bpp = bits / 8;
    const uint64_t srcStride = orv::RowBytes64(oldWidth, bits);
    const uint64_t dstStride = orv::RowBytes64(newWidth, bits);
    // The copied block, counted from the top-left corners.
    const int64_t dstX = left > 0 ? left : 0, dstY = top > 0 ? top : 0;
    const int64_t srcX = left < 0 ? -left : 0, srcY = top < 0 ? -top : 0;
    // Old width 100, left -30 and new width 50 give srcX 30 and dstX 0, so w is the smaller of 70
    // and 50.
    int64_t w = oldWidth - srcX < newWidth - dstX ? oldWidth - srcX : newWidth - dstX;
    int64_t h = oldHeight - srcY < newHeight - dstY ? oldHeight - srcY : newHeight - dstY;
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    uint8_t* blank = nullptr; // the first all-fill row, copied to the others
    // Rows in memory order (bottom-up): both buffers stream forwards, which
    // the copy of a large picture needs to run at memory speed.
    for (int64_t m = 0; m < newHeight; ++m) {
        const int64_t r = newHeight - 1 - m; // counted from the top
        uint8_t* row = dst + dstStride * uint64_t(m);
        const bool picture = w > 0 && r >= dstY && r < dstY + h;
        if (!picture) {
            if (blank) {
                std::memcpy(row, blank, size_t(dstStride));
            } else {
                FillRow(row, newWidth, bpp, fill);
                // The padding after the last pixel is cleared too, so no byte of the row is left
                // unset, and copies of the blank row carry it along.
                std::memset(row + newWidth * bpp, 0, size_t(dstStride - uint64_t(newWidth * bpp)));
                blank = row;
            }
            continue;
        }
        const int64_t sr = srcY + (r - dstY);
        // The source is bottom-up as well: line sr from the top lies oldHeight - 1 - sr rows into
        // the buffer.
        const uint8_t* from = src + srcStride * uint64_t(oldHeight - 1 - sr) + srcX * bpp;
        FillRow(row, dstX, bpp, fill);
        std::memcpy(row + dstX * bpp, from, size_t(w * bpp));
        FillRow(row + (dstX + w) * bpp, newWidth - dstX - w, bpp, fill);
        std::memset(row + newWidth * bpp, 0, size_t(dstStride - uint64_t(newWidth * bpp)));
    }
}

void RecomputeResize(int mode, int startWidth, int startHeight, double factor, int* width,
                     int* height) {
    const int64_t W = startWidth, H = startHeight;
    switch (mode) {
    case kResizeAutoBoth:
        *width = ClampToInt(double(W) * factor);
        *height = ClampToInt(double(H) * factor);
        break;
    case kResizeAutoWidth:
        // Width follows the change in height in proportion: from 200 x 100 with height 150, 200 +
        // 50 * 200 / 100 gives 300 before the factor. Multiplying before dividing keeps precision,
        // and 64 bits hold the product. A starting height of 0 leaves the width alone.
        if (H > 0) *width = ClampToInt(factor * double(W + (int64_t(*height) - H) * W / H));
        break;
    case kResizeAutoHeight:
        if (W > 0) *height = ClampToInt(factor * double(H + (int64_t(*width) - W) * H / W));
        break;
    default:
        *width = startWidth;
        *height = startHeight;
        break;
    }
}

} // namespace scan
