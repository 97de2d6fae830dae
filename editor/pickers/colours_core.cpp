#include "pickers/colours_core.h"

#include "pickers/pixel_paths_core.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORV_COLOURS_X86 1
#endif

namespace scan {

namespace {
inline uint8_t Clamp255(int v) {
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}
inline uint8_t Clamp255Wide(int64_t v) {
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Every channel change of these commands depends on that channel alone, so
// one table per channel does a whole pass in a single lookup per byte.
struct ChannelTables {
    uint8_t blue[256], green[256], red[256];
};

void ApplyTables(const uint8_t* s, uint8_t* d, int width, const ChannelTables& t) {
    for (int x = 0; x < width; ++x) {
        d[0] = t.blue[s[0]];
        d[1] = t.green[s[1]];
        d[2] = t.red[s[2]];
        s += 3;
        d += 3;
    }
}

// The changes colorize and colour adjustment make, in a form both the
// tables and the vector path compute: first one amount added to every
// channel (the result clamped to 0..255), then an amount per channel
// (blue, green, red) and per range the value is in by then (below 64,
// below 128, below 194, the rest), clamped again.
struct ChannelSteps {
    int first;
    int change[3][4];
};

inline int RangeOf(int u) {
    return u < 64 ? 0 : u < 128 ? 1 : u < 194 ? 2 : 3;
}

ChannelTables TablesOf(const ChannelSteps& steps) {
    ChannelTables t;
    uint8_t* const tables[3] = {t.blue, t.green, t.red};
    for (int channel = 0; channel < 3; ++channel)
        for (int v = 0; v < 256; ++v) {
            const int u = Clamp255Wide(int64_t(v) + steps.first);
            tables[channel][v] = Clamp255Wide(int64_t(u) + steps.change[channel][RangeOf(u)]);
        }
    return t;
}

#ifdef ORV_COLOURS_X86
// An amount as what saturating byte arithmetic adds (up) or takes away
// (down): more than 255 either way clamps the same as 255 does.
inline uint8_t UpPart(int64_t v) {
    return uint8_t(v <= 0 ? 0 : v >= 255 ? 255 : v);
}

// The per-channel amounts laid out for 48 bytes (16 pixels) at a time: in
// vector q of a block, byte t belongs to channel (16q + t) mod 3. For each
// vector: the amount of the top range, then the differences (exclusive or)
// that turn it into the amount of the next range down, applied under the
// masks "below 194", "below 128" and "below 64".
struct StepVectors {
    alignas(16) uint8_t up[3][4][16];
    alignas(16) uint8_t down[3][4][16];
    uint8_t firstUp, firstDown;
};

StepVectors VectorsOf(const ChannelSteps& steps) {
    StepVectors v;
    v.firstUp = UpPart(steps.first);
    v.firstDown = UpPart(-int64_t(steps.first));
    for (int q = 0; q < 3; ++q)
        for (int t = 0; t < 16; ++t) {
            const int* change = steps.change[(16 * q + t) % 3];
            uint8_t up[4], down[4];
            for (int r = 0; r < 4; ++r) {
                up[r] = UpPart(change[r]);
                down[r] = UpPart(-int64_t(change[r]));
            }
            v.up[q][0][t] = up[3];
            v.down[q][0][t] = down[3];
            for (int r = 1; r < 4; ++r) {
                v.up[q][r][t] = uint8_t(up[4 - r] ^ up[3 - r]);
                v.down[q][r][t] = uint8_t(down[4 - r] ^ down[3 - r]);
            }
        }
    return v;
}

inline __attribute__((target("sse2"))) __m128i Load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// u <= limit, unsigned, as a byte mask.
inline __attribute__((target("sse2"))) __m128i AtMost(__m128i u, __m128i limit) {
    return _mm_cmpeq_epi8(_mm_min_epu8(u, limit), u);
}

// The steps over whole 48-byte blocks of a row; returns the bytes done.
__attribute__((target("sse2"))) size_t StepsSse2(const uint8_t* s, uint8_t* d, size_t bytes,
                                                 const StepVectors& v) {
    const __m128i firstUp = _mm_set1_epi8(char(v.firstUp));
    const __m128i firstDown = _mm_set1_epi8(char(v.firstDown));
    const __m128i limit194 = _mm_set1_epi8(char(193)), limit128 = _mm_set1_epi8(127),
                  limit64 = _mm_set1_epi8(63);
    size_t i = 0;
    for (; i + 48 <= bytes; i += 48)
        for (int q = 0; q < 3; ++q) {
            const __m128i u =
                _mm_subs_epu8(_mm_adds_epu8(Load16(s + i + 16 * q), firstUp), firstDown);
            const __m128i below194 = AtMost(u, limit194), below128 = AtMost(u, limit128),
                          below64 = AtMost(u, limit64);
            __m128i up = Load16(v.up[q][0]), down = Load16(v.down[q][0]);
            up = _mm_xor_si128(up, _mm_and_si128(below194, Load16(v.up[q][1])));
            down = _mm_xor_si128(down, _mm_and_si128(below194, Load16(v.down[q][1])));
            up = _mm_xor_si128(up, _mm_and_si128(below128, Load16(v.up[q][2])));
            down = _mm_xor_si128(down, _mm_and_si128(below128, Load16(v.down[q][2])));
            up = _mm_xor_si128(up, _mm_and_si128(below64, Load16(v.up[q][3])));
            down = _mm_xor_si128(down, _mm_and_si128(below64, Load16(v.down[q][3])));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 16 * q),
                             _mm_subs_epu8(_mm_adds_epu8(u, up), down));
        }
    return i;
}

// 64 bytes at a time; returns the bytes done.
__attribute__((target("sse2"))) size_t NegateSse2(uint8_t* d, size_t bytes) {
    const __m128i ones = _mm_set1_epi8(-1);
    size_t i = 0;
    for (; i + 64 <= bytes; i += 64)
        for (size_t k = 0; k < 64; k += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + k),
                             _mm_xor_si128(Load16(d + i + k), ones));
    for (; i + 16 <= bytes; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_xor_si128(Load16(d + i), ones));
    return i;
}

