// The picture the capture tests' target window paints, shared by the
// window's program and the tests that compare a capture with it.
#pragma once
#include <cstdint>

namespace captest {

constexpr char kTargetTitle[] = "Orvane capture target";
constexpr int kTargetWidth = 64, kTargetHeight = 48;

// The colour of pixel (x, y) from the top-left, as red, green, blue.
inline void TargetColour(int x, int y, uint8_t rgb[3]) {
    rgb[0] = uint8_t(x * 4);
    rgb[1] = uint8_t(y * 5);
    rgb[2] = ((x / 8 + y / 8) & 1) ? 200 : 30;
}

} // namespace captest
