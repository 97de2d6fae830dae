/*
 * Chooses, applies and undoes PNG's five row filters, which replace each byte by its difference,
 * modulo 256, from a prediction made of its left, upper and upper-left neighbours. FilterRow goes
 * from pixels to file bytes: it can try all five filters, and puts the chosen type in front of the
 * row. UnfilterRow and UnfilterRgbToBgr go back, so rows must be undone top to bottom, each given
 * the finished row above as prev. With SSE2 the work is done in vectors and must give the same
 * bytes as the scalar code.
 */
#include "png_filter.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define ORV_PNG_SSE2 1
#endif

namespace orvcodec {

namespace {

// The values are the type bytes stored in the file and also index the sums in FilterRow, so their
// order is fixed.
enum { kNone, kSub, kUp, kAverage, kPaeth };

// With p = a + b - c, the three distances are |p - a|, |p - b| and |p - c|, with p cancelled out.
// For a = 10, b = 20, c = 12 they are 8, 2 and 6, so b is chosen. Ties go to a, then b; encoder
// and decoder must agree on this.
inline int PaethPredict(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Reads bpp bytes before both rows even for the first pixel, so the caller must provide that
// margin, zeroed to match the decoders, which take missing left neighbours as 0. The cast wraps: 5
// - 250 gives 11, and 250 + 11 wraps back to 5.
inline uint8_t Residual(int type, const uint8_t* cur, const uint8_t* prev, size_t i, int bpp) {
    const uint8_t* here = cur + i;
    const uint8_t* above = prev + i;
    const int x = here[0], a = here[-bpp], b = above[0], c = above[-bpp];
    switch (type) {
    case kSub:
        return uint8_t(x - a);
    case kUp:
        return uint8_t(x - b);
    case kAverage:
        return uint8_t(x - ((a + b) >> 1));
    case kPaeth:
        return uint8_t(x - PaethPredict(a, b, c));
    default:
        return uint8_t(x);
    }
}

// Magnitude of a byte read as a signed value.
inline unsigned Magnitude(uint8_t v) {
    return v < 128 ? v : 256u - v;
}

#ifdef ORV_PNG_SSE2
inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline __m128i Abs16(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

// The Paeth predictor of 8 samples held in 16-bit lanes.
inline __m128i Paeth16(__m128i a, __m128i b, __m128i c) {
    // Samples are 0 to 255, so the differences and their sum stay within 510 and fit signed 16-bit
    // lanes.
    const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
    const __m128i pa = Abs16(bc), pb = Abs16(ac), pc = Abs16(_mm_add_epi16(bc, ac));
    // The negation of the scalar test pa <= pb && pa <= pc, so ties still fall to a, and below to
    // b.
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i useC = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_and_si128(useC, c), _mm_andnot_si128(useC, b));
    return _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
}

inline __m128i PaethPredict16(__m128i a, __m128i b, __m128i c) {
    const __m128i z = _mm_setzero_si128();
    const __m128i lo =
        Paeth16(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z), _mm_unpacklo_epi8(c, z));
    const __m128i hi =
        Paeth16(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z), _mm_unpackhi_epi8(c, z));
    // Each lane is one of the input bytes, so the saturating pack changes nothing.
    return _mm_packus_epi16(lo, hi);
}

// Rounded-down mean of two byte vectors.
inline __m128i Average(__m128i a, __m128i b) {
    // _mm_avg_epu8 rounds up, so 1 is taken off where the sum is odd: 3 and 6 average to 5, their
    // low bits differ, and the result is 4, as (3 + 6) >> 1 gives.
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

inline __m128i MagnitudeSum(__m128i r) {
    // The unsigned minimum of r and -r is the same as Magnitude: 250 becomes 6, and 128 stays 128.
    const __m128i m = _mm_min_epu8(r, _mm_sub_epi8(_mm_setzero_si128(), r));
    return _mm_sad_epu8(m, _mm_setzero_si128());
}

inline uint64_t Total(__m128i s) {
    // Only the low 32 bits of each half are read, as a signed int, so a half must stay below 2^31.
    // A 16-byte block adds at most 8 * 128 = 1024 to it.
    return uint64_t(_mm_cvtsi128_si32(s)) + uint64_t(_mm_cvtsi128_si32(_mm_srli_si128(s, 8)));
}

// All neighbours come from unfiltered rows, so 16 bytes can be done at once even when the left
// pixel lies within the same block.
inline __m128i ResidualBlock(int type, const uint8_t* cur, const uint8_t* prev, size_t i, int bpp) {
    const __m128i x = Load(cur + i);
    switch (type) {
    case kSub:
        return _mm_sub_epi8(x, Load(cur + i - size_t(bpp)));
    case kUp:
        return _mm_sub_epi8(x, Load(prev + i));
    case kAverage:
        return _mm_sub_epi8(x, Average(Load(cur + i - size_t(bpp)), Load(prev + i)));
    case kPaeth:
        return _mm_sub_epi8(x, PaethPredict16(Load(cur + i - size_t(bpp)), Load(prev + i),
                                              Load(prev + i - size_t(bpp))));
    default:
        return x;
    }
}
#endif

} // namespace

void FilterRow(const uint8_t* cur, const uint8_t* prev, size_t rowBytes, int bpp, bool adaptive,
               uint8_t* out) {
    // Without adaptive the row is stored unfiltered, behind type byte 0.
    int best = kNone;
    if (adaptive) {
        uint64_t sums[5] = {};
        size_t i = 0;
#ifdef ORV_PNG_SSE2
        __m128i acc[5] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                          _mm_setzero_si128(), _mm_setzero_si128()};
        for (; i + 16 <= rowBytes; i += 16) {
            const __m128i x = Load(cur + i), a = Load(cur + i - size_t(bpp));
            const __m128i b = Load(prev + i), c = Load(prev + i - size_t(bpp));
            acc[kNone] = _mm_add_epi64(acc[kNone], MagnitudeSum(x));
            acc[kSub] = _mm_add_epi64(acc[kSub], MagnitudeSum(_mm_sub_epi8(x, a)));
            acc[kUp] = _mm_add_epi64(acc[kUp], MagnitudeSum(_mm_sub_epi8(x, b)));
            acc[kAverage] =
                _mm_add_epi64(acc[kAverage], MagnitudeSum(_mm_sub_epi8(x, Average(a, b))));
            acc[kPaeth] =
                _mm_add_epi64(acc[kPaeth], MagnitudeSum(_mm_sub_epi8(x, PaethPredict16(a, b, c))));
        }
        for (int t = 0; t < 5; ++t)
            sums[t] = Total(acc[t]);
#endif
        for (; i < rowBytes; ++i)
            for (int t = 0; t < 5; ++t)
                sums[t] += Magnitude(Residual(t, cur, prev, i, bpp));
        // The smallest sum of magnitudes is taken as the sign of the row that will compress best.
        // The strict comparison leaves ties to the lower type.
        for (int t = 1; t < 5; ++t)
            if (sums[t] < sums[best]) best = t;
    }
    // out must hold rowBytes + 1 bytes and not overlap cur, which is still read as the left
    // neighbour.
    out[0] = uint8_t(best);
    uint8_t* o = out + 1;
    size_t i = 0;
#ifdef ORV_PNG_SSE2
    for (; i + 16 <= rowBytes; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), ResidualBlock(best, cur, prev, i, bpp));