// Byte shuffles between 16 pixels in three vectors and one vector per
// channel: gather[c][q] takes channel c's bytes out of vector q (index
// -128 gives 0), scatter[q] spreads 16 grey values over vector q.
struct GreyShuffles {
    alignas(16) int8_t gather[3][3][16];
    alignas(16) int8_t scatter[3][16];
};

GreyShuffles MakeGreyShuffles() {
    GreyShuffles g;
    for (int c = 0; c < 3; ++c)
        for (int q = 0; q < 3; ++q)
            for (int i = 0; i < 16; ++i) {
                const int at = 3 * i + c - 16 * q;
                g.gather[c][q][i] = int8_t(at >= 0 && at < 16 ? at : -128);
            }
    for (int q = 0; q < 3; ++q)
        for (int t = 0; t < 16; ++t)
            g.scatter[q][t] = int8_t((16 * q + t) / 3);
    return g;
}

__attribute__((target("ssse3"))) inline __m128i Channel(const __m128i in[3],
                                                        const int8_t gather[3][16]) {
    const __m128i* m = reinterpret_cast<const __m128i*>(gather);
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(in[0], _mm_load_si128(m)),
                                     _mm_shuffle_epi8(in[1], _mm_load_si128(m + 1))),
                        _mm_shuffle_epi8(in[2], _mm_load_si128(m + 2)));
}

