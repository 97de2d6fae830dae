/*
 * Keeps a floating selection drawn into the document's own pixels and runs the rubber band that
 * cuts one out. SelectToolAction takes the mouse actions: a press inside the selection drags it, a
 * press elsewhere starts a band, and EndBand passes the finished rectangle through LiftBand to
 * LiftSelection, which makes the buffers and places the picture. gSelection and gBand hold the
 * state between messages and are read against gView and gDocument. PlaceSelection brings the image
 * position in line with the window position. Buffers are freed at the size in the selection's info
 * block, so that header must outlive them.
 */
#include "view/selection.h"

#include <cstring>

#include "document/colours.h"
#include "document/document.h"
#include "view/selection_core.h"
#include "document/settings.h"
#include "document/undo.h"
#include "orv/dibtypes.h"
#include "orv/pixbuf.h"
#include "msgids.h"
#include "orvlib.h"
#include "ui/busy.h"
#include "ui/ids.h"
#include "ui/stylecontrols.h"
#include "ui/ui.h"
#include "view/imagewin.h"

SelectionState gSelection;
RubberBand gBand;

// Only the under buffer is made through this pointer; the working and reserve buffers call
// PixAlloc directly. What it returns is freed with PixFree at the same byte count.
BYTE* (*gTestSeamUnderAlloc)(uint64_t bytes) = orv::PixAlloc;

namespace {

constexpr int kLineWidthMin = 1, kLineWidthMax = 99;
constexpr int kMessageRemoveSelection = MSG_REMOVE_SELECTION;

// Byte size of each selection buffer, read from the selection's own header. It is 0 without an
// info block or when the lock fails. The result fits the buffers only as long as the header still
// describes them.
uint32_t SelectionBytes() {
    if (!gSelection.image.info) return 0;
    const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(gSelection.image.info));
    if (!h) return 0;
    uint32_t bytes = h->biSizeImage;
    GlobalUnlock(gSelection.image.info);
    return bytes;
}

// Pixels are held in two layouts only: a logical depth above 8 means three bytes a pixel, anything
// else one byte. A 4-bit image therefore still uses a whole byte for each pixel.
int ImageBits() {
    return gDocument.image.logicalDepth > 8 ? 24 : 8;
}

scan::PixelPlane ImagePlane() {
    return scan::MakePlane(gDocument.image.pixels, gDocument.image.width, gDocument.image.height,
                           ImageBits());
}

// The bit count is the image's, not one of the selection's own, so the selection's pixels must
// have the image's layout. The selection's width and height must be set before this is called.
scan::PixelPlane SelectionPlane(BYTE* pixels) {
    return scan::MakePlane(pixels, gSelection.image.width, gSelection.image.height, ImageBits());
}

scan::SelectionView CurrentView() {
    return {gView.level, gView.g.destX, gView.g.destY, gView.g.sourceX, gView.g.sourceY};
}

// The background colour as pixel bytes: blue, green, red for 24-bit images,
// otherwise the index, lowered to the largest index of the logical depth.
void ColourBytes(COLORREF c, BYTE out[3]) {
    out[0] = GetBValue(c);
    out[1] = GetGValue(c);
    out[2] = GetRValue(c);
}

void BackgroundBytes(BYTE out[3]) {
    if (gDocument.image.logicalDepth > 8) {
        ColourBytes(SlotColour(kSlotBackground), out);
        return;
    }
    int index = gSettings.backgroundIndex & 0xFF;
    // At depth 4 top is 15, so a background index of 200 becomes 15; at depth 8 top is 255 and the
    // index passes unchanged. Only out[0] is set here, as such a pixel is one byte.
    const int top =
        (1 << (gDocument.image.logicalDepth < 8 ? gDocument.image.logicalDepth : 8)) - 1;
    out[0] = BYTE(index > top ? top : index);
}

void TransparentBytes(BYTE out[3]) {
    if (gDocument.image.logicalDepth > 8) {
        ColourBytes(SlotColour(kSlotTransparent), out);
        return;
    }
    out[0] = BYTE(gSettings.transparentIndex & 0xFF);
}

void FreeSelectionBuffers() {
    SelectionState& s = gSelection;
    // The size has to be read before the info block goes, since the three buffers are all freed
    // with it. Clearing the pointers afterwards makes a second call do nothing.
    const uint32_t bytes = SelectionBytes();
    if (s.under) orv::PixFree(s.under, bytes);
    if (s.image.pixels) orv::PixFree(s.image.pixels, bytes);
    if (s.reserve) orv::PixFree(s.reserve, bytes);
    if (s.image.info) GlobalFree(s.image.info);
    s.under = s.image.pixels = s.reserve = nullptr;
    s.image.info = nullptr;
}

