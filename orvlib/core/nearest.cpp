#include "nearest.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "orv/imagesize.h"

namespace orvlib {

static inline int Dist2(const orv::PalEntry& e, int r, int g, int b) {
    int dr = e.red - r, dg = e.green - g, db = e.blue - b;
    return dr * dr + dg * dg + db * db;
}

// Colours are grouped into 5-6-5 cells (8 x 4 x 8 colours each): small
// enough that each keeps only a handful of candidates.
static inline uint32_t CellOf(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r >> 3) << 11 | uint32_t(g >> 2) << 5 | uint32_t(b >> 3);
}

int NearestIndex(const orv::PalEntry* pal, int n, uint8_t r, uint8_t g, uint8_t b) {
    int best = 0, bestD = 1 << 30;
    for (int i = 0; i < n; ++i) {
        int d = Dist2(pal[i], r, g, b);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

NearestCache::NearestCache(const orv::PalEntry* pal, int n) : n_(std::clamp(n, 0, 256)) {
    std::copy(pal, pal + n_, pal_);
    cellStart_.reset(new (std::nothrow) uint32_t[65536]());
    cellCount_.reset(new (std::nothrow) uint16_t[65536]());
    if (!cellCount_) cellStart_.reset();
}

// Distance from v to the interval [lo, hi], and to its far end.
static inline int Near1(int v, int lo, int hi) {
    return v < lo ? lo - v : (v > hi ? v - hi : 0);
}
static inline int Far1(int v, int lo, int hi) {
    return std::max(std::abs(v - lo), std::abs(v - hi));
}

void NearestCache::buildCell(uint32_t cell) {
    const int r0 = int(cell >> 11) << 3, g0 = int((cell >> 5) & 63) << 2, b0 = int(cell & 31) << 3;
    const int r1 = r0 + 7, g1 = g0 + 3, b1 = b0 + 7;
    int nearD[256];
    int bound = 1 << 30; // no colour of the cell is farther than this from its nearest entry
    for (int i = 0; i < n_; ++i) {
        const orv::PalEntry& e = pal_[i];
        int nr = Near1(e.red, r0, r1), ng = Near1(e.green, g0, g1), nb = Near1(e.blue, b0, b1);
        int fr = Far1(e.red, r0, r1), fg = Far1(e.green, g0, g1), fb = Far1(e.blue, b0, b1);
        nearD[i] = nr * nr + ng * ng + nb * nb;
        bound = std::min(bound, fr * fr + fg * fg + fb * fb);
    }
    // Candidates nearest-first, so that a search can stop at the first one
    // that cannot beat the best distance found.
    uint8_t order[256];
    uint16_t count = 0;
    for (int i = 0; i < n_; ++i)
        if (nearD[i] <= bound) order[count++] = uint8_t(i);
    std::stable_sort(order, order + count,
                     [&](uint8_t a, uint8_t b) { return nearD[a] < nearD[b]; });
    cellStart_[cell] = uint32_t(cands_.size()) + 1;
    for (uint16_t k = 0; k < count; ++k) {
        cands_.push_back(order[k]);
        candNear_.push_back(nearD[order[k]]);
    }
    cellCount_[cell] = count;
}

int NearestCache::find(uint8_t r, uint8_t g, uint8_t b) {
    if (n_ == 0) return 0;
    uint32_t cell = CellOf(r, g, b);
    if (!cellStart_[cell]) buildCell(cell);
    const uint32_t start = cellStart_[cell] - 1;
    const uint8_t* c = cands_.data() + start;
    const int* nearD = candNear_.data() + start;
    int best = c[0], bestD = Dist2(pal_[c[0]], r, g, b);
    for (int i = 1, n = cellCount_[cell]; i < n && nearD[i] <= bestD; ++i) {
        int d = Dist2(pal_[c[i]], r, g, b);
        if (d < bestD || (d == bestD && c[i] < best)) { // ties: the lower index
            bestD = d;
            best = c[i];
        }
    }
    return best;
}

namespace {

// The fixed 3-3-2 palette: entry i is red (i mod 8) x 32, green
// ((i / 8) mod 8) x 32, blue (i / 64) x 64.
bool IsFixed332(const orv::PalEntry* pal, int n) {
    if (n != 256) return false;
    for (int i = 0; i < 256; ++i)
        if (pal[i].red != (i % 8) * 32 || pal[i].green != ((i / 8) % 8) * 32 ||
            pal[i].blue != (i / 64) * 64)
            return false;
    return true;
}

// The nearest of count levels step apart, the lower one on a tie.
uint8_t NearestLevel(int v, int step, int count) {
    int best = 0;
    for (int k = 1; k < count; ++k)
        if (std::abs(v - k * step) < std::abs(v - best * step)) best = k;
    return uint8_t(best);
}

#if defined(__SSE2__)
// One 3-3-2 index per pixel for 4 pixels whose colours (blue, green, red,
// junk) fill the 32-bit lanes. The nearest of levels k * 32 (red, green) is
// (v + 15) >> 5 and of levels k * 64 (blue) (v + 31) >> 6, ties to the lower
// level; adding with saturation at 255 also stops at the top level. The
// level bits are then moved into place: blue's to 6-7, green's to 3-5,
// red's to 0-2.
inline __m128i Index332(__m128i bgrx) {
    const __m128i v = _mm_adds_epu8(bgrx, _mm_set1_epi32(0x000F0F1F));
    const __m128i b = _mm_and_si128(v, _mm_set1_epi32(0xC0));
    const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 10), _mm_set1_epi32(0x38));
    const __m128i r = _mm_and_si128(_mm_srli_epi32(v, 21), _mm_set1_epi32(0x07));
    return _mm_or_si128(b, _mm_or_si128(g, r));
}

// Four pixels from 16 bytes at p (the last 4 bytes belong to the next
// pixels), one to each 32-bit lane.
inline __m128i Spread4(const uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i p01 = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
    const __m128i p23 = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));
    return _mm_unpacklo_epi64(p01, p23);
}

