// GDI palettes from images and back into colour tables, and the system
// colour dialog.
#include "orvlib.h"

#include <commdlg.h>

#include <cstring>

#include "dibcore.h"
#include "globalblock.h"
#include "palettecore.h"

namespace {

// Turns colour tables and pixels into GDI palettes, copies a palette back into an info block, and
// runs the colour dialog. The palette builders collect PalEntry records in a local array and pass
// them to MakePalette, which makes the GDI object; a DIB without a table gets a halftone palette
// instead. Palettes returned here belong to the caller, who deletes them. The equal entry sizes
// asserted here let FillColorTable read GDI's entries as PalEntry records.
static_assert(sizeof(PALETTEENTRY) == sizeof(orv::PalEntry), "PALETTEENTRY layout");

// Builds an HPALETTE through a temporary LOGPALETTE global block; null when
// the block cannot be had or GDI refuses.
HPALETTE MakePalette(const orv::PalEntry* entries, UINT count) {
    if (count == 0 || count > 256) return nullptr;
    // LOGPALETTE already contains one entry, hence count - 1: 256 entries take 8 + 255 * 4 = 1028
    // bytes. A count of 0 would wrap around here, so it is refused above.
    SIZE_T bytes = sizeof(LOGPALETTE) + (count - 1) * sizeof(PALETTEENTRY);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!block) return nullptr;
    HPALETTE palette = nullptr;
    if (LOGPALETTE* lp = static_cast<LOGPALETTE*>(GlobalLock(block))) {
        lp->palVersion = 0x300;
        lp->palNumEntries = WORD(count);
        for (UINT i = 0; i < count; ++i) {
            const orv::PalEntry& e = entries[i];
            lp->palPalEntry[i] = {e.red, e.green, e.blue, e.flags};
        }
        palette = CreatePalette(lp);
        GlobalUnlock(block);
    }
    // CreatePalette keeps its own copy of the entries, so the block can go whether or not the call
    // succeeded.
    GlobalFree(block);
    return palette;
}

HPALETTE HalftoneForScreen() {
    HDC screen = GetDC(nullptr);
    HPALETTE palette = CreateHalftonePalette(screen);
    ReleaseDC(nullptr, screen);
    return palette;
}

} // namespace

HPALETTE CreateDIBPalette(HGLOBAL info) {
    if (!info) return nullptr;
    orvlib::GlobalLockGuard lock(info);
    const uint8_t* block = static_cast<const uint8_t*>(lock.data);
    if (!block || lock.size() < sizeof(BITMAPCOREHEADER)) return nullptr;
    // The first four bytes of either header give its own size, 12 for the core form, and that
    // decides the table's offset and entry width below.
    const bool core = orv::LoadLE32(block) == sizeof(BITMAPCOREHEADER);
    if (!core && lock.size() < sizeof(BITMAPINFOHEADER)) return nullptr;
    unsigned bits = orvlib::HeaderBitCount(block);
    // The editor's info blocks always carry 256 table entries from 8 bits up.
    UINT count = bits < 8 ? orvlib::ColorsForBits(bits) : 256;
    if (count == 0) return HalftoneForScreen();

    const size_t offset = core ? sizeof(BITMAPCOREHEADER) : sizeof(BITMAPINFOHEADER);
    const size_t stride = core ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD);
    // For 256 colours this asks for 40 + 256 * 4 = 1064 bytes, or 12 + 256 * 3 = 780 with a core
    // header.
    if (lock.size() < offset + count * stride) return nullptr; // table would run past the block
    orv::PalEntry entries[256];
    for (UINT i = 0; i < count; ++i) {
        const uint8_t* q = block + offset + i * stride;
        // Table entries are stored blue, green, red, so the order is reversed here; a fourth byte,
        // where there is one, is ignored.
        entries[i] = {q[2], q[1], q[0], orv::kPcNoCollapse};
    }
    return MakePalette(entries, count);
}

HPALETTE CreateBIPalette(BITMAPINFOHEADER* header, BYTE* pixels, BYTE mode) {
    if (!header || !pixels) return nullptr;
    orv::PalEntry entries[256];
    uint32_t count = 0;
    // The header is the start of an info block: header plus 256 table entries.
    orvlib::ImagePalette kind =
        orvlib::BuildImagePalette(reinterpret_cast<const uint8_t*>(header), sizeof(orv::InfoBlock),
                                  pixels, mode, entries, &count);
    if (kind == orvlib::ImagePalette::None) return nullptr;
    // This case only warns: entries and count are still used for the palette below.
    if (kind == orvlib::ImagePalette::BadMask)
        MessageBoxA(
            nullptr,
            "These DWORD masks look strange!\n\nI'm going to substitute a halftone palette.",
            "Problem?", MB_ICONINFORMATION);
    return MakePalette(entries, count);
}

int FillColorTable(HGLOBAL info, HPALETTE palette) {
    if (!palette || !info) return 0;
    WORD n = 0;
    // For a palette, GetObject yields just a 16-bit entry count, which sizes the temporary block.
    if (!GetObjectA(palette, sizeof n, &n) || n == 0) return 0;
    orvlib::GlobalLockGuard lock(info);
    if (!lock.data || lock.size() < sizeof(orv::InfoBlock)) return 0;
    HGLOBAL temp = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(n) * sizeof(PALETTEENTRY));
    if (!temp) return 0;
    int written = 0;
    if (PALETTEENTRY* entries = static_cast<PALETTEENTRY*>(GlobalLock(temp))) {
        // The number actually fetched, not n, is passed on, so if GDI returns nothing no entry is
        // taken as valid.
        UINT got = GetPaletteEntries(palette, 0, n, entries);
        written =
            int(orvlib::FillTableFromPalette(*static_cast<orv::InfoBlock*>(lock.data),
                                             reinterpret_cast<const orv::PalEntry*>(entries), got));
        GlobalUnlock(temp);
    }
    GlobalFree(temp);
    return written;
}

HPALETTE CreateTriplePalette(HGLOBAL info, BYTE* pixels, ProgressBeginProc begin,
                             ProgressStepProc step, ProgressEndProc end) {
    if (!info || !pixels) return nullptr;
    orvlib::GlobalLockGuard lock(info);
    if (!lock.data || lock.size() < sizeof(orv::InfoBlock)) return nullptr;
    orvlib::Progress progress;
    progress.begin = begin;
    progress.step = step;
    progress.end = end;
    orv::PalEntry entries[256];
    int passes = 0;
    if (!orvlib::TriplePalette(*static_cast<orv::InfoBlock*>(lock.data), pixels, progress, entries,
                               &passes))
        return nullptr;
    return MakePalette(entries, 256);
}

COLORREF CMUColor(HWND owner, COLORREF initial, COLORREF* customColors) {
    // The dialog insists on a custom-colour array; give it a scratch one
    // when the caller has none.
    COLORREF scratch[16] = {};
    CHOOSECOLORA cc;
    std::memset(&cc, 0, sizeof cc);
    cc.lStructSize = sizeof cc; // the size of this build's record, never a 32-bit constant
    cc.hwndOwner = owner;
    cc.hInstance = nullptr;
    cc.rgbResult = initial;
    cc.lpCustColors = customColors ? customColors : scratch;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    // The dialog's return value is not examined; the caller receives whatever rgbResult holds,
    // which starts as the initial colour.
    ChooseColorA(&cc);
    return cc.rgbResult;
}
