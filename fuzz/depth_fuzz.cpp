// Depth conversion and palette building on hostile info blocks: the input
// is a 1064-byte info block (header and colour table, padded with zeros when
// short) followed by pixel bytes. Every header is given a pixel buffer of
// the size it claims (when that is small enough to keep the fuzzer fast),
// so the cores are held to their own size checks and nothing else.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "depthcore.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"
#include "palettecore.h"

namespace {

constexpr uint64_t kMaxFuzzPixels = uint64_t(1) << 20;

// A buffer of the size the header claims at `bits`, filled from the input.
std::vector<uint8_t> PixelsFor(const orv::DibHeader& h, int bits, const uint8_t* data,
                               size_t size) {
    uint64_t bytes;
    if (!orv::ImageBytes(h.biWidth, h.biHeight, bits, &bytes) || bytes > kMaxFuzzPixels) return {};
    std::vector<uint8_t> buf(size_t(bytes) + orv::kPixelSlack);
    std::memcpy(buf.data(), data, size < bytes ? size : size_t(bytes));
    return buf;
}

// Whether the header's size at `bits` is one the cores accept, so that a
// refusal can be told from a fault.
bool Accepted(const orv::DibHeader& h, int bits) {
    uint64_t bytes;
    return orv::ImageBytes(h.biWidth, h.biHeight, bits, &bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::InfoBlock info{};
    std::memcpy(&info, data, size < sizeof info ? size : sizeof info);
    const uint8_t* rest = size > sizeof info ? data + sizeof info : data;
    const size_t restSize = size > sizeof info ? size - sizeof info : 0;
    const orv::InfoBlock original = info;

    // Palettes from the image, at the depth the header claims.
    std::vector<uint8_t> claimed = PixelsFor(info.h, info.h.biBitCount, rest, restSize);
    uint8_t dummy[8] = {};
    orv::PalEntry pal[256];
    uint32_t count = 0;
    const bool readsPixels = info.h.biBitCount > 8;
    if (!readsPixels || !claimed.empty() || !Accepted(info.h, info.h.biBitCount))
        orvlib::BuildImagePalette(reinterpret_cast<const uint8_t*>(&info), sizeof info,
                                  claimed.empty() ? dummy : claimed.data(), 0, pal, &count);
    if (count > 256) std::abort();

    // Every repacking pair, without and with commit.
    static const int pairs[][2] = {{1, 8}, {4, 8}, {8, 1}, {8, 4}, {8, 24}};
    for (const auto& p : pairs) {
        std::vector<uint8_t> src = PixelsFor(original.h, p[0], rest, restSize);
        if (src.empty() && Accepted(original.h, p[0])) continue; // too big to fuzz quickly
        info = original;
        uint8_t* out =
            orvlib::ChangeBitsCore(info, src.empty() ? dummy : src.data(), p[0], p[1], false);
        if (out) {
            uint64_t bytes;
            if (!orv::ImageBytes(info.h.biWidth, info.h.biHeight, p[1], &bytes)) std::abort();
            orv::PixFree(out, bytes);
        }
    }

    // The in-place reductions and the widening work on 8-bit buffers.
    std::vector<uint8_t> eight = PixelsFor(original.h, 8, rest, restSize);
    if (!eight.empty() || !Accepted(original.h, 8)) {
        uint8_t* px = eight.empty() ? dummy : eight.data();
        orv::InfoBlock as8 = original;
        as8.h.biBitCount = 8;
        info = as8;
        orvlib::TwoColourCore(info, px, int(original.h.biXPelsPerMeter), {});
        info = as8;
        orv::PalEntry sixteen[16];
        if (orvlib::SixteenColourCore(info, px, int(original.h.biYPelsPerMeter % 20),
                                      int(original.h.biClrImportant), {}, sixteen)) {
            const uint64_t stride = orv::RowBytes64(info.h.biWidth, 8);
            for (int64_t y = 0; y < info.h.biHeight; ++y)
                for (int64_t x = 0; x < info.h.biWidth; ++x)
                    if (px[uint64_t(y) * stride + uint64_t(x)] > 15) std::abort();
        }
        info = as8;
        if (uint8_t* deep = orvlib::To24Core(info, px, {})) orv::PixFree(deep, info.h.biSizeImage);
    }

    // The tolerance palette on 24-bit pictures.
    std::vector<uint8_t> deep = PixelsFor(original.h, 24, rest, restSize);
    if (!deep.empty() || !Accepted(original.h, 24)) {
        info = original;
        info.h.biBitCount = 24;
        int passes = 0;
        orvlib::TriplePalette(info, deep.empty() ? dummy : deep.data(), {}, pal, &passes);
    }
    return 0;
}
