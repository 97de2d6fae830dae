#include "region_fill.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORV_REGION_X86 1
#else
#define ORV_REGION_X86 0
#endif

namespace orvlib {

namespace {

// The search reads and writes one bit a pixel, so a step to the next row
// is a word, not a pixel of the picture: a maze of thin corridors costs a
// few instructions a run and its mask stays in the processor's caches.
// The pixels are read once, row by row as the search reaches them, and
// painted once at the end in memory order.

std::atomic<int> gVectorCap{int(FillVectors::kAvx2)};

// The byte loops of building and painting have SSSE3 and AVX2 forms;
// anything older keeps the plain ones.
FillVectors VectorsToUse() {
#if ORV_REGION_X86
    static const FillVectors processor = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2")) return FillVectors::kAvx2;
        if (__builtin_cpu_supports("ssse3")) return FillVectors::kSsse3;
        return FillVectors::kPlain;
    }();
    const int cap = gVectorCap.load(std::memory_order_relaxed);
    return int(processor) < cap ? processor : FillVectors(cap);
#else
    return FillVectors::kPlain;
#endif
}

uint64_t Ones(int from, int to) { // bits from..to of a word, from <= to < 64
    return (~uint64_t(0) << from) & (~uint64_t(0) >> (63 - to));
}

int LowestBit(uint64_t w) {
    return __builtin_ctzll(w);
}
int HighestBit(uint64_t w) {
    return 63 - __builtin_clzll(w);
}

// One bit a pixel, set while the pixel has the start colour and is not yet
// in the region. A mask row has a zero word before its pixels and at least
// one zero bit after them, and zero rows lie above and below the picture,
// so the search needs no bounds checks: pixel x of picture row y is bit
// x + 64 of mask row y + 1. A row is built the first time the search
// reaches it, so a small region of a large picture reads little of it.
struct RegionMask {
    size_t words = 0;           // per mask row
    uint64_t* open = nullptr;   // what the search has left
    uint64_t* start = nullptr;  // rows as built, to paint the difference
    std::vector<uint8_t> built; // per mask row

    uint64_t* OpenRow(int y) const { return open + words * size_t(y + 1); }
    uint64_t* StartRow(int y) const { return start + words * size_t(y + 1); }
};

// A run of the region: bits [left, right] of picture row y's mask row. It
// is cleared when found, and its two neighbour rows are searched over its
// reach (one bit further on each side when diagonals connect, R = 1) when
// it is taken off the list.
// Packed in one word (y in the top 22 bits, then left and right in 21
// each; pictures are at most 65535 pixels a side): the list's top is
// nearly always the run just stored, and a load the processor can serve
// from that one store costs far less than one that spans several.
struct Run {
    uint64_t packed;