// The grey rule for 16 pixels at a time: red's value where red is largest
// (ties included), else blue's where blue is, else green's; each less its
// cut, saturating at 0. Returns the pixels done.
__attribute__((target("ssse3"))) int GreySsse3(const uint8_t* s, uint8_t* d, int width, int level,
                                               const GreyShuffles& g) {
    const __m128i redCut = _mm_set1_epi8(char(2 * level));
    const __m128i blueCut = _mm_set1_epi8(char(3 * level));
    const __m128i greenCut = _mm_set1_epi8(char(level));
    int x = 0;
    for (; x + 16 <= width; x += 16, s += 48, d += 48) {
        const __m128i in[3] = {Load16(s), Load16(s + 16), Load16(s + 32)};
        const __m128i b = Channel(in, g.gather[0]), gr = Channel(in, g.gather[1]),
                      r = Channel(in, g.gather[2]);
        const __m128i top = _mm_max_epu8(r, _mm_max_epu8(gr, b));
        const __m128i redTop = _mm_cmpeq_epi8(top, r), blueTop = _mm_cmpeq_epi8(top, b);
        __m128i v = _mm_or_si128(_mm_and_si128(blueTop, _mm_subs_epu8(b, blueCut)),
                                 _mm_andnot_si128(blueTop, _mm_subs_epu8(gr, greenCut)));
        v = _mm_or_si128(_mm_and_si128(redTop, _mm_subs_epu8(r, redCut)),
                         _mm_andnot_si128(redTop, v));
        const __m128i* scatter = reinterpret_cast<const __m128i*>(g.scatter);
        for (int q = 0; q < 3; ++q)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * q),
                             _mm_shuffle_epi8(v, _mm_load_si128(scatter + q)));
    }
    return x;
}
#endif

// The steps over the rows: 16 pixels at a time where the processor allows,
// the tables for the rest.
void ApplySteps(const uint8_t* src, const Rows& dst, const ChannelSteps& steps) {
    const ChannelTables tables = TablesOf(steps);
    const bool vector = BestPixelPath() >= PixelPath::Sse2;
#ifdef ORV_COLOURS_X86
    const StepVectors vectors = VectorsOf(steps);
#endif
    const size_t bytes = size_t(dst.width) * 3;
    for (int y = 0; y < dst.height; ++y) {
        const uint8_t* s = src + size_t(y) * dst.stride;
        uint8_t* d = dst.pixels + size_t(y) * dst.stride;
        size_t done = 0;
#ifdef ORV_COLOURS_X86
        if (vector) done = StepsSse2(s, d, bytes, vectors);
#else
        (void)vector;
        (void)bytes;
#endif
        ApplyTables(s + done, d + done, dst.width - int(done / 3), tables);
    }
}
} // namespace

void NegateTable(TableEntry* table, int count) {
    for (int i = 0; i < count; ++i) {
        table[i].blue = uint8_t(255 - table[i].blue);
        table[i].green = uint8_t(255 - table[i].green);
        table[i].red = uint8_t(255 - table[i].red);
    }
}

void NegatePixels(const Rows& rows) {
    const size_t bytes = size_t(rows.width) * 3;
    const bool vector = BestPixelPath() >= PixelPath::Sse2;
    for (int y = 0; y < rows.height; ++y) {
        uint8_t* d = rows.pixels + size_t(y) * rows.stride;
        size_t i = 0;
#ifdef ORV_COLOURS_X86
        if (vector) i = NegateSse2(d, bytes);
#else
        (void)vector;
#endif
        for (; i < bytes; ++i)
            d[i] = uint8_t(~d[i]);
    }
}

uint8_t GreyValue(int red, int green, int blue, int level) {
    int v;
    if (red >= green && red >= blue)
        v = red - 2 * level;
    else if (blue >= red && blue >= green)
        v = blue - 3 * level;
    else
        v = green - level;
    return uint8_t(v < 0 ? 0 : v);
}

int GreyLevelOfControl(int control) {
    static const int kLevels[] = {2, 4, 8, 16, 32};
    return control >= 40 && control <= 44 ? kLevels[control - 40] : 8;
}

