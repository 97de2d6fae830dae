#include "geometry.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "orv/bands.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"

namespace orvlib {

namespace {

// The ratio is kept as new/old in units of 1e-5: the integer part and five
// decimal digits of the long division, exactly as the resize has always
// rounded, so that images resized by older versions match pixel for pixel.
constexpr int64_t kRatioUnit = 100000;

// Side of the square tiles of a quarter turn: a 64 x 64 tile of 24-bit pixels
// is 12 KiB, so the source and destination tiles stay in the first-level
// cache together.
constexpr int kTurnTile = 64;

void GatherRow(const uint8_t* src, uint8_t* dst, const int32_t* map, int width, int bpp) {
    if (bpp == 1) {
        for (int c = 0; c < width; ++c)
            dst[c] = src[map[c]];
        return;
    }
    for (int c = 0; c < width; ++c) {
        const uint8_t* s = src + size_t(map[c]) * 3;
        uint8_t* d = dst + size_t(c) * 3;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
}

} // namespace

void ResizeMap(int oldSize, int newSize, int32_t* map) {
    const int64_t ratio = int64_t(newSize) * kRatioUnit / oldSize;
    int64_t s = 0;
    int64_t reach = ratio; // (s + 1) * ratio, accumulated exactly
    for (int o = 0; o < newSize; ++o) {
        while (reach / kRatioUnit <= o && s < oldSize - 1) {
            ++s;
            reach += ratio;
        }
        map[o] = int32_t(s);
    }
}

bool MakeGeometry(int64_t width, int64_t height, int bits, PixelGeometry* g) {
    uint64_t bytes = 0;
    if (bits != 8 && bits != 24) return false;
    if (!orv::ImageBytes(width, height, bits, &bytes)) return false;
    g->width = int(width);
    g->height = int(height);
    g->bits = bits;
    g->rowBytes = orv::RowBytes64(width, bits);
    g->imageBytes = bytes;
    return true;
}

uint8_t* ResizePixels(const uint8_t* src, const PixelGeometry& g, int newWidth, int newHeight,
                      const Progress& progress) {
    if (newWidth < 1 || newWidth > kMaxResizeSide || newHeight < 1 || newHeight > kMaxResizeSide)
        return nullptr;
    if (g.width < 1 || g.height < 1) return nullptr;
    uint64_t outBytes = 0;
    if (!orv::ImageBytes(newWidth, newHeight, g.bits, &outBytes)) return nullptr;
    const uint64_t outRow = orv::RowBytes64(newWidth, g.bits);
    const int bpp = g.bits / 8;

    std::vector<int32_t> rowMap(static_cast<size_t>(newHeight));
    ResizeMap(g.height, newHeight, rowMap.data());
    uint8_t* out = orv::PixAllocFilled(outBytes);
    if (!out) return nullptr;

    // Both passes are done straight into the result: the first output row
    // that uses a source row gets that row resampled horizontally, and the
    // rows that repeat it are copies made in the vertical pass. Source rows
    // that no output row uses are never touched. The horizontal pass works
    // row by row for the caches; its progress steps (one per output column)
    // are spread evenly over the rows.
    const bool widthChanges = newWidth != g.width;
    if (widthChanges) {
        std::vector<int32_t> colMap(static_cast<size_t>(newWidth));
        ResizeMap(g.width, newWidth, colMap.data());
        progress.Begin(newWidth);
        int stepsDone = 0;
        for (int y = 0; y < newHeight; ++y) {
            if (y == 0 || rowMap[y] != rowMap[y - 1])
                GatherRow(src + uint64_t(rowMap[y]) * g.rowBytes, out + uint64_t(y) * outRow,
                          colMap.data(), newWidth, bpp);
            const int due = int(int64_t(newWidth) * (y + 1) / newHeight);
            progress.Steps(due - stepsDone);
            stepsDone = due;
        }
    }
    progress.End();

    progress.Begin(newHeight);
    for (int y = 0; y < newHeight; ++y) {
        progress.Step();
        uint8_t* d = out + uint64_t(y) * outRow;
        if (!widthChanges)
            std::memcpy(d, src + uint64_t(rowMap[y]) * g.rowBytes, size_t(outRow));
        else if (y > 0 && rowMap[y] == rowMap[y - 1])
            std::memcpy(d, d - outRow, size_t(outRow));
    }
    progress.End();
    return out;
}

void FlipVertical(uint8_t* pixels, const PixelGeometry& g, const Progress& progress) {
    std::vector<uint8_t> spare(static_cast<size_t>(g.rowBytes));
    progress.Begin(g.height);
    for (int y = 0, z = g.height - 1; y < z; ++y, --z) {
        uint8_t* a = pixels + uint64_t(y) * g.rowBytes;
        uint8_t* b = pixels + uint64_t(z) * g.rowBytes;
        std::memcpy(spare.data(), a, spare.size());
        std::memcpy(a, b, spare.size());
        std::memcpy(b, spare.data(), spare.size());
        progress.Steps(2);
    }
    if (g.height % 2) progress.Step();
    progress.End();
}

namespace {

// Set by tests, so the plain loop is checked on machines with SSSE3.
bool gPlainTurn = false;

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) inline __m128i SpreadRow(const uint8_t* p, __m128i spread) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), spread);
}

