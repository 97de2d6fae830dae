// Uncompressed TIFF files assembled byte by byte, for layouts that libtiff
// refuses to write but real files have and libtiff reads: tiles whose width
// is not a multiple of 16, at any depth. Platform-free: used by the native
// and the Windows tests.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace tifffixture {

struct Layout {
    uint32_t width, height;
    uint16_t bitsPerSample, samples, photometric; // photometric: 1 min-is-black, 3 palette
    uint32_t tileWidth, tileLength;               // 0, 0: one strip of the whole picture
};

// Sample s of pixel (x, y), within 0 .. 2^bitsPerSample - 1.
using SampleFn = std::function<unsigned(uint32_t x, uint32_t y, unsigned s)>;

namespace detail {

inline void Put16(std::vector<uint8_t>* b, size_t at, unsigned v) {
    (*b)[at] = uint8_t(v);
    (*b)[at + 1] = uint8_t(v >> 8);
}
inline void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        (*b)[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// One block (a tile, or the strip) of rows packed high bit first, each row
// padded to a byte; pixels past the picture's edge are zero.
inline std::vector<uint8_t> Block(const Layout& l, uint32_t x0, uint32_t y0, uint32_t cols,
                                  uint32_t rows, const SampleFn& sample) {
    uint64_t rowBits = uint64_t(cols) * l.bitsPerSample * l.samples;
    size_t rowBytes = size_t((rowBits + 7) / 8);
    std::vector<uint8_t> out(rowBytes * rows, 0);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < cols; ++c)
            for (unsigned s = 0; s < l.samples; ++s) {
                uint32_t x = x0 + c, y = y0 + r;
                if (x >= l.width || y >= l.height) continue;
                unsigned v = sample(x, y, s) & ((1u << l.bitsPerSample) - 1);
                uint64_t bit = uint64_t(c * l.samples + s) * l.bitsPerSample;
                for (int k = l.bitsPerSample - 1; k >= 0; --k, ++bit)
                    if (v >> k & 1)
                        out[r * rowBytes + size_t(bit / 8)] |= uint8_t(0x80 >> (bit % 8));
            }
    return out;
}

} // namespace detail

// A little-endian file of one page. A palette file gets the colour map
// entry i = (i * 4099, 65535 - i * 3001, i * 12345) mod 65536, 16 bits.
inline std::vector<uint8_t> Make(const Layout& l, const SampleFn& sample) {
    bool tiled = l.tileWidth != 0;
    uint32_t tw = tiled ? l.tileWidth : l.width, th = tiled ? l.tileLength : l.height;
    uint32_t across = (l.width + tw - 1) / tw, down = (l.height + th - 1) / th;
    std::vector<std::vector<uint8_t>> blocks;
    for (uint32_t ty = 0; ty < down; ++ty)
        for (uint32_t tx = 0; tx < across; ++tx)
            blocks.push_back(detail::Block(l, tx * tw, ty * th, tw, th, sample));

    struct Entry {
        uint16_t tag, type; // type 3 SHORT, 4 LONG
        uint32_t count;
        std::vector<uint32_t> values;
    };
    std::vector<Entry> entries = {
        {256, 4, 1, {l.width}},
        {257, 4, 1, {l.height}},
        {258, 3, l.samples, std::vector<uint32_t>(l.samples, l.bitsPerSample)},
        {259, 3, 1, {1}},
        {262, 3, 1, {l.photometric}},
        {277, 3, 1, {l.samples}},
        {284, 3, 1, {1}},
    };
    std::vector<uint32_t> offsets(blocks.size()), counts(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i)
        counts[i] = uint32_t(blocks[i].size());
    if (tiled) {
        entries.push_back({322, 4, 1, {tw}});
        entries.push_back({323, 4, 1, {th}});
        entries.push_back({324, 4, uint32_t(blocks.size()), {}});
        entries.push_back({325, 4, uint32_t(blocks.size()), counts});
    } else {
        entries.push_back({273, 4, 1, {}});
        entries.push_back({278, 4, 1, {l.height}});
        entries.push_back({279, 4, 1, counts});
    }
    if (l.photometric == 3) {
        unsigned n = 1u << l.bitsPerSample;
        std::vector<uint32_t> map(3 * n);
        for (unsigned i = 0; i < n; ++i) {
            map[i] = (i * 4099u) & 0xFFFF;
            map[n + i] = (65535u - i * 3001u) & 0xFFFF;
            map[2 * n + i] = (i * 12345u) & 0xFFFF;
        }
        entries.push_back({320, 3, 3 * n, map});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.tag < b.tag; });

    // Header, directory, then the values that do not fit an entry, then
    // the blocks.
    size_t dirAt = 8, dirBytes = 2 + entries.size() * 12 + 4;
    size_t extraAt = dirAt + dirBytes, extra = 0;
    auto valueBytes = [](const Entry& e) { return size_t(e.count) * (e.type == 3 ? 2 : 4); };
    for (const Entry& e : entries)
        if (valueBytes(e) > 4) extra += valueBytes(e);
    size_t dataAt = extraAt + extra;
    for (size_t i = 0, at = dataAt; i < blocks.size(); ++i) {
        offsets[i] = uint32_t(at);
        at += blocks[i].size();
    }
    for (Entry& e : entries)
        if (e.tag == 273 || e.tag == 324) e.values = offsets;

    std::vector<uint8_t> b(dataAt, 0);
    b[0] = 'I', b[1] = 'I', b[2] = 42, b[4] = uint8_t(dirAt);
    detail::Put16(&b, dirAt, unsigned(entries.size()));
    size_t at = dirAt + 2, spill = extraAt;
    for (const Entry& e : entries) {
        detail::Put16(&b, at, e.tag);
        detail::Put16(&b, at + 2, e.type);
        detail::Put32(&b, at + 4, e.count);
        size_t where = at + 8;
        if (valueBytes(e) > 4) {
            detail::Put32(&b, at + 8, uint32_t(spill));
            where = spill;
            spill += valueBytes(e);
        }
        for (size_t i = 0; i < e.values.size(); ++i) {
            if (e.type == 3)
                detail::Put16(&b, where + 2 * i, e.values[i]);
            else
                detail::Put32(&b, where + 4 * i, e.values[i]);
        }
        at += 12;
    }
    for (const std::vector<uint8_t>& block : blocks)
        b.insert(b.end(), block.begin(), block.end());
    return b;
}

// The colour of an index in the map Make writes, 16-bit entries rounded to
// 8 bits as a reader does.
inline void PaletteColour(unsigned i, uint8_t rgb[3]) {
    unsigned v[3] = {(i * 4099u) & 0xFFFF, (65535u - i * 3001u) & 0xFFFF, (i * 12345u) & 0xFFFF};
    for (int k = 0; k < 3; ++k)
        rgb[k] = uint8_t((v[k] * 255 + 32767) / 65535);
}

} // namespace tifffixture
