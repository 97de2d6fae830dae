/*
 * Pairs a DIB header with a pixel buffer sized from the same dimensions.
 */
#include "dib_fixture.h"

#include "orv/imagesize.h"
#include "orv/pixbuf.h"

namespace orvtest {

DibImage::DibImage(int w, int h, int bits) {
    info.h.biSize = 40;
    info.h.biWidth = w;
    info.h.biHeight = h;
    info.h.biPlanes = 1;
    info.h.biBitCount = uint16_t(bits);
    info.h.biClrUsed = 256;
    if (orv::ImageBytes(w, h, bits, &bytes)) pixels = orv::PixAlloc(bytes);
    info.h.biSizeImage = uint32_t(bytes);
}

DibImage::~DibImage() {
    // The size comes from the header, so biSizeImage must stay as constructed.
    orv::PixFree(pixels, info.h.biSizeImage);
}

uint8_t* DibImage::row(int y) {
    // With a positive height, y = 0 is the picture's bottom row.
    return pixels + orv::RowBytes64(info.h.biWidth, info.h.biBitCount) * y;
}

} // namespace orvtest
