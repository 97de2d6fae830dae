/*
 * Turns mouse actions in the image window into changes of the document's pixels. Each paint tool
 * is a row of one table, and its handler gets window points, which are mapped to image points
 * before pixels are touched. Pen and airbrush paint straight into the image during a drag, while
 * objects and crop pull a band first and act on release. A finished change ends in RecordPage, so
 * the current undo page matches the image between changes, and the flood fill relies on that to
 * take back a fill that failed. Handlers share the band, the view's drag state and the pen and
 * brush slots.
 */
#include "paint/tools.h"

#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "document/pen.h"
#include "document/undo.h"
#include "msgids.h"
#include "orv/dibtypes.h"
#include "orv/lockedblock.h"
#include "orv/pixbuf.h"
#include "orvlib.h"
#include "paint/draw.h"
#include "paint/draw_core.h"
#include "ui/ids.h"
#include "ui/statusbar.h"
#include "ui/stylecontrols.h"
#include "ui/ui.h"
#include "view/cropframe.h"
#include "view/selection.h"

namespace {

constexpr int kWidthMin = 1, kWidthMax = 99;

bool OverCropFrame(int x, int y) {
    return PointInCropFrame(x, y);
}

bool OverSelection(int x, int y) {
    return PointInSelection(x, y);
}

// A null mouse action or hit test means the tool has none. Only select and crop have a hit test,
// as only they put something on the picture that can be grabbed.
const ToolEntry kPaintTools[] = {
    {kToolSelect, kCursorSelect, kShowNothing, SelectToolAction, OverSelection},
    {kToolObjects, kCursorSelect, kShowObjectLists, ObjectsToolAction, nullptr},
    {kToolFloodFill, kCursorFill, kShowFloodList, FloodFillToolAction, nullptr},
    {kToolPen, kCursorPen, kShowLineWidth, PenToolAction, nullptr},
    {kToolZoom, kCursorZoom, kShowNothing, ZoomToolAction, nullptr},
    // Text is placed through its dialog; the tool itself does nothing.
    {kToolText, kCursorKeep, kShowNothing, nullptr, nullptr},
    {kToolAirbrush, kCursorAirbrush, kShowAirbrushSize, AirbrushToolAction, nullptr},
    {kToolCrop, kCursorSelect, kShowCropButton, CropToolAction, OverCropFrame},
};

// A value of the style bar outside 1-99 counts as 1.
int StyleWidth(int value) {
    // This is not a clamp to the nearer end: 40 stays 40, but 0 and 150 both become 1.
    return value < kWidthMin || value > kWidthMax ? 1 : value;
}

// Chooses between the two forms of a pixel: above 8 bits the slots' colours are drawn, otherwise
// their palette indexes. The pixel code here then counts 3 bytes or 1 byte per pixel.
bool TrueColour() {
    return gDocument.image.logicalDepth > 8;
}

// The colour pick is not re-entered from a message it lets through.
bool gPicking = false;

// The pen's and the airbrush's drag: the last image point and whether the
// drag changed anything.
struct PaintDrag {
    POINT last;
    bool changed;
};
// One record serves both tools, since only one drag runs at a time. The pen reads back only the
// last point, the airbrush only the changed flag.
PaintDrag gPaintDrag;

void RightDown(int x, int y) {
    PickColour(x, y);
    ShowPenStatus();
}

// Draws the finished band into the image's pixels with the current pen, brush, width and fill
// style. False means nothing was drawn: the ellipse failed or the kind is unknown. The ellipse
// takes indexes and colours in one call, so it needs no branch on depth.
bool DrawObject(HWND window, const BandShape& s) {
    const ImageRecord& d = gDocument.image;
    const int width = StyleWidth(gBand.lineWidth);
    const bool truecolour = TrueColour();
    switch (s.kind) {
    case kBandLine:
        if (truecolour)
            DrawLine(s.x1, s.y1, s.x2, s.y2, d.pixels, d.info, SlotColour(kSlotPen), width);
        else
            DrawLine(s.x1, s.y1, s.x2, s.y2, d.pixels, d.info, SlotIndex(kSlotPen), width);
        return true;
    case kBandRectangle:
        if (truecolour)
            DrawBox(s.x1, s.y1, s.x2, s.y2, d.pixels, d.info, SlotColour(kSlotPen),
                    SlotColour(kSlotBrush), width, gBand.fillStyle);
        else
            DrawBox(s.x1, s.y1, s.x2, s.y2, d.pixels, d.info, SlotIndex(kSlotPen),
                    SlotIndex(kSlotBrush), width, gBand.fillStyle);
        return true;
    case kBandEllipse:
        return gTestSeamDrawEllipse(s.x1, s.y1, s.x2, s.y2, gBand.dc ? gBand.dc : GetDC(window),
                                    gDocument.displayPalette, d.pixels, d.info, SlotIndex(kSlotPen),
                                    SlotIndex(kSlotBrush), SlotColour(kSlotPen),
                                    SlotColour(kSlotBrush), width, gBand.fillStyle);
    default:
        return false;
    }
}

void PenLine(POINT from, POINT to) {
    const ImageRecord& d = gDocument.image;
    // The width is read anew for each piece of the stroke, not held from the start of the drag.
    const int width = StyleWidth(ReadStyleValues().lineWidth);
    if (TrueColour())
        DrawLine(from.x, from.y, to.x, to.y, d.pixels, d.info, SlotColour(kSlotPen), width);
    else
        DrawLine(from.x, from.y, to.x, to.y, d.pixels, d.info, SlotIndex(kSlotPen), width);
}

// The airbrush size: the up-down's position less one, 1-99.
int AirbrushSize() {
    // Position 2 gives size 1 and position 100 gives 99. Position 1 gives 0, which is out of range
    // and so becomes 1 as well.
    const int size = ReadStyleValues().airbrushSize - 1;
    return size < kWidthMin || size > kWidthMax ? 1 : size;
}

// True only when pixels were sprayed, which decides whether the drag is repainted and recorded. A
// point off the picture sprays nothing but does not end the drag.
bool Spray(int x, int y) {
    if (!PointOnPicture(x, y)) return false;
    const POINT p = WindowPointToImage(x, y);
    const ImageRecord& d = gDocument.image;
    return SpricaImage(d.info, d.pixels, p.x, p.y, SlotIndex(kSlotPen), SlotColour(kSlotPen),
                       AirbrushSize(), 0) == 1;
}

// Puts the pixels of the current page back: the image as it was before a
// change that could not be finished.
void RestoreFromCurrentPage() {
    const ImageRecord& page = gUndo.pages[gUndo.current];
    const ImageRecord& d = gDocument.image;
    const uint32_t bytes = ImagePixelBytes(d);
    // The byte count alone would not do: at 8 bits, 200 x 100 and 100 x 200 both take 20000 bytes.
    // Without a page of the same shape the pixels stay as they are.
    if (page.pixels && ImagePixelBytes(page) == bytes && page.width == d.width &&
        page.height == d.height)
        std::memcpy(d.pixels, page.pixels, bytes);
}

} // namespace