// The image position a placement uses: derived from the window position,
// except on an axis whose window position still is the one the current
// image position maps to, so that a repaint at a shrinking zoom level never
// nudges the selection by the rounding of the mapping.
void PlacementFromScreen(int* x, int* y) {
    SelectionState& s = gSelection;
    const scan::SelectionView v = CurrentView();
    // The present image position is mapped forward and compared with the window position on each
    // axis by itself, so a purely horizontal drag takes a new x and leaves y exactly as it was.
    scan::ScreenRect now = scan::SelectionScreenRect(
        v, s.placedX, s.placedY, s.placedX + s.image.width, s.placedY + s.image.height);
    int nx, ny;
    scan::SelectionImagePosition(v, s.screenX, s.screenY, &nx, &ny);
    *x = s.screenX == now.x ? s.placedX : nx;
    *y = s.screenY == now.y ? s.placedY : ny;
}

// SetTimer with an id already in use replaces that timer, so a second call only restarts it.
// outlineTimer is set even without a main window, because the right button action tests it.
void StartOutlineTimer() {
    if (gUi.mainWindow) SetTimer(gUi.mainWindow, kOutlineTimer, kOutlineTimerMs, nullptr);
    gSelection.outlineTimer = kOutlineTimer;
}

void StopOutlineTimer() {
    if (gUi.mainWindow) KillTimer(gUi.mainWindow, kOutlineTimer);
    gSelection.outlineTimer = 0;
}

// R2_NOT inverts the frame, so drawing it twice in one place restores the screen. The phase
// alternates between two frames: with screenX 10 and width 20 they run from 9 to 31 and from 10 to
// 30. Two ticks draw them and the next two erase them.
void DrawOutline() {
    SelectionState& s = gSelection;
    HWND w = gUi.imageWindow;
    if (!w) return;
    HDC dc = GetDC(w);
    if (!dc) return;
    s.outlinePhase ^= 1;
    const int p = s.outlinePhase;
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    int oldRop = SetROP2(dc, R2_NOT);
    Rectangle(dc, s.screenX - p, s.screenY - p, s.screenX + s.screenWidth + p,
              s.screenY + s.screenHeight + p);
    SetROP2(dc, oldRop);
    SelectObject(dc, oldBrush);
    ReleaseDC(w, dc);
}

// One step of a selection drag: the selection follows the mouse by whole
// steps of the zoom.
void DragStep(int x, int y) {
    SelectionState& s = gSelection;
    // Grab points are in units of the zoom, so mouse travel within one unit leaves them equal and
    // nothing is placed. GrabShift turns a difference back into window pixels.
    const int gx = scan::GrabPoint(gView.level, x, gView.g.destX);
    const int gy = scan::GrabPoint(gView.level, y, gView.g.destY);
    if (gx != s.grabX || gy != s.grabY) {
        s.screenX += scan::GrabShift(gView.level, gx - s.grabX);
        s.screenY += scan::GrabShift(gView.level, gy - s.grabY);
        PlaceSelection(Placement::kMove);
        s.grabX = gx;
        s.grabY = gy;
    }
    s.movePending = 0;
}

bool OverlapsPicture() {
    const SelectionState& s = gSelection;
    RECT sel = {s.screenX, s.screenY, s.screenX + s.screenWidth, s.screenY + s.screenHeight};
    RECT pic = {gView.g.destX, gView.g.destY, gView.g.destX + gView.g.destWidth,
                gView.g.destY + gView.g.destHeight};
    RECT both;
    // IntersectRect gives 0 for an empty intersection, so rectangles that merely touch do not
    // overlap: a selection starting at x 100 is off a picture that ends at 100.
    return IntersectRect(&both, &sel, &pic) != 0;
}

void EndDrag(HWND window) {
    SelectionState& s = gSelection;
    // The last mouse point counts even when no timer tick came after it.
    DragStep(gBand.last.x, gBand.last.y);
    PlaceSelection(Placement::kMove);
    SetDrag(false, nullptr);
    // The drag state is cleared before the question is asked. Timer ticks that arrive while it is
    // open then blink the outline instead of moving the selection.
    s.dragging = 0;
    s.movePending = 0;
    s.outlineState = 0;
    if (GetCapture() == window) ReleaseCapture();
    if (OverlapsPicture()) return;
    if (KovMessages(gUi.mainWindow, kMessageRemoveSelection, nullptr, MB_YESNO | MB_ICONQUESTION) ==
        IDYES) {
        CancelSelection();
        return;
    }
    // When the user keeps the selection, its window position returns to the picture's top-left
    // corner, where it can be grabbed again. placedX and placedY follow at the next placement.
    s.screenX = gView.g.destX;
    s.screenY = gView.g.destY;
    RepaintImage();
}

// --- rubber band ---

