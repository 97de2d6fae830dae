/*
 * Gives the colour dialogs their shared life cycle and their access to the document's colour table
 * and 24-bit pixels. RunColourDialog places a floating selection, takes the opening copies, runs
 * the dialog and frees the copies after it returns. While it is open the dialog changes the
 * document itself, so finishing only records a page, whereas cancelling writes the copies back.
 * Images of 8 bits or fewer are restored through the table alone; deeper ones also need the pixel
 * copy.
 */
#include "pickers/colour_dialog.h"

#include <cstring>

#include "document/document.h"
#include "document/undo.h"
#include "orv/lockedblock.h"
#include "orv/pixbuf.h"
#include "ui/dispatch.h"
#include "ui/help.h"
#include "ui/ui.h"
#include "view/imagewin.h"
#include "view/paint.h"
#include "view/selection.h"

namespace {

const char kNoMemoryText[] = "There is not enough memory to preview the colours of this image.";

BYTE* AllocPixels(uint64_t bytes) {
    return orv::PixAllocFilled(bytes);
}

} // namespace

// Both outputs are written only on success, so callers must not read them after false.
bool DocumentRows(scan::Rows* rows, uint32_t* bytes) {
    orv::InfoBlock block;
    if (!HasImage() || !ImageReadHeader(gDocument.image, &block)) return false;
    if (block.h.biBitCount != 24 || block.h.biWidth <= 0 || block.h.biHeight <= 0) return false;
    // The stride comes from the stored image size and so includes the row padding: 24 bytes over 2
    // rows gives 12 for a picture 3 pixels wide, whose colours fill 9.
    const size_t stride = block.h.biSizeImage / uint32_t(block.h.biHeight);
    if (stride < size_t(block.h.biWidth) * 3) return false;
    *rows = scan::Rows{gDocument.image.pixels, block.h.biWidth, block.h.biHeight, stride};
    *bytes = block.h.biSizeImage;
    return true;
}

BYTE* (*gTestSeamPixelCopyAlloc)(uint64_t bytes) = AllocPixels;

int TableEntriesInUse() {
    orv::LockedInfo lock(gDocument.image.info);
    if (!lock.data) return 0;
    const uint32_t used = lock.data->h.biClrUsed;
    return used > 256 ? 256 : int(used);
}

// Only the table changes here; the display palette has to be rebuilt separately, as
// CancelColourDialog does.
void WriteTable(const scan::Triplet* table, int count) {
    orv::LockedInfo lock(gDocument.image.info);
    if (!lock.data) return;
    for (int i = 0; i < count && i < 256; ++i) {
        orv::RgbQuad& q = lock.data->colors[i];
        q.rgbRed = table[i].red;
        q.rgbGreen = table[i].green;
        q.rgbBlue = table[i].blue;
    }
}

void ReadTable(scan::Triplet* table, int count) {
    orv::LockedInfo lock(gDocument.image.info);
    if (!lock.data) return;
    for (int i = 0; i < count && i < 256; ++i) {
        const orv::RgbQuad& q = lock.data->colors[i];
        table[i] = scan::Triplet{q.rgbRed, q.rgbGreen, q.rgbBlue};
    }
}

void ResetOffsetBar(HWND bar) {
    // The range of 510 puts 255 in the middle, with equal room for lowering and raising.
    SetScrollRange(bar, SB_CTL, 0, 510, FALSE);
    SetScrollPos(bar, SB_CTL, 255, TRUE);
}

bool StepOffsetBar(HWND bar, int request, int thumb, int* offset) {
    int position = GetScrollPos(bar, SB_CTL);
    // A refused request leaves both the bar and the caller's offset as they were.
    if (!scan::MovePosition(request, thumb, &position)) return false;
    SetScrollPos(bar, SB_CTL, position, TRUE);
    *offset = scan::OffsetOfPosition(position);
    return true;
}