// Maps the row 16 pixels at a time while every 16-byte read stays within
// the row's pixels; returns how many pixels it mapped.
int64_t MapRow332Wide(const uint8_t* s, uint8_t* d, int64_t width) {
    int64_t x = 0;
    // The last read of a group starts at pixel x + 12 and takes 16 bytes:
    // two pixels past the group must exist.
    for (; x + 18 <= width; x += 16, s += 48) {
        const __m128i a = _mm_packs_epi32(Index332(Spread4(s)), Index332(Spread4(s + 12)));
        const __m128i b = _mm_packs_epi32(Index332(Spread4(s + 24)), Index332(Spread4(s + 36)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(a, b));
    }
    return x;
}
#else
int64_t MapRow332Wide(const uint8_t*, uint8_t*, int64_t) {
    return 0;
}
#endif

// The 3-3-2 palette is the product of its channels' levels, so the squared
// distance is smallest where each channel's own distance is: three tables of
// 256 give the nearest entry of every colour. A tie in a channel goes to its
// lower level, which is the lower index, as NearestIndex decides. Where the
// processor has SSE2 the same levels are computed 16 pixels at a time; the
// tables finish each row.
void MapTo332(const uint8_t* src24, uint8_t* dst8, int64_t width, int64_t height,
              const Progress& progress) {
    uint8_t red[256], green[256], blue[256];
    for (int v = 0; v < 256; ++v) {
        red[v] = NearestLevel(v, 32, 8);
        green[v] = uint8_t(NearestLevel(v, 32, 8) << 3);
        blue[v] = uint8_t(NearestLevel(v, 64, 4) << 6);
    }
    const uint64_t srcStride = orv::RowBytes64(width, 24), dstStride = orv::RowBytes64(width, 8);
    progress.Begin(int(height));
    for (int64_t y = 0; y < height; ++y) {
        progress.Step();
        const uint8_t* s = src24 + srcStride * uint64_t(y);
        uint8_t* d = dst8 + dstStride * uint64_t(y);
        const int64_t done = MapRow332Wide(s, d, width);
        s += 3 * done;
        for (int64_t x = done; x < width; ++x, s += 3)
            d[x] = uint8_t(blue[s[0]] | green[s[1]] | red[s[2]]);
    }
    progress.End();
}

} // namespace

bool MapToPalette(const uint8_t* src24, uint8_t* dst8, int64_t width, int64_t height,
                  const orv::PalEntry* pal, int n, const Progress& progress) {
    uint64_t bytes;
    if (!src24 || !dst8 || !pal || n <= 0 || !orv::ImageBytes(width, height, 24, &bytes))
        return false;
    if (IsFixed332(pal, n)) {
        MapTo332(src24, dst8, width, height, progress);
        return true;
    }
    NearestCache cache(pal, n);
    if (!cache.ok()) return false;
    // Exact answers for recently seen colours: a direct-mapped table keyed by
    // the whole 24-bit colour (stored + 1 so that 0 means empty). A million
    // slots (5 MB) keep most of a photograph's colours, which repeat nearby.
    constexpr int kSeenBits = 20;
    constexpr uint32_t kSeenSize = 1u << kSeenBits;
    std::unique_ptr<uint32_t[]> seenKey(new (std::nothrow) uint32_t[kSeenSize]());
    std::unique_ptr<uint8_t[]> seenIndex(new (std::nothrow) uint8_t[kSeenSize]);
    if (!seenKey || !seenIndex) return false;
    const uint64_t srcStride = orv::RowBytes64(width, 24), dstStride = orv::RowBytes64(width, 8);
    progress.Begin(int(height));
    for (int64_t y = 0; y < height; ++y) {
        progress.Step();
        const uint8_t* s = src24 + srcStride * uint64_t(y);
        uint8_t* d = dst8 + dstStride * uint64_t(y);
        uint32_t last = 0xFFFFFFFF;
        uint8_t lastIndex = 0;
        for (int64_t x = 0; x < width; ++x, s += 3) {
            uint32_t c = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16;
            if (c != last) {
                last = c;
                const uint32_t h = (c * 2654435761u) >> (32 - kSeenBits);
                if (seenKey[h] == c + 1) {
                    lastIndex = seenIndex[h];
                } else {
                    lastIndex = uint8_t(cache.find(s[2], s[1], s[0]));
                    seenKey[h] = c + 1;
                    seenIndex[h] = lastIndex;
                }
            }
            d[x] = lastIndex;
        }
    }
    progress.End();
    return true;
}

} // namespace orvlib
