#include "fill.h"

#include <cstring>
#include <new>
#include <vector>

#include "orv/imagesize.h"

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
    const PaintTarget& t_;
    int bytes_;
    const uint8_t* colour_;
};

// The start and fill colours as the run fill compares and paints them:
// single pixels by their bytes, and eight pixels at a time as words (a
// 24-bit run takes whole 24-byte patterns).
struct RunColours {
    uint8_t target[3];
    uint8_t fill[3];
    uint64_t targetEight[3];
    uint64_t fillEight[3];
};

RunColours MakeRunColours(const uint8_t* target, const uint8_t* colour, int bytes) {
    RunColours c;
    uint8_t t[24], f[24];
    for (int i = 0; i < 24; ++i) {
        t[i] = target[i % bytes];
        f[i] = colour[i % bytes];
    }
    std::memcpy(c.target, t, 3);
    std::memcpy(c.fill, f, 3);
    std::memcpy(c.targetEight, t, sizeof t);
    std::memcpy(c.fillEight, f, sizeof f);
    return c;
}

// The per-depth pixel work of the run fill; B is the bytes per pixel (1 or
// 3). Nothing here reads outside [0, width) of a row: the last row of a
// buffer may end exactly at the buffer's end.
template <int B> struct RunPixels {
    RunColours c;
    int width;

    // Whether the pixel at p has the start colour.
    bool Match(const uint8_t* p) const {
        if (B == 1) return p[0] == c.target[0];
        return p[0] == c.target[0] && p[1] == c.target[1] && p[2] == c.target[2];
    }
    // Whether the eight pixels from p all have the start colour.
    bool MatchEight(const uint8_t* p) const {
        uint64_t w[B];
        std::memcpy(w, p, sizeof w);
        uint64_t diff = w[0] ^ c.targetEight[0];
        for (int i = 1; i < B; ++i)
            diff |= w[i] ^ c.targetEight[i];
        return diff == 0;
    }
    // The first pixel at or after x without the start colour (or width).
    // Most runs of a maze are short, so a single pixel is tried first.
    int RunEnd(const uint8_t* row, int x) const {
        if (x >= width || !Match(row + x * B)) return x;
        ++x;
        while (x + 8 <= width && MatchEight(row + x * B))
            x += 8;
        while (x < width && Match(row + x * B))
            ++x;
        return x;
    }
    // The first pixel of the run of the start colour that ends at x.
    int RunStart(const uint8_t* row, int x) const {
        if (x == 0 || !Match(row + (x - 1) * B)) return x;
        --x;
        while (x >= 8 && MatchEight(row + (x - 8) * B))
            x -= 8;
        while (x > 0 && Match(row + (x - 1) * B))
            --x;
        return x;
    }
    // The first pixel of the start colour in [x, last], or last + 1.
    int NextMatch(const uint8_t* row, int x, int last) const {
        while (x <= last && !Match(row + x * B))
            ++x;
        return x;
    }
    void Paint(uint8_t* row, int left, int right) const {
        uint8_t* p = row + left * B;
        int n = right - left + 1;
        if (B == 1) {
            std::memset(p, c.fill[0], size_t(n));
            return;
        }
        for (; n >= 8; n -= 8, p += 8 * B)
            std::memcpy(p, c.fillEight, 8 * B);
        for (; n > 0; --n, p += B) {
            p[0] = c.fill[0];
            p[1] = c.fill[1];
            p[2] = c.fill[2];
        }
    }
};

// A run of the region already painted, [left, right] of row y, with the
// run it was found from: row y + dir still has to be scanned over the
// run's reach, and row y - dir only outside [fromLeft, fromRight], which is
// painted and so holds nothing new.
struct Span {
    int32_t y, left, right, dir, fromLeft, fromRight;
};

