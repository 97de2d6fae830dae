#include "commands/filter_core.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "pickers/pixel_paths_core.h"
#include "commands/shipped_filters.h"
#include "orv/bytes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORV_FILTER_X86 1
#endif

namespace scan {

int DecodeFilterFile(const uint8_t* bytes, size_t size, FilterMatrix* matrix) {
    int n = 0;
    for (; n < kMatrixValues && size_t(n + 1) * 4 <= size; ++n)
        matrix->v[n] = int32_t(orv::LoadLE32(bytes + size_t(n) * 4));
    return n;
}

void EncodeFilterFile(const FilterMatrix& matrix, uint8_t out[kFilterFileBytes]) {
    for (int i = 0; i < kMatrixValues; ++i)
        orv::StoreLE32(out + i * 4, uint32_t(matrix.v[i]));
}

FilterMatrix MatrixFromParts(const int32_t weights[kWeights], int32_t divisor, int32_t bias) {
    FilterMatrix m;
    std::memcpy(m.v, weights, sizeof(int32_t) * kWeights);
    m.v[kDivisorIndex] = divisor;
    m.v[kBiasIndex] = bias;
    return m;
}

namespace {

inline uint8_t Finish(int64_t sum, int64_t divisor, int64_t bias) {
    const int64_t v = sum / divisor + bias; // C++ division truncates toward zero
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A non-zero weight and where it reads: matrix row, and columns from the
// target pixel (-3..3). Zero weights are left out, so a 3x3 box in the 7x7
// matrix costs 9 products, not 49.
struct Tap {
    int row, col;
    int32_t weight;
};

int MakeTaps(const FilterMatrix& m, Tap taps[kWeights]) {
    int n = 0;
    for (int i = 0; i < kWeights; ++i)
        if (m.v[i] != 0) taps[n++] = Tap{i / 7, i % 7 - 3, m.v[i]};
    return n;
}

// Output bytes [pBegin, pEnd) of one row by the plain rule, edges included:
// the reference every faster path must equal.
void PlainBytes(const Tap* taps, int tapCount, const FilterMatrix& m, const uint8_t* const rows[7],
                uint8_t* out, int width, int pBegin, int pEnd) {
    const int64_t divisor = m.v[kDivisorIndex], bias = m.v[kBiasIndex];
    // Inside the row, tap t reads byte p - 9 from near[t] (its row moved
    // by 9 + 3 * column, which stays within a row of 7 or more pixels).
    const uint8_t* near[kWeights];
    int64_t weight[kWeights];
    for (int t = 0; t < tapCount; ++t) {
        near[t] = width >= 7 ? rows[taps[t].row] + 9 + 3 * taps[t].col : rows[taps[t].row];
        weight[t] = taps[t].weight;
    }
    for (int p = pBegin; p < pEnd; ++p) {
        const int x = p / 3, b = p - 3 * x;
        int64_t sum = 0;
        if (x >= 3 && x + 3 < width) {
            for (int t = 0; t < tapCount; ++t)
                sum += int64_t(near[t][p - 9]) * weight[t];
        } else {
            for (int t = 0; t < tapCount; ++t) {
                int c = x + taps[t].col;
                if (c < 0 || c >= width) c = x;
                sum += int64_t(rows[taps[t].row][size_t(c) * 3 + size_t(b)]) * weight[t];
            }
        }
        out[p] = Finish(sum, divisor, bias);
    }
}

// The vector paths keep sums in 32 bits and multiply 16-bit pairs. They
// are taken only when that cannot overflow: every weight fits 16 bits, the
// largest possible sum (255 times the weights' absolute sum) and the bias
// stay within 2^30, so quotient plus bias stays within 32 bits; so does the
// divisor, for the remainder's products.
bool FitsFastPath(const FilterMatrix& m) {
    int64_t absSum = 0;
    for (int i = 0; i < kWeights; ++i) {
        const int32_t w = m.v[i];
        if (w < -32768 || w > 32767) return false;
        absSum += w < 0 ? -int64_t(w) : int64_t(w);
    }
    const int64_t limit = int64_t(1) << 30;
    const int64_t bias = m.v[kBiasIndex];
    return absSum * 255 <= limit && bias <= limit && bias >= -limit && m.v[kDivisorIndex] < limit;
}

// Two non-zero taps multiplied together by one 16-bit pair instruction.
struct TapPair {
    int rowA, offA, rowB, offB;
    int32_t weights; // low half the first weight, high half the second
};

int MakePairs(const Tap* taps, int n, TapPair pairs[25]) {
    int count = 0;
    for (int t = 0; t < n; t += 2) {
        const Tap& a = taps[t];
        const Tap& b = t + 1 < n ? taps[t + 1] : a;
        const int32_t wb = t + 1 < n ? b.weight : 0;
        pairs[count++] =
            TapPair{a.row, 3 * a.col, b.row, 3 * b.col,
                    int32_t(uint32_t(uint16_t(a.weight)) | (uint32_t(uint16_t(wb)) << 16))};
    }
    return count;
}

// A tap pair placed on one output row: where its two source rows start
// for output byte 0, and its packed weights.
struct PlacedPair {
    const int16_t* a;
    const int16_t* b;
    int32_t weights;
};

#ifdef ORV_FILTER_X86
// Division of a magnitude below 2^31 by a constant through a multiply and
// a shift: with l = ceil(log2 d) and m = ceil(2^(31+l) / d), m * d exceeds
// 2^(31+l) by less than d <= 2^l, which makes floor(n * m / 2^(31+l))
// equal floor(n / d) for every n below 2^31; m stays below 2^32.
struct Reciprocal {
    uint32_t multiplier;
    int shift;
};

Reciprocal ReciprocalOf(int32_t divisor) {
    int l = 0;
    while ((int64_t(1) << l) < divisor)
        ++l;
    const uint64_t d = uint64_t(divisor);
    return Reciprocal{uint32_t(((uint64_t(1) << (31 + l)) + d - 1) / d), 31 + l};
}

// Four 32-bit sums divided, truncating toward zero: the magnitude is
// divided and its sign given back.
__attribute__((target("sse2"))) inline __m128i Divide4(__m128i sum, __m128i multiplier,
                                                       __m128i shift) {
    const __m128i sign = _mm_srai_epi32(sum, 31);
    const __m128i a = _mm_sub_epi32(_mm_xor_si128(sum, sign), sign);
    const __m128i even = _mm_srl_epi64(_mm_mul_epu32(a, multiplier), shift);
    const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(a, 32), multiplier), shift);
    const __m128i q = _mm_or_si128(even, _mm_slli_epi64(odd, 32));
    return _mm_sub_epi32(_mm_xor_si128(q, sign), sign);
}

// Interior bytes of one row from rows widened to 16 bits (a pixel's 3 bytes
// are consecutive, so a tap j columns away is 3 * (j - 3) elements away for
// every channel alike): 16 outputs at a time, each tap pair one 16-bit
// multiply-add per 4 outputs. Returns where it stopped; the caller finishes
// the rest by the plain rule.
__attribute__((target("sse2"))) int InteriorSse2(const PlacedPair* pairs, int pairCount,
                                                 int32_t divisor, int32_t bias, uint8_t* out,
                                                 int pBegin, int pEnd) {
    const Reciprocal r = ReciprocalOf(divisor);
    const __m128i multiplier = _mm_set1_epi32(int32_t(r.multiplier));
    const __m128i shift = _mm_cvtsi32_si128(r.shift);
    const __m128i biasV = _mm_set1_epi32(bias);
    int p = pBegin;
    for (; p + 16 <= pEnd; p += 16) {
        __m128i s0 = _mm_setzero_si128(), s1 = s0, s2 = s0, s3 = s0;
        for (int t = 0; t < pairCount; ++t) {
            const PlacedPair& tp = pairs[t];
            const __m128i w = _mm_set1_epi32(tp.weights);
            const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tp.a + p));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tp.b + p));
            const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tp.a + p + 8));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tp.b + p + 8));
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(a0, b0), w));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(a0, b0), w));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi16(a1, b1), w));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi16(a1, b1), w));
        }
        if (divisor != 1) {
            s0 = Divide4(s0, multiplier, shift);
            s1 = Divide4(s1, multiplier, shift);
            s2 = Divide4(s2, multiplier, shift);
            s3 = Divide4(s3, multiplier, shift);
        }
        // Saturating packs clamp to 0..255 exactly: out-of-range values
        // keep their sign through the 16-bit step.
        const __m128i lo = _mm_packs_epi32(_mm_add_epi32(s0, biasV), _mm_add_epi32(s1, biasV));
        const __m128i hi = _mm_packs_epi32(_mm_add_epi32(s2, biasV), _mm_add_epi32(s3, biasV));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), _mm_packus_epi16(lo, hi));
    }
    return p;
}

