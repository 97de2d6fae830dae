// The splash picture reader: any file must be refused or read into a
// buffer of exactly the size the header's geometry needs.
#include <cstdint>
#include <cstdlib>

#include "orv/imagesize.h"
#include "splashpic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvlib::SplashPicture picture;
    if (!orvlib::ReadSplashPicture(data, size, &picture)) {
        if (picture.pixels) std::abort();
        return 0;
    }
    const orv::DibHeader& h = picture.info.h;
    const int64_t rows = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    if (picture.pixelBytes != orv::RowBytes64(h.biWidth, h.biBitCount) * uint64_t(rows) ||
        picture.pixelBytes != h.biSizeImage || picture.pixelBytes > size)
        std::abort();
    // Touch every byte so a short buffer shows up under the sanitizers.
    unsigned sum = 0;
    for (uint64_t i = 0; i < picture.pixelBytes; ++i)
        sum += picture.pixels[i];
    volatile unsigned sink = sum;
    (void)sink;
    orvlib::FreeSplashPicture(&picture);
    return 0;
}
