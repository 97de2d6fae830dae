// DIB header helpers: colour counts and colour-table sizes.
#include "orvlib.h"

#include "dibcore.h"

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
