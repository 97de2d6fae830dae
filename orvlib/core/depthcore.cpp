/*
 * Converts pictures between 1, 4, 8 and 24 bits per pixel and reduces 8-bit pictures to two or
 * sixteen colours. The depth changes build a new buffer row by row, while the reductions rewrite
 * the indices in place and leave the picture at 8 bits. A reduction leaves only indices that fit
 * the smaller depth, so packing it afterwards loses nothing. Each entry point checks the geometry
 * before it touches a pixel.
 */
#include "depthcore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "nearest.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"

namespace orvlib {

namespace {

// Every conversion here works on upright images of sane size; negative
// heights (top-down rows) and oversized dimensions are refused.
bool SizeOf(const orv::DibHeader& h, int bits, uint64_t* bytes) {
    return orv::ImageBytes(h.biWidth, h.biHeight, bits, bytes);
}

// The highest bit is the leftmost pixel: 0xA0 becomes 1, 0, 1, 0, 0, 0, 0, 0.
void Row1To8(const uint8_t* s, uint8_t* d, int64_t w) {
    int64_t x = 0;
    for (; x + 8 <= w; x += 8, ++s) {
        unsigned v = *s;
        for (int k = 0; k < 8; ++k)
            d[x + k] = uint8_t((v >> (7 - k)) & 1);
    }
    for (int k = 0; x < w; ++x, ++k)
        d[x] = uint8_t((*s >> (7 - k)) & 1);
}

void Row4To8(const uint8_t* s, uint8_t* d, int64_t w) {
    int64_t x = 0;
    for (; x + 2 <= w; x += 2, ++s) {
        d[x] = uint8_t(*s >> 4);
        d[x + 1] = uint8_t(*s & 15);
    }
    if (x < w) d[x] = uint8_t(*s >> 4); // odd last pixel: the high nibble only
}

// Only bit 0 of each index is packed: an index above 1 must not spill into
// the neighbouring pixels' bits.
void Row8To1(const uint8_t* s, uint8_t* d, int64_t w) {
    int64_t x = 0;
    for (; x + 8 <= w; x += 8, s += 8, ++d) {
        unsigned v = 0;
        for (int k = 0; k < 8; ++k)
            v |= unsigned(s[k] & 1) << (7 - k);
        *d = uint8_t(v);
    }
    unsigned v = 0;
    for (int k = 0; x < w; ++x, ++k)
        v |= unsigned(s[k] & 1) << (7 - k);
    // With a width that is a multiple of 8, d already points past the last packed byte, so nothing
    // may be written.
    if (w % 8) *d = uint8_t(v);
}

// Only the low nibble of each index is packed, so an index above 15 cannot
// overwrite its neighbour's half of the byte.
void Row8To4(const uint8_t* s, uint8_t* d, int64_t w) {
    int64_t x = 0;
    for (; x + 2 <= w; x += 2, s += 2)
        *d++ = uint8_t(((s[0] & 15) << 4) | (s[1] & 15));
    if (x < w) *d = uint8_t((s[0] & 15) << 4);
}

void Row8To24(const uint8_t* s, uint8_t* d, int64_t w, const orv::RgbQuad* colors) {
    for (int64_t x = 0; x < w; ++x, d += 3) {
        const orv::RgbQuad& q = colors[s[x]];
        d[0] = q.rgbBlue;
        d[1] = q.rgbGreen;
        d[2] = q.rgbRed;
    }
}

} // namespace

// The from argument decides how the pixels are read, not biBitCount. With commit the old buffer is
// freed and the header describes the new one; without it both stay as they were and the caller
// owns two buffers. A null return changes nothing.
uint8_t* ChangeBitsCore(orv::InfoBlock& info, uint8_t* pixels, int from, int to, bool commit) {
    const bool supported =
        (to == 8 && (from == 1 || from == 4)) || (from == 8 && (to == 1 || to == 4 || to == 24));
    uint64_t oldBytes, newBytes;
    if (!pixels || !supported || !SizeOf(info.h, from, &oldBytes) || !SizeOf(info.h, to, &newBytes))
        return nullptr;
    uint8_t* out = orv::PixAllocFilled(newBytes);
    if (!out) return nullptr;
    const int64_t w = info.h.biWidth, h = info.h.biHeight;
    const uint64_t sStride = orv::RowBytes64(w, from), dStride = orv::RowBytes64(w, to);
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* s = pixels + sStride * uint64_t(y);
        uint8_t* d = out + dStride * uint64_t(y);
        if (from == 1)
            Row1To8(s, d, w);
        else if (from == 4)
            Row4To8(s, d, w);
        else if (to == 1)
            Row8To1(s, d, w);
        else if (to == 4)
            Row8To4(s, d, w);
        else
            Row8To24(s, d, w, info.colors);
    }
    if (commit) {
        info.h.biSizeImage = uint32_t(newBytes);
        info.h.biBitCount = uint16_t(to);
        // A 24-bit result still counts 256 colours, as the block's colour table is left in place.
        info.h.biClrUsed = to <= 8 ? (1u << to) : 256u;
        orv::PixFree(pixels, oldBytes);
    }
    return out;
}

