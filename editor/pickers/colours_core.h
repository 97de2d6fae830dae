// The colour commands' arithmetic without the window system: negative, grey
// levels, colour adjustment and colorize over colour tables and 24-bit rows.
#pragma once
#include <cstddef>
#include <cstdint>

namespace scan {

// A colour-table entry as the info block stores it.
struct TableEntry {
    uint8_t blue, green, red, reserved;
};
// The opening copies keep colours as red, green, blue.
struct Triplet {
    uint8_t red, green, blue;
};

// 24-bit rows: width pixels of blue, green, red in each of height rows of
// stride bytes. Padding is never touched.
struct Rows {
    uint8_t* pixels;
    int width, height;
    size_t stride;
};

// 255 - value on red, green and blue of count entries.
void NegateTable(TableEntry* table, int count);
void NegatePixels(const Rows& rows);

// The grey value of a colour at level a (2, 4, 8, 16 or 32): red's rule
// when red is largest (ties included), then blue's, then green's.
uint8_t GreyValue(int red, int green, int blue, int level);

// The grey level of each radio button of the grey dialog (controls 40-44).
int GreyLevelOfControl(int control);

// Each pixel of dst becomes the grey value of the same pixel of src (a copy
// of the same layout; src may equal dst).
void GreyPixels(const uint8_t* src, const Rows& dst, int level);

// The colour adjustment's change of a channel with base value u for a bar
// offset o: o scaled by 1/4, 1/3, 1/2 or 1 as u lies below 64, below 128,
// below 194 or above, truncated toward zero.
int AdjustChange(int offset, int base);

// Bar offsets of the colour adjustment: 0 all channels, 1 red, 2 green,
// 3 blue (each -255..255).
struct AdjustOffsets {
    int bar[4];
};

// Applies the four bars to every pixel of src into dst, in the order 0, 1,
// 2, 3, each scaled by the value its channel has after the bars before it.
void AdjustPixels(const uint8_t* src, const Rows& dst, const AdjustOffsets& offsets);

// One bar moved over a table of 256 triplets: the changed channel(s) of
// each entry become base + change, clamped. bar 0 adds the offset to all
// three; bars 1-3 scale it by the base of their own channel.
Triplet AdjustTriplet(const Triplet& base, int bar, int offset);

// Colorize: each channel of every pixel of src plus its offset, clamped,
// into dst.
void ColorizePixels(const uint8_t* src, const Rows& dst, int red, int green, int blue);
Triplet ColorizeTriplet(const Triplet& base, int red, int green, int blue);

// The offset a scroll-bar position (0..510) stands for.
inline int OffsetOfPosition(int position) {
    return position - 255;
}

// Scroll codes of the bars and where each moves the position; false when
// the code does nothing at all (thumb tracking, end of scroll).
bool MovePosition(int code, int thumb, int* position);

} // namespace scan
