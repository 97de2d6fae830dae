/*
 * Tracks one crop frame and draws it by inverting pixels, so a second drawing at the same
 * rectangle restores the picture. The onView flag records which of the two states the window is
 * in. Each change of the rectangle therefore erases first, then moves, then draws again.
 */
#include "view/cropframe.h"

#include "document/document.h"
#include "ui/stylecontrols.h"
#include "ui/ui.h"

CropFrame gCropFrame;

namespace {

void DrawFrame(HDC dc) {
    const RECT& r = gCropFrame.rect;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
    // The null brush leaves the inside untouched, so only the outline is inverted.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const int oldRop = SetROP2(dc, R2_NOT);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SetROP2(dc, oldRop);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

// Draws (or, drawn already, erases) the frame on the image window.
void ToggleOnWindow() {
    HWND w = gUi.imageWindow;
    HDC dc = w ? GetDC(w) : nullptr;
    if (!dc) return;
    DrawFrame(dc);
    ReleaseDC(w, dc);
    gCropFrame.onView = !gCropFrame.onView;
}

} // namespace

bool CropFrameShown() {
    return gCropFrame.state != kFrameNone;
}

void ShowCropFrame(const RECT& rect) {
    // The old frame must be erased while rect still holds its position.
    if (gCropFrame.onView) ToggleOnWindow();
    gCropFrame.rect = rect;
    gCropFrame.state = kFrameShown;
    gCropFrame.imageWidth = gDocument.image.width;
    gCropFrame.imageHeight = gDocument.image.height;
    ToggleOnWindow();
    EnableCropButton(true);
}

void HideCropFrame() {
    if (gCropFrame.state != kFrameNone && gCropFrame.onView) ToggleOnWindow();
    ForgetCropFrame();
}

void HideCropFrameIfImageResized() {
    if (CropFrameShown() && (gCropFrame.imageWidth != gDocument.image.width ||
                             gCropFrame.imageHeight != gDocument.image.height))
        HideCropFrame();
}

void GrabCropFrame(int x, int y) {
    gCropFrame.last = {x, y};
    gCropFrame.state = kFrameMoving;
}

void DragCropFrame(int x, int y) {
    CropFrame& f = gCropFrame;
    if (f.state != kFrameMoving) return;
    if (f.onView) ToggleOnWindow();
    // Moves by the step since the last point: from (100, 50) to (103, 48) shifts the frame by 3
    // and -2.
    OffsetRect(&f.rect, x - f.last.x, y - f.last.y);
    f.last = {x, y};
    ToggleOnWindow();
}

void ReleaseCropFrame() {
    if (gCropFrame.state == kFrameMoving) gCropFrame.state = kFrameShown;
}

bool PointInCropFrame(int x, int y) {
    const RECT& r = gCropFrame.rect;
    return CropFrameShown() && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Clears onView without erasing, so HideCropFrame toggles the frame off before it calls this.
void ForgetCropFrame() {
    gCropFrame = {};
    EnableCropButton(false);
}

void DrawCropFrameAfterPaint(HDC dc) {
    if (!CropFrameShown() || !dc) return;
    DrawFrame(dc);
    // Set rather than toggled: the repaint has covered the earlier frame, so this drawing makes it
    // visible.
    gCropFrame.onView = true;
}