void DrawBand() {
    // The DC inverts what it draws over, so the same call both shows and erases the band. The
    // default case serves kBandRectangle and kBandSelection alike.
    RubberBand& b = gBand;
    if (!b.dc) return;
    const RECT& r = b.rect;
    switch (b.kind) {
    case kBandLine:
        MoveToEx(b.dc, r.left, r.top, nullptr);
        LineTo(b.dc, r.right, r.bottom);
        break;
    case kBandEllipse:
        Ellipse(b.dc, r.left, r.top, r.right, r.bottom);
        break;
    default:
        Rectangle(b.dc, r.left, r.top, r.right, r.bottom);
        break;
    }
}

// Must run before gBand.rect changes: the band disappears only when it is drawn again over exactly
// the same pixels.
void EraseBand() {
    if (gBand.drawn) DrawBand();
    gBand.drawn = 0;
}

void ShowBand() {
    DrawBand();
    gBand.drawn = 1;
}

// Ends a band however it came out. The DC gets its own objects back before it is released, and
// clearing drawn keeps a later EraseBand from drawing without a band.
void FinishBand() {
    RubberBand& b = gBand;
    if (b.dc) {
        SelectObject(b.dc, b.oldPen);
        SelectObject(b.dc, b.oldBrush);
        SetROP2(b.dc, b.oldRop);
        if (b.oldPalette) SelectPalette(b.dc, b.oldPalette, FALSE);
        ReleaseDC(b.window, b.dc);
    }
    b.dc = nullptr;
    b.oldPalette = nullptr;
    b.active = 0;
    b.drawn = 0;
    SetDrag(false, nullptr);
    if (gUi.mainWindow) KillTimer(gUi.mainWindow, kAutoScrollTimer);
    if (GetCapture() == b.window) ReleaseCapture();
}

// Whether the picture has hidden pixels on that side. Direction 10 falls to the default, and this
// is how AutoScroll comes to stop its timer when the mouse is back inside the window.
bool CanScroll(int direction) {
    const scan::ViewGeometry& g = gView.g;
    switch (direction) {
    case 0:
        return g.sourceX > 0;
    case 1:
        return g.sourceX < gDocument.image.width - g.sourceWidth;
    case 2:
        return g.sourceY > 0;
    case 3:
        return g.sourceY < gDocument.image.height - g.sourceHeight;
    default:
        return false;
    }
}

// Does one scroll step and sets the timer again, so SelectionTimer repeats it while the mouse
// rests outside the window. It ends when no band is active or the picture's edge is reached.
void AutoScroll(int direction) {
    RubberBand& b = gBand;
    b.scrollDirection = direction;
    if (!b.active || !CanScroll(direction)) {
        if (gUi.mainWindow) KillTimer(gUi.mainWindow, kAutoScrollTimer);
        return;
    }
    if (gUi.mainWindow) SetTimer(gUi.mainWindow, kAutoScrollTimer, kOutlineTimerMs, nullptr);
    // The band is erased before its corner is shifted and the window scrolls, since erasing needs
    // the old coordinates and the old screen content.
    EraseBand();
    // The fixed corner stays on the same image point while the picture moves.
    const int f = scan::ZoomFactor(gView.level);
    static const struct {
        UINT message;
        WPARAM code;
        int dx, dy;
    } kSteps[4] = {{WM_HSCROLL, SB_LINELEFT, 1, 0},
                   {WM_HSCROLL, SB_LINERIGHT, -1, 0},
                   {WM_VSCROLL, SB_LINEUP, 0, 1},
                   {WM_VSCROLL, SB_LINEDOWN, 0, -1}};
    // Scrolling right at zoom factor 4 adds -4, so a fixed corner at window x 100 goes to 96,
    // along with the image point below it.
    b.rect.left += kSteps[direction].dx * f;
    b.rect.top += kSteps[direction].dy * f;
    SendMessageA(b.window, kSteps[direction].message, kSteps[direction].code, 0);
    ShowBand();
}

// The horizontal direction wins at a corner: (-5, -5) gives 0, not 2. The result 10 means no
// scrolling.
int ScrollDirectionOf(int x, int y) {
    if (x < 0) return 0;
    if (x > gView.client.right) return 1;
    if (y < 0) return 2;
    if (y > gView.client.bottom) return 3;
    return 10;
}

void ImageEndPoint(int x, int y, int* ix, int* iy) {
    const scan::ViewGeometry& g = gView.g;
    if (gView.level <= scan::kZoomOneToOne) {
        *ix = scan::WindowToImage(gView.level, x, g.destX, g.sourceX);
        *iy = scan::WindowToImage(gView.level, y, g.destY, g.sourceY);
        return;
    }
    // Above 1:1 the end is one past the pixel under the mouse, which makes it exclusive. With
    // factor 4, destX 0 and sourceX 10, window x 9 gives 10 + 2 + 1 = 13, so pixel 12 is the last
    // one inside.
    const int f = scan::ZoomFactor(gView.level);
    *ix = g.sourceX + (x - g.destX) / f + 1;
    *iy = g.sourceY + (y - g.destY) / f + 1;
}