    static Run Of(int y, int left, int right) {
        return {uint64_t(y) << 42 | uint64_t(left) << 21 | uint64_t(right)};
    }
    int y() const { return int(packed >> 42); }
    int left() const { return int((packed >> 21) & 0x1FFFFF); }
    int right() const { return int(packed & 0x1FFFFF); }
};

// The masks of a large picture take megabytes, and memory written for the
// first time costs more than the search itself, so one pair is kept from
// fill to fill. A fill on another thread at the same time uses its own.
// (The run list stays small: a few hundred kilobytes for a maze.)
struct RegionStorage {
    std::vector<uint64_t> open, start;
};
std::mutex gKeptLock;
RegionStorage gKept;
// Above this the storage is given back after the fill.
constexpr size_t kKeptBytes = size_t(64) << 20;

void PrepareMask(RegionStorage& s, int width, int height, RegionMask* m) {
    m->words = size_t(width) / 64 + 2;
    const uint64_t total = uint64_t(m->words) * uint64_t(height + 2);
    if (total > SIZE_MAX / 16) throw std::bad_alloc();
    if (s.open.size() < total) s.open.resize(size_t(total));
    if (s.start.size() < total) s.start.resize(size_t(total));
    m->open = s.open.data();
    m->start = s.start.data();
    m->built.assign(size_t(height) + 2, 0);
    m->built.front() = m->built.back() = 1;
    std::memset(m->OpenRow(-1), 0, m->words * sizeof(uint64_t));
    std::memset(m->OpenRow(height), 0, m->words * sizeof(uint64_t));
}

// The start and fill colours repeated over 16-byte lanes: lane v holds
// bytes 16v..16v+15 of a stretch of pixels, whose pixel boundaries fall
// differently in each lane at 24 bits.
template <int B> struct Lanes {
    alignas(16) uint8_t target[3][16];
    alignas(16) uint8_t fill[3][16];
    // For each lane v, where the first byte of each of 16 pixels lies in
    // it (0x80: not in this lane), for gathering one byte a pixel.
    alignas(16) uint8_t gather[3][16];
    // For each byte of lane v, which byte of a 16-bit pixel mask holds its
    // pixel, and that pixel's bit in the byte, for spreading.
    alignas(16) uint8_t spread[3][16];
    alignas(16) uint8_t bit[3][16];

    Lanes(const uint8_t* t, const uint8_t* f) {
        for (int v = 0; v < 3; ++v)
            for (int j = 0; j < 16; ++j) {
                const int byte = 16 * v + j, pixel = byte / B;
                target[v][j] = t[byte % B];
                fill[v][j] = f[byte % B];
                spread[v][j] = uint8_t(pixel / 8);
                bit[v][j] = uint8_t(1u << (pixel % 8));
                const int from = 3 * j - 16 * v; // pixel j's first byte in lane v
                gather[v][j] = from >= 0 && from < 16 ? uint8_t(from) : 0x80;
            }
    }
};

#if ORV_REGION_X86
__attribute__((target("ssse3"))) inline __m128i Lane(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Which of the 16 pixels from p have the start colour, a bit each. At 24
// bits each byte's equality is ANDed with the next two bytes', so byte 3i
// holds pixel i's answer, and one shuffle a lane gathers those 16 bytes.
template <int B>
__attribute__((target("ssse3"))) inline unsigned MatchSixteen(const uint8_t* p, const Lanes<B>& l) {
    if (B == 1) return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(Lane(p), Lane(l.target[0]))));
    const __m128i e0 = _mm_cmpeq_epi8(Lane(p), Lane(l.target[0]));
    const __m128i e1 = _mm_cmpeq_epi8(Lane(p + 16), Lane(l.target[1]));
    const __m128i e2 = _mm_cmpeq_epi8(Lane(p + 32), Lane(l.target[2]));
    const __m128i a0 =
        _mm_and_si128(e0, _mm_and_si128(_mm_alignr_epi8(e1, e0, 1), _mm_alignr_epi8(e1, e0, 2)));
    const __m128i a1 =
        _mm_and_si128(e1, _mm_and_si128(_mm_alignr_epi8(e2, e1, 1), _mm_alignr_epi8(e2, e1, 2)));
    const __m128i a2 =
        _mm_and_si128(e2, _mm_and_si128(_mm_srli_si128(e2, 1), _mm_srli_si128(e2, 2)));
    const __m128i all = _mm_or_si128(_mm_shuffle_epi8(a0, Lane(l.gather[0])),
                                     _mm_or_si128(_mm_shuffle_epi8(a1, Lane(l.gather[1])),
                                                  _mm_shuffle_epi8(a2, Lane(l.gather[2]))));
    return unsigned(_mm_movemask_epi8(all));
}

// Whole words of a mask row from the pixels; returns how many it made.
template <int B>
__attribute__((target("ssse3"))) size_t MatchWordsSsse3(const uint8_t* p, int width,
                                                        const Lanes<B>& l, uint64_t* out) {
    size_t k = 0;
    for (; int64_t(k) * 64 + 64 <= width; ++k, p += 64 * B) {
        uint64_t w = 0;
        for (int g = 0; g < 4; ++g)
            w |= uint64_t(MatchSixteen<B>(p + 16 * B * g, l)) << (16 * g);
        out[k] = w;
    }
    return k;
}

__attribute__((target("avx2"))) inline __m256i TwoLanes(const uint8_t* low, const uint8_t* high) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