__attribute__((target("sse2"))) void WidenRow(const uint8_t* s, int16_t* d, size_t n) {
    size_t i = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_unpackhi_epi8(v, zero));
    }
    for (; i < n; ++i)
        d[i] = int16_t(s[i]);
}

// Eight 32-bit sums divided by the divisor, truncating toward zero. The
// quotient of the magnitude is estimated through a double multiply (never
// more than one off) and put right with the integer remainder; the sign is
// then given back. The fast path keeps the divisor below 2^30, so the
// products stay in 32 bits.
__attribute__((target("avx2"))) inline __m256i Divide8(__m256i sum, __m256i divisor,
                                                       __m256d inverse) {
    const __m256i a = _mm256_abs_epi32(sum);
    const __m128i q0 =
        _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(a)), inverse));
    const __m128i q1 = _mm256_cvttpd_epi32(
        _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(a, 1)), inverse));
    __m256i q = _mm256_set_m128i(q1, q0);
    const __m256i r = _mm256_sub_epi32(a, _mm256_mullo_epi32(q, divisor));
    // r < 0: one too many; r >= divisor: one too few (compares give -1).
    q = _mm256_add_epi32(q, _mm256_cmpgt_epi32(_mm256_setzero_si256(), r));
    q = _mm256_sub_epi32(q, _mm256_cmpgt_epi32(r, _mm256_sub_epi32(divisor, _mm256_set1_epi32(1))));
    return _mm256_sign_epi32(q, sum);
}

