#include "orv/pixels.h"

#include <cstring>

namespace orv {

// Four pixels (three little-endian words) at a time: a byte loop that the
// compiler cannot vectorise costs as much as the decompression it follows.
void SwapRedBlue(const uint8_t* in, uint8_t* out, size_t pixels) {
    size_t x = 0;
    for (; x + 4 <= pixels; x += 4, in += 12, out += 12) {
        uint32_t w0, w1, w2;
        std::memcpy(&w0, in, 4);
        std::memcpy(&w1, in + 4, 4);
        std::memcpy(&w2, in + 8, 4);
        // w0 = r0 g0 b0 r1, w1 = g1 b1 r2 g2, w2 = b2 r3 g3 b3 (lowest byte first)
        uint32_t o0 =
            ((w0 >> 16) & 0xFFu) | (w0 & 0xFF00u) | ((w0 & 0xFFu) << 16) | ((w1 & 0xFF00u) << 16);
        uint32_t o1 = (w1 & 0xFFu) | ((w0 >> 24) << 8) | ((w2 & 0xFFu) << 16) | (w1 & 0xFF000000u);
        uint32_t o2 =
            ((w1 >> 16) & 0xFFu) | ((w2 >> 24) << 8) | (w2 & 0xFF0000u) | ((w2 & 0xFF00u) << 16);
        std::memcpy(out, &o0, 4);
        std::memcpy(out + 4, &o1, 4);
        std::memcpy(out + 8, &o2, 4);
    }
    for (; x < pixels; ++x, in += 3, out += 3) {
        uint8_t r = in[0];
        out[1] = in[1];
        out[0] = in[2];
        out[2] = r;
    }
}

} // namespace orv