// The count comes from the array itself, so a new row needs no other change here. The table is
// static, and the pointer stays good for the whole run.
const ToolEntry* PaintToolTable(int* count) {
    *count = int(sizeof kPaintTools / sizeof *kPaintTools);
    return kPaintTools;
}

void InstallPaintTools() {
    int count = 0;
    const ToolEntry* table = PaintToolTable(&count);
    SetToolTable(table, count);
}

void ObjectsToolAction(HWND window, int x, int y, int action) {
    switch (action) {
    case kActionDown: {
        static const int kKinds[3] = {kBandRectangle, kBandLine, kBandEllipse};
        const int kind = ReadStyleValues().objectKind;
        // Kinds 0, 1 and 2 are rectangle, line and ellipse; a value outside them, such as -1 or 3,
        // draws a rectangle.
        StartBand(window, x, y, kKinds[kind >= 0 && kind < 3 ? kind : 0]);
        break;
    }
    case kActionMove:
        MoveBand(window, x, y);
        break;
    case kActionUp: {
        BandShape shape;
        if (!EndBand(window, x, y, &shape)) break;
        // The shape goes into the pixels before the band is closed, because CloseBand is told
        // whether the image changed.
        const bool drawn = DrawObject(window, shape);
        CloseBand(drawn);
        // Lines and rectangles always draw; an ellipse needs a mask of its
        // box, and the user is told when there is no memory for it.
        if (!drawn) KovMessages(gUi.mainWindow, MSG_NO_MEMORY, nullptr, MB_ICONHAND | MB_OK);
        break;
    }
    case kActionRightDown:
        RightDown(x, y);
        break;
    default:
        break;
    }
}

bool (*gTestSeamDrawEllipse)(int x1, int y1, int x2, int y2, HDC windowDc, HPALETTE palette,
                             BYTE* pixels, HGLOBAL info, BYTE penIndex, BYTE brushIndex,
                             COLORREF penColour, COLORREF brushColour, int width,
                             int filled) = DrawEllipse;

int (*gTestSeamFillCurImage)(HGLOBAL info, BYTE* pixels, int x, int y, BYTE index, COLORREF colour,
                             BYTE style) = FillCurImage;