// Styles 0 and 1 give the connected region of the start colour, whatever
// the order it is visited in, so they go by runs along the rows. A run is
// painted as soon as it is found, so no pixel is found twice, and each
// painted run scans the row ahead over its reach (one pixel further on
// each side when diagonals connect, R = 1) and the row behind only where
// it overhangs the run it was found from.
template <int B, int R> class RunFill {
  public:
    RunFill(const PaintTarget& t, const RunColours& c) : t_(t), px_{c, t.width} {}

    void Run(int x0, int y0) {
        // Everything the loop reads lives in locals: the painting stores
        // bytes, which may alias any member, and would make the compiler
        // load the members again after every pixel painted.
        const RunPixels<B> px = px_;
        uint8_t* const pixels = t_.pixels;
        const uint64_t stride = t_.rowBytes;
        const int height = t_.height, last = t_.width - 1;
        auto row = [=](int y) { return pixels + uint64_t(height - 1 - y) * stride; };
        spans_.resize(256);
        Span* list = spans_.data();
        size_t capacity = spans_.size(), count = 0;
        // Grown by hand, so the common push is a store; resize throws
        // bad_alloc when the list cannot grow.
        auto push = [&](const Span& s) {
            if (count == capacity) {
                spans_.resize(capacity * 2);
                list = spans_.data();
                capacity = spans_.size();
            }
            list[count++] = s;
        };
        uint8_t* first = row(y0);
        const int left = px.RunStart(first, x0), right = px.RunEnd(first, x0 + 1) - 1;
        px.Paint(first, left, right);
        // The start run has no row behind it: both its rows are ahead.
        push({y0, left, right, 1, left - R, right + R});
        push({y0, left, right, -1, left - R, right + R});
        while (count > 0) {
            const Span s = list[--count];
            const int from = s.left - R < 0 ? 0 : s.left - R;
            const int to = s.right + R > last ? last : s.right + R;
            // Up to three stretches: the row ahead over the reach, and the
            // row behind left and right of the run it was found from.
            struct Stretch {
                int y, first, last;
            } todo[3];
            int n = 0;
            const int ahead = s.y + s.dir, behind = s.y - s.dir;
            if (ahead >= 0 && ahead < height) todo[n++] = {ahead, from, to};
            if (behind >= 0 && behind < height) {
                if (from < s.fromLeft)
                    todo[n++] = {behind, from, to < s.fromLeft ? to : s.fromLeft - 1};
                if (to > s.fromRight)
                    todo[n++] = {behind, from > s.fromRight ? from : s.fromRight + 1, to};
            }
            for (int i = 0; i < n; ++i) {
                // Paints the runs of the stretch's row that meet it and
                // queues them, found from s. Only the first can reach
                // further left: any other starts just after a pixel already
                // seen to differ.
                const Stretch& st = todo[i];
                uint8_t* r = row(st.y);
                int x = px.NextMatch(r, st.first, st.last);
                if (x > st.last) continue;
                const int dir = st.y > s.y ? 1 : -1;
                int runLeft = px.RunStart(r, x);
                while (x <= st.last) {
                    const int runRight = px.RunEnd(r, x + 1) - 1;
                    px.Paint(r, runLeft, runRight);
                    push({st.y, runLeft, runRight, dir, s.left, s.right});
                    x = runLeft = px.NextMatch(r, runRight + 2, st.last);
                }
            }
        }
    }

  private:
    const PaintTarget& t_;
    const RunPixels<B> px_;
    std::vector<Span> spans_;
};

template <int B>
void FillRuns(const PaintTarget& t, const RunColours& c, int x, int y, bool diagonals) {
    if (diagonals)
        RunFill<B, 1>(t, c).Run(x, y);
    else
        RunFill<B, 0>(t, c).Run(x, y);
}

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
    uint8_t target[3] = {start[0], 0, 0};
    if (px.bytes() == 3) {
        target[1] = start[1];
        target[2] = start[2];
    }
    if (px.Same(colour, target)) return kFillNothing;
    try {
        switch (style) {
        case kFillNormal:
        case kFillGlobal: {
            const RunColours c = MakeRunColours(target, colour, px.bytes());
            if (px.bytes() == 3)
                FillRuns<3>(t, c, x, y, style == kFillGlobal);
            else
                FillRuns<1>(t, c, x, y, style == kFillGlobal);
            break;
        }
        case kFillDiagonal:
            px.Paint(start);
            FillDiagonal(t, px, x, y, target);
            break;
        case kFillColour:
            FillEverywhere(t, px, target);
            break;
        default:
            px.Paint(start);
            break;
        }
    } catch (const std::bad_alloc&) {
        return kFillNoMemory;
    }
    return kFillDone;
}

int32_t SprayRandom::Next() {
    // A 32-bit linear congruential step; the top 31 bits are the value.
    state = state * 1103515245u + 12345u;
    return int32_t(state >> 1);
}

bool SprayDab(const PaintTarget& t, int x, int y, const uint8_t colour[3], int size,
              SprayRandom* random) {
    const int n = size / 2;
    if (n <= 0 || !t.pixels || x < 0 || y < 0 || x >= t.width || y >= t.height) return false;
    const Pixels px(t, colour);
    px.Paint(px.At(x, y));
    for (int i = 0; i < n; ++i) {
        const int32_t r1 = random->Next(), r2 = random->Next();
        const int32_t r3 = random->Next(), r4 = random->Next();
        const int dx = x - int(r1 % size) + int(r2 % (size + i));
        const int dy = y - int(r3 % size) + int(r4 % (size + i));
        if (dx >= 0 && dy >= 0 && dx < t.width && dy < t.height) px.Paint(px.At(dx, dy));
    }
    return true;
}

} // namespace orvlib