__attribute__((target("avx2"))) inline __m256i Twice(const uint8_t* lane) {
    return TwoLanes(lane, lane);
}

// MatchSixteen on two stretches of 16 pixels at once, one in each half of
// the registers (the byte moves stay within halves): the 32 pixels from p.
template <int B>
__attribute__((target("avx2"))) inline uint32_t MatchThirtyTwo(const uint8_t* p,
                                                               const Lanes<B>& l) {
    if (B == 1)
        return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), Twice(l.target[0]))));
    const __m256i e0 = _mm256_cmpeq_epi8(TwoLanes(p, p + 48), Twice(l.target[0]));
    const __m256i e1 = _mm256_cmpeq_epi8(TwoLanes(p + 16, p + 64), Twice(l.target[1]));
    const __m256i e2 = _mm256_cmpeq_epi8(TwoLanes(p + 32, p + 80), Twice(l.target[2]));
    const __m256i a0 = _mm256_and_si256(
        e0, _mm256_and_si256(_mm256_alignr_epi8(e1, e0, 1), _mm256_alignr_epi8(e1, e0, 2)));
    const __m256i a1 = _mm256_and_si256(
        e1, _mm256_and_si256(_mm256_alignr_epi8(e2, e1, 1), _mm256_alignr_epi8(e2, e1, 2)));
    const __m256i a2 =
        _mm256_and_si256(e2, _mm256_and_si256(_mm256_srli_si256(e2, 1), _mm256_srli_si256(e2, 2)));
    const __m256i all =
        _mm256_or_si256(_mm256_shuffle_epi8(a0, Twice(l.gather[0])),
                        _mm256_or_si256(_mm256_shuffle_epi8(a1, Twice(l.gather[1])),
                                        _mm256_shuffle_epi8(a2, Twice(l.gather[2]))));
    return uint32_t(_mm256_movemask_epi8(all));
}

template <int B>
__attribute__((target("avx2"))) size_t MatchWordsAvx2(const uint8_t* p, int width,
                                                      const Lanes<B>& l, uint64_t* out) {
    size_t k = 0;
    for (; int64_t(k) * 64 + 64 <= width; ++k, p += 64 * B)
        out[k] = uint64_t(MatchThirtyTwo<B>(p, l)) | uint64_t(MatchThirtyTwo<B>(p + 32 * B, l))
                                                         << 32;
    return k;
}

// Paints the pixels of the 16 from p whose bits are set in mask.
template <int B>
__attribute__((target("ssse3"))) inline void PaintSixteen(uint8_t* p, unsigned mask,
                                                          const Lanes<B>& l) {
    const __m128i bits = _mm_set1_epi16(short(mask));
    for (int v = 0; v < B; ++v) {
        const __m128i bit = Lane(l.bit[v]);
        const __m128i chosen =
            _mm_cmpeq_epi8(_mm_and_si128(_mm_shuffle_epi8(bits, Lane(l.spread[v])), bit), bit);
        __m128i* at = reinterpret_cast<__m128i*>(p + 16 * v);
        const __m128i kept = _mm_andnot_si128(chosen, _mm_loadu_si128(at));
        _mm_storeu_si128(at, _mm_or_si128(kept, _mm_and_si128(chosen, Lane(l.fill[v]))));
    }
}

// Paints the whole 16-pixel stretches of a row; returns the first pixel
// it left to the plain loop.
template <int B>
__attribute__((target("ssse3"))) int PaintWordsSsse3(uint8_t* row, int width,
                                                     const uint64_t* filled, const Lanes<B>& l) {
    int x = 0;
    for (size_t k = 0; x + 64 <= width; ++k, x += 64) {
        const uint64_t f = filled[k];
        for (int g = 0; f && g < 4; ++g) {
            const unsigned mask = unsigned(f >> (16 * g)) & 0xFFFF;
            uint8_t* p = row + (x + 16 * g) * B;
            if (mask == 0xFFFF)
                std::memcpy(p, l.fill, 16 * B);
            else if (mask)
                PaintSixteen<B>(p, mask, l);
        }
    }
    return x;
}
#endif