#endif
    for (; i < rowBytes; ++i)
        o[i] = Residual(best, cur, prev, i, bpp);
}

namespace {

#ifdef ORV_PNG_SSE2
inline __m128i Load4(const uint8_t* p) {
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

// Paeth undone a pixel at a time (each pixel's prediction needs the one
// before it), the channels side by side in 16-bit lanes. Reads up to one byte
// past a 3-byte pixel: the row buffers have their margins.
void UnpaethVector(const uint8_t* in, const uint8_t* prev, size_t rowBytes, int bpp, uint8_t* cur) {
    const __m128i z = _mm_setzero_si128();
    __m128i a = z, c = z;
    // rowBytes must be a multiple of bpp, since whole pixels are written.
    for (size_t i = 0; i < rowBytes; i += size_t(bpp)) {
        const __m128i b = _mm_unpacklo_epi8(Load4(prev + i), z);
        const __m128i x = _mm_unpacklo_epi8(Load4(in + i), z);
        // The mask makes the sum wrap; without it the pack would saturate, turning 200 + 100 into
        // 255 instead of 44.
        const __m128i d = _mm_and_si128(_mm_add_epi16(x, Paeth16(a, b, c)), _mm_set1_epi16(0xFF));
        const int v = _mm_cvtsi128_si32(_mm_packus_epi16(d, d));
        // For 3-byte pixels the fourth lane holds a stray byte; lanes never mix, and it is not
        // stored.
        std::memcpy(cur + i, &v, size_t(bpp));
        a = d;
        c = b;
    }
}
#endif

} // namespace

namespace {

#ifdef ORV_PNG_SSE2
// A pixel at a time, its channels side by side in 16-bit lanes, the file's
// red and blue lanes swapped on the way in. Reads one byte past each pixel
// (the row buffers have their margins, the picture its slack).
template <int kType>
void UnfilterRgbPixels(const uint8_t* in, const uint8_t* prev, size_t width, uint8_t* out) {
    const __m128i z = _mm_setzero_si128(), low = _mm_set1_epi16(0xFF);
    __m128i a = z, c = z;
    for (size_t x = 0; x < width; ++x, in += 3, prev += 3, out += 3) {
        // 0xC6 swaps lanes 0 and 2 and keeps 1 and 3. Only the input needs this: prev is an
        // earlier output row, already blue first.
        const __m128i v = _mm_shufflelo_epi16(_mm_unpacklo_epi8(Load4(in), z), 0xC6);
        const __m128i b = _mm_unpacklo_epi8(Load4(prev), z);
        __m128i p = z;
        if (kType == kSub) p = a;
        if (kType == kUp) p = b;
        if (kType == kAverage) p = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
        if (kType == kPaeth) p = Paeth16(a, b, c);
        const __m128i d = _mm_and_si128(_mm_add_epi16(v, p), low);
        const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(d, d));
        std::memcpy(out, &bytes, 3);
        a = d;
        c = b;
    }
}
#endif

} // namespace

