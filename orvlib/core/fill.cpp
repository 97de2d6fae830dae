/*
 * Paints flood fills and airbrush dabs straight into a caller's pixel buffer. MakePaintTarget
 * checks the dimensions against the buffer size, and the painting functions then rely on the
 * PaintTarget it fills in. FloodFill copies the start pixel's colour and picks a routine by style,
 * handing connected regions to FillRegion and doing the other styles here. SprayDab scatters dots
 * using numbers from SprayRandom, whose state advances with each draw. Both address pixels through
 * Pixels, which hides the row order and pixel size.
 */
#include "fill.h"

#include <cstring>
#include <new>
#include <vector>

#include "orv/imagesize.h"
#include "region_fill.h"

namespace orvlib {

namespace {

// A pixel position; the lists hold 32-bit values, since no picture the
// system accepts is wider or taller than 65535 pixels.
struct Seed {
    int32_t x, y;
};

class Pixels {
  public:
    Pixels(const PaintTarget& t, const uint8_t* colour)
        : t_(t), bytes_(t.bits == 24 ? 3 : 1), colour_(colour) {}

    // Row 0 is the top of the picture but is stored last. With 16-byte rows, height 10 and 24
    // bits, (2, 0) is at 9 * 16 + 2 * 3 = 150. There is no range check, so callers test
    // coordinates first.
    uint8_t* At(int x, int y) const {
        return t_.pixels + uint64_t(t_.height - 1 - y) * t_.rowBytes + uint64_t(x) * bytes_;
    }
    bool Same(const uint8_t* p, const uint8_t* target) const {
        return bytes_ == 1 ? p[0] == target[0]
                           : p[0] == target[0] && p[1] == target[1] && p[2] == target[2];
    }
    void Paint(uint8_t* p) const {
        p[0] = colour_[0];
        if (bytes_ == 3) {
            p[1] = colour_[1];
            p[2] = colour_[2];
        }
    }
    int bytes() const { return bytes_; }
    const uint8_t* colour() const { return colour_; }

  private:
    // Borrowed, like colour_: the target and the colour must outlive this object.
    const PaintTarget& t_;
    int bytes_;
    const uint8_t* colour_;
};

// Style 2 spreads along diagonals only, front by front.
void FillDiagonal(const PaintTarget& t, const Pixels& px, int x, int y, const uint8_t* target) {
    std::vector<Seed> front, next;
    front.push_back({x, y});
    static const int kSteps[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    while (!front.empty()) {
        next.clear();
        for (const Seed& s : front) {
            for (const auto& step : kSteps) {
                const int nx = s.x + step[0], ny = s.y + step[1];
                if (nx < 0 || nx >= t.width || ny < 0 || ny >= t.height) continue;
                uint8_t* p = px.At(nx, ny);
                if (!px.Same(p, target)) continue;
                // Painting before queueing also marks the pixel as visited: it no longer matches
                // target, so no later step can queue it again.
                px.Paint(p);
                next.push_back({nx, ny});
            }
        }
        front.swap(next);
    }
}

void FillEverywhere(const PaintTarget& t, const Pixels& px, const uint8_t* target) {
    const int b = px.bytes();
    for (int y = 0; y < t.height; ++y) {
        uint8_t* row = px.At(0, y);
        for (int x = 0; x < t.width; ++x)
            if (px.Same(row + x * b, target)) px.Paint(row + x * b);
    }
}

} // namespace

bool MakePaintTarget(uint8_t* pixels, int64_t width, int64_t height, int bits, uint64_t bufferBytes,
                     PaintTarget* t) {
    uint64_t bytes = 0;
    // ImageBytes must succeed before bytes is compared, and t is left untouched on failure.
    if (!pixels || (bits != 8 && bits != 24) || !orv::ImageBytes(width, height, bits, &bytes) ||
        bytes > bufferBytes)
        return false;
    t->pixels = pixels;
    t->width = int(width);
    t->height = int(height);
    t->bits = bits;
    t->rowBytes = orv::RowBytes64(width, bits);
    return true;
}

FillResult FloodFill(const PaintTarget& t, int x, int y, const uint8_t colour[3], int style) {
    if (!t.pixels || x < 0 || y < 0 || x >= t.width || y >= t.height) return kFillNothing;
    const Pixels px(t, colour);
    uint8_t* start = px.At(x, y);
    // A copy, because painting the start pixel would otherwise change the colour being searched
    // for.
    uint8_t target[3] = {start[0], 0, 0};
    if (px.bytes() == 3) {
        target[1] = start[1];
        target[2] = start[2];
    }
    // The diagonal fill depends on this test: if painted pixels still matched target, its fronts
    // would never run empty.
    if (px.Same(colour, target)) return kFillNothing;
    try {
        switch (style) {
        case kFillNormal:
        case kFillGlobal:
            FillRegion(t, x, y, target, colour, style == kFillGlobal);
            break;
        case kFillDiagonal:
            // FillDiagonal paints only the neighbours it reaches, so the start pixel is painted
            // here.
            px.Paint(start);
            FillDiagonal(t, px, x, y, target);
            break;
        case kFillColour:
            FillEverywhere(t, px, target);
            break;
        default:
            // An unknown style colours just the start pixel.
            px.Paint(start);
            break;
        }
    } catch (const std::bad_alloc&) {
        return kFillNoMemory;
    }
    return kFillDone;
}

int32_t SprayRandom::Next() {
    // A 32-bit linear congruential step walks every state, but its low bits
    // repeat within a few steps (bit k every 2^(k+1)), and a dab takes its
    // offsets modulo small sizes: they would fall on a lattice. The state
    // is therefore mixed (a bijective finaliser that folds the long-period
    // high bits into every bit) before it becomes the value.
    state = state * 1103515245u + 12345u;
    uint32_t v = state;
    v ^= v >> 16;
    v *= 0x85EBCA6Bu;
    v ^= v >> 13;
    v *= 0xC2B2AE35u;
    v ^= v >> 16;
    // Dropping one bit keeps the result non-negative, so the remainders in SprayDab are too.
    return int32_t(v >> 1);
}

bool SprayDab(const PaintTarget& t, int x, int y, const uint8_t colour[3], int size,
              SprayRandom* random) {
    const int n = size / 2;
    if (n <= 0 || !t.pixels || x < 0 || y < 0 || x >= t.width || y >= t.height) return false;
    const Pixels px(t, colour);
    px.Paint(px.At(x, y));
    for (int i = 0; i < n; ++i) {
        // All four numbers are drawn before the bounds test, so dots falling outside the picture
        // don't alter the sequence for later ones.
        const int32_t r1 = random->Next(), r2 = random->Next();
        const int32_t r3 = random->Next(), r4 = random->Next();
        // The reach to the right and downwards grows with i. For size 10, the first dot lies
        // within x - 9 to x + 9, the fifth (i = 4) within x - 9 to x + 13.
        const int dx = x - int(r1 % size) + int(r2 % (size + i));
        const int dy = y - int(r3 % size) + int(r4 % (size + i));
        if (dx >= 0 && dy >= 0 && dx < t.width && dy < t.height) px.Paint(px.At(dx, dy));
    }
    return true;
}

} // namespace orvlib