void LiftBand(HWND window, int x1, int y1, int x2, int y2) {
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > gDocument.image.width) x2 = gDocument.image.width;
    if (y2 > gDocument.image.height) y2 = gDocument.image.height;
    // A band wholly in the margin holds no image pixel: nothing to lift.
    if (x1 >= x2 || y1 >= y2) return;
    // Placing the old selection once more makes it stay in the image when LiftSelection drops it;
    // CommitSelection relies on the same effect.
    if (FloatingSelection()) PlaceSelection(Placement::kPlace);
    int lifted;
    {
        BusyCursor busy;
        lifted =
            LiftSelection(window, gDocument.image.info, gDocument.image.pixels, x1, y1, x2, y2, 0);
    }
    if (!lifted) {
        KovMessages(gUi.mainWindow, MSG_NO_MEMORY, nullptr, MB_ICONHAND | MB_OK);
        return;
    }
    SelectionState& s = gSelection;
    if (gView.g.destX > 0 && s.screenX < gView.g.destX) s.screenX = gView.g.destX;
    if (gView.g.destY > 0 && s.screenY < gView.g.destY) s.screenY = gView.g.destY;
}

} // namespace

bool FloatingSelection(HGLOBAL* info, BYTE** pixels) {
    // Buffers made by a mode 5 lift do not count as floating until StartFloating sets active.
    const bool floats = gSelection.active && gSelection.image.info && gSelection.image.pixels;
    if (info) *info = floats ? gSelection.image.info : nullptr;
    if (pixels) *pixels = floats ? gSelection.image.pixels : nullptr;
    return floats;
}

int LiftSelection(HWND, HGLOBAL info, BYTE* pixels, int left, int top, int right, int bottom,
                  int mode) {
    SelectionState& s = gSelection;
    const ImageRecord& d = gDocument.image;
    // Only the document's own info block and pixels are accepted, because the code below works on
    // gDocument.image and not on the arguments.
    if (!info || !pixels || info != d.info || pixels != d.pixels) return 0;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    // Mode 5 takes no pixels: its selection (the text tool's) keeps its own
    // size, and placing it draws only the part that lies on the picture.
    if (mode != 5 && right > d.width) right = d.width;
    if (mode != 5 && bottom > d.height) bottom = d.height;
    // Tested after the clamping: in an image 100 wide, 90 to 150 becomes 90 to 100 and is lifted,
    // while a left of 100 is refused. Mode 5 keeps its right edge, so there the comparison with
    // the image size does the refusing.
    if (left >= right || top >= bottom || left >= d.width || top >= d.height) return 0;
    // Tests the info block rather than active, so that the buffers of an earlier mode 5 lift are
    // released too.
    if (s.image.info) DropSelection();

    const int width = right - left, height = bottom - top;
    HGLOBAL selInfo = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(orv::InfoBlock));
    if (!selInfo) return 0;
    auto* block = static_cast<orv::InfoBlock*>(GlobalLock(selInfo));
    const auto* image = static_cast<const orv::InfoBlock*>(GlobalLock(info));
    // Stays 0 when either lock fails. No working buffer is then made, and the failure branch below
    // cleans up.
    uint32_t bytes = 0;
    if (block && image) {
        *block = *image;
        block->h.biWidth = width;
        block->h.biHeight = height;
        bytes = RowBytes(width, block->h.biBitCount) * uint32_t(height);
        block->h.biSizeImage = bytes;
    }
    if (image) GlobalUnlock(info);
    if (block) GlobalUnlock(selInfo);
    // Every buffer before the image is touched: a lift that cannot float
    // leaves the image as it was.
    BYTE* working = bytes ? orv::PixAlloc(bytes) : nullptr;
    BYTE* reserve = working ? orv::PixAlloc(bytes) : nullptr;
    BYTE* under = reserve && mode != 5 ? gTestSeamUnderAlloc(bytes) : nullptr;
    // The under buffer is the last one allocated, so whenever this branch is taken it is null and
    // needs no free.
    if (!working || !reserve || (mode != 5 && !under)) {
        orv::PixFree(working, bytes);
        orv::PixFree(reserve, bytes);
        GlobalFree(selInfo);
        return 0;
    }
    s.image.info = selInfo;
    s.image.pixels = working;
    s.image.logicalDepth = d.logicalDepth;
    s.reserve = reserve;
    s.image.width = width;
    s.image.height = height;

    if (mode != 5) {
        // The pixels are copied out before the background fill would overwrite them. The fill
        // comes before the first placing, so the under buffer takes the background colour, and
        // removing the selection later leaves a filled rectangle.
        scan::CopyRectangleOut(ImagePlane(), left, top, SelectionPlane(working));
        if (gSettings.backgroundOption) {
            BYTE colour[3];
            BackgroundBytes(colour);
            scan::FillRectangle(ImagePlane(), left, top, width, height, colour);
        }
    }
    s.placedX = left;
    s.placedY = top;
    scan::ScreenRect r = scan::SelectionScreenRect(CurrentView(), left, top, right, bottom);
    s.screenX = r.x;
    s.screenY = r.y;
    s.screenWidth = r.width;
    s.screenHeight = r.height;
    // Mode 5 stops here with active unset, no under buffer and no timer. A later StartFloating
    // supplies all three.
    if (mode == 5) return 1;
    // Set before StartFloating, which otherwise would allocate an under buffer of its own.
    s.under = under;
    StartFloating(11);
    PlaceSelection(Placement::kPlace);
    return 1;
}

