// Shared set-up of the editor's Windows tests: a program directory of its own
// per test and a plain top-level window standing in for the main window.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "document/document.h"
#include "image_util.h"
#include "shell/shell.h"

namespace edtest {

// A fresh, existing folder used as the program directory (backslashes, no
// trailing one).
inline std::string UseFreshProgramDirectory(const std::string& name) {
    std::string dir = orvtest::TempPath(name);
    for (char& c : dir)
        if (c == '/') c = '\\';
    CreateDirectoryA(dir.c_str(), nullptr);
    lstrcpynA(gShell.programDirectory, dir.c_str(), sizeof gShell.programDirectory);
    return dir;
}

// Messages the stand-in main window received, in order.
struct ReceivedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
inline std::vector<ReceivedMessage>& Received() {
    static std::vector<ReceivedMessage> messages;
    return messages;
}

inline LRESULT CALLBACK RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SIZE || m == WM_TIMER) Received().push_back({m, wp, lp});
    return DefWindowProcA(w, m, wp, lp);
}

inline HWND CreateStandInMainWindow() {
    static ATOM atom = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "EditorTestMain";
        return RegisterClassA(&wc);
    }();
    (void)atom;
    HWND w = CreateWindowExA(0, "EditorTestMain", "main", WS_OVERLAPPEDWINDOW, 50, 60, 400, 300,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    Received().clear();
    return w;
}

} // namespace edtest
