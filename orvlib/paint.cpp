// Flood fill and airbrush on the image held in an info block and a pixel
// buffer, and the small outline drawings on windows: the Win32 side of the
// fill core.
#include "orvlib.h"

#include "fill.h"
#include "orv/dibtypes.h"
#include "orv/lockedblock.h"

namespace {

// A fill runs synchronously; a message handled while it runs (a progress
// meter, a dialog) must not start another on the same pixels.
bool gFillBusy = false;

// Seeded once per process; SeedSprayGenerator makes the dots repeatable.
orvlib::SprayRandom gSpray = {0x2545F491u};

// Clears the busy flag on every way out of a fill.
struct BusyScope {
    BusyScope() { gFillBusy = true; }
    ~BusyScope() { gFillBusy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

bool TargetOf(const orv::DibHeader& h, BYTE* pixels, orvlib::PaintTarget* t) {
    return orvlib::MakePaintTarget(pixels, h.biWidth, h.biHeight, h.biBitCount, h.biSizeImage, t);
}

void ColourBytes(const orvlib::PaintTarget& t, BYTE index, COLORREF colour, BYTE out[3]) {
    if (t.bits == 24) {
        out[0] = GetBValue(colour);
        out[1] = GetGValue(colour);
        out[2] = GetRValue(colour);
    } else {
        out[0] = index;
        out[1] = out[2] = 0;
    }
}

void DrawEdge(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

} // namespace

int FillCurImage(HGLOBAL info, BYTE* pixels, int x, int y, BYTE index, COLORREF colour,
                 BYTE style) {
    if (gFillBusy) return 0;
    BusyScope busy;
    orv::LockedBlock<orv::DibHeader> locked(info);
    orvlib::PaintTarget t;
    if (!locked.data || !TargetOf(*locked.data, pixels, &t)) return 0;
    BYTE bytes[3];
    ColourBytes(t, index, colour, bytes);
    return int(orvlib::FloodFill(t, x, y, bytes, style));
}

int SpricaImage(HGLOBAL info, BYTE* pixels, int x, int y, BYTE index, COLORREF colour, int size,
                int) {
    orv::LockedBlock<orv::DibHeader> locked(info);
    orvlib::PaintTarget t;
    if (!locked.data || !TargetOf(*locked.data, pixels, &t)) return 0;
    BYTE bytes[3];
    ColourBytes(t, index, colour, bytes);
    return orvlib::SprayDab(t, x, y, bytes, size, &gSpray) ? 1 : 0;
}

void SeedSprayGenerator(DWORD seed) {
    gSpray.state = seed;
}

void BrziKov(HWND window, int x, int y, int width, int height, COLORREF topLeft,
             COLORREF bottomRight, int penWidth) {
    HPEN first = CreatePen(PS_SOLID, penWidth, topLeft);
    HPEN second = CreatePen(PS_SOLID, penWidth, bottomRight);
    HDC dc = first && second ? GetDC(window) : nullptr;
    if (dc) {
        SetROP2(dc, R2_COPYPEN);
        HGDIOBJ old = SelectObject(dc, first);
        DrawEdge(dc, x, y, x + width - 1, y);
        DrawEdge(dc, x, y, x, y + height - 1);
        SelectObject(dc, second);
        DrawEdge(dc, x + width - 1, y + height - 1, x, y + height - 1);
        DrawEdge(dc, x + width - 1, y + height - 1, x + width - 1, y);
        SelectObject(dc, old);
        ReleaseDC(window, dc);
    }
    if (first) DeleteObject(first);
    if (second) DeleteObject(second);
}

void BrziKovLine(HWND window, int x, int y, int width, int height, int penWidth, BYTE which) {
    HDC dc = GetDC(window);
    if (!dc) return;
    SetROP2(dc, R2_COPYPEN);
    HPEN white = CreatePen(PS_SOLID, penWidth, RGB(255, 255, 255));
    HPEN black = CreatePen(PS_SOLID, penWidth, RGB(0, 0, 0));
    HGDIOBJ old = GetCurrentObject(dc, OBJ_PEN);
    if (which != 0 && white) {
        SelectObject(dc, white);
        DrawEdge(dc, x, y, x + width - 1, y);
    }
    if (which != 1 && black) {
        SelectObject(dc, black);
        DrawEdge(dc, x, y, x, y + height - 1);
    }
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    if (white) DeleteObject(white);
    if (black) DeleteObject(black);
}