// Turns a block of 4 x 4 24-bit pixels: the four pixels of source row y0+k
// starting at s + k * srcRow (16 bytes readable in each row) become column
// 3-k of four result rows starting at d + j * outRow, 12 bytes each.
__attribute__((target("ssse3"))) inline void TurnBlock24(const uint8_t* s, uint64_t srcRow,
                                                         uint8_t* d, uint64_t outRow) {
    // Pixels spread to one per 32-bit lane, the lanes transposed, then each
    // column packed back to 3 bytes a pixel with the top source row first.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i pack = _mm_setr_epi8(12, 13, 14, 8, 9, 10, 4, 5, 6, 0, 1, 2, -1, -1, -1, -1);
    const __m128i r0 = SpreadRow(s, spread), r1 = SpreadRow(s + srcRow, spread);
    const __m128i r2 = SpreadRow(s + 2 * srcRow, spread), r3 = SpreadRow(s + 3 * srcRow, spread);
    const __m128i lo01 = _mm_unpacklo_epi32(r0, r1), hi01 = _mm_unpackhi_epi32(r0, r1);
    const __m128i lo23 = _mm_unpacklo_epi32(r2, r3), hi23 = _mm_unpackhi_epi32(r2, r3);
    const __m128i columns[4] = {_mm_unpacklo_epi64(lo01, lo23), _mm_unpackhi_epi64(lo01, lo23),
                                _mm_unpacklo_epi64(hi01, hi23), _mm_unpackhi_epi64(hi01, hi23)};
    for (int j = 0; j < 4; ++j) {
        const __m128i v = _mm_shuffle_epi8(columns[j], pack);
        uint8_t* q = d + outRow * unsigned(j);
        // Exactly 12 bytes: the pixels beside them may be written already.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(q), v);
        const uint32_t last = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
        std::memcpy(q + 8, &last, 4);
    }
}

// The 4 x 4 blocks of one tile of a 24-bit turn; returns the first source
// column the blocks did not cover (every row of the tile from y0 to
// yBlocks is done up to it).
__attribute__((target("ssse3"))) int TurnTileBlocks24(const uint8_t* src, const PixelGeometry& g,
                                                      uint8_t* out, uint64_t outRow, int y0,
                                                      int yBlocks, int c0, int c1) {
    // A block reads 16 bytes of each source row: 4 past its pixels, which
    // must still lie in the row.
    int cBlocks = c0;
    while (cBlocks + 4 <= c1 && uint64_t(cBlocks) * 3 + 16 <= g.rowBytes)
        cBlocks += 4;
    for (int y = y0; y < yBlocks; y += 4) {
        const uint8_t* s = src + uint64_t(y) * g.rowBytes;
        uint8_t* d = out + size_t(g.height - 4 - y) * 3;
        for (int c = c0; c < cBlocks; c += 4)
            TurnBlock24(s + size_t(c) * 3, g.rowBytes, d + uint64_t(c) * outRow, outRow);
    }
    return cBlocks;
}

bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// Pixels of source rows [y0, y1) and columns [c0, c1) to their places in the
// turned picture, one at a time.
void TurnPixels(const uint8_t* src, const PixelGeometry& g, uint8_t* out, uint64_t outRow, int y0,
                int y1, int c0, int c1) {
    const int bpp = g.bits / 8;
    for (int c = c0; c < c1; ++c) {
        uint8_t* d = out + uint64_t(c) * outRow;
        const uint8_t* s = src + size_t(c) * bpp;
        if (bpp == 1) {
            for (int y = y0; y < y1; ++y)
                d[g.height - 1 - y] = s[uint64_t(y) * g.rowBytes];
        } else {
            for (int y = y0; y < y1; ++y) {
                const uint8_t* p = s + uint64_t(y) * g.rowBytes;
                uint8_t* q = d + size_t(g.height - 1 - y) * 3;
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
            }
        }
    }
}

} // namespace

void UsePlainQuarterTurns(bool plain) {
    gPlainTurn = plain;
}

uint8_t* QuarterTurn(const uint8_t* src, const PixelGeometry& g, const Progress& progress) {
    // The result is height pixels wide and width rows high. Source row sy
    // (from the bottom), column c lands in result row c, column height-1-sy:
    // the top edge becomes the left edge.
    uint64_t outBytes = 0;
    if (!orv::ImageBytes(g.height, g.width, g.bits, &outBytes)) return nullptr;
    const uint64_t outRow = orv::RowBytes64(g.height, g.bits);
    uint8_t* out = orv::PixAllocFilled(outBytes);
    if (!out) return nullptr;
#if defined(__x86_64__) || defined(__i386__)
    const bool blocks = g.bits == 24 && HasSsse3() && !gPlainTurn;
#else
    const bool blocks = false;
#endif
    progress.Begin(g.height);
    for (int y0 = 0; y0 < g.height; y0 += kTurnTile) {
        const int y1 = std::min(g.height, y0 + kTurnTile);
        const int yBlocks = blocks ? y0 + (y1 - y0) / 4 * 4 : y0;
        for (int c0 = 0; c0 < g.width; c0 += kTurnTile) {
            const int c1 = std::min(g.width, c0 + kTurnTile);
            int cBlocks = c0;
#if defined(__x86_64__) || defined(__i386__)
            if (yBlocks > y0) cBlocks = TurnTileBlocks24(src, g, out, outRow, y0, yBlocks, c0, c1);
#endif
            // What the blocks left: the columns beside them, then the rows
            // above them.
            TurnPixels(src, g, out, outRow, y0, yBlocks, cBlocks, c1);
            TurnPixels(src, g, out, outRow, yBlocks, y1, c0, c1);
        }
        progress.Steps(y1 - y0);
    }
    progress.End();
    return out;
}