// in starts at the type byte, unlike in UnfilterRow, where the type is passed separately. For the
// top row prev must be all zeros. An unknown type returns false with out untouched.
bool UnfilterRgbToBgr(const uint8_t* in, const uint8_t* prev, size_t width, uint8_t* out) {
    const int type = in[0];
    ++in;
#ifdef ORV_PNG_SSE2
    switch (type) {
    case kNone:
        UnfilterRgbPixels<kNone>(in, prev, width, out);
        return true;
    case kSub:
        UnfilterRgbPixels<kSub>(in, prev, width, out);
        return true;
    case kUp:
        UnfilterRgbPixels<kUp>(in, prev, width, out);
        return true;
    case kAverage:
        UnfilterRgbPixels<kAverage>(in, prev, width, out);
        return true;
    case kPaeth:
        UnfilterRgbPixels<kPaeth>(in, prev, width, out);
        return true;
    default:
        return false;
    }
#else
    if (type > kPaeth) return false;
    int a[3] = {}, c[3] = {};
    for (size_t x = 0; x < width; ++x, in += 3, prev += 3, out += 3)
        for (int k = 0; k < 3; ++k) {
            // Output channel k comes from file channel 2 - k, while prev, a and c are already in
            // output order.
            const int b = prev[k], v = in[2 - k];
            const int p = type == kSub       ? a[k]
                          : type == kUp      ? b
                          : type == kAverage ? (a[k] + b) >> 1
                          : type == kPaeth   ? PaethPredict(a[k], b, c[k])
                                             : 0;
            out[k] = uint8_t(v + p);
            a[k] = out[k];
            c[k] = b;
        }
    return true;
#endif
}

bool UnfilterRow(int type, const uint8_t* in, const uint8_t* prev, size_t rowBytes, int bpp,
                 uint8_t* cur) {
    const size_t n = size_t(bpp);
    switch (type) {
    case kNone:
        std::memcpy(cur, in, rowBytes);
        return true;
    case kSub:
        // Runs forward a byte at a time because each result feeds the one n bytes later; the first
        // n bytes have no left neighbour and add 0.
        for (size_t i = 0; i < rowBytes; ++i)
            cur[i] = uint8_t(in[i] + (i >= n ? cur[i - n] : 0));
        return true;
    case kUp:
        for (size_t i = 0; i < rowBytes; ++i)
            cur[i] = uint8_t(in[i] + prev[i]);
        return true;
    case kAverage:
        // The sum is formed in int, so its ninth bit survives until the shift.
        for (size_t i = 0; i < rowBytes; ++i)
            cur[i] = uint8_t(in[i] + (((i >= n ? cur[i - n] : 0) + prev[i]) >> 1));
        return true;
    case kPaeth:
#ifdef ORV_PNG_SSE2
        if (bpp == 3 || bpp == 4) {
            UnpaethVector(in, prev, rowBytes, bpp, cur);
            return true;
        }
#endif
        for (size_t i = 0; i < rowBytes; ++i) {
            const int a = i >= n ? cur[i - n] : 0, c = i >= n ? prev[i - n] : 0;
            cur[i] = uint8_t(in[i] + PaethPredict(a, prev[i], c));
        }
        return true;
    default:
        return false;
    }
}

} // namespace orvcodec
