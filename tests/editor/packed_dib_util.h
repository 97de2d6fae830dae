// Packed pictures as other programs put them on the clipboard (header,
// masks, colour table, rows; no file header), and a table of malformed
// ones, shared by the native tests of the reader, the clipboard tests and
// the helper program that places them from a second process.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvtest {

inline void PutLE16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void PutLE32(uint8_t* p, uint32_t v) {
    PutLE16(p, v);
    PutLE16(p + 2, v >> 16);
}

struct PackedDibLayout {
    int width = 1, height = 1; // negative height: top-down
    int bits = 8;
    uint32_t headerBytes = 40;
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
    std::vector<uint32_t> masks; // inside a >= 52-byte header or after a 40-byte one
    std::vector<uint8_t> table;  // raw table bytes (4, or 3 after a 12-byte header)
    std::vector<uint8_t> rows;   // stored rows in block order
    uint32_t sizeImage = 0;
};

inline PackedDibLayout Layout(int width, int height, int bits) {
    PackedDibLayout s;
    s.width = width;
    s.height = height;
    s.bits = bits;
    return s;
}

inline std::vector<uint8_t> MakePackedDib(const PackedDibLayout& s) {
    std::vector<uint8_t> h(s.headerBytes < 40 ? 40 : s.headerBytes, 0);
    PutLE32(&h[0], s.headerBytes);
    if (s.headerBytes == 12) {
        PutLE16(&h[4], uint32_t(s.width));
        PutLE16(&h[6], uint32_t(s.height));
        PutLE16(&h[8], 1);
        PutLE16(&h[10], uint32_t(s.bits));
    } else {
        PutLE32(&h[4], uint32_t(s.width));
        PutLE32(&h[8], uint32_t(s.height));
        PutLE16(&h[12], 1);
        PutLE16(&h[14], uint32_t(s.bits));
        PutLE32(&h[16], s.compression);
        PutLE32(&h[20], s.sizeImage);
        PutLE32(&h[32], s.clrUsed);
        if (s.headerBytes >= 52)
            for (size_t i = 0; i < s.masks.size() && i < 3; ++i)
                PutLE32(&h[40 + 4 * i], s.masks[i]);
    }
    h.resize(s.headerBytes);
    std::vector<uint8_t> f = h;
    if (s.headerBytes == 40)
        for (uint32_t m : s.masks) {
            uint8_t b[4];
            PutLE32(b, m);
            f.insert(f.end(), b, b + 4);
        }
    f.insert(f.end(), s.table.begin(), s.table.end());
    f.insert(f.end(), s.rows.begin(), s.rows.end());
    return f;
}

// Rows of a width x height picture at bits per pixel whose bytes count up
// from seed, each row padded to 4 bytes (padding zero).
inline std::vector<uint8_t> CountingRows(int width, int height, int bits, uint8_t seed) {
    const size_t stride = ((size_t(width) * size_t(bits) + 31) / 32) * 4;
    const size_t used = (size_t(width) * size_t(bits) + 7) / 8;
    std::vector<uint8_t> rows(stride * size_t(height), 0);
    uint8_t v = seed;
    for (int y = 0; y < height; ++y)
        for (size_t x = 0; x < used; ++x)
            rows[size_t(y) * stride + x] = v++;
    return rows;
}

// A grey ramp table of n entries, 4 bytes each.
inline std::vector<uint8_t> RampTable(int n) {
    std::vector<uint8_t> t;
    for (int i = 0; i < n; ++i) {
        uint8_t g = uint8_t(n > 1 ? i * 255 / (n - 1) : 0);
        t.insert(t.end(), {g, g, g, 0});
    }
    return t;
}

// An 8 x 3 picture of 8 bits with a 256-entry table: the base the malformed
// cases spoil.
inline std::vector<uint8_t> GoodPackedDib8() {
    PackedDibLayout s = Layout(8, 3, 8);
    s.table = RampTable(256);
    s.rows = CountingRows(8, 3, 8, 1);
    return MakePackedDib(s);
}

struct NamedLayout {
    const char* name;
    PackedDibLayout layout;
};

