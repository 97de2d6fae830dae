/*
 * Paints the visible part of an image into a device context, with the background around it if
 * asked. PaintPicture checks the image against its header, fills the margins, selects the palette
 * and then hands pixels to StretchDIBits, either straight from the image buffer or through a
 * smaller copy of the visible part. The copy is used when shrinking and for images larger than the
 * screen. A caller may keep that copy between paints, in which case its buffer is reused while
 * size and depth stay the same, and must release it with FreeVisibleCopy.
 */
#include "view/paint.h"

#include <cstring>

#include "document/document_core.h"
#include "orv/lockedblock.h"
#include "orv/pixbuf.h"
#include "ui/ui.h"

namespace {

void FillMargin(HDC dc, int left, int top, int right, int bottom) {
    // Callers pass edges without comparing them; a picture that reaches past the area gives an
    // empty or reversed strip, which is dropped here.
    if (right <= left || bottom <= top) return;
    RECT r = {left, top, right, bottom};
    FillRect(dc, &r, UiBackgroundBrush());
}

void PaintMargins(HDC dc, const RECT& area, const ImageRecord& image, const scan::ViewGeometry& g) {
    // FillRect leaves out the right and bottom edges of a rectangle, so the enlarged area takes in
    // one more column and row.
    RECT c = area;
    ++c.right;
    ++c.bottom;
    // A picture set in from the edge has a margin on both sides. One that starts at the edge has a
    // margin only after its end, and only when the last image column is in view. The strips stay
    // clear of the picture, so it is not erased before it is drawn.
    if (g.destX > 0) {
        FillMargin(dc, c.left, c.top, g.destX, c.bottom);
        FillMargin(dc, g.destX + g.destWidth, c.top, c.right, c.bottom);
    } else if (g.sourceX + g.sourceWidth >= image.width) {
        FillMargin(dc, g.destX + g.destWidth, c.top, c.right, c.bottom);
    }
    if (g.destY > 0) {
        FillMargin(dc, c.left, c.top, c.right, g.destY);
        FillMargin(dc, c.left, g.destY + g.destHeight, c.right, c.bottom);
    } else if (g.sourceY + g.sourceHeight >= image.height) {
        FillMargin(dc, c.left, g.destY + g.destHeight, c.right, c.bottom);
    }
}

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

bool Stretch(HDC dc, const scan::ViewGeometry& g, int sx, int sy, int sw, int sh,
             const void* pixels, const orv::InfoBlock* info) {
    // StretchDIBits returns the number of scan lines copied, so 0 means that nothing was drawn.
    return StretchDIBits(dc, g.destX, g.destY, g.destWidth, g.destHeight, sx, sy, sw, sh, pixels,
                         reinterpret_cast<const BITMAPINFO*>(info), DIB_RGB_COLORS, SRCCOPY) > 0;
}

bool FitCopy(VisibleCopy* copy, int width, int height, int bits, uint32_t bytes) {
    // The byte count follows from width, height and depth, so it needs no comparison. A reused
    // buffer still holds the last paint's pixels until FillCopy writes over them.
    if (copy->pixels && copy->width == width && copy->height == height && copy->bits == bits)
        return true;
    // The old buffer goes before the new one is requested, so if the allocation fails the copy is
    // left empty rather than pointing at freed memory.
    FreeVisibleCopy(copy);
    BYTE* pixels = orv::PixAlloc(bytes);
    if (!pixels) return false;
    *copy = {pixels, bytes, width, height, bits};
    return true;
}

// Fills the copy from the image: row r and column c of the copy count from
// the top-left of the visible part. Every source row and column is clamped
// into the image, whatever geometry the view was computed for.
void FillCopy(const VisibleCopy& copy, const ImageRecord& image, const PictureView& view,
              int bits) {
    const scan::ViewGeometry& g = view.g;
    const bool shrink = view.level < scan::kZoomOneToOne;
    const int f = scan::ZoomFactor(view.level);
    // Shrinking takes one pixel from near the middle of each f x f block. With factor 3, middle is
    // 1, so column 2 of a view starting at 30 reads image column 30 + 6 + 1 = 37.
    const int middle = shrink ? (f - 1) / 2 : 0;
    const uint32_t row = RowBytes(copy.width, bits);
    const uint32_t imageRow = RowBytes(image.width, bits);
    const size_t bpp = bits == 24 ? 3 : 1;
    for (int r = 0; r < copy.height; ++r) {
        const int y =
            Clamp(shrink ? g.sourceY + r * f + middle : g.sourceY + r, 0, image.height - 1);
        // Both buffers are stored bottom-up: image row 0 is the last row in memory, and the copy's
        // row below is turned round in the same way.
        const BYTE* from = image.pixels + size_t(image.height - 1 - y) * imageRow;
        BYTE* to = copy.pixels + size_t(copy.height - 1 - r) * row;
        if (!shrink) {
            // The columns the image has; any beyond it stay as they were.
            const int x0 = Clamp(g.sourceX, 0, image.width - 1);
            const int n = copy.width < image.width - x0 ? copy.width : image.width - x0;
            // Without shrinking, the copy has one column per image column, so a row moves in one
            // piece and StretchDIBits does the magnifying.
            std::memcpy(to, from + size_t(x0) * bpp, size_t(n) * bpp);
            continue;
        }
        for (int c = 0; c < copy.width; ++c, to += bpp) {
            const int x = Clamp(g.sourceX + c * f + middle, 0, image.width - 1);
            std::memcpy(to, from + size_t(x) * bpp, bpp);
        }
    }
}

bool PaintThroughCopy(HDC dc, const ImageRecord& image, const orv::InfoBlock& header,
                      const PictureView& view, VisibleCopy* copy) {
    const scan::ViewGeometry& g = view.g;
    const bool shrink = view.level < scan::kZoomOneToOne;
    // A shrunk copy already has its size on screen and is drawn 1:1; otherwise it has the size of
    // the source part.
    const int width = shrink ? g.destWidth : g.sourceWidth;
    const int height = shrink ? g.destHeight : g.sourceHeight;
    const int bits = header.h.biBitCount;
    const uint32_t row = RowBytes(width, bits);
    if (!row || height <= 0) return false;
    // Multiplied in 64 bits so that a size beyond 32 bits is refused instead of wrapping to a
    // small allocation.
    const uint64_t bytes = uint64_t(row) * uint64_t(height);
    if (bytes > UINT32_MAX || !FitCopy(copy, width, height, bits, uint32_t(bytes))) return false;
    FillCopy(*copy, image, view, bits);
    // Copying the whole block keeps the depth and colours of the image; only the dimensions change
    // to those of the copy.
    orv::InfoBlock scratch = header;
    scratch.h.biWidth = width;
    scratch.h.biHeight = height;
    scratch.h.biSizeImage = uint32_t(bytes);
    // The source starts at 0, 0 because FillCopy has already applied the view's source position.
    return Stretch(dc, g, 0, 0, width, height, copy->pixels, &scratch);
}

} // namespace

