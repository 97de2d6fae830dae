// The hourglass for the length of a long operation, with the mouse captured
// by a window when one is given (so that no click reaches another window
// half-way); cursor and capture are given back on every path.
#pragma once
#include <windows.h>

class BusyCursor {
  public:
    explicit BusyCursor(HWND captureWindow = nullptr)
        : window_(captureWindow), old_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {
        if (window_) SetCapture(window_);
    }
    ~BusyCursor() {
        if (window_) ReleaseCapture();
        SetCursor(old_ ? old_ : LoadCursor(nullptr, IDC_ARROW));
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    HWND window_;
    HCURSOR old_;
};
