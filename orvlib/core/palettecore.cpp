/*
 * Derives 256-colour palettes from image pixels or a stored colour table, and copies palettes back
 * into colour tables. The ranking path checks the image size, counts pixels by 5-6-5 key in a
 * histogram, then sorts the counts and widens the leading keys to 8-bit channels; 16-bit and
 * 32-bit pixels first pass through reduced channel masks. A separate path scans 24-bit rows for
 * distinct colours and rescans with a wider tolerance until fewer than 256 are listed. No state
 * outlives a call; results go to the caller's arrays.
 */
#include "palettecore.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "orv/bytes.h"
#include "orv/imagesize.h"

namespace orvlib {

void Palette332(orv::PalEntry out[256]) {
    for (int i = 0; i < 256; ++i)
        out[i] = {uint8_t((i % 8) * 32), uint8_t(((i / 8) % 8) * 32), uint8_t((i / 64) * 64), 0};
}

// The mask must be nonzero, or the loop would never end; both callers deal with zero first.
static int LowestSetBit(uint32_t m) {
    int n = 0;
    while (!(m & 1u)) {
        m >>= 1;
        ++n;
    }
    return n;
}

static int SetBits(uint32_t m) {
    int n = 0;
    for (; m; m &= m - 1)
        ++n;
    return n;
}

bool MaskIsContiguous(uint32_t mask) {
    if (mask == 0) return true;
    uint32_t run = mask >> LowestSetBit(mask);
    // Adding 1 to a solid run carries past its top bit: 0b0111 & 0b1000 is 0, while a gap as in
    // 0b101 & 0b110 leaves 0b100. A full 32-bit run wraps to 0 and passes too.
    return (run & (run + 1)) == 0;
}

ChannelMask ReduceMask(uint32_t mask) {
    ChannelMask m;
    // A zero mask has no lowest bit to find: the channel is simply 0.
    if (mask == 0) return m;
    // Drops the lowest set bits, the least significant ones, until eight remain: 0x3FF00000
    // becomes 0x3FC00000, giving shift 22 and bits 8.
    while (SetBits(mask) > 8)
        mask &= mask - 1;
    m.mask = mask;
    m.shift = LowestSetBit(mask);
    m.bits = SetBits(mask);
    return m;
}

namespace {

// Counts per 5-6-5 colour, saturating at 65535 like the 16-bit buckets the
// ranking was designed around, so very large single-colour areas do not
// outrank each other by more than that.
struct Histogram {
    // The trailing () zeroes the counts. Allocation failure gives null instead of throwing, so
    // check ok() before add().
    std::unique_ptr<uint16_t[]> counts{new (std::nothrow) uint16_t[65536]()};
    bool ok() const { return counts != nullptr; }
    void add(uint16_t key) {
        uint16_t& c = counts[key];
        if (c != 0xFFFF) ++c;
    }
};

void AddRows24(Histogram& hist, const uint8_t* pixels, int64_t width, int64_t height) {
    uint64_t stride = orv::RowBytes64(width, 24);
    for (int64_t y = 0; y < height; ++y) {
        // Each row starts from the stride, so padding bytes are not counted as pixels. The caller
        // must have validated the dimensions.
        const uint8_t* p = pixels + stride * uint64_t(y);
        for (int64_t x = 0; x < width; ++x, p += 3)
            hist.add(Key565(p[2], p[1], p[0]));
    }
}

void RankHistogram(const Histogram& hist, orv::PalEntry out[256]) {
    // Storing the key inverted makes one descending sort put equal counts in ascending key order:
    // with count 2, key 3 gives 0x2FFFC and sorts ahead of key 5 with 0x2FFFA.
    std::vector<uint32_t> used; // count << 16 | (65535 - key): one sort key
    used.reserve(4096);
    for (uint32_t k = 0; k < 65536; ++k)
        if (hist.counts[k]) used.push_back((uint32_t(hist.counts[k]) << 16) | (65535u - k));
    size_t take = std::min<size_t>(used.size(), 256);
    std::partial_sort(used.begin(), used.begin() + take, used.end(), std::greater<uint32_t>());
    uint32_t keys[256];
    for (size_t i = 0; i < take; ++i)
        keys[i] = 65535u - (used[i] & 0xFFFF);
    // Fewer than 256 colours: the rest come from colours that never occur.
    for (uint32_t k = 0; take < 256 && k < 65536; ++k)
        if (!hist.counts[k]) keys[take++] = k;
    for (int i = 0; i < 256; ++i) {
        uint32_t key = keys[i];
        // The low bits stay zero, so white comes out as 248, 252, 248.
        out[i] = {uint8_t((key >> 11) << 3), uint8_t(((key >> 5) & 63) << 2),
                  uint8_t((key & 31) << 3), 0};
    }
}

} // namespace

bool RankedPalette24(const uint8_t* pixels, int64_t width, int64_t height, orv::PalEntry out[256]) {
    uint64_t bytes;
    // The byte count itself is not used here; the call serves to reject dimensions before any row
    // is read.
    if (!pixels || !orv::ImageBytes(width, height, 24, &bytes)) return false;
    Histogram hist;
    if (!hist.ok()) return false;
    AddRows24(hist, pixels, width, height);
    RankHistogram(hist, out);
    return true;
}

ImagePalette BuildImagePalette(const uint8_t* block, size_t blockBytes, const uint8_t* pixels,
                               uint8_t mode, orv::PalEntry out[256], uint32_t* count) {
    *count = 0;
    // These checks come before the mode test, so even the fixed palette needs a block and pixels.
    if (!block || !pixels || blockBytes < sizeof(orv::DibHeader)) return ImagePalette::None;
    if (mode == 'd') {
        Palette332(out);
        *count = 256;
        return ImagePalette::Fixed;
    }
    orv::DibHeader h;
    std::memcpy(&h, block, sizeof h);
    const unsigned bits = h.biBitCount;

    if (bits <= 8) {
        if (h.biClrUsed == 0) return ImagePalette::None;
        // With bit fields three masks sit between header and table.
        size_t offset = sizeof h + (h.biCompression == orv::kBiBitfields ? 12 : 0);
        if (blockBytes < offset) return ImagePalette::None;
        // Never index past the table nor past the block, whatever biClrUsed says.
        uint32_t n =
            std::min<uint32_t>(orv::ClampedClrUsed(h), uint32_t((blockBytes - offset) / 4));
        // Table bytes are blue, green, red. Entries of out from n onwards are left untouched.
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* q = block + offset + 4 * i;
            out[i] = {q[2], q[1], q[0], 0};
        }
        *count = n;
        return ImagePalette::Table;
    }

