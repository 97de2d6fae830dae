/*
 * Makes and inspects the Windows memory objects that tests pass around: movable info blocks, pixel
 * buffers and palettes. Info blocks are reached by locking their handle, and BufferProblem uses up
 * the buffer it checks.
 */
#include "win_dib_fixture.h"

#include "orv/imagesize.h"

namespace orvtest {

HGLOBAL NewInfo(int w, int h, int bits) {
    // Zeroed memory leaves the colour table black; the caller owns the handle.
    HGLOBAL info = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(orv::InfoBlock));
    auto* b = static_cast<orv::InfoBlock*>(GlobalLock(info));
    uint64_t bytes = 0;
    orv::ImageBytes(w, h, bits, &bytes);
    b->h = {40, w, h, 1, uint16_t(bits), 0, uint32_t(bytes), 0, 0, 256, 0};
    GlobalUnlock(info);
    return info;
}

orv::InfoBlock Read(HGLOBAL info) {
    // Copied while locked, so the result stays valid after the unlock.
    orv::InfoBlock b = *static_cast<orv::InfoBlock*>(GlobalLock(info));
    GlobalUnlock(info);
    return b;
}

std::string BufferProblem(BYTE* pixels, const orv::InfoBlock& info) {
    MEMORY_BASIC_INFORMATION mbi{};
    if (!VirtualQuery(pixels, &mbi, sizeof mbi)) return "VirtualQuery failed";
    if (mbi.AllocationBase != pixels || mbi.BaseAddress != pixels) return "not a region start";
    if (mbi.State != MEM_COMMIT || mbi.Type != MEM_PRIVATE) return "not committed private memory";
    if (mbi.Protect != PAGE_READWRITE) return "not read-write";
    if (mbi.RegionSize < info.h.biSizeImage + 6) return "region too small";
    // Part of the check: a "" result means the buffer is already freed, while the earlier returns
    // leave it allocated.
    if (!VirtualFree(pixels, info.h.biSizeImage + 6, MEM_DECOMMIT)) return "decommit failed";
    if (!VirtualFree(pixels, 0, MEM_RELEASE)) return "release failed";
    return "";
}

std::vector<PALETTEENTRY> Entries(HPALETTE pal) {
    WORD n = 0;
    // For a palette, GetObject writes just a 16-bit entry count.
    GetObjectA(pal, sizeof n, &n);
    std::vector<PALETTEENTRY> e(n);
    GetPaletteEntries(pal, 0, n, e.data());
    return e;
}

} // namespace orvtest
