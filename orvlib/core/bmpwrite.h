// Writing an info block and its pixel rows as a BMP file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "progress.h"

namespace orvlib {

// Writes "BM" file header, the 40-byte header, the colour table (the size
// the bit count gives: 8, 64 or 1024 bytes; 24-bit images carry 1024 too)
// and the pixel rows. block is the info block (blockBytes long, at least
// header plus table). Like the editor always did, it sets biClrUsed 0 for
// 24-bit images and stores the pixel byte count into biSizeImage.
// The file is built beside the target and replaces it only when complete,
// so a failed save leaves an existing file as it was. Progress: begin(4),
// four steps, end(). True only when the whole file was written.
bool WriteBmp(const char* path, uint8_t* block, size_t blockBytes, const uint8_t* pixels,
              const Progress& progress);

} // namespace orvlib
