#include "win_dib_fixture.h"

#include "orv/imagesize.h"

namespace orvtest {

HGLOBAL NewInfo(int w, int h, int bits) {
    HGLOBAL info = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(orv::InfoBlock));
    auto* b = static_cast<orv::InfoBlock*>(GlobalLock(info));
    uint64_t bytes = 0;
    orv::ImageBytes(w, h, bits, &bytes);
    b->h = {40, w, h, 1, uint16_t(bits), 0, uint32_t(bytes), 0, 0, 256, 0};
    GlobalUnlock(info);
    return info;
}

orv::InfoBlock Read(HGLOBAL info) {
    orv::InfoBlock b = *static_cast<orv::InfoBlock*>(GlobalLock(info));
    GlobalUnlock(info);
    return b;
}

std::vector<PALETTEENTRY> Entries(HPALETTE pal) {
    WORD n = 0;
    GetObjectA(pal, sizeof n, &n);
    std::vector<PALETTEENTRY> e(n);
    GetPaletteEntries(pal, 0, n, e.data());
    return e;
}

} // namespace orvtest