// The 32-bit sums of 16 outputs (lo: outputs 0-3 and 8-11, hi: 4-7 and
// 12-15, as the 16-bit unpacks leave them) divided, biased, clamped and
// stored in order.
__attribute__((target("avx2"))) inline void Store16(__m256i lo, __m256i hi, int32_t divisor,
                                                    __m256i biasV, __m256i divisorV,
                                                    __m256d inverse, uint8_t* out) {
    if (divisor != 1) {
        lo = Divide8(lo, divisorV, inverse);
        hi = Divide8(hi, divisorV, inverse);
    }
    lo = _mm256_add_epi32(lo, biasV);
    hi = _mm256_add_epi32(hi, biasV);
    const __m256i words = _mm256_packs_epi32(lo, hi);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const __m256i ordered = _mm256_permute4x64_epi64(bytes, 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(ordered));
}

// As InteriorSse2 with 256-bit registers: 32 outputs at a time, then 16.
__attribute__((target("avx2"))) int InteriorAvx2(const PlacedPair* pairs, int pairCount,
                                                 int32_t divisor, int32_t bias, uint8_t* out,
                                                 int pBegin, int pEnd) {
    const __m256d inverse = _mm256_set1_pd(1.0 / double(divisor));
    const __m256i divisorV = _mm256_set1_epi32(divisor);
    const __m256i biasV = _mm256_set1_epi32(bias);
    int p = pBegin;
    for (; p + 32 <= pEnd; p += 32) {
        __m256i lo0 = _mm256_setzero_si256(), hi0 = lo0, lo1 = lo0, hi1 = lo0;
        for (int t = 0; t < pairCount; ++t) {
            const PlacedPair& tp = pairs[t];
            const __m256i w = _mm256_set1_epi32(tp.weights);
            const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tp.a + p));
            const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tp.b + p));
            const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tp.a + p + 16));
            const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tp.b + p + 16));
            lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, b0), w));
            hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, b0), w));
            lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, b1), w));
            hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, b1), w));
        }
        Store16(lo0, hi0, divisor, biasV, divisorV, inverse, out + p);
        Store16(lo1, hi1, divisor, biasV, divisorV, inverse, out + p + 16);
    }
    for (; p + 16 <= pEnd; p += 16) {
        __m256i lo = _mm256_setzero_si256(), hi = lo;
        for (int t = 0; t < pairCount; ++t) {
            const PlacedPair& tp = pairs[t];
            const __m256i w = _mm256_set1_epi32(tp.weights);
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tp.a + p));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tp.b + p));
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w));
        }
        Store16(lo, hi, divisor, biasV, divisorV, inverse, out + p);
    }
    return p;
}
#endif