void FloodFillToolAction(HWND, int x, int y, int action) {
    if (action == kActionRightDown) {
        RightDown(x, y);
        return;
    }
    if (action != kActionDown || !PointOnPicture(x, y)) return;
    const POINT p = WindowPointToImage(x, y);
    const ImageRecord& d = gDocument.image;
    const int result =
        gTestSeamFillCurImage(d.info, d.pixels, p.x, p.y, SlotIndex(kSlotPen), SlotColour(kSlotPen),
                              BYTE(ReadStyleValues().floodStyle));
    // Only a result of 1 makes an undo page. A result of 0 falls through both branches, with no
    // page and no repaint.
    if (result == 1) {
        RecordPage();
        RepaintImage();
    } else if (result < 0) {
        // A fill cut short leaves the image as it was, and no page.
        RestoreFromCurrentPage();
        RepaintImage();
        KovMessages(nullptr, MSG_NO_MEMORY, nullptr, MB_ICONHAND | MB_YESNO);
    }
}

// The drag flag ties the three phases together: down sets it through BeginToolDrag, and move and
// up do nothing without it. The whole stroke becomes one undo page, recorded on release.
void PenToolAction(HWND window, int x, int y, int action) {
    switch (action) {
    case kActionDown: {
        if (gView.dragFlag) return;
        HDC dc = BeginToolDrag(window);
        if (!dc) return;
        const POINT p = WindowPointToImage(x, y);
        gPaintDrag = {p, true};
        // A line from the point to itself leaves a dot, so a click without a move still draws.
        PenLine(p, p);
        PaintImage(dc, Margins::kSkip);
        break;
    }
    case kActionMove: {
        if (!gView.dragFlag || !gView.dragDc) return;
        const POINT p = WindowPointToImage(x, y);
        // When zoomed in, several window points can fall on one image point; those moves need no
        // drawing or repaint.
        if (p.x == gPaintDrag.last.x && p.y == gPaintDrag.last.y) return;
        PenLine(gPaintDrag.last, p);
        gPaintDrag.last = p;
        PaintImage(gView.dragDc, Margins::kSkip);
        break;
    }
    case kActionUp:
        if (!gView.dragFlag) return;
        EndToolDrag();
        RecordPage();
        break;
    case kActionRightDown:
        if (!gView.dragFlag) RightDown(x, y);
        break;
    default:
        break;
    }
}

// Works as the pen does, with two differences: the drag must start on the picture, and separate
// spots are sprayed with no line joining them. An undo page is recorded only if at least one spot
// changed the image.
void AirbrushToolAction(HWND window, int x, int y, int action) {
    switch (action) {
    case kActionDown: {
        if (gView.dragFlag || !PointOnPicture(x, y)) return;
        HDC dc = BeginToolDrag(window);
        if (!dc) return;
        gPaintDrag = {{x, y}, Spray(x, y)};
        if (gPaintDrag.changed) PaintImage(dc, Margins::kSkip);
        break;
    }
    case kActionMove:
        if (!gView.dragFlag || !gView.dragDc) return;
        if (Spray(x, y)) {
            gPaintDrag.changed = true;
            PaintImage(gView.dragDc, Margins::kSkip);
        }
        break;
    case kActionUp:
        if (!gView.dragFlag) return;
        EndToolDrag();
        if (gPaintDrag.changed) RecordPage();
        gPaintDrag.changed = false;
        break;
    case kActionRightDown:
        if (!gView.dragFlag) RightDown(x, y);
        break;
    default:
        break;
    }
}

// Has two modes. With a frame shown and no band active, the mouse moves or resizes that frame;
// otherwise it pulls a band that becomes the new frame. The image itself is left alone until
// CropToFrame.
void CropToolAction(HWND window, int x, int y, int action) {
    // Stopped before either mode is chosen, so that every release ends the auto-scroll, including
    // those that return early below.
    if (action == kActionUp && gUi.mainWindow) KillTimer(gUi.mainWindow, kAutoScrollTimer);
    if (CropFrameShown() && !gBand.active) {
        switch (action) {
        case kActionDown:
            if (!PointInCropFrame(x, y)) break; // a new frame: below
            GrabCropFrame(x, y);
            if (!gView.dragFlag) BeginToolDrag(window);
            return;
        case kActionMove:
            DragCropFrame(x, y);
            return;
        case kActionUp:
            ReleaseCropFrame();
            EndToolDrag();
            return;
        default:
            return;
        }
        // Reached only by a press outside the shown frame: the old frame goes, and the same press
        // starts a new band below.
        HideCropFrame();
    }
    switch (action) {
    case kActionDown:
        StartBand(window, x, y, kBandRectangle);
        break;
    case kActionMove:
        MoveBand(window, x, y);
        break;
    case kActionUp: {
        // Window points, as the crop frame uses them; CropToFrame maps them to image points later.
        RECT r = gBand.rect;
        BandShape shape;
        if (!EndBand(window, x, y, &shape)) break;
        CloseBand(false);
        // A band can be pulled in any direction: from (80, 60) to (20, 10) it becomes left 20, top
        // 10, right 80, bottom 60. A band without width or height gives no frame, so a plain click
        // just removes the old one.
        RECT ordered = {r.left < r.right ? r.left : r.right, r.top < r.bottom ? r.top : r.bottom,
                        r.left < r.right ? r.right : r.left, r.top < r.bottom ? r.bottom : r.top};
        if (ordered.right > ordered.left && ordered.bottom > ordered.top) ShowCropFrame(ordered);
        break;
    }
    default:
        break;
    }
}

