#include "palfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "geometry.h"
#include "nearest.h"
#include "orv/bytes.h"

namespace orvlib {

namespace {

constexpr uint16_t kKovBinVersion = 0x0300;
constexpr char kKovAsciiMagic[] = "KOVPALv01";
constexpr char kJascMagic[] = "JASC-PAL";

// Formatted reading over a bounded byte range, accepting what the C
// library's formatted input accepts for the words and numbers of the text
// palette files: white space is the C locale's, a number may carry a sign,
// and once a number cannot be read every later read fails too (the input
// stays at the same unreadable character).
struct TextScanner {
    const uint8_t* p;
    const uint8_t* end;
    bool failed = false;

    TextScanner(const uint8_t* data, size_t size) : p(data), end(data + size) {}

    static bool IsSpace(uint8_t c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    static bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

    void SkipSpace() {
        while (p < end && IsSpace(*p))
            ++p;
    }

    // A word: skips white space and compares the run of non-blank bytes that
    // follows with the expected text, without copying it anywhere.
    bool WordIs(const char* expected) {
        SkipSpace();
        const uint8_t* start = p;
        while (p < end && !IsSpace(*p))
            ++p;
        size_t n = size_t(p - start);
        if (n == 0) failed = true;
        return n != 0 && n == std::strlen(expected) && std::memcmp(start, expected, n) == 0;
    }

    // A decimal number. *value gets it modulo 2^32 (so its low byte is the
    // low byte of the number written); *small tells whether it fits an int.
    bool Number(int64_t* value, bool* small = nullptr) {
        if (failed) return false;
        SkipSpace();
        const uint8_t* q = p;
        bool negative = false;
        if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
        if (q >= end || !IsDigit(*q)) {
            failed = true;
            return false;
        }
        uint32_t wrapped = 0;
        uint64_t exact = 0;
        bool fits = true;
        for (; q < end && IsDigit(*q); ++q) {
            wrapped = wrapped * 10u + uint32_t(*q - '0');
            if (fits) {
                exact = exact * 10 + uint64_t(*q - '0');
                if (exact > 0x7FFFFFFF) fits = false;
            }
        }
        p = q;
        *value = negative ? -int64_t(wrapped) : int64_t(wrapped);
        if (small) *small = fits;
        return true;
    }

    // Reads one colour component into *c; a failed read leaves it as it was.
    void Component(uint8_t* c) {
        int64_t v;
        if (Number(&v)) *c = uint8_t(v);
    }

    // An optional literal character, as a format's literal that does not match
    // ends only the current formatted call.
    void Optional(char c) {
        if (!failed && p < end && *p == char(c)) ++p;
    }
};

bool ReadCount(TextScanner& in, int* count) {
    int64_t v = 0;
    bool small = false;
    if (!in.Number(&v, &small) || !small || !ValidPaletteCount(int(v))) return false;
    *count = int(v);
    return true;
}

bool ParseKovBin(const uint8_t* data, size_t size, PaletteData* out) {
    orv::ByteCursor in(data, size);
    uint16_t version = in.u16();
    uint16_t count = in.u16();
    if (!in.ok() || version != kKovBinVersion || !ValidPaletteCount(count)) return false;
    out->count = count;
    // A short file fills as many entries as it holds, like a short block read.
    size_t bytes = std::min(in.remaining(), size_t(count) * sizeof(orv::PalEntry));
    std::memcpy(out->entries, in.here(), bytes);
    return true;
}

bool ParseKovAscii(const uint8_t* data, size_t size, PaletteData* out) {
    TextScanner in(data, size);
    if (!in.WordIs(kKovAsciiMagic) || !ReadCount(in, &out->count)) return false;
    for (int i = 0; i < out->count; ++i) {
        orv::PalEntry& e = out->entries[i];
        in.Component(&e.red);
        in.Optional(',');
        in.Component(&e.green);
        in.Optional(',');
        in.Component(&e.blue);
        in.Optional(',');
        in.SkipSpace();
    }
    return true;
}

bool ParseJasc(const uint8_t* data, size_t size, PaletteData* out) {
    TextScanner in(data, size);
    int64_t version;
    if (!in.WordIs(kJascMagic) || !in.Number(&version) || !ReadCount(in, &out->count)) return false;
    for (int i = 0; i < out->count; ++i) {
        orv::PalEntry& e = out->entries[i];
        in.Component(&e.red);
        in.Component(&e.green);
        in.Component(&e.blue);
    }
    return true;
}

void AppendNumber(std::string* out, int v, const char* tail) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d%s", v, tail);
    out->append(buf);
}

} // namespace

bool FormatPaletteFile(int type, const orv::PalEntry* entries, int count, std::string* out) {
    if (!ValidPaletteCount(count)) return false;
    out->clear();
    switch (type) {
    case kPaletteKovBin: {
        uint8_t head[4];
        orv::StoreLE16(head, kKovBinVersion);
        orv::StoreLE16(head + 2, uint16_t(count));
        out->append(reinterpret_cast<const char*>(head), sizeof head);
        for (int i = 0; i < count; ++i) {
            const char e[4] = {char(entries[i].red), char(entries[i].green), char(entries[i].blue),
                               char(orv::kPcNoCollapse)};
            out->append(e, sizeof e);
        }
        return true;
    }
    case kPaletteKovAscii:
        out->append(kKovAsciiMagic).append("\r\n");
        AppendNumber(out, count, "\r\n");
        for (int i = 0; i < count; ++i) {
            AppendNumber(out, entries[i].red, ",");
            AppendNumber(out, entries[i].green, ",");
            AppendNumber(out, entries[i].blue, ", ");
            if ((i + 1) % 16 == 0) out->append("\r\n");
        }
        return true;
    case kPaletteJasc:
        out->append(kJascMagic).append("\r\n0100\r\n");
        AppendNumber(out, count, "\r\n");
        for (int i = 0; i < count; ++i) {
            AppendNumber(out, entries[i].red, " ");
            AppendNumber(out, entries[i].green, " ");
            AppendNumber(out, entries[i].blue, "\r\n");
        }
        return true;
    default:
        return false;
    }
}

bool ParsePaletteFile(int type, const uint8_t* data, size_t size, PaletteData* out) {
    *out = PaletteData();
    bool ok = false;
    switch (type) {
    case kPaletteKovBin:
        ok = ParseKovBin(data, size, out);
        break;
    case kPaletteKovAscii:
        ok = ParseKovAscii(data, size, out);
        break;
    case kPaletteJasc:
        ok = ParseJasc(data, size, out);
        break;
    default:
        break;
    }
    if (!ok) *out = PaletteData();
    return ok;
}

const char* PaletteRefusalText(int type) {
    switch (type) {
    case kPaletteKovBin:
        return "This is not a >KovBin Palette<";
    case kPaletteKovAscii:
        return "This is not a 'KovAscii Palette'";
    case kPaletteJasc:
        return "This is not a JASC-PALETTE";
    default:
        return nullptr;
    }
}

void GreyRampPalette(PaletteData* out) {
    *out = PaletteData();
    out->count = 256;
    for (int i = 0; i < 256; ++i)
        out->entries[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
}

bool ParsePaletteResource(const uint8_t* data, size_t size, PaletteData* out) {
    *out = PaletteData();
    orv::ByteCursor in(data, size);
    uint16_t count = in.u16();
    if (!in.ok() || !ValidPaletteCount(count) || in.remaining() < size_t(count) * 6) return false;
    out->count = count;
    for (int i = 0; i < count; ++i) {
        out->entries[i].red = uint8_t(in.u16());
        out->entries[i].green = uint8_t(in.u16());
        out->entries[i].blue = uint8_t(in.u16());
        out->entries[i].flags = orv::kPcNoCollapse;
    }
    return true;
}

int ApplyPalette(orv::InfoBlock* info, uint8_t* pixels, const PaletteData& palette, int depth,
                 const Progress& progress) {
    const int n = palette.count;
    if (depth < 0) depth = 0;
    if (depth > 8) {
        info->h.biClrUsed = 256;
        progress.Begin(n);
        for (int i = 0; i < n; ++i) {
            progress.Step();
            const orv::PalEntry& e = palette.entries[i];
            info->colors[i] = {e.blue, e.green, e.red, 0};
        }
        progress.End();
        return depth;
    }

    const int oldCount = 1 << depth;
    int newDepth = depth;
    int handled = n; // old indices remapped and table entries rewritten
    if (n != oldCount) {
        newDepth = n == 2 ? 1 : n == 16 ? 4 : 8;
        handled = std::max(n, oldCount);
    }
    info->h.biClrUsed = 1u << newDepth;

    // Every old index maps to the new entry nearest to its old colour; the
    // lookups all see the old table, which is only rewritten afterwards.
    uint8_t remap[256];
    progress.Begin(handled);
    for (int u = 0; u < 256; ++u) {
        remap[u] = uint8_t(u);
        if (u >= handled) continue;
        progress.Step();
        const orv::RgbQuad& old = info->colors[u];
        remap[u] = uint8_t(NearestIndex(palette.entries, n, old.rgbRed, old.rgbGreen, old.rgbBlue));
    }

    PixelGeometry g;
    if (pixels && info->h.biBitCount == 8 &&
        MakeGeometry(info->h.biWidth, info->h.biHeight, 8, &g)) {
        for (int y = 0; y < g.height; ++y) {
            uint8_t* row = pixels + uint64_t(y) * g.rowBytes;
            for (int x = 0; x < g.width; ++x)
                row[x] = remap[row[x]];
        }
    }

    for (int u = 0; u < handled; ++u) {
        const orv::PalEntry e = u < n ? palette.entries[u] : orv::PalEntry{0, 0, 0, 0};
        info->colors[u] = {e.blue, e.green, e.red, 0};
    }
    progress.End();
    return newDepth;
}

} // namespace orvlib