// Pictures as other programs place them: every header size, top-down rows,
// bit fields after the header and inside it, and a palette picture.
inline std::vector<NamedLayout> HeaderKindDibs() {
    auto with = [](PackedDibLayout s, uint32_t header, uint32_t compression,
                   std::vector<uint32_t> masks) {
        s.headerBytes = header;
        s.compression = compression;
        s.masks = masks;
        return s;
    };
    PackedDibLayout rgb = Layout(5, 3, 24);
    rgb.rows = CountingRows(5, 3, 24, 7);
    PackedDibLayout topDown = rgb;
    topDown.height = -3;
    PackedDibLayout core = rgb;
    core.headerBytes = 12;
    PackedDibLayout bf32 = Layout(5, 3, 32);
    bf32.rows = CountingRows(5, 3, 32, 3);
    PackedDibLayout bf16 = Layout(5, 3, 16);
    bf16.rows = CountingRows(5, 3, 16, 9);
    PackedDibLayout pal8 = Layout(5, 3, 8);
    pal8.table = RampTable(256);
    pal8.rows = CountingRows(5, 3, 8, 40);
    return {
        {"40-byte header", rgb},
        {"12-byte header", core},
        {"52-byte header", with(rgb, 52, 0, {})},
        {"56-byte header", with(rgb, 56, 0, {})},
        {"108-byte header", with(rgb, 108, 0, {})},
        {"124-byte header", with(rgb, 124, 0, {})},
        {"top-down rows", topDown},
        {"32-bit fields after the header", with(bf32, 40, 3, {0xFF0000, 0xFF00, 0xFF})},
        {"32-bit fields in a 124-byte header", with(bf32, 124, 3, {0xFF, 0xFF00, 0xFF0000})},
        {"16-bit 5-6-5 fields", with(bf16, 40, 3, {0xF800, 0x07E0, 0x001F})},
        {"8 bits with a table", pal8},
    };
}

// The rows of the bitmap object the clipboard tests place: 6 x 4 at 24
// bits.
inline std::vector<uint8_t> BitmapObjectRows() {
    return CountingRows(6, 4, 24, 21);
}

#ifdef _WIN32
// That bitmap object: a DIB section holding BitmapObjectRows, or null.
inline HBITMAP MakeBitmapObject() {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 6;
    bi.bmiHeader.biHeight = 4;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    const std::vector<uint8_t> rows = BitmapObjectRows();
    std::memcpy(bits, rows.data(), rows.size());
    GdiFlush();
    return bitmap;
}
#endif

struct MalformedDib {
    const char* name;
    std::vector<uint8_t> bytes;
};

// Blocks a reader must refuse without reading past their end.
inline std::vector<MalformedDib> MalformedDibs() {
    std::vector<MalformedDib> cases;
    auto patched = [](size_t at, uint32_t value, int width) {
        std::vector<uint8_t> b = GoodPackedDib8();
        if (width == 2)
            PutLE16(&b[at], value);
        else
            PutLE32(&b[at], value);
        return b;
    };
    cases.push_back({"cut in the header", [] {
                         std::vector<uint8_t> b = GoodPackedDib8();
                         b.resize(20);
                         return b;
                     }()});
    cases.push_back({"header size 0", patched(0, 0, 4)});
    cases.push_back({"header size 39", patched(0, 39, 4)});
    cases.push_back({"header size past the block", patched(0, 5000, 4)});
    cases.push_back({"zero width", patched(4, 0, 4)});
    cases.push_back({"negative width", patched(4, uint32_t(-8), 4)});
    cases.push_back({"zero height", patched(8, 0, 4)});
    cases.push_back({"height of INT_MIN", patched(8, 0x80000000u, 4)});
    cases.push_back({"huge dimensions", [&] {
                         std::vector<uint8_t> b = patched(4, 0x7FFFFFFF, 4);
                         PutLE32(&b[8], 0x7FFFFFFF);
                         return b;
                     }()});
    cases.push_back({"bit count 7", patched(14, 7, 2)});
    cases.push_back({"bit count 0", patched(14, 0, 2)});
    cases.push_back({"run-length compressed", patched(16, 1, 4)});
    cases.push_back({"unknown compression", patched(16, 99, 4)});
    cases.push_back({"bit fields at 8 bits", patched(16, 3, 4)});
    cases.push_back({"colour count past 256", patched(32, 100000, 4)});
    cases.push_back({"colour table past the block", [] {
                         std::vector<uint8_t> b = GoodPackedDib8();
                         b.resize(40 + 100);
                         return b;
                     }()});
    cases.push_back({"rows cut short", [] {
                         std::vector<uint8_t> b = GoodPackedDib8();
                         b.resize(b.size() - 5);
                         return b;
                     }()});
    cases.push_back({"image size below the rows", patched(20, 8, 4)});
    cases.push_back({"bit-field masks missing", [] {
                         PackedDibLayout s = Layout(2, 2, 16);
                         s.compression = 3;
                         std::vector<uint8_t> b = MakePackedDib(s);
                         return b;
                     }()});
    return cases;
}

} // namespace orvtest
