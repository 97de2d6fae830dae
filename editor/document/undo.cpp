#include "undo.h"

#include <commctrl.h>

#include <cstring>

#include "document.h"
#include "orv/dibtypes.h"
#include "orv/pixbuf.h"
#include "resource.h"
#include "shell/bars.h"

UndoPages gUndo = [] {
    UndoPages u{};
    u.limit = kUndoLimitDefault;
    return u;
}();

namespace {

// One pixel buffer kept back when a page or an image buffer goes, because the
// next copy is usually of the same size: writing fresh memory costs far more
// than copying into memory already touched (about 100 ms for a 36 MB image).
struct SpareBuffer {
    BYTE* pixels;
    uint32_t bytes;
};
SpareBuffer gSpare;

BYTE* TakeBuffer(uint32_t bytes) {
    if (gSpare.pixels && gSpare.bytes == bytes) {
        BYTE* p = gSpare.pixels;
        gSpare = {};
        return p;
    }
    return orv::PixAlloc(bytes);
}

// Keeps the buffer as the spare, in place of an older one.
void GiveBack(BYTE* pixels, uint32_t bytes) {
    if (!pixels) return;
    if (gSpare.pixels) orv::PixFree(gSpare.pixels, gSpare.bytes);
    gSpare = {pixels, bytes};
}

uint32_t SizeImageOf(HGLOBAL info) {
    const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(info));
    if (!h) return 0;
    uint32_t bytes = h->biSizeImage;
    GlobalUnlock(info);
    return bytes;
}

void DiscardPage(int i) {
    if (gUndo.pixels[i]) GiveBack(gUndo.pixels[i], SizeImageOf(gUndo.info[i]));
    if (gUndo.info[i]) GlobalFree(gUndo.info[i]);
    gUndo.pixels[i] = nullptr;
    gUndo.info[i] = nullptr;
}

// Copies the document's image into an empty slot. A copy that cannot be made
// leaves the slot empty; stepping onto it then does nothing.
void StoreImage(int slot) {
    const ImageDocument& d = gDocument;
    if (!d.info || !d.pixels) return;
    HGLOBAL info = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(orv::InfoBlock));
    if (!info) return;
    auto* copy = static_cast<BYTE*>(GlobalLock(info));
    const auto* source = static_cast<const BYTE*>(GlobalLock(d.info));
    BYTE* pixels = nullptr;
    if (copy && source) {
        std::memcpy(copy, source, sizeof(orv::InfoBlock));
        auto* h = reinterpret_cast<BITMAPINFOHEADER*>(copy);
        // The page remembers the logical depth; its pixels stay 8 or 24 bits.
        h->biBitCount = d.logicalDepth;
        pixels = TakeBuffer(h->biSizeImage);
        if (pixels) std::memcpy(pixels, d.pixels, h->biSizeImage);
    }
    if (source) GlobalUnlock(d.info);
    if (copy) GlobalUnlock(info);
    if (!pixels) {
        GlobalFree(info);
        return;
    }
    gUndo.info[slot] = info;
    gUndo.pixels[slot] = pixels;
}

// The toolbar's Undo buttons follow the same rule as the menu items.
void UpdateButtons() {
    if (!gBars.toolbar) return;
    SendMessageA(gBars.toolbar, TB_ENABLEBUTTON, IDM_UNDO_FORWARD, MAKELONG(CanUndoForward(), 0));
    SendMessageA(gBars.toolbar, TB_ENABLEBUTTON, IDM_UNDO_BACK, MAKELONG(CanUndoBack(), 0));
}

} // namespace

bool CanUndoForward() {
    return gDocument.info && gUndo.current < gUndo.newest;
}

bool CanUndoBack() {
    return gDocument.info && gUndo.current > 0;
}

void RecordPage() {
    UndoPages& u = gUndo;
    if (!gDocument.info || !gDocument.pixels) return;
    int limit = u.limit;
    if (limit < kUndoLimitMin) limit = kUndoLimitMin;
    if (limit > kUndoLimitMax) limit = kUndoLimitMax;
    if (u.newest < limit) {
        for (int i = u.current + 1; i <= u.newest; ++i)
            DiscardPage(i);
        u.current = u.newest = u.current + 1;
    } else {
        // Full: the newest page becomes page 0 and the new one page 1. The
        // newest page is moved, not copied, so collapsing needs no memory.
        for (int i = 0; i < u.newest; ++i)
            DiscardPage(i);
        u.info[0] = u.info[u.newest];
        u.pixels[0] = u.pixels[u.newest];
        u.info[u.newest] = nullptr;
        u.pixels[u.newest] = nullptr;
        for (int i = 1; i < kMaxUndoPages; ++i)
            DiscardPage(i);
        u.current = u.newest = 1;
    }
    gDocument.modified = 1;
    DiscardPage(u.newest);
    StoreImage(u.newest);
    UpdateButtons();
}

void ResetPages() {
    for (int i = 0; i < kMaxUndoPages; ++i)
        DiscardPage(i);
    gUndo.current = gUndo.newest = 0;
    gDocument.modified = 0;
    StoreImage(0);
    UpdateButtons();
}

BYTE* StepPage(bool forward) {
    UndoPages& u = gUndo;
    ImageDocument& d = gDocument;
    if (!d.info || !d.pixels) return nullptr;
    int target = u.current + (forward ? 1 : -1);
    if (target < 0 || target > u.newest) return nullptr;
    if (!u.info[target] || !u.pixels[target]) return nullptr;

    // The new buffer first: when it cannot be had, the image stays as it is.
    const auto* page = static_cast<const BYTE*>(GlobalLock(u.info[target]));
    if (!page) return nullptr;
    orv::InfoBlock block;
    std::memcpy(&block, page, sizeof block);
    GlobalUnlock(u.info[target]);
    BYTE* pixels = TakeBuffer(block.h.biSizeImage);
    if (!pixels) return nullptr;
    std::memcpy(pixels, u.pixels[target], block.h.biSizeImage);

    auto* header = static_cast<BYTE*>(GlobalLock(d.info));
    if (!header) {
        GiveBack(pixels, block.h.biSizeImage);
        return nullptr;
    }
    const uint32_t oldBytes = reinterpret_cast<BITMAPINFOHEADER*>(header)->biSizeImage;
    const int depth = block.h.biBitCount;
    block.h.biBitCount = uint16_t(depth < 8 ? 8 : depth);
    std::memcpy(header, &block, sizeof block);
    GlobalUnlock(d.info);
    GiveBack(d.pixels, oldBytes);
    d.pixels = pixels;
    d.width = block.h.biWidth;
    d.height = block.h.biHeight;
    d.logicalDepth = BYTE(depth);
    u.current = target;
    UpdateButtons();
    return pixels;
}

void FreeAllPages() {
    for (int i = 0; i < kMaxUndoPages; ++i)
        DiscardPage(i);
    if (gSpare.pixels) orv::PixFree(gSpare.pixels, gSpare.bytes);
    gSpare = {};
    gUndo.current = gUndo.newest = 0;
    UpdateButtons();
}
