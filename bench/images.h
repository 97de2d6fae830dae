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

// Flood fill inputs, 24 bits: one large flat grey region with small dark
// islands in it, and a maze of one-pixel white corridors between one-pixel
// black walls (every corridor pixel reachable from (1, 1)).
Picture MakeFloodFlat(int width, int height);
Picture MakeMaze(int width, int height);

// FNV-1a over the pixel bytes, row padding excluded.
uint64_t PixelChecksum(const orv::InfoBlock& info, const uint8_t* bits);

} // namespace bench
