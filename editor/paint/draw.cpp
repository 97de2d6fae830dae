#include "paint/draw.h"

#include <cstring>

#include "orv/dibtypes.h"
#include "orv/lockedblock.h"
#include "paint/draw_core.h"

namespace {

// The plane of the pixels an info block describes; false for a header the
// tools cannot draw on (not 8 or 24 bits, a size that does not fit).
bool PlaneOf(BYTE* pixels, HGLOBAL info, scan::PixelPlane* plane) {
    orv::LockedInfo lock(info);
    if (!lock.data || !pixels) return false;
    const orv::DibHeader& h = lock.data->h;
    if ((h.biBitCount != 8 && h.biBitCount != 24) || h.biWidth <= 0 || h.biHeight <= 0)
        return false;
    *plane = scan::MakePlane(pixels, h.biWidth, h.biHeight, h.biBitCount);
    return uint64_t(plane->rowBytes) * uint64_t(plane->height) <= h.biSizeImage;
}

void Bgr(COLORREF c, BYTE out[3]) {
    out[0] = GetBValue(c);
    out[1] = GetGValue(c);
    out[2] = GetRValue(c);
}

// The mask colours the ellipse is drawn in: pen red, brush blue.
constexpr COLORREF kMaskPen = RGB(255, 0, 0), kMaskBrush = RGB(0, 0, 255);

// Draws the ellipse into a 32-bit mask of its bounding box and returns the
// mask (width x height, top-down), or null. The caller frees it with
// DeleteObject(*section).
const DWORD* EllipseMask(HDC windowDc, int width, int height, int penWidth, bool filled,
                         HBITMAP* section) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    *section = CreateDIBSection(windowDc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!*section || !bits) {
        if (*section) DeleteObject(*section);
        *section = nullptr;
        return nullptr;
    }
    HDC dc = CreateCompatibleDC(windowDc);
    HPEN pen = CreatePen(PS_INSIDEFRAME, penWidth, kMaskPen);
    HBRUSH brush = filled ? CreateSolidBrush(kMaskBrush) : nullptr;
    const bool ok = dc && pen && (!filled || brush);
    if (ok) {
        HGDIOBJ oldBitmap = SelectObject(dc, *section);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, filled ? HGDIOBJ(brush) : GetStockObject(NULL_BRUSH));
        std::memset(bits, 0, size_t(width) * size_t(height) * 4);
        Ellipse(dc, 0, 0, width, height);
        GdiFlush();
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBitmap);
    }
    if (brush) DeleteObject(brush);
    if (pen) DeleteObject(pen);
    if (dc) DeleteDC(dc);
    if (!ok) {
        DeleteObject(*section);
        *section = nullptr;
        return nullptr;
    }
    return static_cast<const DWORD*>(bits);
}

// Largest bounding box side of an ellipse: the sizes images may have.
constexpr int kMaxEllipseSide = 65535;

} // namespace

void DrawLine(int x1, int y1, int x2, int y2, BYTE* pixels, HGLOBAL info, BYTE index, int width) {
    scan::PixelPlane plane;
    const BYTE colour[3] = {index, 0, 0};
    if (PlaneOf(pixels, info, &plane)) scan::DrawLineOn(plane, x1, y1, x2, y2, colour, width);
}

void DrawLine(int x1, int y1, int x2, int y2, BYTE* pixels, HGLOBAL info, COLORREF colour,
              int width) {
    scan::PixelPlane plane;
    BYTE bytes[3];
    Bgr(colour, bytes);
    if (PlaneOf(pixels, info, &plane)) scan::DrawLineOn(plane, x1, y1, x2, y2, bytes, width);
}

void DrawBox(int x1, int y1, int x2, int y2, BYTE* pixels, HGLOBAL info, BYTE pen, BYTE brush,
             int width, int filled) {
    scan::PixelPlane plane;
    const BYTE p[3] = {pen, 0, 0}, b[3] = {brush, 0, 0};
    if (PlaneOf(pixels, info, &plane))
        scan::DrawBoxOn(plane, x1, y1, x2, y2, p, b, width, filled == 1);
}

void DrawBox(int x1, int y1, int x2, int y2, BYTE* pixels, HGLOBAL info, COLORREF pen,
             COLORREF brush, int width, int filled) {
    scan::PixelPlane plane;
    BYTE p[3], b[3];
    Bgr(pen, p);
    Bgr(brush, b);
    if (PlaneOf(pixels, info, &plane))
        scan::DrawBoxOn(plane, x1, y1, x2, y2, p, b, width, filled == 1);
}

bool DrawEllipse(int x1, int y1, int x2, int y2, HDC windowDc, HPALETTE, BYTE* pixels, HGLOBAL info,
                 BYTE penIndex, BYTE brushIndex, COLORREF penColour, COLORREF brushColour,
                 int width, int filled) {
    scan::PixelPlane plane;
    if (!PlaneOf(pixels, info, &plane)) return false;
    const int w = x2 - x1, h = y2 - y1;
    if (w <= 0 || h <= 0 || w > kMaxEllipseSide || h > kMaxEllipseSide) return false;
    HBITMAP section = nullptr;
    const DWORD* mask = EllipseMask(windowDc, w, h, width, filled == 1, &section);
    if (!mask) return false;
    BYTE pen[3] = {penIndex, 0, 0}, brush[3] = {brushIndex, 0, 0};
    if (plane.bytesPerPixel == 3) {
        Bgr(penColour, pen);
        Bgr(brushColour, brush);
    }
    // The mask says where the pen and the brush fell; the pixels take the
    // exact values, so no palette lookup can pick a neighbouring index.
    for (int my = 0; my < h; ++my) {
        const int y = y1 + my;
        if (y < 0 || y >= plane.height) continue;
        for (int mx = 0; mx < w; ++mx) {
            const int x = x1 + mx;
            if (x < 0 || x >= plane.width) continue;
            const DWORD m = mask[size_t(my) * size_t(w) + size_t(mx)] & 0xFFFFFF;
            const BYTE* colour = m == 0xFF0000 ? pen : m == 0x0000FF ? brush : nullptr;
            if (colour) scan::PaintSquare(plane, x, y, 1, colour);
        }
    }
    DeleteObject(section);
    return true;
}