template <int B> bool Same(const uint8_t* p, const uint8_t* target) {
    return B == 1 ? p[0] == target[0] : p[0] == target[0] && p[1] == target[1] && p[2] == target[2];
}

template <int B> class RegionPixels {
  public:
    RegionPixels(const PaintTarget& t, const uint8_t* target, const uint8_t* colour)
        : t_(t), lanes_(target, colour), vectors_(VectorsToUse()) {
        std::memcpy(target_, target, 3);
        std::memcpy(colour_, colour, 3);
    }

    uint8_t* Row(int y) const { return t_.pixels + uint64_t(t_.height - 1 - y) * t_.rowBytes; }

    // Mask row y from the pixels: the guard word, the pixels' words and
    // zeros after them.
    __attribute__((noinline)) void Build(RegionMask& m, int y) const {
        uint64_t* open = m.OpenRow(y);
        uint64_t* start = m.StartRow(y);
        const uint8_t* p = Row(y);
        const size_t pixelWords = m.words - 1;
        size_t k = 0;
        open[0] = 0;
#if ORV_REGION_X86
        if (vectors_ == FillVectors::kAvx2)
            k = MatchWordsAvx2<B>(p, t_.width, lanes_, open + 1);
        else if (vectors_ == FillVectors::kSsse3)
            k = MatchWordsSsse3<B>(p, t_.width, lanes_, open + 1);
#endif
        for (; k < pixelWords; ++k) {
            const int first = int(k) * 64;
            const int n = t_.width - first < 64 ? t_.width - first : 64;
            uint64_t w = 0;
            for (int i = 0; i < n; ++i)
                w |= uint64_t(Same<B>(p + (first + i) * B, target_)) << i;
            open[k + 1] = w;
        }
        std::memcpy(start, open, m.words * sizeof(uint64_t));
        m.built[size_t(y) + 1] = 1;
    }

    // Paints the pixels whose bits the search cleared (the start rows
    // become the rows of pixels to paint).
    void Paint(const RegionMask& m) const {
        const size_t pixelWords = m.words - 1;
        for (int y = 0; y < t_.height; ++y) {
            if (!m.built[size_t(y) + 1]) continue;
            const uint64_t* open = m.OpenRow(y) + 1;
            uint64_t* filled = m.StartRow(y) + 1;
            uint64_t any = 0;
            for (size_t k = 0; k < pixelWords; ++k)
                any |= filled[k] &= ~open[k];
            if (any) PaintRow(Row(y), filled);
        }
    }

  private:
    void PaintRow(uint8_t* row, const uint64_t* filled) const {
        int x = 0;
#if ORV_REGION_X86
        if (vectors_ != FillVectors::kPlain) x = PaintWordsSsse3<B>(row, t_.width, filled, lanes_);
#endif
        for (; x < t_.width; x += 64) {
            uint64_t f = filled[x / 64];
            while (f) {
                const int from = LowestBit(f);
                const uint64_t rest = ~(f >> from);
                const int n = rest ? LowestBit(rest) : 64 - from;
                PaintRun(row + (x + from) * B, n);
                f &= n + from < 64 ? ~uint64_t(0) << (n + from) : 0;
            }
        }
    }
    void PaintRun(uint8_t* p, int n) const {
        if (B == 1) {
            std::memset(p, colour_[0], size_t(n));
            return;
        }
        for (; n >= 16; n -= 16, p += 48)
            std::memcpy(p, lanes_.fill, 48);
        for (; n > 0; --n, p += 3) {
            p[0] = colour_[0];
            p[1] = colour_[1];
            p[2] = colour_[2];
        }
    }

    const PaintTarget& t_;
    Lanes<B> lanes_;
    FillVectors vectors_;
    uint8_t target_[3];
    uint8_t colour_[3];
};