bool MakeOpeningCopies(HWND owner, OpeningCopies* c) {
    *c = OpeningCopies{};
    if (!HasImage()) return false;
    const int depth = gDocument.image.logicalDepth;
    // A 4-bit image gives 1 << 4 = 16 entries.
    c->entries = depth > 8 ? 256 : 1 << depth;
    ReadTable(c->base, c->entries);
    std::memcpy(c->restore, c->base, sizeof c->base);
    // With 8 bits or fewer the pixels are indices, so putting the table back restores every
    // colour.
    if (depth <= 8) return true;
    uint32_t bytes = 0;
    if (!DocumentRows(&c->rows, &bytes)) return false;
    c->pixels = gTestSeamPixelCopyAlloc(bytes);
    if (!c->pixels) {
        MessageBoxA(owner, kNoMemoryText, nullptr, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    c->bytes = bytes;
    std::memcpy(c->pixels, gDocument.image.pixels, bytes);
    return true;
}

void FreeOpeningCopies(OpeningCopies* c) {
    orv::PixFree(c->pixels, c->bytes);
    c->pixels = nullptr;
    c->bytes = 0;
}

void RestorePixels(const OpeningCopies& c) {
    // The size test keeps the copy from running past the buffer if the document's pixels no longer
    // match those copied at opening.
    if (c.pixels && HasImage() && ImagePixelBytes(gDocument.image) == c.bytes)
        std::memcpy(gDocument.image.pixels, c.pixels, c.bytes);
}

void PaintDocumentPreview(HDC dc, const RECT& area, const RECT& dest) {
    if (!HasImage()) return;
    const ImageRecord& image = gDocument.image;
    PictureView view{};
    view.level = scan::kZoomOneToOne;
    const int destWidth = dest.right - dest.left, destHeight = dest.bottom - dest.top;
    const bool oneToOne = destWidth == image.width && destHeight == image.height;
    view.g = {dest.left, dest.top, destWidth, destHeight, 0, 0, image.width, image.height};
    if (oneToOne) {
        // Clipped to the area, keeping the picture's bottom-left corner.
        const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
        const int w = image.width < areaWidth ? image.width : areaWidth;
        const int h = image.height < areaHeight ? image.height : areaHeight;
        const int x = image.width < areaWidth ? dest.left : area.left;
        const int y = image.height < areaHeight ? dest.top : area.top;
        // An image 400 high in an area 300 high gives h = 300 and a source top of 100, so the
        // lowest 300 rows are shown.
        view.g = {x, y, w, h, 0, image.height - h, w, h};
    }
    if (view.g.destWidth <= 0 || view.g.destHeight <= 0) return;
    PaintPicture(dc, area, image, gDocument.displayPalette, view, Margins::kSkip, gUi.screenWidth,
                 gUi.screenHeight, nullptr);
}

INT_PTR RunColourDialog(HWND owner, const char* name, DLGPROC proc, OpeningCopies* copies,
                        void* state) {
    if (!HasImage()) return 0;
    // The colours change the whole image: a floating selection goes down
    // first, or a repaint would put its unchanged picture back over them.
    if (FloatingSelection()) CommitSelection();
    // Copied after the selection is placed, so Cancel returns to the image that includes it.
    if (!MakeOpeningCopies(owner, copies)) return 0;
    const INT_PTR result =
        DialogBoxParamA(GetModuleHandleA(nullptr), name, owner, proc, LPARAM(state));
    FreeOpeningCopies(copies);
    // DialogBoxParam returns -1 when the dialog cannot be created; callers see that as 0, like a
    // cancel.
    return result == -1 ? 0 : result;
}

void FinishColourDialog(HWND dialog) {
    CloseHelp();
    EndDialog(dialog, 1);
    RecordPage();
    RepaintImage();
}

void CancelColourDialog(HWND dialog, const OpeningCopies& c) {
    CloseHelp();
    // The copies are still valid below, since RunColourDialog frees them only after the dialog's
    // call has returned.
    EndDialog(dialog, 0);
    WriteTable(c.restore, c.entries);
    RestorePixels(c);
    // Rebuilt once the opening table is back, so that the repaint does not use the dialog's last
    // colours.
    RebuildDisplayPalette(0);
    RepaintImage();
}