void FreeVisibleCopy(VisibleCopy* copy) {
    // Clearing the fields makes a second call do nothing and lets FitCopy start afresh.
    if (copy->pixels) orv::PixFree(copy->pixels, copy->bytes);
    *copy = {};
}

bool PaintPicture(HDC dc, const RECT& area, const ImageRecord& image, HPALETTE palette,
                  const PictureView& view, Margins margins, int screenWidth, int screenHeight,
                  VisibleCopy* copy) {
    orv::InfoBlock header;
    if (!dc || !image.pixels || image.width <= 0 || image.height <= 0 ||
        !ImageReadHeader(image, &header))
        return false;
    // Row offsets are computed from the record while GDI goes by the header, so the two must
    // describe the same size.
    if (header.h.biWidth != image.width || header.h.biHeight != image.height) return false;
    if (margins == Margins::kFill) PaintMargins(dc, area, image, view.g);
    HPALETTE oldPalette = nullptr;
    if (palette) {
        // The palette has to be selected and realized before the pixels are drawn; the previous
        // one is put back at the end, whether or not drawing succeeded.
        oldPalette = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    SetStretchBltMode(dc, COLORONCOLOR);
    const scan::ViewGeometry& g = view.g;
    bool drawn = false;
    const bool large = image.width > screenWidth || image.height > screenHeight;
    // The direct path below needs the source row counted from the bottom: with height 100, sourceY
    // 10 and sourceHeight 30 it is 100 - 30 - 10 = 60.
    if (large || view.level < scan::kZoomOneToOne) {
        VisibleCopy own{};
        // Without a caller's copy, a local one serves this paint alone and is freed right after;
        // it stays empty when the caller's is used.
        drawn = PaintThroughCopy(dc, image, header, view, copy ? copy : &own);
        FreeVisibleCopy(&own);
    } else {
        // Source y of the bottom-up buffer counts from the bottom.
        drawn = Stretch(dc, g, g.sourceX, image.height - g.sourceHeight - g.sourceY, g.sourceWidth,
                        g.sourceHeight, image.pixels, &header);
    }
    if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
    return drawn;
}
