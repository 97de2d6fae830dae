// The pixel work of the clipboard commands that needs no window system: the
// packed picture Copy hands over, and the index remap Paste applies when a
// picture's colour table differs from the image's.
#pragma once
#include <cstddef>
#include <cstdint>

#include "orv/dibtypes.h"

namespace scan {

// Bytes of the packed picture of a selection (40-byte header, 2^depth table
// entries up to 8 bits, rows at the logical depth); false when the size is
// unusable.
bool PackedDibBytes(const orv::InfoBlock& selection, int logicalDepth, uint64_t* bytes);

// Writes that packed picture into out (outSize bytes, at least
// PackedDibBytes): rows of one byte per pixel (depth 1, 4, 8) or three
// (24) are packed to the logical depth. False, with nothing written, when
// the sizes do not agree.
bool WritePackedDib(const orv::InfoBlock& selection, const uint8_t* rows, int logicalDepth,
                    uint8_t* out, size_t outSize);

// The index map of a pasted palette picture (256 table entries): map[j] is
// j where j < n and the picture's colour equals the image's entry j;
// otherwise the nearest of the image's first n entries. Returns whether
// any index moves.
bool BuildPasteRemap(const orv::RgbQuad* pictureTable, const orv::RgbQuad* imageTable, int n,
                     uint8_t map[256]);

// 8-bit rows of indices to 24-bit rows (blue, green, red) through the table.
void ExpandIndicesTo24(const uint8_t* rows8, const orv::RgbQuad* table, int64_t width,
                       int64_t height, uint8_t* rows24);

// One pass over 8-bit rows through the map.
void ApplyIndexMap(uint8_t* rows, int64_t width, int64_t height, const uint8_t map[256]);

} // namespace scan
