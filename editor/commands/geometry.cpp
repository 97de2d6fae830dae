// Mirrors and the quarter turn, and the work behind the Resize and Attach
// Size dialogs. The floating selection is changed through the view, which
// remakes every buffer it owns at the new size; the image through the
// document, and a page is recorded.
#include "commands/geometry_commands.h"

#include "commands/geometry_core.h"
#include "geometry.h"
#include "document/colours.h"
#include "document/document.h"
#include "document/settings.h"
#include "document/undo.h"
#include "msgids.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"
#include "orvlib.h"
#include "resource.h"
#include "ui/busy.h"
#include "ui/statusbar.h"
#include "ui/ui.h"
#include "view/imagewin.h"
#include "view/selection.h"

namespace {

orvlib::Progress StatusProgress() {
    orvlib::Progress p;
    p.begin = ProgressBegin;
    p.step = ProgressStep;
    p.end = ProgressEnd;
    return p;
}

// The record a command works on: the floating selection's, else the image.
const ImageRecord& Target() {
    return FloatingSelection() ? gSelection.image : gDocument.image;
}

// After the image took new pixels: a turn or a resize lays the window out
// again, a mirror only repaints; a page is recorded either way.
void ImageChanged(bool sizeChanged) {
    RecordPage();
    if (sizeChanged)
        ComputeView(gView.anchorX, gView.anchorY, kViewKeepAnchor);
    else
        PaintImageWindowNow();
}

// The selection or the image takes pixels of a new size; false with the
// pixels freed when it could not.
bool TakeNewPixels(orv::InfoBlock block, BYTE* pixels, uint64_t bytes) {
    block.h.biSizeImage = uint32_t(bytes);
    if (FloatingSelection()) {
        if (ResizeSelectionPicture(block, pixels)) return true;
        orv::PixFree(pixels, bytes);
        return false;
    }
    const uint32_t oldBytes = ImagePixelBytes(gDocument.image);
    BYTE* old = ReplaceImagePixels(block, pixels, gDocument.image.logicalDepth);
    if (!old) {
        orv::PixFree(pixels, bytes);
        return false;
    }
    orv::PixFree(old, oldBytes);
    ImageChanged(true);
    return true;
}

bool Mirror(bool leftRight) {
    const ImageRecord& t = Target();
    orv::InfoBlock block;
    orvlib::PixelGeometry g;
    if (!ImageReadHeader(t, &block) ||
        !orvlib::MakeGeometry(block.h.biWidth, block.h.biHeight, block.h.biBitCount, &g))
        return false;
    // The pixels change in place: no buffer of another size is involved.
    if (leftRight)
        orvlib::FlipHorizontal(t.pixels, g, StatusProgress());
    else
        orvlib::FlipVertical(t.pixels, g, StatusProgress());
    if (FloatingSelection()) {
        // The image still shows the unflipped picture: it must come out
        // (the under buffer goes back) before the flipped one goes in.
        PlaceSelection(Placement::kMove);
    } else {
        ImageChanged(false);
    }
    return true;
}

bool Turn() {
    const ImageRecord& t = Target();
    orv::InfoBlock block;
    orvlib::PixelGeometry g;
    if (!ImageReadHeader(t, &block) ||
        !orvlib::MakeGeometry(block.h.biWidth, block.h.biHeight, block.h.biBitCount, &g))
        return false;
    BYTE* turned = orvlib::QuarterTurn(t.pixels, g, StatusProgress());
    if (!turned) return false;
    block.h.biWidth = g.height;
    block.h.biHeight = g.width;
    uint64_t bytes = 0;
    orv::ImageBytes(g.height, g.width, g.bits, &bytes);
    return TakeNewPixels(block, turned, bytes);
}

} // namespace

LRESULT OnRotateCommand(HWND window, WORD id, WORD, LPARAM) {
    if (!HasImage()) return 0;
    bool turned = true;
    {
        BusyCursor wait(window);
        // A failed mirror or turn leaves the picture as it was. A mirror
        // works in place and fails only on a broken header; a turn needs
        // new buffers, and the user is told when memory is short.
        if (id == IDM_ROTATE_HV)
            turned = Turn();
        else
            Mirror(id == IDM_ROTATE_LR);
    }
    if (!turned) KovMessages(gUi.mainWindow, MSG_NO_MEMORY, nullptr, MB_ICONHAND | MB_OK);
    return 0;
}

bool ResizeTo(HWND window, int width, int height) {
    const ImageRecord& t = Target();
    orv::InfoBlock block;
    orvlib::PixelGeometry g;
    uint64_t bytes = 0;
    BYTE* resized = nullptr;
    {
        BusyCursor wait(window);
        if (ImageReadHeader(t, &block) &&
            orvlib::MakeGeometry(block.h.biWidth, block.h.biHeight, block.h.biBitCount, &g) &&
            orv::ImageBytes(width, height, g.bits, &bytes))
            resized = orvlib::ResizePixels(t.pixels, g, width, height, StatusProgress());
        if (resized) {
            block.h.biWidth = width;
            block.h.biHeight = height;
            if (TakeNewPixels(block, resized, bytes)) return true;
        }
    }
    KovMessages(gUi.imageWindow, MSG_RESIZE_FAILED, nullptr, MB_ICONERROR);
    PaintImageWindowNow();
    return false;
}

bool AttachSize(int left, int top, int width, int height) {
    const ImageRecord& image = gDocument.image;
    orv::InfoBlock block;
    if (!ImageReadHeader(image, &block)) return false;
    const int bits = block.h.biBitCount;
    const int64_t newWidth = int64_t(width) + left, newHeight = int64_t(height) + top;
    uint64_t bytes = 0;
    if (!orv::ImageBytes(newWidth, newHeight, bits, &bytes)) return false;
    BYTE* canvas = orv::PixAllocFilled(bytes);
    if (!canvas) return false;
    uint8_t fill[3] = {0, 0, 0};
    if (image.logicalDepth > 8) {
        const COLORREF c = SlotColour(kSlotBackground);
        fill[0] = GetBValue(c);
        fill[1] = GetGValue(c);
        fill[2] = GetRValue(c);
    } else {
        // Lowered to the largest index of a 1- or 4-bit image, as lifting a
        // selection does: the strip never holds an index past the table.
        const int index = gSettings.backgroundIndex & 0xFF;
        const int top = image.logicalDepth < 8 ? (1 << image.logicalDepth) - 1 : 255;
        fill[0] = uint8_t(index > top ? top : index);
    }
    scan::BuildAttachCanvas(image.pixels, image.width, image.height, bits, left, top, newWidth,
                            newHeight, fill, canvas);
    block.h.biWidth = int32_t(newWidth);
    block.h.biHeight = int32_t(newHeight);
    block.h.biSizeImage = uint32_t(bytes);
    const uint32_t oldBytes = ImagePixelBytes(image);
    BYTE* old = ReplaceImagePixels(block, canvas, image.logicalDepth);
    if (!old) {
        orv::PixFree(canvas, bytes);
        return false;
    }
    orv::PixFree(old, oldBytes);
    ImageChanged(true);
    return true;
}
