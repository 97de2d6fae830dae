// The rules of a screen capture that need no window system: the delay the
// dialog accepts, the area copied and the depth of the new image.
#pragma once
#include <cstdint>

namespace scan {

// The capture dialog offers at most this many windows (numbers 1-98; 0 is
// the whole screen).
constexpr int kCaptureMaxWindows = 98;
// The shortest delay kept: the editor needs a moment to get out of the way.
constexpr uint32_t kCaptureDelayFloor = 100;

// The delay typed into the dialog: digits only (spaces around them
// allowed), 0 to 30000 ms. True with the delay to keep (at least 100 ms).
bool ParseCaptureDelay(const char* text, uint32_t* delay);

struct CaptureArea {
    int left, top, width, height;
};

// The part of a screenWidth x screenHeight screen a capture copies: the whole
// screen, or a window's rectangle (left, top, right, bottom) cut at the
// screen's edges. False when nothing of it is on the screen.
bool WholeScreenArea(int screenWidth, int screenHeight, CaptureArea* out);
bool WindowArea(int left, int top, int right, int bottom, int screenWidth, int screenHeight,
                CaptureArea* out);

// The depth of a captured image: 8 bits on palette displays, else 24.
inline int CaptureBits(int screenBits) {
    return screenBits <= 8 ? 8 : 24;
}

} // namespace scan