void StartFloating(int how) {
    SelectionState& s = gSelection;
    if (GetCapture()) ReleaseCapture();
    const uint32_t bytes = SelectionBytes();
    // Without an under buffer one is made here and starts as a copy of the selection's own pixels.
    if (!s.under && s.image.pixels && bytes) {
        s.under = gTestSeamUnderAlloc(bytes);
        if (s.under) std::memcpy(s.under, s.image.pixels, bytes);
    }
    // This start brings the window position back onto the picture, each axis by itself. With destX
    // 8 and destWidth 100, a screenX of 107 stays and 108 becomes 8.
    if (how == 20) {
        const scan::ViewGeometry& g = gView.g;
        if (s.screenX < g.destX || s.screenX >= g.destX + g.destWidth) s.screenX = g.destX;
        if (s.screenY < g.destY || s.screenY >= g.destY + g.destHeight) s.screenY = g.destY;
    }
    s.active = 1;
    StartOutlineTimer();
}

// Frees the under buffer without restoring it, so the image keeps what is drawn in it. The info
// block must still hold the old size here; the working and reserve buffers stay for the caller to
// deal with.
void EndFloating() {
    SelectionState& s = gSelection;
    if (s.under) orv::PixFree(s.under, SelectionBytes());
    s.under = nullptr;
    s.movePending = 0;
    s.active = 0;
    StopOutlineTimer();
}

// Needs an image and a selection that has its under buffer; otherwise it shows a message and
// changes nothing. Filling with the background uses the last placed position and leaves the under
// buffer alone.
void PlaceSelection(Placement how) {
    SelectionState& s = gSelection;
    if (!gDocument.image.info || !gDocument.image.pixels || !s.image.info || !s.image.pixels ||
        !s.under) {
        MessageBoxA(gUi.mainWindow, "lpvSelect=NULL", nullptr, MB_OK);
        return;
    }
    const scan::PixelPlane image = ImagePlane();
    const scan::PixelPlane under = SelectionPlane(s.under);
    if (how == Placement::kFillBackground) {
        BYTE colour[3];
        BackgroundBytes(colour);
        scan::FillRectangle(image, s.placedX, s.placedY, s.image.width, s.image.height, colour);
        PaintImageWindowNow();
        return;
    }
    // The restore has to come first and use the old placedX and placedY, because the covered
    // pixels belong there. Placing then takes the pixels at the new position into the same buffer.
    if (how == Placement::kRemove || how == Placement::kMove)
        scan::RestoreUnder(image, s.placedX, s.placedY, under);
    if (how == Placement::kPlace || how == Placement::kMove) {
        int x, y;
        PlacementFromScreen(&x, &y);
        BYTE transparent[3];
        TransparentBytes(transparent);
        scan::PlaceOver(image, x, y, SelectionPlane(s.image.pixels), under,
                        gSettings.transparentOption ? transparent : nullptr);
        // Remembered for the next restore, which must hit exactly the rectangle that was just
        // covered.
        s.placedX = x;
        s.placedY = y;
    }
    PaintImageWindowNow();
}

void DropSelection() {
    SelectionState& s = gSelection;
    if (!s.image.info) return;
    if (gDocument.image.info && gDocument.image.pixels) {
        // The page is recorded before the restore, so it shows the selection if that is still
        // drawn in. A mode 5 selection without an under buffer skips the restore.
        RecordPage();
        if (s.under) PlaceSelection(Placement::kRemove);
    }
    // This frees the under buffer and clears its pointer, so FreeSelectionBuffers does not free it
    // again.
    EndFloating();
    s.screenX = s.screenY = s.screenWidth = s.screenHeight = 0;
    s.active = 0;
    s.image.width = s.image.height = 0;
    s.dragging = 0;
    s.outlineState = 0;
    FreeSelectionBuffers();
}

