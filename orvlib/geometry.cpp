// Resize, mirror and quarter turn of the image held in an info block and a
// pixel buffer: the Win32 side of the geometry core.
#include "orvlib.h"

#include "libmodule.h"

#include "geometry.h"
#include "orv/dibtypes.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"

namespace {

// The geometry of the image the header describes, or false for a header no
// geometry operation can work on (an old size of 0 would also make the
// resize ratio a division by zero).
bool HeaderGeometry(const orv::DibHeader& h, orvlib::PixelGeometry* g) {
    return orvlib::MakeGeometry(h.biWidth, h.biHeight, h.biBitCount, g);
}

} // namespace

BYTE* ResizeBM(int newWidth, int newHeight, HGLOBAL info, BYTE* pixels, ProgressBeginProc begin,
               ProgressStepProc step, ProgressEndProc end) {
    if (newWidth < 1 || newWidth > orvlib::kMaxResizeSide || newHeight < 1 ||
        newHeight > orvlib::kMaxResizeSide || !pixels)
        return nullptr;
    orvlib::LockedBlock<orv::DibHeader> locked(info);
    orvlib::PixelGeometry g;
    if (!locked.data || !HeaderGeometry(*locked.data, &g)) return nullptr;
    BYTE* out =
        orvlib::ResizePixels(pixels, g, newWidth, newHeight, orvlib::ProgressOf(begin, step, end));
    if (!out) return nullptr;
    orv::DibHeader& h = *locked.data;
    h.biSize = sizeof(orv::DibHeader);
    h.biWidth = newWidth;
    h.biHeight = newHeight;
    h.biSizeImage = uint32_t(orv::RowBytes64(newWidth, g.bits) * uint64_t(newHeight));
    h.biPlanes = 1;
    h.biCompression = orv::kBiRgb;
    h.biXPelsPerMeter = 0;
    h.biYPelsPerMeter = 0;
    h.biClrImportant = 0;
    orv::PixFree(pixels, g.imageBytes);
    return out;
}

BYTE* obrniImage(HGLOBAL info, BYTE* pixels, int mode, ProgressBeginProc begin,
                 ProgressStepProc step, ProgressEndProc end) {
    orvlib::LockedBlock<orv::DibHeader> locked(info);
    if (!locked.data) return pixels;
    orvlib::PixelGeometry g;
    if (!pixels || !HeaderGeometry(*locked.data, &g)) return nullptr;
    orvlib::Progress progress = orvlib::ProgressOf(begin, step, end);
    switch (mode) {
    case 0:
        orvlib::FlipVertical(pixels, g, progress);
        return pixels;
    case 1:
        orvlib::FlipHorizontal(pixels, g, progress);
        return pixels;
    case 2: {
        BYTE* out = orvlib::QuarterTurn(pixels, g, progress);
        if (!out) return nullptr;
        orv::DibHeader& h = *locked.data;
        h.biWidth = g.height;
        h.biHeight = g.width;
        h.biSizeImage = uint32_t(orv::RowBytes64(g.height, g.bits) * uint64_t(g.width));
        orv::PixFree(pixels, g.imageBytes);
        return out;
    }
    default:
        return pixels; // no such turn: nothing to do
    }
}
