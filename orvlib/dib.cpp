// DIB header helpers: colour counts, colour-table sizes and block copies.
#include "orvlib.h"

#include <cstring>

#include "dibcore.h"
#include "globalblock.h"

WORD DIBNumColors(const void* header) {
    if (!header) return 0;
    return WORD(orvlib::ColorsForBits(orvlib::HeaderBitCount(header)));
}

WORD PaletteSize(const void* header) {
    if (!header) return 0;
    WORD colors = DIBNumColors(header);
    bool core = static_cast<const BITMAPINFOHEADER*>(header)->biSize == sizeof(BITMAPCOREHEADER);
    return WORD(colors * (core ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD)));
}

HGLOBAL CopyHandle(HGLOBAL block) {
    if (!block) return nullptr;
    SIZE_T size = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!copy) return nullptr;
    orvlib::GlobalLockGuard from(block), to(copy);
    // A block that cannot be locked leaves the copy zeroed, as callers expect.
    if (from.data && to.data) std::memcpy(to.data, from.data, size);
    return copy;
}