void CommitSelection() {
    if (!FloatingSelection()) return;
    // The selection is already drawn in, so placing it again takes its own pixels into the under
    // buffer. The restore in DropSelection then writes the same picture back, and the selection
    // stays in the image.
    PlaceSelection(Placement::kPlace);
    DropSelection();
}

void SettleSelectionWithoutPage() {
    SelectionState& s = gSelection;
    if (!FloatingSelection()) return;
    // Drawn in where it lies, the image holds it; the under buffer is not
    // restored, and nothing is recorded.
    if (s.under) PlaceSelection(Placement::kPlace);
    EndFloating();
    s.screenX = s.screenY = s.screenWidth = s.screenHeight = 0;
    s.image.width = s.image.height = 0;
    s.dragging = 0;
    s.outlineState = 0;
    FreeSelectionBuffers();
}

void CancelSelection() {
    if (!FloatingSelection()) return;
    // Taken out first, so that the page DropSelection records is without the selection. The second
    // restore there writes the same pixels again.
    PlaceSelection(Placement::kRemove);
    DropSelection();
}

void DropFloatingSelection() {
    if (gSelection.image.info) DropSelection();
}

// Writes no image pixels: a selection that is drawn in remains part of the image. It can also be
// called when nothing floats, since every free is guarded by its pointer.
void DiscardSelection() {
    EndFloating();
    FreeSelectionBuffers();
    gSelection.image.width = gSelection.image.height = 0;
    gSelection.dragging = 0;
    gSelection.outlineState = 0;
}

// Works in the opposite direction to PlacementFromScreen: the image position is kept and the
// window rectangle is computed from it, so a window position not yet placed is lost.
void SyncSelectionToView() {
    SelectionState& s = gSelection;
    if (!s.image.info) return;
    scan::ScreenRect r = scan::SelectionScreenRect(
        CurrentView(), s.placedX, s.placedY, s.placedX + s.image.width, s.placedY + s.image.height);
    s.screenX = r.x;
    s.screenY = r.y;
    s.screenWidth = r.width;
    s.screenHeight = r.height;
}

bool PointInSelection(int x, int y) {
    const SelectionState& s = gSelection;
    if (!FloatingSelection()) return false;
    // The right and bottom edges are outside: with screenX 10 and width 20, x 29 is inside and 30
    // is not.
    return x >= s.screenX && x < s.screenX + s.screenWidth && y >= s.screenY &&
           y < s.screenY + s.screenHeight;
}

void SelectionTimer(HWND, UINT_PTR id) {
    SelectionState& s = gSelection;
    if (id == kAutoScrollTimer) {
        AutoScroll(gBand.scrollDirection);
        return;
    }
    if (id != kOutlineTimer || !FloatingSelection()) return;
    // State 0 blinks and state 1 drags. State 2 does neither, so no outline is inverted while the
    // window scrolls.
    if (s.outlineState == 0) {
        DrawOutline();
    } else if (s.outlineState == 1) {
        s.movePending = 1;
        // The step uses the point SelectToolAction stored last, so the selection moves at the
        // timer's pace however many mouse moves arrive.
        DragStep(gBand.last.x, gBand.last.y);
    }
}

void SelectToolAction(HWND window, int x, int y, int action) {
    SelectionState& s = gSelection;
    // Stored for every action, because the timer's drag steps and EndDrag read the point from here
    // and not from their arguments.
    gBand.last = {x, y};
    switch (action) {
    case 1:
        if (PointInSelection(x, y)) {
            s.grabX = scan::GrabPoint(gView.level, x, gView.g.destX);
            s.grabY = scan::GrabPoint(gView.level, y, gView.g.destY);
            SetDrag(true, nullptr);
            s.dragging = 1;
            s.outlineState = 1;
            SetCapture(window);
        } else {
            StartBand(window, x, y, kBandSelection);
        }
        break;
    case 2:
        if (gBand.active)
            MoveBand(window, x, y);
        else if (s.dragging && s.movePending)
            DragStep(x, y);
        break;
    case 3:
        if (gBand.active) {
            BandShape shape;
            // A selection band gives false and is already closed by then. Only a band of another
            // kind reaches CloseBand, which lets it go without recording a page.
            if (EndBand(window, x, y, &shape)) CloseBand(false);
        } else if (s.dragging)
            EndDrag(window);
        break;
    case 4:
        if (!s.outlineTimer) break;
        if (PointInSelection(x, y))
            CommitSelection();
        else
            CancelSelection();
        break;
    default:
        break;
    }
}

