// The in-memory image records shared by every library of the system, laid out
// exactly like the Win32 structures they stand for so that a locked info block
// can be used directly on both sides of a library boundary.
#pragma once
#include <cstddef>
#include <cstdint>

namespace orv {

struct DibHeader { // BITMAPINFOHEADER
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(DibHeader) == 40, "BITMAPINFOHEADER is 40 bytes");

struct CoreHeader { // BITMAPCOREHEADER
    uint32_t bcSize;
    uint16_t bcWidth;
    uint16_t bcHeight;
    uint16_t bcPlanes;
    uint16_t bcBitCount;
};
static_assert(sizeof(CoreHeader) == 12, "BITMAPCOREHEADER is 12 bytes");

struct RgbQuad { // RGBQUAD
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
static_assert(sizeof(RgbQuad) == 4, "RGBQUAD is 4 bytes");

// An info block: the header followed by room for a full colour table,
// whatever the depth. Always exactly 1064 bytes.
struct InfoBlock {
    DibHeader h;
    RgbQuad colors[256];
};
static_assert(sizeof(InfoBlock) == 1064, "info block is 1064 bytes");

// One palette colour in the order GDI's PALETTEENTRY uses.
struct PalEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t flags;
};
static_assert(sizeof(PalEntry) == 4, "PALETTEENTRY is 4 bytes");

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint8_t kPcNoCollapse = 4;

// Number of colour-table entries that may be indexed: biClrUsed is a file
// field and may hold anything, the table never has more than 256 entries.
inline uint32_t ClampedClrUsed(const DibHeader& h) {
    return h.biClrUsed > 256 ? 256 : h.biClrUsed;
}

} // namespace orv
