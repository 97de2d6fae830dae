// The copy page's progress strip: a blue part that grows by the control's
// width divided by the step count, carried in four decimal places so that
// the strip ends at the right edge, over a black rest, with the percentage
// in white in the middle.
#include <windows.h>

#include <cstdio>

#include "setup.h"

namespace {

struct Strip {
    HWND control = nullptr;
    HDC dc = nullptr;
    HBRUSH done = nullptr, rest = nullptr;
    int width = 0, steps = 0, step = 0, lastPercent = 0;
    int increments[5] = {}, accumulators[5] = {};
    RECT doneRect = {}, restRect = {};
    char text[8] = "";
    SIZE textSize = {};
};
Strip gStrip;

} // namespace

void ProgressBegin(HWND page, int id, int steps) {
    Strip& s = gStrip;
    s = Strip{};
    s.control = GetDlgItem(page, id);
    if (!s.control || steps <= 0) return;
    RECT client;
    GetClientRect(s.control, &client);
    s.width = client.right;
    s.steps = steps;
    s.doneRect = RECT{0, client.top, 0, client.bottom};
    s.restRect = RECT{0, client.top, s.width, client.bottom};
    // Width / steps with four decimal places, by repeated remainder x 10.
    int remainder = s.width % steps;
    s.increments[0] = s.width / steps;
    for (int k = 1; k <= 4; ++k) {
        s.increments[k] = remainder * 10 / steps;
        remainder = remainder * 10 % steps;
    }
    s.step = 1;
    s.dc = GetDC(s.control);
    s.done = CreateSolidBrush(RGB(0, 0, 255));
    s.rest = CreateSolidBrush(RGB(0, 0, 0));
}

void ProgressStep() {
    Strip& s = gStrip;
    if (!s.dc) return;
    for (int k = 4; k >= 1; --k) {
        s.accumulators[k] += s.increments[k];
        if (s.accumulators[k] >= 10) {
            s.accumulators[k] -= 10;
            s.accumulators[k - 1] += 1;
        }
    }
    if (s.increments[0] > 0) {
        s.doneRect.right += s.accumulators[0];
        s.accumulators[0] = s.increments[0];
    } else if (s.accumulators[0] > 0) {
        s.doneRect.right += 1;
        s.accumulators[0] -= 1;
    }
    if (s.doneRect.right > s.width) s.doneRect.right = s.width;
    if (s.step <= s.steps) {
        int percent = s.step * 100 / s.steps;
        if (percent != s.lastPercent) {
            s.lastPercent = percent;
            std::snprintf(s.text, sizeof s.text, "%d", percent);
            GetTextExtentPoint32A(s.dc, s.text, int(std::strlen(s.text)), &s.textSize);
        }
        ++s.step;
    }
    FillRect(s.dc, &s.doneRect, s.done);
    s.restRect.left = s.doneRect.right;
    FillRect(s.dc, &s.restRect, s.rest);
    int oldMode = SetBkMode(s.dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(s.dc, RGB(255, 255, 255));
    TextOutA(s.dc, s.width / 2 - s.textSize.cx / 2, (s.doneRect.bottom - s.textSize.cy) / 2, s.text,
             int(std::strlen(s.text)));
    SetTextColor(s.dc, oldColour);
    SetBkMode(s.dc, oldMode);
}

void ProgressEnd() {
    Strip& s = gStrip;
    if (s.dc) ReleaseDC(s.control, s.dc);
    if (s.done) DeleteObject(s.done);
    if (s.rest) DeleteObject(s.rest);
    if (s.control) InvalidateRect(s.control, nullptr, TRUE);
    s = Strip{};
}
