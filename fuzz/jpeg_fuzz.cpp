// Feeds arbitrary bytes to the JPEG decoder over the system's library: it
// must refuse or decode them without reading or writing out of bounds, and
// a refusal always gives its reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "jpeg_codec.h"
#include "orv/pixbuf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::InfoBlock info{};
    orvcodec::CodecError err;
    // A few megabytes are enough to reach every path; the full cap would
    // let a tiny header allocate a gigabyte on every run.
    uint8_t* pixels = orvcodec::JpegDecode(data, size, &info, &err, uint64_t(16) << 20);
    if (pixels) {
        // Touch the last byte the header promises, so a wrong size shows.
        volatile uint8_t last = pixels[info.h.biSizeImage - 1];
        (void)last;
        orv::PixFree(pixels, info.h.biSizeImage);
    } else if (!err.set) {
        std::abort();
    }
    return 0;
}
