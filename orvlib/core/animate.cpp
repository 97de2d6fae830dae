/*
 * Draws an outline around a picture and sweeps a run of colours across it, both directly in the
 * caller's pixel buffer. The outline takes its decisions from a copy of the picture, so freshly
 * painted pixels never count as part of it. The sweep first orders its two colours, then shares
 * out lines and colour steps by a decimal ratio, painting a line and advancing the colour through
 * one state object. 8-bit pixels compare and store one byte, 24-bit pixels three.
 */
#include "animate.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace orvlib {

namespace {

uint8_t* PixelAt(const PaintTarget& t, uint8_t* base, int x, int row) {
    return base + uint64_t(row) * t.rowBytes + uint64_t(x) * uint64_t(t.bits / 8);
}

bool SameColour(const uint8_t* p, const uint8_t* c, int bytes) {
    return bytes == 1 ? p[0] == c[0] : p[0] == c[0] && p[1] == c[1] && p[2] == c[2];
}

void Put(uint8_t* p, const uint8_t* c, int bytes) {
    p[0] = c[0];
    if (bytes == 3) {
        p[1] = c[1];
        p[2] = c[2];
    }
}

// A ratio as an integer part and four decimal digits, each digit from one
// step of long division, so a sweep spreads its remainder the same way on
// every machine.
struct Decimal {
    int64_t whole = 0;
    int64_t digits = 0; // 0..9999
};

// Needs a non-negative a and a positive b. Digits are cut off, not rounded: 10 / 3 gives whole 3
// and digits 3333.
Decimal Divide(int64_t a, int64_t b) {
    Decimal d;
    d.whole = a / b;
    int64_t rest = a % b;
    for (int i = 0; i < 4; ++i) {
        rest *= 10;
        d.digits = d.digits * 10 + rest / b;
        rest %= b;
    }
    return d;
}

struct SweepState {
    const PaintTarget& t;
    int start;
    int option;
    const SweepColours& c;
    int bytes;
    uint8_t current[3];
    uint8_t last[3]; // 8 bits: the larger index; 24 bits: TO

    bool Allowed(const uint8_t* p) const {
        switch (option) {
        case kSweepTransparent:
            return SameColour(p, c.transparent, bytes);
        case kSweepImage:
            return !SameColour(p, c.transparent, bytes);
        case kSweepAll:
            return true;
        default:
            return false;
        }
    }

    // The pixel test reads the live buffer. That works because a sweep visits each line once, so
    // it never tests a pixel it has already painted.
    void PaintLine(int u) const {
        if (start == kSweepLeft || start == kSweepRight) {
            const int x = start == kSweepLeft ? u : t.width - 1 - u;
            for (int row = 0; row < t.height; ++row) {
                uint8_t* p = PixelAt(t, t.pixels, x, row);
                if (Allowed(p)) Put(p, current, bytes);
            }
        } else {
            const int row = start == kSweepTop ? u : t.height - 1 - u;
            for (int x = 0; x < t.width; ++x) {
                uint8_t* p = PixelAt(t, t.pixels, x, row);
                if (Allowed(p)) Put(p, current, bytes);
            }
        }
    }

    void Advance() {
        if (bytes == 1) {
            if (current[0] < last[0]) ++current[0];
            return;
        }
        // Each channel moves alone, and only if the full step stays within its last value: at 250
        // with a step of 10 and a last value of 255 it stays at 250. Adding as int keeps the sum
        // from wrapping past 255.
        for (int i = 0; i < 3; ++i)
            if (int(current[i]) + c.increase[i] <= int(last[i]))
                current[i] = uint8_t(current[i] + c.increase[i]);
    }
};

} // namespace

