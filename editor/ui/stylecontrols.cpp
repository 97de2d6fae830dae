#include "ui/stylecontrols.h"

#include <commctrl.h>

#include <cstdlib>

StyleControlWindows gStyleControls;

namespace {

constexpr int kLineWidthStart = 1, kAirbrushStart = 20;

int SelectedData(HWND list, int count) {
    if (!list) return 0;
    LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR) return 0;
    LRESULT data = SendMessageA(list, CB_GETITEMDATA, WPARAM(at), 0);
    return data >= 0 && data < count ? int(data) : 0;
}

// The number typed into an up-down's field. The up-down refuses a text
// outside its range and keeps its old position, but the user sees (and
// means) what was typed: that number is the value, so that the tools' rule
// for values outside 1-99 applies to it. A field without a number gives 0.
int TypedValue(HWND spin) {
    HWND buddy = reinterpret_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0));
    char text[16] = "";
    if (!buddy || !GetWindowTextA(buddy, text, sizeof text)) return 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text) return 0;
    return v > 100000 ? 100000 : v < -100000 ? -100000 : int(v);
}

int SpinPosition(HWND spin, int fallback) {
    if (!spin) return fallback;
    BOOL failed = FALSE;
    LRESULT pos = SendMessageA(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed));
    return failed ? TypedValue(spin) : int(pos);
}

} // namespace

void UiSetStyleControls(const StyleControlWindows& windows) {
    gStyleControls = windows;
}

StyleValues ReadStyleValues() {
    const StyleControlWindows& c = gStyleControls;
    StyleValues v;
    v.objectKind = SelectedData(c.objectList, 3);
    v.fillStyle = SelectedData(c.fillList, 2);
    v.floodStyle = SelectedData(c.floodList, 4);
    v.lineWidth = SpinPosition(c.widthSpin, kLineWidthStart);
    v.airbrushSize = SpinPosition(c.airbrushSpin, kAirbrushStart);
    return v;
}

void EnableCropButton(bool enabled) {
    if (gStyleControls.cropButton) EnableWindow(gStyleControls.cropButton, enabled);
}
