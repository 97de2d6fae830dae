// Palette building from images and fixed palettes, without GDI: results are
// arrays of PALETTEENTRY-shaped colours that the Win32 edge turns into
// HPALETTEs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "orv/dibtypes.h"
#include "progress.h"

namespace orvlib {

// The fixed 3-3-2 palette: entry i is red (i mod 8)*32, green ((i/8) mod 8)*32,
// blue (i/64)*64, flags 0.
void Palette332(orv::PalEntry out[256]);

// True for zero and for one contiguous run of set bits.
bool MaskIsContiguous(uint32_t mask);

// A channel mask reduced to at most 8 significant bits. A zero mask has
// bits 0 and yields channel value 0 for every pixel.
struct ChannelMask {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};
ChannelMask ReduceMask(uint32_t mask);
inline uint8_t ChannelValue(uint32_t pixel, const ChannelMask& m) {
    if (m.bits == 0) return 0;
    return uint8_t(((pixel & m.mask) >> m.shift) << (8 - m.bits));
}

// The histogram key of a colour: red top 5 bits, green top 6, blue top 5.
inline uint16_t Key565(uint8_t r, uint8_t g, uint8_t b) {
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

enum class ImagePalette {
    None,    // no palette for this image (bad arguments or bit count)
    Fixed,   // the 3-3-2 palette (asked for, or the histogram was not available)
    BadMask, // the 3-3-2 palette, because a colour mask has gaps; tell the user
    Table,   // *count entries copied from the colour table
    Ranked,  // 256 entries ranked by how often their 5-6-5 colour occurs
};

// The palette CreateBIPalette gives for an image. block is an info block
// (the header followed by room for 256 table entries, blockBytes in all);
// pixels the bottom-up pixel rows. out receives up to 256 entries.
ImagePalette BuildImagePalette(const uint8_t* block, size_t blockBytes, const uint8_t* pixels,
                               uint8_t mode, orv::PalEntry out[256], uint32_t* count);

// The 256 most frequent 5-6-5 colours of a 24-bit, 16-bit or 32-bit pixel
// run, highest count first, equal counts in key order; colours that do not
// occur fill the rest in key order. False when the histogram cannot be had.
bool RankedPalette24(const uint8_t* pixels, int64_t width, int64_t height, orv::PalEntry out[256]);

// Writes palette colours into an info block's colour table as
// FillColorTable does: m = min(n, biClrUsed); 16 entries take the first and
// last eight palette entries. Returns m.
uint32_t FillTableFromPalette(orv::InfoBlock& info, const orv::PalEntry* pal, uint32_t n);

// Distinct colours with a growing tolerance (CreateTriplePalette): fills
// out[0..255] (entries past the found colours are black) and writes the
// found colours into info's colour table. passes receives the number of
// scans made. False for anything but a valid 24-bit image.
bool TriplePalette(orv::InfoBlock& info, const uint8_t* pixels, const Progress& progress,
                   orv::PalEntry out[256], int* passes);

} // namespace orvlib