// Splits the colours by the sum of their channels. With nearest 100 the limit is 300, so (100,
// 100, 100) turns black and (101, 100, 100) white.
bool TwoColourCore(orv::InfoBlock& info, uint8_t* pixels, int nearest, const Progress& progress) {
    uint64_t bytes;
    if (!pixels || info.h.biBitCount != 8 || !SizeOf(info.h, 8, &bytes)) return false;
    // Wide arithmetic: nearest comes from the caller and may be anything.
    const int64_t limit = int64_t(nearest) + 200;
    uint8_t white[256];
    // This table must be complete before colours 0 and 1 are replaced below, or those two would be
    // judged by their new values.
    for (int v = 0; v < 256; ++v) {
        const orv::RgbQuad& q = info.colors[v];
        white[v] = int64_t(q.rgbRed) + q.rgbGreen + q.rgbBlue > limit ? 1 : 0;
    }
    const int64_t w = info.h.biWidth, h = info.h.biHeight;
    const uint64_t stride = orv::RowBytes64(w, 8);
    progress.Begin(int(h));
    for (int64_t y = 0; y < h; ++y) {
        progress.Step();
        uint8_t* row = pixels + stride * uint64_t(y);
        for (int64_t x = 0; x < w; ++x)
            row[x] = white[row[x]];
    }
    progress.End();
    info.colors[0] = {0, 0, 0, 0};
    info.colors[1] = {255, 255, 255, 0};
    info.h.biClrUsed = 2;
    return true;
}

namespace {

struct Slot {
    int red, green, blue;
    int index; // palette index the colour came from
    uint64_t count;
    bool empty;
};

// An empty slot still has a colour: 2000 is the "empty" marker, and only its
// low byte (208) reaches the palette and the colour table.
constexpr int kEmptyMarker = 2000;

void FillSlot(Slot& s, const orv::InfoBlock& info, int index, uint64_t count) {
    const orv::RgbQuad& q = info.colors[index];
    s = {q.rgbRed, q.rgbGreen, q.rgbBlue, index, count, false};
}

void EmptySlot(Slot& s) {
    s = {kEmptyMarker, kEmptyMarker, kEmptyMarker, 0, 0, true};
}

// The comparison is strict on every channel: at threshold 10 the channels may differ by at most 9.
bool Similar(const Slot& a, const Slot& b, int64_t threshold) {
    return std::abs(a.red - b.red) < threshold && std::abs(a.green - b.green) < threshold &&
           std::abs(a.blue - b.blue) < threshold;
}

// Merges similar slots and refills the freed ones with the next most used
// colours, letting the similarity threshold grow while nothing merges.
void MergeSlots(Slot slots[16], const orv::InfoBlock& info, const int* candidates,
                const uint64_t* counts, int n, int lock, int nearest) {
    // A negative lock protects nothing and starts the search at slot 0.
    const int first = std::max(lock, 0); // slots before it are never given up
    const int64_t maxThreshold = int64_t(nearest) + 10;
    int64_t threshold = 10;
    // The first sixteen candidates already fill the slots. next only moves forward, so a colour
    // that was given up never returns.
    int next = 16;
    while (next < n) {
        int merges = 0;
        for (int a = 0; a < 16; ++a) {
            if (!slots[a].empty) {
                for (int b = first; b < 16; ++b) {
                    if (b == a || slots[b].empty || !Similar(slots[a], slots[b], threshold))
                        continue;
                    // Beyond the lock the less used of the two goes, and on a tie slot a does. Up
                    // to and including the lock, slot a always survives and b is given up.
                    if (a > lock)
                        EmptySlot(slots[b].count < slots[a].count ? slots[b] : slots[a]);
                    else
                        EmptySlot(slots[b]);
                    ++merges;
                    break;
                }
            }
            // The threshold grows after each slot without a merge, not after each full pass. With
            // nearest 25 the cap is 35: slot 0 is tried at 10, slot 1 at 20 and slot 2 at 30, then
            // 40 ends the search.
            if (merges == 0) {
                threshold += 10;
                if (threshold > maxThreshold) return;
            } else {
                // After the first merge of a pass, the remaining slots are compared at 10 again.
                // Freed slots are refilled at once, so later slots already meet the new colours. A
                // slot freed after the candidates run out stays empty.
                threshold = 10;
                for (int s = first; s < 16 && next < n; ++s)
                    if (slots[s].empty) {
                        FillSlot(slots[s], info, candidates[next], counts[candidates[next]]);
                        ++next;
                    }
            }
        }
    }
}

} // namespace