namespace {

// Mirrors pixels [first, last) of a 24-bit row among themselves, one at a time.
void MirrorPixels24(uint8_t* row, int first, int last) {
    uint8_t* l = row + size_t(first) * 3;
    uint8_t* r = row + size_t(last - 1) * 3;
    for (; l < r; l += 3, r -= 3) {
        uint8_t t0 = l[0], t1 = l[1], t2 = l[2];
        l[0] = r[0];
        l[1] = r[1];
        l[2] = r[2];
        r[0] = t0;
        r[1] = t1;
        r[2] = t2;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Byte selections that reverse the order of the 16 pixels of 48 bytes held
// in three registers: output register q takes from input register r the
// bytes masks[q][r] names (0x80: none).
struct MirrorMasks {
    alignas(16) int8_t m[3][3][16];
    MirrorMasks() {
        for (int q = 0; q < 3; ++q)
            for (int r = 0; r < 3; ++r)
                for (int i = 0; i < 16; ++i) {
                    const int k = q * 16 + i;
                    const int from = 45 - 3 * (k / 3) + k % 3;
                    m[q][r][i] = int8_t(from / 16 == r ? from % 16 : 0x80);
                }
    }
};

// Stores the 16 pixels of a0..a2 in reverse order at to. Output register 0
// draws on inputs 1 and 2, register 1 on all three, register 2 on inputs 0
// and 1.
__attribute__((target("ssse3"))) inline void StoreReversed(const __m128i (&m)[3][3], __m128i a0,
                                                           __m128i a1, __m128i a2, uint8_t* to) {
    const __m128i o0 = _mm_or_si128(_mm_shuffle_epi8(a1, m[0][1]), _mm_shuffle_epi8(a2, m[0][2]));
    const __m128i o1 =
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a0, m[1][0]), _mm_shuffle_epi8(a1, m[1][1])),
                     _mm_shuffle_epi8(a2, m[1][2]));
    const __m128i o2 = _mm_or_si128(_mm_shuffle_epi8(a0, m[2][0]), _mm_shuffle_epi8(a1, m[2][1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), o0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), o1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 32), o2);
}

// Swaps blocks of 16 pixels from both ends of a 24-bit row, each reversed;
// returns how many pixels at each end are done.
__attribute__((target("ssse3"))) int MirrorBlocks24(uint8_t* row, int width) {
    static const MirrorMasks masks;
    __m128i m[3][3];
    for (int q = 0; q < 3; ++q)
        for (int r = 0; r < 3; ++r)
            m[q][r] = _mm_load_si128(reinterpret_cast<const __m128i*>(masks.m[q][r]));
    int l = 0, r = width - 16;
    for (; l + 16 <= r; l += 16, r -= 16) {
        uint8_t* pl = row + size_t(l) * 3;
        uint8_t* pr = row + size_t(r) * 3;
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pl));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pl + 16));
        const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pl + 32));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pr));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pr + 16));
        const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pr + 32));
        StoreReversed(m, b0, b1, b2, pl);
        StoreReversed(m, a0, a1, a2, pr);
    }
    return l;
}
#endif

void MirrorRows(uint8_t* pixels, const PixelGeometry& g, int64_t first, int64_t last) {
#if defined(__x86_64__) || defined(__i386__)
    const bool blocks = g.bits == 24 && HasSsse3() && !gPlainTurn;
#else
    const bool blocks = false;
#endif
    for (int64_t y = first; y < last; ++y) {
        uint8_t* row = pixels + uint64_t(y) * g.rowBytes;
        if (g.bits == 8) {
            std::reverse(row, row + g.width);
            continue;
        }
        int done = 0;
#if defined(__x86_64__) || defined(__i386__)
        if (blocks) done = MirrorBlocks24(row, g.width);
#endif
        MirrorPixels24(row, done, g.width - done);
    }
}

} // namespace

// Rows are independent: both cores take a band each. The progress steps are
// reported on the calling thread only, the other band's after it is done.
void FlipHorizontal(uint8_t* pixels, const PixelGeometry& g, const Progress& progress) {
    progress.Begin(g.height);
    int64_t otherRows = 0;
    orv::RunInBands(g.height, g.rowBytes, orv::BandThreads(), [&](int64_t first, int64_t last) {
        if (first != 0) {
            MirrorRows(pixels, g, first, last);
            otherRows = last - first;
            return;
        }
        // Bands of rows between the calling thread's steps, small enough for
        // a smooth meter, large enough that reporting costs nothing.
        constexpr int64_t kStepRows = 64;
        for (int64_t y = first; y < last; y += kStepRows) {
            const int64_t end = y + kStepRows < last ? y + kStepRows : last;
            MirrorRows(pixels, g, y, end);
            progress.Steps(int(end - y));
        }
    });
    progress.Steps(int(otherRows));
    progress.End();
}

} // namespace orvlib
