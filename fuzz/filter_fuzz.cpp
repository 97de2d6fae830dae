// Feeds arbitrary bytes to the filter file reader, then filters a small
// picture with the matrix it read. A short file changes only the values it
// holds; a matrix that cannot run (divisor below 1) is refused and leaves
// the pixels alone; any other matrix gives the plain rule's bytes on every
// processor path, with one thread or two.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "commands/filter_core.h"
#include "pickers/pixel_paths_core.h"

namespace {

// Wide enough for both vector loops and a plain tail; the taller picture
// is split between two threads.
constexpr int kWidth = 17, kHeight = 9, kTallHeight = 64;
constexpr size_t kStride = (size_t(kWidth) * 3 + 3) / 4 * 4;

std::vector<uint8_t> Picture(int height) {
    std::vector<uint8_t> p(kStride * size_t(height));
    uint32_t s = 2463534242u;
    for (size_t i = 0; i < p.size(); ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Runs of black and white reach the largest sums of both signs.
        p[i] = (i / 97) % 4 == 0 ? 255 : (i / 97) % 4 == 1 ? 0 : uint8_t(s);
    }
    return p;
}

// The rule as plainly as it can be written.
std::vector<uint8_t> Model(const scan::FilterMatrix& m, const std::vector<uint8_t>& src) {
    std::vector<uint8_t> out(src.size(), 0xAB);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int b = 0; b < 3; ++b) {
                int64_t sum = 0;
                for (int k = 0; k < 7; ++k)
                    for (int j = 0; j < 7; ++j) {
                        int r = y - 3 + k, c = x - 3 + j;
                        if (r < 0 || r >= kHeight) r = y;
                        if (c < 0 || c >= kWidth) c = x;
                        sum += int64_t(src[size_t(r) * kStride + size_t(c) * 3 + size_t(b)]) *
                               m.v[7 * k + j];
                    }
                const int64_t v = sum / m.v[scan::kDivisorIndex] + m.v[scan::kBiasIndex];
                out[size_t(y) * kStride + size_t(x) * 3 + size_t(b)] = uint8_t(v < 0     ? 0
                                                                               : v > 255 ? 255
                                                                                         : v);
            }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scan::FilterMatrix before;
    for (int i = 0; i < scan::kMatrixValues; ++i)
        before.v[i] = i == scan::kDivisorIndex ? 7 : (i * 37) % 11 - 5;
    scan::FilterMatrix m = before;
    const int n = scan::DecodeFilterFile(data, size, &m);
    const int whole = size / 4 > size_t(scan::kMatrixValues) ? scan::kMatrixValues : int(size / 4);
    if (n != whole) std::abort();
    for (int i = n; i < scan::kMatrixValues; ++i)
        if (m.v[i] != before.v[i]) std::abort();
    uint8_t again[scan::kFilterFileBytes];
    scan::EncodeFilterFile(m, again);
    if (n == scan::kMatrixValues && std::memcmp(again, data, sizeof again) != 0) std::abort();

    const std::vector<uint8_t> src = Picture(kHeight);
    const bool runs = m.v[scan::kDivisorIndex] >= 1;
    const std::vector<uint8_t> want = runs ? Model(m, src) : std::vector<uint8_t>(src.size(), 0xAB);
    const scan::PixelPath paths[] = {scan::PixelPath::Plain, scan::PixelPath::Sse2,
                                     scan::PixelPath::Avx2};
    for (scan::PixelPath path : paths) {
        scan::CapPixelPath(path);
        std::vector<uint8_t> dst(src.size(), 0xAB);
        if (scan::Convolve24(m, src.data(), dst.data(), kWidth, kHeight, kStride, 1) != runs)
            std::abort();
        if (dst != want) std::abort();
    }
    // Two threads give what one gives.
    const std::vector<uint8_t> tall = Picture(kTallHeight);
    std::vector<uint8_t> one(tall.size(), 0xAB), two(tall.size(), 0xAB);
    if (scan::Convolve24(m, tall.data(), one.data(), kWidth, kTallHeight, kStride, 1) != runs ||
        scan::Convolve24(m, tall.data(), two.data(), kWidth, kTallHeight, kStride, 2) != runs ||
        one != two)
        std::abort();
    return 0;
}