void GreyPixels(const uint8_t* src, const Rows& dst, int level) {
    const int redCut = 2 * level, blueCut = 3 * level, greenCut = level;
    // The vector path subtracts the cuts as bytes, with saturation for the
    // clamp at 0: it needs them within 0..255.
    const bool vector = BestPixelPath() >= PixelPath::Ssse3 && level >= 0 && blueCut <= 255;
#ifdef ORV_COLOURS_X86
    const GreyShuffles shuffles = MakeGreyShuffles();
#endif
    for (int y = 0; y < dst.height; ++y) {
        const uint8_t* s = src + size_t(y) * dst.stride;
        uint8_t* d = dst.pixels + size_t(y) * dst.stride;
        int x = 0;
#ifdef ORV_COLOURS_X86
        if (vector) x = GreySsse3(s, d, dst.width, level, shuffles);
#else
        (void)vector;
#endif
        s += size_t(x) * 3;
        d += size_t(x) * 3;
        for (; x < dst.width; ++x) {
            const int b = s[0], g = s[1], r = s[2];
            int v = r >= g && r >= b ? r - redCut : b >= g ? b - blueCut : g - greenCut;
            v = v < 0 ? 0 : v;
            d[0] = d[1] = d[2] = uint8_t(v);
            s += 3;
            d += 3;
        }
    }
}

int AdjustChange(int offset, int base) {
    if (base < 64) return offset / 4;
    if (base < 128) return offset / 3;
    if (base < 194) return offset / 2;
    return offset;
}

void AdjustPixels(const uint8_t* src, const Rows& dst, const AdjustOffsets& offsets) {
    // Bar 0 moves all three channels alike; bars 1-3 then move their own
    // channel by an amount that depends on the range the value is in (a
    // bar at 0 moves nothing).
    ChannelSteps steps;
    steps.first = offsets.bar[0];
    static const int kRangeBase[4] = {0, 64, 128, 194};
    for (int channel = 0; channel < 3; ++channel)
        for (int range = 0; range < 4; ++range)
            steps.change[channel][range] =
                AdjustChange(offsets.bar[3 - channel], kRangeBase[range]);
    ApplySteps(src, dst, steps);
}

Triplet AdjustTriplet(const Triplet& base, int bar, int offset) {
    Triplet t = base;
    switch (bar) {
    case 0:
        t.red = Clamp255(base.red + offset);
        t.green = Clamp255(base.green + offset);
        t.blue = Clamp255(base.blue + offset);
        break;
    case 1:
        t.red = Clamp255(base.red + AdjustChange(offset, base.red));
        break;
    case 2:
        t.green = Clamp255(base.green + AdjustChange(offset, base.green));
        break;
    case 3:
        t.blue = Clamp255(base.blue + AdjustChange(offset, base.blue));
        break;
    default:
        break;
    }
    return t;
}

void ColorizePixels(const uint8_t* src, const Rows& dst, int red, int green, int blue) {
    ChannelSteps steps;
    steps.first = 0;
    const int change[3] = {blue, green, red};
    for (int channel = 0; channel < 3; ++channel)
        for (int range = 0; range < 4; ++range)
            steps.change[channel][range] = change[channel];
    ApplySteps(src, dst, steps);
}

Triplet ColorizeTriplet(const Triplet& base, int red, int green, int blue) {
    return Triplet{Clamp255(base.red + red), Clamp255(base.green + green),
                   Clamp255(base.blue + blue)};
}

bool MovePosition(int code, int thumb, int* position) {
    int p = *position;
    switch (code) {
    case 0: // SB_LINELEFT
        p = p - 1 < 0 ? 0 : p - 1;
        break;
    case 1: // SB_LINERIGHT
        p = p + 1 > 510 ? 510 : p + 1;
        break;
    case 2: // SB_PAGELEFT
        p = p - 10 < 0 ? 0 : p - 10;
        break;
    case 3: // SB_PAGERIGHT
        p = p + 10 > 510 ? 510 : p + 10;
        break;
    case 4: // SB_THUMBPOSITION
        p = thumb < 0 ? 0 : thumb > 510 ? 510 : thumb;
        break;
    case 6: // SB_TOP
    case 7: // SB_BOTTOM
        break;
    default: // thumb tracking, end of scroll
        return false;
    }
    *position = p;
    return true;
}

} // namespace scan