// Counts how often each index occurs, gives the sixteen slots to the most used colours, merges
// similar ones to make room for others, then points every pixel at its nearest slot. The chosen
// palette goes to both out and the colour table. Progress runs twice, once for counting and once
// for rewriting.
bool SixteenColourCore(orv::InfoBlock& info, uint8_t* pixels, int lock, int nearest,
                       const Progress& progress, orv::PalEntry out[16]) {
    uint64_t bytes;
    if (!pixels || info.h.biBitCount != 8 || !SizeOf(info.h, 8, &bytes)) return false;
    const int64_t w = info.h.biWidth, h = info.h.biHeight;
    const uint64_t stride = orv::RowBytes64(w, 8);

    uint64_t counts[256] = {};
    progress.Begin(int(h));
    for (int64_t y = 0; y < h; ++y) {
        progress.Step();
        const uint8_t* row = pixels + stride * uint64_t(y);
        for (int64_t x = 0; x < w; ++x)
            ++counts[row[x]];
    }
    progress.End();

    int candidates[256];
    int n = 0;
    for (int i = 0; i < 256; ++i)
        if (counts[i]) candidates[n++] = i;
    // The stable sort keeps equally used colours in index order, so the same picture gives the
    // same palette every time.
    std::stable_sort(candidates, candidates + n,
                     [&](int a, int b) { return counts[a] > counts[b]; });

    Slot slots[16];
    for (int k = 0; k < 16; ++k) {
        if (k < n)
            FillSlot(slots[k], info, candidates[k], counts[candidates[k]]);
        else
            EmptySlot(slots[k]);
    }
    // Merging only pays when more than sixteen colours are in use; otherwise there is nothing to
    // put into a freed slot.
    if (lock < 15 && n > 16) MergeSlots(slots, info, candidates, counts, n, lock, nearest);

    for (int k = 0; k < 16; ++k)
        out[k] = {uint8_t(slots[k].red), uint8_t(slots[k].green), uint8_t(slots[k].blue),
                  orv::kPcNoCollapse};
    // Every source pixel is one of 256 indices: one nearest-colour search
    // per index, then a table lookup per pixel.
    uint8_t remap[256];
    // The search needs the old colours, so the colour table may only be overwritten after this
    // loop. Empty slots take part too, as the grey (208, 208, 208).
    for (int v = 0; v < 256; ++v) {
        const orv::RgbQuad& q = info.colors[v];
        remap[v] = uint8_t(NearestIndex(out, 16, q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
    progress.Begin(int(h));
    for (int64_t y = 0; y < h; ++y) {
        progress.Step();
        uint8_t* row = pixels + stride * uint64_t(y);
        for (int64_t x = 0; x < w; ++x)
            row[x] = remap[row[x]];
    }
    progress.End();
    for (int k = 0; k < 16; ++k)
        info.colors[k] = {out[k].blue, out[k].green, out[k].red, 0};
    info.h.biClrUsed = 16;
    return true;
}

// Does the same row work as the 8 to 24 case of ChangeBitsCore, with progress, but never frees the
// source: the caller still owns pixels and gets a second buffer. The header changes only once
// every row is converted, so a null return leaves it as it was.
uint8_t* To24Core(orv::InfoBlock& info, const uint8_t* pixels, const Progress& progress) {
    uint64_t oldBytes, newBytes;
    if (!pixels || info.h.biBitCount != 8 || !SizeOf(info.h, 8, &oldBytes) ||
        !SizeOf(info.h, 24, &newBytes))
        return nullptr;
    uint8_t* out = orv::PixAllocFilled(newBytes);
    if (!out) return nullptr;
    const int64_t w = info.h.biWidth, h = info.h.biHeight;
    const uint64_t sStride = orv::RowBytes64(w, 8), dStride = orv::RowBytes64(w, 24);
    progress.Begin(int(h));
    for (int64_t y = 0; y < h; ++y) {
        progress.Step();
        Row8To24(pixels + sStride * uint64_t(y), out + dStride * uint64_t(y), w, info.colors);
    }
    progress.End();
    info.h.biBitCount = 24;
    info.h.biClrUsed = 256;
    info.h.biSizeImage = uint32_t(newBytes);
    return out;
}

} // namespace orvlib
