/*
 * Checks the typed delay and works out the area to copy. Each function reports unusable input
 * through its return value and keeps no state.
 */
#include "capture_print/capture_core.h"

#include "document/settings_core.h"

namespace scan {

bool ParseCaptureDelay(const char* text, uint32_t* delay) {
    const char* p = text;
    while (*p == ' ')
        ++p;
    uint32_t value = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        value = value * 10 + uint32_t(*p - '0');
        // Checked after each digit, so a long number is refused before value can wrap around.
        if (value > uint32_t(kCaptureDelayMax)) return false;
    }
    while (*p == ' ')
        ++p;
    if (!digits || *p) return false;
    *delay = value < kCaptureDelayFloor ? kCaptureDelayFloor : value;
    return true;
}

bool WholeScreenArea(int screenWidth, int screenHeight, CaptureArea* out) {
    *out = {0, 0, screenWidth, screenHeight};
    return screenWidth > 0 && screenHeight > 0;
}

bool WindowArea(int left, int top, int right, int bottom, int screenWidth, int screenHeight,
                CaptureArea* out) {
    // A maximised window's frame hangs a few pixels off the screen.
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > screenWidth) right = screenWidth;
    if (bottom > screenHeight) bottom = screenHeight;
    *out = {left, top, right - left, bottom - top};
    // A window wholly left of the screen, with right at -10, has left raised to 0 and so a width
    // of -10: false.
    return out->width > 0 && out->height > 0;
}

} // namespace scan