// The lowest and highest bits of the run of set bits through bit x.
int RunLeft(const uint64_t* row, int x) {
    int k = x >> 6;
    uint64_t gaps = ~row[k] & ((uint64_t(1) << (x & 63)) - 1);
    while (!gaps)
        gaps = ~row[--k];
    return k * 64 + HighestBit(gaps) + 1;
}
int RunRight(const uint64_t* row, int x) {
    int k = x >> 6;
    uint64_t gaps = ~row[k] & (~uint64_t(0) << (x & 63));
    while (!gaps)
        gaps = ~row[++k];
    return k * 64 + LowestBit(gaps) - 1;
}
void ClearBits(uint64_t* row, int left, int right) {
    const int first = left >> 6, last = right >> 6;
    if (first == last) {
        row[first] &= ~Ones(left & 63, right & 63);
        return;
    }
    row[first] &= ~Ones(left & 63, 63);
    for (int k = first + 1; k < last; ++k)
        row[k] = 0;
    row[last] &= ~Ones(0, right & 63);
}

// The list of runs still to search. The search loop keeps its ends in
// locals that nothing else can reach: held in memory, every bit-word the
// search stores could alias them, and the loop would reload them after
// each store.
struct RunList {
    Run* bottom;
    Run* top;
    Run* limit;
};

class RunStore {
  public:
    explicit RunStore(std::vector<Run>& runs) : runs_(runs) {}
    RunList Start() {
        runs_.resize(1024);
        return {runs_.data(), runs_.data(), runs_.data() + runs_.size()};
    }
    // Doubles the room; resize throws bad_alloc when it cannot.
    __attribute__((noinline)) RunList Grow(RunList l) {
        const size_t count = size_t(l.top - l.bottom);
        runs_.resize(runs_.size() * 2);
        return {runs_.data(), runs_.data() + count, runs_.data() + runs_.size()};
    }

  private:
    std::vector<Run>& runs_;
};

// Takes every run of row y that meets bits [from, to].
__attribute__((noinline)) RunList TakeAll(RunStore& store, RunList l, uint64_t* row, int y,
                                          int from, int to) {
    for (int x = from; x <= to;) {
        const int k = x >> 6;
        uint64_t hit = row[k] & (~uint64_t(0) << (x & 63));
        if (k == to >> 6) hit &= ~uint64_t(0) >> (63 - (to & 63));
        if (!hit) {
            x = (k + 1) * 64;
            continue;
        }
        const int at = k * 64 + LowestBit(hit);
        const int left = RunLeft(row, at), right = RunRight(row, at);
        ClearBits(row, left, right);
        if (l.top == l.limit) l = store.Grow(l);
        *l.top++ = Run::Of(y, left, right);
        x = right + 2;
    }
    return l;
}

// The runs of row y, found from row y - d, that meet a reach lying within
// word k (as nearly always in a maze): the first is found with a few bit
// operations when it ends inside the word too. There is room for one more
// run on the list.
//
// Without diagonals a run of one pixel is a passage: its own row holds
// nothing open beside it, and the row behind holds the run it was found
// from, cleared. So only the pixel ahead is left to look at, and that is
// done at once: the run there (if any) goes on the list instead of the
// passage. A maze's corridors cross every other row by such passages,
// and each costs a trip through the list less.
template <int R, class Ensure>
__attribute__((always_inline)) inline RunList
TakeWithin(const RegionMask& m, RunStore& store, RunList l, Ensure& ensure, uint64_t* row, int y,
           int d, int k, uint64_t reach, int from, int to) {
    const uint64_t w = row[k], hit = w & reach;
    if (!hit) return l;
    const int at = LowestBit(hit);
    const uint64_t below = ~w & ((uint64_t(1) << at) - 1), above = ~w & (~uint64_t(0) << at);
    if (!below || !above) return TakeAll(store, l, row, y, from, to);
    const int left = HighestBit(below) + 1, right = LowestBit(above) - 1;
    const uint64_t rest = w & ~Ones(left, right);
    row[k] = rest;
    if (R == 0 && left == right) {
        const ptrdiff_t step = d * ptrdiff_t(m.words);
        uint64_t* at2 = row;
        int y2 = y;
        for (;;) {
            ensure(y2 + d);
            uint64_t* next = at2 + step;
            const uint64_t ahead = next[k];
            if (!((ahead >> left) & 1)) break;
            const uint64_t gapsBelow = ~ahead & ((uint64_t(1) << left) - 1);
            const uint64_t gapsAbove = ~ahead & (~uint64_t(0) << left);
            if (!gapsBelow || !gapsAbove) {
                l = TakeAll(store, l, next, y2 + d, k * 64 + left, k * 64 + left);
                break;
            }
            const int from2 = HighestBit(gapsBelow) + 1, to2 = LowestBit(gapsAbove) - 1;
            next[k] = ahead & ~Ones(from2, to2);
            if (from2 != to2) {
                *l.top++ = Run::Of(y2 + d, k * 64 + from2, k * 64 + to2);
                break;
            }
            at2 = next;
            y2 += d;
        }
    } else {
        *l.top++ = Run::Of(y, k * 64 + left, k * 64 + right);
    }
    if (rest & reach) return TakeAll(store, l, row, y, k * 64 + right + 2, to);
    return l;
}

