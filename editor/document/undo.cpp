#include "document/undo.h"

#include <cstring>

#include "document/document.h"
#include "orv/dibtypes.h"
#include "orv/pixbuf.h"
#include "ui/ids.h"
#include "ui/notify.h"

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
    return orv::PixAllocFilled(bytes);
}

// Keeps the buffer as the spare, in place of an older one.
void GiveBack(BYTE* pixels, uint32_t bytes) {
    if (!pixels) return;
    if (gSpare.pixels) orv::PixFree(gSpare.pixels, gSpare.bytes);
    gSpare = {pixels, bytes};
}

void DiscardPage(int i) {
    ImageRecord& page = gUndo.pages[i];
    if (page.pixels) GiveBack(page.pixels, ImagePixelBytes(page));
    if (page.info) GlobalFree(page.info);
    page = ImageRecord{};
}

// Copies the document's image into an empty slot, reusing the spare buffer.
// A copy that cannot be made leaves the slot empty; stepping onto it then
// does nothing.
void StoreImage(int slot) {
    const ImageRecord& image = gDocument.image;
    orv::InfoBlock block;
    if (!image.pixels || !ImageReadHeader(image, &block)) return;
    HGLOBAL info = NewInfoBlock(&block);
    BYTE* pixels = info ? TakeBuffer(block.h.biSizeImage) : nullptr;
    if (!pixels) {
        if (info) GlobalFree(info);
        return;
    }
    std::memcpy(pixels, image.pixels, block.h.biSizeImage);
    gUndo.pages[slot] = image;
    gUndo.pages[slot].info = info;
    gUndo.pages[slot].pixels = pixels;
}

// The toolbar's Undo buttons follow the same rule as the menu items.
void UpdateButtons() {
    NotifyMainWindow(kMsgCommandStateChanged);
}

} // namespace

bool ImageMatchesCurrentPage() {
    const ImageRecord& image = gDocument.image;
    const ImageRecord& page = gUndo.pages[gUndo.current];
    if (!HasImage() || !page.pixels || page.width != image.width || page.height != image.height ||
        page.logicalDepth != image.logicalDepth)
        return false;
    const uint32_t bytes = ImagePixelBytes(image);
    return bytes && ImagePixelBytes(page) == bytes &&
           std::memcmp(page.pixels, image.pixels, bytes) == 0;
}

bool CanUndoForward() {
    return HasImage() && gUndo.current < gUndo.newest;
}

bool CanUndoBack() {
    return HasImage() && gUndo.current > 0;
}

void SetUndoLimit(int limit) {
    gUndo.limit = limit < kUndoLimitMin   ? kUndoLimitMin
                  : limit > kUndoLimitMax ? kUndoLimitMax
                                          : limit;
}

void RecordPage() {
    UndoPages& u = gUndo;
    if (!HasImage()) return;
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
        u.pages[0] = u.pages[u.newest];
        u.pages[u.newest] = ImageRecord{};
        for (int i = 1; i < kMaxUndoPages; ++i)
            DiscardPage(i);
        u.current = u.newest = 1;
    }
    SetModified(true);
    DiscardPage(u.newest);
    StoreImage(u.newest);
    UpdateButtons();
}

void ResetPages() {
    for (int i = 0; i < kMaxUndoPages; ++i)
        DiscardPage(i);
    gUndo.current = gUndo.newest = 0;
    SetModified(false);
    StoreImage(0);
    UpdateButtons();
}

BYTE* StepPage(bool forward) {
    UndoPages& u = gUndo;
    if (!HasImage()) return nullptr;
    int target = u.current + (forward ? 1 : -1);
    if (target < 0 || target > u.newest) return nullptr;
    const ImageRecord& page = u.pages[target];
    orv::InfoBlock block;
    if (!page.pixels || !ImageReadHeader(page, &block)) return nullptr;

    // The new buffer first: when it cannot be had, the image stays as it is.
    BYTE* pixels = TakeBuffer(block.h.biSizeImage);
    if (!pixels) return nullptr;
    std::memcpy(pixels, page.pixels, block.h.biSizeImage);
    const uint32_t oldBytes = ImagePixelBytes(gDocument.image);
    BYTE* old = ReplaceImagePixels(block, pixels, page.logicalDepth);
    if (!old) {
        GiveBack(pixels, block.h.biSizeImage);
        return nullptr;
    }
    GiveBack(old, oldBytes);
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
    gUndo.limit = kUndoLimitDefault;
    UpdateButtons();
}
