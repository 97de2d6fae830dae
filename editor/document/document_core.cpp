/*
 * Works out row sizes, lays out blank images and checks the size text of the new-image dialog.
 * FillNewImageInfo takes its depth data from NewImageLayoutFor and its row size from RowBytes, and
 * writes nothing until the choices have passed.
 */
#include "document/document_core.h"

#include <cstring>

#include "orv/imagesize.h"

// The sum is done in 64 bits and then checked: 5 pixels at 24 bits are 15 bytes, padded to 16.
uint32_t RowBytes(int32_t width, int bits) {
    if (width <= 0 || bits <= 0) return 0;
    uint64_t row = orv::RowBytes64(width, bits);
    return row > UINT32_MAX ? 0 : uint32_t(row);
}

namespace scan {

bool NewImageLayoutFor(int depthChoice, NewImageLayout* out) {
    switch (depthChoice) {
    case 1:
        *out = {1, false, 8, 2};
        return true;
    case 4:
        *out = {4, false, 8, 16};
        return true;
    case 8:
        *out = {8, false, 8, 256};
        return true;
    case kDepthChoiceGrey:
        *out = {8, true, 8, 256};
        return true;
    case 24:
        *out = {24, false, 24, 256};
        return true;
    default:
        return false;
    }
}

bool FillNewImageInfo(int width, int height, int depthChoice, orv::InfoBlock* info) {
    NewImageLayout layout;
    if (!NewImageLayoutFor(depthChoice, &layout)) return false;
    if (width < kNewImageMin || width > kNewImageMax || height < kNewImageMin ||
        height > kNewImageMax)
        return false;
    std::memset(info, 0, sizeof *info);
    orv::DibHeader& h = info->h;
    h.biSize = sizeof(orv::DibHeader);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = layout.bitCount;
    h.biCompression = orv::kBiRgb;
    // 8192 x 8192 at 24 bits is 192 MiB, well inside 32 bits.
    h.biSizeImage = RowBytes(width, layout.bitCount) * uint32_t(height);
    h.biClrUsed = layout.colours;
    // Entry 0 is already black from the clearing above, so 1 bit needs just the white entry.
    if (layout.logicalDepth == 1) {
        info->colors[1] = {255, 255, 255, 0};
    } else if (layout.grey) {
        for (int i = 0; i < 256; ++i)
            info->colors[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    return true;
}

bool ParseNewImageSize(const char* text, int* value) {
    if (!text || !*text) {
        *value = kNewImageEmpty;
        return true;
    }
    // Before each step v is at most 8192, so v * 10 + 9 reaches 81929 at most. Leading zeros pass:
    // "007" gives 7.
    int v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        if (v > kNewImageMax) return false; // also keeps long digit runs from overflowing
    }
    if (v < kNewImageMin) return false;
    *value = v;
    return true;
}

} // namespace scan
