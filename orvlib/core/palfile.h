// The three palette file formats (KovBin .kpb, KovAscii .kpa, JASC .pal),
// palette resources, and applying a loaded palette to an image.
// Platform-free: parsers work on a byte range already read into memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "progress.h"
#include "orv/dibtypes.h"

namespace orvlib {

enum PaletteFileType : int {
    kPaletteKovBin = 1,
    kPaletteKovAscii = 2,
    kPaletteJasc = 3,
    kPaletteGreyRamp = 100, // 'd': no file, red = green = blue = index
};

// A palette of 2, 16 or 256 colours. Entries past count are zero (black).
struct PaletteData {
    int count = 0;
    orv::PalEntry entries[256] = {};
};

// The only colour counts any palette file or resource may hold.
inline bool ValidPaletteCount(int count) {
    return count == 2 || count == 16 || count == 256;
}

// The bytes of a palette file of the given type (1, 2 or 3). Text files
// have CR LF line ends, as text-mode writes produce on Windows. False for
// another type or a count other than 2, 16, 256.
bool FormatPaletteFile(int type, const orv::PalEntry* entries, int count, std::string* out);

// Reads a palette file of the given type. False when the header is refused
// (wrong magic, version or count) or the type is unknown. Entry data is read
// the way formatted input reads it: a missing or unreadable entry stops the
// reading and leaves it and the entries after it black.
bool ParsePaletteFile(int type, const uint8_t* data, size_t size, PaletteData* out);

// The message shown when a file of this type is refused, or null.
const char* PaletteRefusalText(int type);

// The grey ramp: 256 entries with red = green = blue = index.
void GreyRampPalette(PaletteData* out);

// Reads a palette resource: u16 count (2, 16 or 256), then red, green and
// blue as u16 per entry, of which the low byte counts. False when the count
// is refused or the resource is too short for it.
bool ParsePaletteResource(const uint8_t* data, size_t size, PaletteData* out);

// Applies a palette to an image: for a palette image (depth <= 8) the colour
// table is replaced and every pixel remapped to the new entry nearest to its
// old colour, the depth following the palette's count when the counts
// differ; a 24-bit image (depth above 8) only gets its colour table
// replaced. pixels may be null (then only the table changes); pixels of a
// palette image are remapped only when the header describes a valid 8-bit
// buffer. Returns the image's new logical depth.
int ApplyPalette(orv::InfoBlock* info, uint8_t* pixels, const PaletteData& palette, int depth,
                 const Progress& progress);

} // namespace orvlib
