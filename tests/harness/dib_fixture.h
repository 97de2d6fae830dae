// An image record as the libraries' cores see it: an info block and its
// pixel buffer, built from width, height and bit count.
#pragma once
#include <cstdint>

#include "orv/dibtypes.h"

namespace orvtest {

// A w x h header at the given depth (table of 256 entries, all zero) and a
// zeroed buffer of the image size; pixels stays null when the size is past
// the cap. A test that swaps in another buffer (a committed conversion)
// keeps biSizeImage in step, since that is the size the buffer is freed with.
struct DibImage {
    orv::InfoBlock info{};
    uint8_t* pixels = nullptr;
    uint64_t bytes = 0; // the size first allocated

    DibImage(int w, int h, int bits);
    ~DibImage();
    DibImage(const DibImage&) = delete;
    DibImage& operator=(const DibImage&) = delete;

    uint8_t* row(int y); // bottom-up: row 0 is the last one shown
    uint8_t* block() { return reinterpret_cast<uint8_t*>(&info); }
};

} // namespace orvtest