void PickColour(int x, int y) {
    // The flag is set only after all the early returns, and none follows until it is cleared; a
    // return in between would block every later pick.
    if (gPicking || !HasImage() || gView.tool == kToolZoom || !gDocument.displayPalette) return;
    const POINT p = WindowPointToImage(x, y);
    const ImageRecord& d = gDocument.image;
    if (p.x < 0 || p.y < 0 || p.x >= d.width || p.y >= d.height) return;
    gPicking = true;
    const int bytes = TrueColour() ? 3 : 1;
    const scan::PixelPlane plane = scan::MakePlane(d.pixels, d.width, d.height, bytes * 8);
    // Rows are stored bottom-up: in a picture 100 high, image row 0 is stored row 99.
    const BYTE* px = plane.pixels + uint64_t(d.height - 1 - p.y) * plane.rowBytes +
                     uint64_t(p.x) * uint64_t(bytes);
    // An 8-bit pixel gives only the index, and the pen's colour is kept. A 24-bit pixel is stored
    // blue, green, red; it gives the colour, and the index becomes the nearest palette entry.
    if (bytes == 1) {
        SetPen(px[0], SlotColour(kSlotPen));
    } else {
        const COLORREF colour = RGB(px[2], px[1], px[0]);
        SetPen(BYTE(GetNearestPaletteIndex(gDocument.displayPalette, colour)), colour);
    }
    gPicking = false;
}

// The new pixels are built in a buffer of their own and swapped in at the end, so a failure before
// that leaves the image uncropped. The frame is already gone by then, and a floating selection has
// been put down.
void CropToFrame() {
    if (!CropFrameShown() || !HasImage()) return;
    const RECT r = gCropFrame.rect;
    HideCropFrame();
    // The crop works on the image: a floating selection goes down first, as
    // a click into the picture with the crop tool puts it down.
    if (FloatingSelection()) CommitSelection();
    const POINT a = WindowPointToImage(r.left, r.top);
    const POINT b = WindowPointToImage(r.right, r.bottom);
    const ImageRecord& d = gDocument.image;
    const int bits = TrueColour() ? 24 : 8;
    scan::CropArea area;
    if (!scan::CropAreaOf(d.width, d.height, bits, a.x, a.y, b.x, b.y, &area)) return;
    orv::InfoBlock block;
    if (!ImageReadHeader(d, &block)) return;
    BYTE* out = orv::PixAllocFilled(area.bytes);
    if (!out) {
        KovMessages(nullptr, MSG_NO_MEMORY, nullptr, MB_ICONHAND | MB_OK);
        return;
    }
    const scan::PixelPlane to = scan::MakePlane(out, area.width, area.height, bits);
    scan::CopyRectangleOut(scan::MakePlane(d.pixels, d.width, d.height, bits), area.left, area.top,
                           to);
    // Taken before the swap, because d refers to the live document record, which describes the
    // cropped image afterwards.
    const uint32_t oldBytes = ImagePixelBytes(d);
    block.h.biWidth = area.width;
    block.h.biHeight = area.height;
    block.h.biSizeImage = uint32_t(area.bytes);
    // The swap hands back the old pixels, which are freed here with their old size. On null the
    // new buffer still belongs to this function and is freed instead.
    BYTE* old = ReplaceImagePixels(block, out, d.logicalDepth);
    if (!old) {
        orv::PixFree(out, area.bytes);
        return;
    }
    orv::PixFree(old, oldBytes);
    if (gView.cursors[kCursorSelect]) SetCursor(gView.cursors[kCursorSelect]);
    RecordPage();
    SetZoomAnchor(0, 0);
    ComputeView(0, 0, kViewKeepAnchor);
}
