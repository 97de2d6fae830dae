/*
 * Does the arithmetic of the colour commands on plain memory, without touching windows or the
 * document. Negative, adjust and colorize each have one function for colour-table entries and one
 * for 24-bit rows. The passes that take src use the stride of dst for both, so the two must have
 * the same layout. Adjust and colorize first fill a table per channel and then share ApplyTables.
 */
#include "commands/colours_core.h"

namespace scan {

namespace {
// Sums are made as int and narrowed only here: 250 + 20 gives 255, where a plain byte would wrap
// to 14.
inline uint8_t Clamp255(int v) {
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Every channel change of these commands depends on that channel alone, so
// one table per channel does a whole pass in a single lookup per byte.
struct ChannelTables {
    uint8_t blue[256], green[256], red[256];
};

void ApplyTables(const uint8_t* src, const Rows& dst, const ChannelTables& t) {
    for (int y = 0; y < dst.height; ++y) {
        const uint8_t* s = src + size_t(y) * dst.stride;
        uint8_t* d = dst.pixels + size_t(y) * dst.stride;
        for (int x = 0; x < dst.width; ++x) {
            d[0] = t.blue[s[0]];
            d[1] = t.green[s[1]];
            d[2] = t.red[s[2]];
            s += 3;
            d += 3;
        }
    }
}
} // namespace

void NegateTable(TableEntry* table, int count) {
    for (int i = 0; i < count; ++i) {
        table[i].blue = uint8_t(255 - table[i].blue);
        table[i].green = uint8_t(255 - table[i].green);
        table[i].red = uint8_t(255 - table[i].red);
    }
}

void NegatePixels(const Rows& rows) {
    // Only the pixel bytes are inverted, not the row padding. For a byte, ~v equals 255 - v, so
    // this agrees with NegateTable.
    const size_t bytes = size_t(rows.width) * 3;
    for (int y = 0; y < rows.height; ++y) {
        uint8_t* d = rows.pixels + size_t(y) * rows.stride;
        for (size_t i = 0; i < bytes; ++i)
            d[i] = uint8_t(~d[i]);
    }
}

// The largest channel, less a cut of its own, becomes the grey; on a tie red goes before blue and
// blue before green. With level 8, a largest value of 200 gives 184 from red, 176 from blue and
// 192 from green.
uint8_t GreyValue(int red, int green, int blue, int level) {
    int v;
    if (red >= green && red >= blue)
        v = red - 2 * level;
    else if (blue >= red && blue >= green)
        v = blue - 3 * level;
    else
        v = green - level;
    return uint8_t(v < 0 ? 0 : v);
}

// Controls 40 to 44 select the levels in order; any other id gives 8.
int GreyLevelOfControl(int control) {
    static const int kLevels[] = {2, 4, 8, 16, 32};
    return control >= 40 && control <= 44 ? kLevels[control - 40] : 8;
}

void GreyPixels(const uint8_t* src, const Rows& dst, int level) {
    const int redCut = 2 * level, blueCut = 3 * level, greenCut = level;
    for (int y = 0; y < dst.height; ++y) {
        const uint8_t* s = src + size_t(y) * dst.stride;
        uint8_t* d = dst.pixels + size_t(y) * dst.stride;
        for (int x = 0; x < dst.width; ++x) {
            const int b = s[0], g = s[1], r = s[2];
            // Comparing b with g is enough here: red has already failed to be the largest, so if b
            // >= g, blue is above red too. The result matches GreyValue.
            int v = r >= g && r >= b ? r - redCut : b >= g ? b - blueCut : g - greenCut;
            v = v < 0 ? 0 : v;
            d[0] = d[1] = d[2] = uint8_t(v);
            s += 3;
            d += 3;
        }
    }
}

// Darker values move less. An offset of 60 adds 15 to a base of 63 but 20 to a base of 64.
// Division drops the fraction, so offsets from -3 to 3 do nothing below 64.
int AdjustChange(int offset, int base) {
    if (base < 64) return offset / 4;
    if (base < 128) return offset / 3;
    if (base < 194) return offset / 2;
    return offset;
}

void AdjustPixels(const uint8_t* src, const Rows& dst, const AdjustOffsets& offsets) {
    ChannelTables t;
    for (int v = 0; v < 256; ++v) {
        // Brightness comes first and the colour bars work on its result, so the order matters: 50
        // with brightness +20 is 70, and red +30 then adds 10 for 80, where 50 itself would have
        // gained only 7.
        const int all = offsets.bar[0] ? Clamp255(v + offsets.bar[0]) : v;
        int r = all, g = all, b = all;
        if (offsets.bar[1]) r = Clamp255(r + AdjustChange(offsets.bar[1], r));
        if (offsets.bar[2]) g = Clamp255(g + AdjustChange(offsets.bar[2], g));
        if (offsets.bar[3]) b = Clamp255(b + AdjustChange(offsets.bar[3], b));
        t.red[v] = uint8_t(r);
        t.green[v] = uint8_t(g);
        t.blue[v] = uint8_t(b);
    }
    ApplyTables(src, dst, t);
}

// Applies a single bar, so a caller combining several must pass the result of one as the base of
// the next. An unknown bar returns the base unchanged.
Triplet AdjustTriplet(const Triplet& base, int bar, int offset) {
    Triplet t = base;
    switch (bar) {
    case 0:
        t.red = Clamp255(base.red + offset);
        t.green = Clamp255(base.green + offset);
        t.blue = Clamp255(base.blue + offset);
        break;
    case 1:
        t.red = Clamp255(base.red + AdjustChange(offset, base.red));
        break;
    case 2:
        t.green = Clamp255(base.green + AdjustChange(offset, base.green));
        break;
    case 3:
        t.blue = Clamp255(base.blue + AdjustChange(offset, base.blue));
        break;
    default:
        break;
    }
    return t;
}

void ColorizePixels(const uint8_t* src, const Rows& dst, int red, int green, int blue) {
    ChannelTables t;
    for (int v = 0; v < 256; ++v) {
        t.red[v] = Clamp255(v + red);
        t.green[v] = Clamp255(v + green);
        t.blue[v] = Clamp255(v + blue);
    }
    ApplyTables(src, dst, t);
}

Triplet ColorizeTriplet(const Triplet& base, int red, int green, int blue) {
    return Triplet{Clamp255(base.red + red), Clamp255(base.green + green),
                   Clamp255(base.blue + blue)};
}

// Moves and clamps a position within 0 to 510: a page right from 505 stops at 510. True means the
// request was accepted, even if the position was already at its end; on false, *position is not
// written.
bool MovePosition(int code, int thumb, int* position) {
    int p = *position;
    switch (code) {
    case 0: // SB_LINELEFT
        p = p - 1 < 0 ? 0 : p - 1;
        break;
    case 1: // SB_LINERIGHT
        p = p + 1 > 510 ? 510 : p + 1;
        break;
    case 2: // SB_PAGELEFT
        p = p - 10 < 0 ? 0 : p - 10;
        break;
    case 3: // SB_PAGERIGHT
        p = p + 10 > 510 ? 510 : p + 10;
        break;
    case 4: // SB_THUMBPOSITION
        p = thumb < 0 ? 0 : thumb > 510 ? 510 : thumb;
        break;
    case 6: // SB_TOP
    case 7: // SB_BOTTOM
        break;
    default: // thumb tracking, end of scroll
        return false;
    }
    *position = p;
    return true;
}

} // namespace scan