template <int R, class Ensure>
void SearchRegion(const RegionMask& m, std::vector<Run>& runs, int x0, int y0, Ensure ensure) {
    RunStore store(runs);
    RunList l = store.Start();
    ensure(y0);
    l = TakeAll(store, l, m.OpenRow(y0), y0, x0 + 64, x0 + 64);
    while (l.top != l.bottom) {
        if (l.limit - l.top < 2) l = store.Grow(l);
        const Run r = *--l.top;
        const int y = r.y();
        ensure(y - 1);
        ensure(y + 1);
        const int from = r.left() - R, to = r.right() + R, k = from >> 6;
        if (k != to >> 6) {
            l = TakeAll(store, l, m.OpenRow(y - 1), y - 1, from, to);
            l = TakeAll(store, l, m.OpenRow(y + 1), y + 1, from, to);
            continue;
        }
        const uint64_t reach = Ones(from & 63, to & 63);
        l = TakeWithin<R>(m, store, l, ensure, m.OpenRow(y - 1), y - 1, -1, k, reach, from, to);
        if (l.limit == l.top) l = store.Grow(l);
        l = TakeWithin<R>(m, store, l, ensure, m.OpenRow(y + 1), y + 1, 1, k, reach, from, to);
    }
}

template <int B>
void FillRegionOf(RegionStorage& storage, const PaintTarget& t, int x, int y, const uint8_t* target,
                  const uint8_t* colour, bool diagonals) {
    const RegionPixels<B> pixels(t, target, colour);
    RegionMask mask;
    PrepareMask(storage, t.width, t.height, &mask);
    auto ensure = [&pixels, &mask](int row) {
        if (__builtin_expect(!mask.built[size_t(row) + 1], 0)) pixels.Build(mask, row);
    };
    std::vector<Run> runs;
    if (diagonals)
        SearchRegion<1>(mask, runs, x, y, ensure);
    else
        SearchRegion<0>(mask, runs, x, y, ensure);
    pixels.Paint(mask);
}

template <int B>
void FillWithStorage(const PaintTarget& t, int x, int y, const uint8_t* target,
                     const uint8_t* colour, bool diagonals) {
    std::unique_lock<std::mutex> lock(gKeptLock, std::try_to_lock);
    if (!lock.owns_lock()) {
        RegionStorage own;
        FillRegionOf<B>(own, t, x, y, target, colour, diagonals);
        return;
    }
    try {
        FillRegionOf<B>(gKept, t, x, y, target, colour, diagonals);
    } catch (...) {
        gKept = RegionStorage();
        throw;
    }
    if ((gKept.open.capacity() + gKept.start.capacity()) * sizeof(uint64_t) > kKeptBytes)
        gKept = RegionStorage();
}

} // namespace

void FillRegion(const PaintTarget& t, int x, int y, const uint8_t target[3],
                const uint8_t colour[3], bool diagonals) {
    if (t.bits == 24)
        FillWithStorage<3>(t, x, y, target, colour, diagonals);
    else
        FillWithStorage<1>(t, x, y, target, colour, diagonals);
}

void CapFillVectors(FillVectors cap) {
    gVectorCap.store(int(cap), std::memory_order_relaxed);
}

} // namespace orvlib