struct RowJob {
    const FilterMatrix* m;
    const uint8_t* src;
    uint8_t* dst;
    int width, height;
    size_t stride;
    int y0, y1;
};

// Widened copies of the source rows a band of output rows needs: eight
// slots, since the rows one output row reads lie within seven consecutive
// rows (or are its own).
struct WideRows {
    std::vector<int16_t> data;
    int rowOf[8];
    size_t length;

    bool init(size_t n) {
        length = n;
        for (int& r : rowOf)
            r = -1;
        try {
            data.resize(n * 8);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    const int16_t* get(const uint8_t* src, size_t stride, int row) {
        int16_t* slot = data.data() + size_t(row & 7) * length;
        if (rowOf[row & 7] != row) {
#ifdef ORV_FILTER_X86
            WidenRow(src + size_t(row) * stride, slot, length);
#endif
            rowOf[row & 7] = row;
        }
        return slot;
    }
};

void RunRows(const RowJob& job) {
    const FilterMatrix& m = *job.m;
    const int rowBytes = job.width * 3;
    // The vector loops read 9 bytes either side of their 16 outputs.
    const int interiorBegin = 9, interiorEnd = rowBytes - 9;
    Tap taps[kWeights];
    const int tapCount = MakeTaps(m, taps);
    const PixelPath path = BestPixelPath();
    bool fast = false;
    TapPair pairs[25];
    int pairCount = 0;
    WideRows wide;
#ifdef ORV_FILTER_X86
    fast = interiorEnd - interiorBegin >= 16 && path >= PixelPath::Sse2 && FitsFastPath(m) &&
           wide.init(size_t(rowBytes));
    if (fast) pairCount = MakePairs(taps, tapCount, pairs);
#endif
    for (int y = job.y0; y < job.y1; ++y) {
        const uint8_t* rows[7];
        int rowIndex[7];
        for (int k = 0; k < 7; ++k) {
            int r = y - 3 + k;
            if (r < 0 || r >= job.height) r = y;
            rowIndex[k] = r;
            rows[k] = job.src + size_t(r) * job.stride;
        }
        uint8_t* out = job.dst + size_t(y) * job.stride;
        if (!fast) {
            PlainBytes(taps, tapCount, m, rows, out, job.width, 0, rowBytes);
            continue;
        }
#ifdef ORV_FILTER_X86
        const int16_t* wideRows[7];
        for (int k = 0; k < 7; ++k)
            wideRows[k] = wide.get(job.src, job.stride, rowIndex[k]);
        PlacedPair placed[25];
        for (int t = 0; t < pairCount; ++t)
            placed[t] = PlacedPair{wideRows[pairs[t].rowA] + pairs[t].offA,
                                   wideRows[pairs[t].rowB] + pairs[t].offB, pairs[t].weights};
        PlainBytes(taps, tapCount, m, rows, out, job.width, 0, interiorBegin);
        const int32_t divisor = m.v[kDivisorIndex], bias = m.v[kBiasIndex];
        const int stop =
            path >= PixelPath::Avx2
                ? InteriorAvx2(placed, pairCount, divisor, bias, out, interiorBegin, interiorEnd)
                : InteriorSse2(placed, pairCount, divisor, bias, out, interiorBegin, interiorEnd);
        PlainBytes(taps, tapCount, m, rows, out, job.width, stop, rowBytes);
#endif
    }
}

} // namespace

bool Convolve24(const FilterMatrix& matrix, const uint8_t* src, uint8_t* dst, int width, int height,
                size_t stride, int threads) {
    if (matrix.v[kDivisorIndex] < 1 || !src || !dst || width <= 0 || height <= 0) return false;
    if (uint64_t(width) * 3 > stride) return false;
    RowJob job{&matrix, src, dst, width, height, stride, 0, height};
    // A band per thread; each writes only its own rows and reads the shared
    // source, so the split cannot change a pixel.
    if (threads > 1 && height >= 64) {
        if (threads > 8) threads = 8;
        std::vector<std::thread> workers;
        int started = 1;
        try {
            workers.reserve(size_t(threads - 1));
            for (int t = 1; t < threads; ++t) {
                RowJob part = job;
                part.y0 = int(int64_t(height) * t / threads);
                part.y1 = int(int64_t(height) * (t + 1) / threads);
                workers.emplace_back(RunRows, part);
                ++started;
            }
        } catch (...) {
            // A thread that could not start leaves its band to this one.
        }
        RowJob mine = job;
        mine.y1 = int(int64_t(height) / threads);
        RunRows(mine);
        for (std::thread& w : workers)
            w.join();
        if (started < threads) {
            RowJob rest = job;
            rest.y0 = int(int64_t(height) * started / threads);
            RunRows(rest);
        }
        return true;
    }
    RunRows(job);
    return true;
}

bool IsSafeFilterName(const char* name) {
    if (!name || !*name) return false;
    const size_t n = std::strlen(name);
    if (n > 200) return false; // leaves room for the folder in a 260-byte path
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 32 || std::strchr("\\/:*?\"<>|", c)) return false;
    }
    // Windows drops trailing dots and spaces, so "a." would be "a" and "."
    // and ".." would name folders.
    if (name[n - 1] == '.' || name[n - 1] == ' ') return false;
    // Device names stay devices whatever the extension ("nul.flt").
    char stem[8] = {0};
    size_t s = 0;
    while (s < n && name[s] != '.' && s < sizeof stem - 1) {
        char c = name[s];
        stem[s++] = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    if (s < n && name[s] != '.') return true; // a longer stem is no device
    stem[s] = 0;
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* d : kDevices)
        if (std::strcmp(stem, d) == 0) return false;
    if (s == 4 && (std::strncmp(stem, "COM", 3) == 0 || std::strncmp(stem, "LPT", 3) == 0) &&
        stem[3] >= '0' && stem[3] <= '9')
        return false;
    return true;
}

namespace {
bool Join(char* out, size_t size, const char* a, const char* b, const char* c) {
    if (!out || size == 0) return false;
    const int n = std::snprintf(out, size, "%s%s%s", a, b, c);
    if (n < 0 || size_t(n) >= size) {
        out[0] = 0;
        return false;
    }
    return true;
}
} // namespace

bool FilterPath(const char* programDirectory, const char* name, char* out, size_t size) {
    char folder[300];
    if (!Join(folder, sizeof folder, programDirectory, "\\Filters\\", name)) {
        if (out && size) out[0] = 0;
        return false;
    }
    return Join(out, size, folder, ".flt", "");
}

bool FilterPattern(const char* programDirectory, char* out, size_t size) {
    return Join(out, size, programDirectory, "\\Filters\\", "*.flt");
}

const char* ShippedFilterName(int command) {
    for (const ShippedFilter& f : kShippedFilters)
        if (f.command == command) return f.name;
    return nullptr;
}

} // namespace scan