    uint64_t bytes;
    if (bits != 16 && bits != 24 && bits != 32) return ImagePalette::None;
    if (!orv::ImageBytes(h.biWidth, h.biHeight, int(bits), &bytes)) return ImagePalette::None;

    Histogram hist;
    if (!hist.ok()) {
        Palette332(out);
        *count = 256;
        return ImagePalette::Fixed;
    }
    if (bits == 24) {
        AddRows24(hist, pixels, h.biWidth, h.biHeight);
    } else {
        uint32_t masks[3];
        // Any compression value other than kBiRgb is taken to mean that red, green and blue masks
        // follow the header, so the block must reach 12 bytes past it.
        if (h.biCompression != orv::kBiRgb) {
            if (blockBytes < sizeof h + 12) return ImagePalette::None;
            for (int i = 0; i < 3; ++i)
                masks[i] = orv::LoadLE32(block + sizeof h + 4 * i);
        } else if (bits == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else {
            masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
        }
        // ReduceMask and ChannelValue rely on a solid run: mask 0b101 has 2 bits but values up to
        // 5, and 5 << 6 is 320, too big for a byte.
        for (uint32_t m : masks)
            if (!MaskIsContiguous(m)) {
                Palette332(out);
                *count = 256;
                return ImagePalette::BadMask;
            }
        ChannelMask r = ReduceMask(masks[0]), g = ReduceMask(masks[1]), b = ReduceMask(masks[2]);
        // 16-bit rows hold an even number of pixels, the padding one included.
        uint64_t total = bits == 16 ? bytes / 2 : bytes / 4;
        for (uint64_t i = 0; i < total; ++i) {
            uint32_t px =
                bits == 16 ? orv::LoadLE16(pixels + 2 * i) : orv::LoadLE32(pixels + 4 * i);
            hist.add(Key565(ChannelValue(px, r), ChannelValue(px, g), ChannelValue(px, b)));
        }
    }
    RankHistogram(hist, out);
    *count = 256;
    return ImagePalette::Ranked;
}

// Returns 0 without a palette. Since m never exceeds n, m == 16 implies n >= 16 and the index n -
// 16 + i cannot go below zero. With n = 256, slots 8 to 15 take entries 248 to 255; with n = 16 it
// is a plain copy.
uint32_t FillTableFromPalette(orv::InfoBlock& info, const orv::PalEntry* pal, uint32_t n) {
    if (!pal) return 0;
    uint32_t m = std::min<uint32_t>(std::min<uint32_t>(n, 256), orv::ClampedClrUsed(info.h));
    for (uint32_t i = 0; i < m; ++i) {
        // Sixteen colours from a larger palette: its eight low and eight high
        // entries, where the system's static colours sit.
        const orv::PalEntry& e = (m == 16 && i >= 8) ? pal[n - 16 + i] : pal[i];
        info.colors[i] = {e.blue, e.green, e.red, 0};
    }
    return m;
}

bool TriplePalette(orv::InfoBlock& info, const uint8_t* pixels, const Progress& progress,
                   orv::PalEntry out[256], int* passes) {
    *passes = 0;
    uint64_t bytes;
    const orv::DibHeader& h = info.h;
    if (!pixels || h.biBitCount != 24 || !orv::ImageBytes(h.biWidth, h.biHeight, 24, &bytes))
        return false;
    const int64_t width = h.biWidth, height = h.biHeight;
    const uint64_t stride = orv::RowBytes64(width, 24);
    // One bit per 24-bit colour: set once a colour is known to be listed or
    // within tolerance of a listed one. The list only grows during a pass,
    // so the answer never changes and each colour is compared only once.
    std::unique_ptr<uint64_t[]> covered(new (std::nothrow) uint64_t[(1u << 24) / 64]);
    uint32_t listed[256];
    int count = 0;
    uint8_t t = 0;
    // Each pass restarts the list with tolerance t, beginning at 0 for exact matches. A full list
    // ends the pass early and t grows by one, so exactly 256 distinct colours also cause another
    // pass. The loop must end: at t = 255 every colour is near the first one listed.
    for (;;) {
        progress.Begin(int(height));
        count = 0;
        // Coverage depends on t, so it is cleared for each pass. Without the bitmap the result is
        // the same, only slower, as every pixel is compared with the list.
        if (covered) std::memset(covered.get(), 0, (1u << 24) / 8);
        for (int64_t y = 0; y < height && count < 256; ++y) {
            progress.Step();
            const uint8_t* p = pixels + stride * uint64_t(y);
            for (int64_t x = 0; x < width && count < 256; ++x, p += 3) {
                uint32_t c = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                if (covered && (covered[c >> 6] >> (c & 63) & 1)) continue;
                bool near = false;
                for (int i = 0; i < count && !near; ++i) {
                    uint32_t l = listed[i];
                    // Near means each channel differs by at most t: with t = 2, (12, 8, 10) is
                    // near (10, 10, 10) but (13, 10, 10) is not.
                    near = std::abs(int(l >> 16) - int(p[2])) <= t &&
                           std::abs(int((l >> 8) & 255) - int(p[1])) <= t &&
                           std::abs(int(l & 255) - int(p[0])) <= t;
                }
                // Marked before the near test, because a colour about to be listed is covered as
                // well.
                if (covered) covered[c >> 6] |= uint64_t(1) << (c & 63);
                if (near) continue;
                listed[count] = c;
                orv::RgbQuad& q = info.colors[count];
                q.rgbBlue = p[0];
                q.rgbGreen = p[1];
                q.rgbRed = p[2];
                ++count;
            }
        }
        ++*passes;
        ++t;
        if (count < 256) break;
    }
    progress.End();
    for (int i = 0; i < 256; ++i) {
        uint32_t c = i < count ? listed[i] : 0;
        out[i] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), orv::kPcNoCollapse};
    }
    return true;
}

} // namespace orvlib
