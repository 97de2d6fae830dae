// Tools > Add Border and Add Bracket Border.
#include <windows.h>

#include "commands/commands.h"
#include "document/colours.h"
#include "document/document.h"
#include "document/undo.h"
#include "pickers/animation.h"
#include "ui/stylecontrols.h"
#include "view/imagewin.h"
#include "view/selection.h"
#include "view/selection_core.h"

namespace {

// The style bar's width; anything outside 1-99 draws a one-pixel frame.
int FrameWidth() {
    const int width = ReadStyleValues().lineWidth;
    return width <= 0 || width >= 100 ? 1 : width;
}

void PenBytes(bool wide, BYTE out[3]) {
    const COLORREF c = SlotColour(kSlotPen);
    if (wide) {
        out[0] = GetBValue(c);
        out[1] = GetGValue(c);
        out[2] = GetRValue(c);
    } else {
        out[0] = SlotIndex(kSlotPen);
        out[1] = out[2] = 0;
    }
}

// A frame width pixels thick along the picture's edges: full rows at the
// top and bottom, full columns at the left and right, nothing inside.
void DrawFrame(const ImageRecord& image, int width) {
    const bool wide = image.logicalDepth == 24;
    const scan::PixelPlane plane =
        scan::MakePlane(image.pixels, image.width, image.height, wide ? 24 : 8);
    BYTE pen[3];
    PenBytes(wide, pen);
    const int w = image.width, h = image.height;
    scan::FillRectangle(plane, 0, 0, w, width, pen);
    scan::FillRectangle(plane, 0, h - width, w, width, pen);
    scan::FillRectangle(plane, 0, 0, width, h, pen);
    scan::FillRectangle(plane, w - width, 0, width, h, pen);
}

} // namespace

LRESULT OnAddBorderCommand(HWND, WORD, WORD, LPARAM) {
    if (!HasImage()) return 0;
    // The frame goes on the image, also under a floating selection: the
    // selection is lifted off for the drawing and put back over it.
    const bool floating = FloatingSelection();
    if (floating) PlaceSelection(Placement::kRemove);
    DrawFrame(gDocument.image, FrameWidth());
    if (floating) PlaceSelection(Placement::kPlace);
    RepaintImage();
    RecordPage();
    return 0;
}

LRESULT OnBracketBorderCommand(HWND, WORD, WORD, LPARAM) {
    if (!HasImage()) return 0;
    if (FloatingSelection()) {
        RunAnimationEngine(gSelection.image, kEffectOutline);
        // Drawn in again from the pixels it covers, so the old picture of
        // the selection does not stay beneath the new one.
        PlaceSelection(Placement::kMove);
    } else {
        RunAnimationEngine(gDocument.image, kEffectOutline);
    }
    RepaintImage();
    RecordPage();
    return 0;
}
