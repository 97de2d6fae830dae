// Which vector instructions the pixel passes of the filter and colour
// commands may use: what the processor has, never more than a cap. Every
// path gives the same bytes; tests and fuzz targets lower the cap to run
// each of them on one machine.
#pragma once

namespace scan {

// Ordered: each level includes the ones below it.
enum class PixelPath { Plain = 0, Sse2 = 1, Ssse3 = 2, Avx2 = 3 };

// The best level the processor supports, limited by the cap.
PixelPath BestPixelPath();

// Limits the passes to at most this level (Avx2: no limit). Set it while no
// pass is running.
void CapPixelPath(PixelPath cap);

} // namespace scan
