// The progress dialog's strip: a blue column moves right by the control's
// width divided by the step count (carried in four decimal places) and
// starts over from the left when it reaches the right edge.
#include <windows.h>

#include "uninstall.h"

namespace {

// Draws progress straight onto a dialog control, through a device context held from StripBegin to
// StripEnd. StripStep is called once per item and turns the fractional advance into whole pixel
// columns. The state is one global, so only one strip can run at a time, and StripEnd must come
// before another StripBegin.
struct Strip {
    HWND control = nullptr;
    HDC dc = nullptr;
    HBRUSH brush = nullptr;
    HGDIOBJ oldBrush = nullptr;
    int width = 0;
    int increments[5] = {}, accumulators[5] = {};
    RECT column = {};
};
Strip gStrip;

// Nothing is erased, so the columns add up to a bar. A width of 10 paints x = 0 to 8, then returns
// to 0.
void PaintAndMove() {
    Strip& s = gStrip;
    FillRect(s.dc, &s.column, s.brush);
    if (s.column.right < s.width - 1) {
        ++s.column.left;
        ++s.column.right;
    } else {
        s.column = RECT{0, 2, 1, 18};
    }
}

} // namespace

void StripBegin(HWND dialog, int id, int steps) {
    Strip& s = gStrip;
    s = Strip{};
    s.control = GetDlgItem(dialog, id);
    // The context stays null here, which turns StripStep and StripEnd into no-ops.
    if (!s.control || steps <= 0) return;
    RECT client;
    GetClientRect(s.control, &client);
    s.width = client.right;
    int remainder = s.width % steps;
    s.increments[0] = s.width / steps;
    // Long division, one decimal digit per round: 250 pixels over 40 steps gives 6, then 2, 5, 0,
    // 0.
    for (int k = 1; k <= 4; ++k) {
        s.increments[k] = remainder * 10 / steps;
        remainder = remainder * 10 % steps;
    }
    s.column = RECT{0, 2, 1, 18};
    s.dc = GetDC(s.control);
    s.brush = CreateSolidBrush(RGB(0, 0, 255));
    s.oldBrush = SelectObject(s.dc, s.brush);
}

void StripStep() {
    Strip& s = gStrip;
    if (!s.dc) return;
    // The lowest digit goes first so that its carry counts in the same pass.
    for (int k = 4; k >= 1; --k) {
        s.accumulators[k] += s.increments[k];
        if (s.accumulators[k] >= 10) {
            s.accumulators[k] -= 10;
            s.accumulators[k - 1] += 1;
        }
    }
    if (s.increments[0] > 0) {
        for (int i = 0; i < s.accumulators[0]; ++i)
            PaintAndMove();
        // Loads the whole pixels for the next call; carries come on top, so at 6.25 later calls
        // paint 6 or 7.
        s.accumulators[0] = s.increments[0];
    } else if (s.accumulators[0] > 0) {
        PaintAndMove();
        --s.accumulators[0];
    }
}

void StripEnd() {
    Strip& s = gStrip;
    if (s.dc) {
        // The brush must leave the context before it can be deleted.
        SelectObject(s.dc, s.oldBrush);
        ReleaseDC(s.control, s.dc);
    }
    if (s.brush) DeleteObject(s.brush);
    s = Strip{};
}
