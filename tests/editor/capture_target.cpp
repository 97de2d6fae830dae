// A frameless top-most window that paints a fixed picture, for the capture
// tests: capture_target.exe <x> <y>. It runs until it is closed or ended.
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "capture_target.h"

namespace {

// Builds the picture from TargetColour on each call and copies it to the window's top-left corner
// unscaled, so a capture can be compared pixel by pixel.
void PaintTarget(HDC dc) {
    using namespace captest;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = kTargetWidth;
    bmi.bmiHeader.biHeight = -kTargetHeight; // top row first
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    // DIB rows are padded to a multiple of four bytes. 64 pixels take 192 bytes, already a
    // multiple, so there is no padding at this width; another width would need the rounding.
    const int row = (kTargetWidth * 3 + 3) & ~3;
    std::vector<uint8_t> pixels(size_t(row) * kTargetHeight);
    for (int y = 0; y < kTargetHeight; ++y)
        for (int x = 0; x < kTargetWidth; ++x) {
            uint8_t rgb[3];
            TargetColour(x, y, rgb);
            uint8_t* p = &pixels[size_t(y) * row + size_t(x) * 3];
            // TargetColour gives red first, while a 24-bit DIB stores blue first, so the outer two
            // bytes change places.
            p[0] = rgb[2];
            p[1] = rgb[1];
            p[2] = rgb[0];
        }
    SetDIBitsToDevice(dc, 0, 0, kTargetWidth, kTargetHeight, 0, 0, 0, kTargetHeight, pixels.data(),
                      &bmi, DIB_RGB_COLORS);
}

LRESULT CALLBACK TargetProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        PaintTarget(dc);
        EndPaint(w, &ps);
        return 0;
    }
    // Claims the erase as done, because PaintTarget covers the whole client area.
    case WM_ERASEBKGND:
        return 1;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

} // namespace

int main(int argc, char** argv) {
    const int x = argc > 1 ? std::atoi(argv[1]) : 100;
    const int y = argc > 2 ? std::atoi(argv[2]) : 100;
    WNDCLASSA wc{};
    wc.lpfnWndProc = TargetProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "OrvaneCaptureTarget";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&wc);
    // WS_POPUP without a border makes the client area the whole window, 64 x 48, so a capture of
    // the window holds nothing but the picture.
    HWND w = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, captest::kTargetTitle,
                             WS_POPUP | WS_VISIBLE, x, y, captest::kTargetWidth,
                             captest::kTargetHeight, nullptr, nullptr, wc.hInstance, nullptr);
    if (!w) return 1;
    UpdateWindow(w);
    MSG msg;
    // GetMessageA gives 0 for WM_QUIT and -1 on an error; both end the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