bool OutlineImage(const PaintTarget& t, const uint8_t outline[3], const uint8_t transparent[3]) {
    // An empty picture counts as success, since false is kept for a failed allocation.
    if (!t.pixels || t.width <= 0 || t.height <= 0) return true;
    const uint64_t size = t.rowBytes * uint64_t(t.height);
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size]);
    if (!copy) return false;
    std::memcpy(copy.get(), t.pixels, size);
    const int bytes = t.bits / 8;
    const int w = t.width;
    const int h = t.height;
    // Tests the copy but paints the live buffer. A transparent pixel on the picture's edge can
    // still be painted here, from a neighbour further in.
    const auto paintIfTransparent = [&](int x, int row) {
        if (SameColour(PixelAt(t, copy.get(), x, row), transparent, bytes))
            Put(PixelAt(t, t.pixels, x, row), outline, bytes);
    };
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; ++x) {
            if (SameColour(PixelAt(t, copy.get(), x, row), transparent, bytes)) continue;
            // Edge pixels leave the loop before the four neighbour calls, so x - 1, x + 1, row - 1
            // and row + 1 stay inside the buffer.
            const bool edge = x == 0 || row == 0 || x == w - 1 || row == h - 1;
            if (edge) {
                // An 8-bit outline leaves the picture's edge alone.
                if (bytes == 3) Put(PixelAt(t, t.pixels, x, row), outline, bytes);
                continue;
            }
            paintIfTransparent(x - 1, row);
            paintIfTransparent(x + 1, row);
            paintIfTransparent(x, row - 1);
            paintIfTransparent(x, row + 1);
        }
    }
    return true;
}

SweepResult SweepImage(const PaintTarget& t, int start, int pixelOption, const SweepColours& c,
                       const Progress& progress) {
    const int bytes = t.bits / 8;
    SweepState s{t, start, pixelOption, c, bytes, {}, {}};
    int64_t colours = 0;
    if (bytes == 1) {
        if (c.from[0] == c.to[0]) return kSweepSameColours;
        // An 8-bit sweep runs from the smaller index to the larger, whichever of them was given as
        // FROM.
        s.current[0] = std::min(c.from[0], c.to[0]);
        s.last[0] = std::max(c.from[0], c.to[0]);
        colours = s.last[0] - s.current[0];
    } else {
        const uint8_t* from = c.from;
        const uint8_t* to = c.to;
        // The colours change places only when no channel rises. With mixed directions the order
        // stays, and a falling channel keeps its FROM value because Advance only counts up.
        if (from[0] >= to[0] && from[1] >= to[1] && from[2] >= to[2]) {
            if (SameColour(from, to, 3)) return kSweepSameColours;
            std::swap(from, to);
        }
        for (int i = 0; i < 3; ++i) {
            s.current[i] = from[i];
            s.last[i] = to[i];
            colours = std::max<int64_t>(colours, int64_t(to[i]) - from[i]);
        }
    }
    // By now colours is at least 1, and past this check so is lines, so neither division below can
    // divide by zero.
    if (!t.pixels || t.width <= 0 || t.height <= 0) return kSweepDone;
    const bool columns = start == kSweepLeft || start == kSweepRight;
    const int64_t lines = columns ? t.width : t.height;
    const bool moreColours = lines < colours;
    const Decimal ratio = moreColours ? Divide(colours, lines) : Divide(lines, colours);
    // Starting points outside 0-3 repaint nothing but still run the rounds.
    const bool known = start >= kSweepLeft && start <= kSweepBottom;

    Decimal acc;
    progress.Begin(int(lines));
    for (int64_t u = 0; u < lines;) {
        progress.Step();
        acc.digits += ratio.digits;
        // The digits carry over between rounds. Ten lines over three colours give 3.3333, and the
        // rounds paint 0, 3, 3 and 4 lines, the last one gaining the carry.
        if (acc.digits >= 10000) {
            acc.digits -= 10000;
            ++acc.whole;
        }
        if (moreColours) {
            if (known) s.PaintLine(int(u));
            for (int64_t i = 0; i < acc.whole; ++i)
                s.Advance();
            ++u;
        } else {
            for (int64_t i = 0; i < acc.whole && u < lines; ++i, ++u)
                if (known) s.PaintLine(int(u));
            s.Advance();
        }
        acc.whole = ratio.whole;
    }
    progress.End();
    return kSweepDone;
}

} // namespace orvlib
