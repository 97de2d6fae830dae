// Feeds arbitrary bytes to the PPM reader: it must refuse or decode them
// without reading or writing out of bounds.
#include <cstddef>
#include <cstdint>

#include "ppm.h"
#include "orv/pixbuf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::InfoBlock info{};
    trifmt::Diagnostics diags;
    // A few megabytes are enough to reach every path; the full cap would
    // let a tiny header allocate a gigabyte on every run.
    uint8_t* pixels = trifmt::PpmDecode(data, size, &info, &diags, uint64_t(16) << 20);
    if (pixels) {
        // Touch the last byte the header promises, so a wrong size shows.
        volatile uint8_t last = pixels[info.h.biSizeImage - 1];
        (void)last;
        orv::PixFree(pixels, info.h.biSizeImage);
    }
    return 0;
}
