// Reproducible benchmark pictures: a photo-like 24-bit image (smooth
// gradients, texture and noise: millions of colours) and its undithered
// 256-colour version.
#pragma once
#include <cstdint>
#include <vector>

#include "orv/dibtypes.h"

namespace bench {

struct Picture {
    orv::InfoBlock info{};     // header and colour table as the library expects
    std::vector<uint8_t> bits; // bottom-up rows padded to 4 bytes
};

Picture MakePhoto24(int width, int height);
// Nearest colour of a fixed 256-entry palette (6x7x6 cube and 4 greys), no dithering.
Picture MakePhoto8(const Picture& photo24);

// FNV-1a over the pixel bytes, row padding excluded.
uint64_t PixelChecksum(const orv::InfoBlock& info, const uint8_t* bits);

} // namespace bench