void StartBand(HWND window, int x, int y, int kind) {
    RubberBand& b = gBand;
    // A second drag cannot start while one is on, as there is a single gBand and a single DC in
    // it.
    if (gView.dragFlag || !gDocument.image.info) return;
    const scan::ViewGeometry& g = gView.g;
    int sx = x, sy = y;
    if (gView.level <= scan::kZoomOneToOne) {
        b.startX = scan::WindowToImage(gView.level, x, g.destX, g.sourceX);
        b.startY = scan::WindowToImage(gView.level, y, g.destY, g.sourceY);
    } else {
        // Whole image pixels: the band starts on the pixel grid.
        const int f = scan::ZoomFactor(gView.level);
        const int half = kind == kBandLine ? f / 2 : 0;
        // Integer division snaps to the pixel's near edge. With factor 8, destX 4 and x 31, 27 / 8
        // is 3 and sx becomes 28; a line adds half a pixel and starts at 32, the pixel's middle.
        sx = f * ((x - g.destX) / f) + g.destX + half;
        sy = f * ((y - g.destY) / f) + g.destY + half;
        b.startX = g.sourceX + (x - g.destX) / f;
        b.startY = g.sourceY + (y - g.destY) / f;
    }
    b.window = window;
    b.kind = kind;
    b.dc = GetDC(window);
    if (!b.dc) return;
    SetCapture(window);
    SetDrag(true, b.dc);
    b.active = 1;
    b.oldPalette = nullptr;
    if (gDocument.displayPalette) {
        b.oldPalette = SelectPalette(b.dc, gDocument.displayPalette, FALSE);
        RealizePalette(b.dc);
    }
    const StyleValues style = ReadStyleValues();
    const int width = style.lineWidth, fill = style.fillStyle;
    // A width outside 1 to 99 falls back to 1, and a fill style other than 1 counts as empty. Both
    // are kept for the tool that draws the shape; the band itself is drawn with the stock pen.
    b.lineWidth = width < kLineWidthMin || width > kLineWidthMax ? 1 : width;
    b.fillStyle = fill == 1 ? 1 : 0;
    b.oldPen = SelectObject(b.dc, GetStockObject(WHITE_PEN));
    b.oldBrush = SelectObject(b.dc, GetStockObject(NULL_BRUSH));
    b.oldRop = SetROP2(b.dc, R2_NOT);
    // Both corners start at the same point with drawn at 0, so the first move erases nothing.
    b.rect = {sx, sy, sx, sy};
    b.drawn = 0;
    b.scrollDirection = 10;
    b.last = {x, y};
}

void MoveBand(HWND, int x, int y) {
    RubberBand& b = gBand;
    if (!b.active) return;
    b.last = {x, y};
    // Comes before the new corner is computed, since a scroll step changes the view geometry the
    // corner is snapped to.
    AutoScroll(ScrollDirectionOf(x, y));
    const scan::ViewGeometry& g = gView.g;
    int nx = x, ny = y;
    if (gView.level > scan::kZoomOneToOne) {
        // The far edge of the pixel under the mouse.
        const int f = scan::ZoomFactor(gView.level);
        const int half = b.kind == kBandLine ? f / 2 : 0;
        // With factor 8, destX 4 and x 31 this gives 8 * 4 + 4 = 36. A band started on that pixel
        // at 28 therefore encloses all of it.
        nx = f * ((x - g.destX) / f + 1) + g.destX + half;
        ny = f * ((y - g.destY) / f + 1) + g.destY + half;
        // The mouse is still on the same image pixel, so the band is left alone instead of
        // flickering.
        if (b.drawn && nx == b.rect.right && ny == b.rect.bottom) return;
    }
    EraseBand();
    b.rect.right = nx;
    b.rect.bottom = ny;
    ShowBand();
}

bool EndBand(HWND window, int x, int y, BandShape* shape) {
    RubberBand& b = gBand;
    if (!b.active) return false;
    EraseBand();
    if (gUi.mainWindow) KillTimer(gUi.mainWindow, kAutoScrollTimer);
    int ex, ey;
    ImageEndPoint(x, y, &ex, &ey);
    const int kind = b.kind;
    if (kind == kBandLine) {
        *shape = {kind, b.startX, b.startY, ex, ey};
        return true;
    }
    // The band may have been dragged in any direction; sorting the ends gives the left-top and
    // right-bottom corners that the shape and the lift expect. A line keeps its ends as drawn.
    const int x1 = b.startX < ex ? b.startX : ex, x2 = b.startX < ex ? ex : b.startX;
    const int y1 = b.startY < ey ? b.startY : ey, y2 = b.startY < ey ? ey : b.startY;
    // Above 1:1 a plain click is not empty: the start is the pixel and the end one past it, which
    // gives a rectangle of one pixel.
    if (x1 == x2 || y1 == y2) {
        FinishBand();
        return false;
    }
    if (kind == kBandSelection) {
        // The DC and the mouse are let go before the lift repaints the window or shows a message.
        FinishBand();
        LiftBand(window, x1, y1, x2, y2);
        return false;
    }
    *shape = {kind, x1, y1, x2, y2};
    return true;
}

