// What the three codec cores share: the failure text a call leaves for the
// module edge to show, and the header of a loaded image.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "orv/dibtypes.h"
#include "orv/imagesize.h"
#include "orv/pixels.h"

namespace orvcodec {

// Why a load or save failed, in words the user can act on. Filled once: the
// first reason is the one that matters, later library complaints follow from it.
struct CodecError {
    char text[256] = {};
    bool set = false;

    void say(const char* what, const char* detail = nullptr);
};

// The header of a loaded image: one plane, uncompressed, rows of the given
// depth padded to four bytes, biSizeImage filled in. Fails when the size is
// past the system-wide cap.
bool SetLoadedHeader(orv::DibHeader* h, int64_t width, int64_t height, int bits, uint32_t clrUsed);

// Entry i = (i, i, i) for the first count entries, spread over 0-255.
void GreyTable(orv::InfoBlock* info, int count, bool whiteIsZero);

// True when the first 256 entries are the identity grey ramp.
bool IsGreyRamp(const orv::InfoBlock& info);

// The default cap of the in-memory decoders: the system-wide picture cap.
constexpr uint64_t kDefaultLoadCap = orv::kMaxImageBytes;

// Resizes a scratch vector without letting an allocation failure escape:
// the cores run under DLL exports and inside C libraries' callbacks, where
// an exception would end the program. False when the memory is not there.
template <class Vector> bool TryResize(Vector* v, size_t n) noexcept {
    try {
        v->resize(n);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

// Rows of a stored bottom-up buffer, counted from the top of the picture.
inline const uint8_t* PictureRow(const uint8_t* pixels, const orv::DibHeader& h, int y) {
    uint64_t stride = orv::RowBytes64(h.biWidth, h.biBitCount);
    return pixels + stride * uint64_t(h.biHeight - 1 - y);
}

// Checks what a writer is handed: a positive size within the cap, a depth
// the writer knows, and biSizeImage covering every row when it is set.
bool WritableImage(const orv::DibHeader& h, const uint8_t* pixels, int allowedBits);

// Colour-table entries that may be indexed by an image of this header.
int TableEntries(const orv::DibHeader& h);

// Fresh pages of a new picture buffer cost a fault each on first touch (a
// 36 MB picture: 9000 of them, about as long as decoding it under Wine). The
// module edge can install a routine that makes a whole range present in one
// call; the cores work without one.
using PopulateFn = void (*)(void* start, size_t bytes);
void SetPopulate(PopulateFn fn);

// Makes the pages of a buffer present a band at a time, just ahead of the rows
// a decoder is about to write, so that a damaged file claiming a huge picture
// costs no more than the rows it really fills.
struct PageWarmer {
    uint8_t* base = nullptr;
    uint64_t size = 0; // bytes of the buffer
    uint64_t done = 0; // bytes from base already made present

    // Covers base[0, upTo) and the rest of the band it ends in.
    void ahead(uint64_t upTo);
};

using orv::SwapRedBlue;

} // namespace orvcodec
