#include "ui/stylecontrols.h"

#include <commctrl.h>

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

int SpinPosition(HWND spin, int fallback) {
    if (!spin) return fallback;
    BOOL failed = FALSE;
    LRESULT pos = SendMessageA(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed));
    return failed ? fallback : int(pos);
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