void CloseBand(bool changed) {
    if (!gBand.active) return;
    // Painting needs the band's DC, which FinishBand releases, so the order matters.
    if (changed) PaintImage(gBand.dc, Margins::kSkip);
    FinishBand();
    if (changed) RecordPage();
}

// The new pixels must have the byte size and dimensions of the old ones: the under and reserve
// buffers stay and are later freed at the size in the new header, and the record's width and
// height are not updated.
BYTE* ReplaceSelectionPixels(const orv::InfoBlock& block, BYTE* pixels) {
    ImageRecord& image = gSelection.image;
    if (!FloatingSelection() || !pixels) return nullptr;
    auto* header = static_cast<orv::InfoBlock*>(GlobalLock(image.info));
    if (!header) return nullptr;
    *header = block;
    GlobalUnlock(image.info);
    BYTE* old = image.pixels;
    image.pixels = pixels;
    return old;
}

void SetOutlineState(BYTE state) {
    gSelection.outlineState = state;
}

namespace {

// Starts floating the selection's picture at its placed position (its
// under buffer already made): its screen rectangle follows the view, and it
// is drawn in.
void ShowFloatingPicture() {
    SelectionState& s = gSelection;
    const scan::ScreenRect r = scan::SelectionScreenRect(
        CurrentView(), s.placedX, s.placedY, s.placedX + s.image.width, s.placedY + s.image.height);
    s.screenX = r.x;
    s.screenY = r.y;
    s.screenWidth = r.width;
    s.screenHeight = r.height;
    StartFloating(11);
    PlaceSelection(Placement::kPlace);
}

} // namespace

bool FloatPicture(HGLOBAL info, BYTE* pixels, int logicalDepth) {
    SelectionState& s = gSelection;
    // Any existing info block refuses the picture, even one that does not float, because s.image
    // is overwritten below and its buffers would be lost.
    if (!info || !pixels || s.image.info || !HasImage()) return false;
    orv::InfoBlock block;
    ImageRecord picture = ImageFromParts(info, pixels, logicalDepth);
    if (!ImageHolds(picture) || !ImageReadHeader(picture, &block)) return false;
    // Both buffers before anything changes: a picture that cannot float is
    // still the caller's, and nothing else was touched.
    BYTE* reserve = orv::PixAlloc(block.h.biSizeImage);
    BYTE* under = reserve ? gTestSeamUnderAlloc(block.h.biSizeImage) : nullptr;
    // One test covers both buffers: without a reserve no under buffer is tried, so under is null
    // if either failed.
    if (!under) {
        orv::PixFree(reserve, block.h.biSizeImage);
        return false;
    }
    s.image = picture;
    s.reserve = reserve;
    s.under = under;
    int x = 0, y = 0;
    scan::SelectionImagePosition(CurrentView(), gView.g.destX, gView.g.destY, &x, &y);
    // The picture starts at the image's first column and row at the earliest; a negative position
    // from the mapping becomes 0.
    s.placedX = x > 0 ? x : 0;
    s.placedY = y > 0 ? y : 0;
    ShowFloatingPicture();
    return true;
}

bool ResizeSelectionPicture(const orv::InfoBlock& block, BYTE* pixels) {
    SelectionState& s = gSelection;
    if (!FloatingSelection() || !pixels || !s.under) return false;
    // The new reserve and under buffers before anything changes: when
    // either cannot be had, the selection floats on as it was.
    BYTE* reserve = orv::PixAlloc(block.h.biSizeImage);
    BYTE* under = reserve ? gTestSeamUnderAlloc(block.h.biSizeImage) : nullptr;
    // A trial lock: it shows that the header can be reached while refusing is still possible. The
    // header is written further down, after the old buffers are gone.
    auto* header = under ? static_cast<orv::InfoBlock*>(GlobalLock(s.image.info)) : nullptr;
    if (!header) {
        orv::PixFree(reserve, block.h.biSizeImage);
        orv::PixFree(under, block.h.biSizeImage);
        return false;
    }
    GlobalUnlock(s.image.info);
    // Needs the old under buffer together with the old width and height, so it runs before any of
    // them is replaced.
    PlaceSelection(Placement::kRemove);
    // Every buffer goes at the size it was made with, before the header
    // takes the new one.
    const uint32_t oldBytes = SelectionBytes();
    EndFloating();
    orv::PixFree(s.image.pixels, oldBytes);
    orv::PixFree(s.reserve, oldBytes);
    header = static_cast<orv::InfoBlock*>(GlobalLock(s.image.info));
    *header = block;
    GlobalUnlock(s.image.info);
    s.image.pixels = pixels;
    s.reserve = reserve;
    s.under = under;
    // placedX and placedY are left as they were, so ShowFloatingPicture draws the new size from
    // the same top-left corner.
    s.image.width = block.h.biWidth;
    s.image.height = block.h.biHeight;
    ShowFloatingPicture();
    return true;
}
