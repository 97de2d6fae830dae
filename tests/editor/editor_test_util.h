// Shared set-up of the editor's Windows tests: a program directory of its own
// per test, a plain top-level window standing in for the main window, and the
// real main window made as the program makes it.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "document/colours.h"
#include "document/document.h"
#include "document/undo.h"
#include "imageio/file_dialog.h"
#include "imageio/replace.h"
#include "view/imagewin.h"
#include "view/selection.h"
#include "image_util.h"
#include "resource.h"
#include "shell/mainwin.h"
#include "document/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"
#include "shell/stylebar.h"

namespace edtest {

// The editor's state as at program start: no image, no selection, no undo
// pages, the start values of the document.
inline void ResetEditorState() {
    DiscardSelection();
    ResetDocument();
    FreeAllPages();
    ResetColourSlots();
}

// A fresh, existing folder used as the program directory (backslashes, no
// trailing one).
inline std::string UseFreshProgramDirectory(const std::string& name) {
    std::string dir = orvtest::TempPath(name);
    for (char& c : dir)
        if (c == '/') c = '\\';
    CreateDirectoryA(dir.c_str(), nullptr);
    UiSetProgramDirectory(dir.c_str());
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
    if (m == WM_SIZE || m == WM_TIMER || m >= WM_APP) Received().push_back({m, wp, lp});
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

// A new blank w x h image of the depth choice (1, 4, 8, 9 grey or 24), no
// palette file, made as the New Image dialog's OK makes it.
inline bool NewImage(int width, int height, int depthChoice) {
    gDocument.newImage.width = width;
    gDocument.newImage.height = height;
    gDocument.newImage.depthChoice = depthChoice;
    gDocument.newImage.paletteFile[0] = 0;
    return CreateNewImage() == 1;
}

// The Open (mode 0) or Save As (mode 1) dialog with its choice adopted at
// once, as a command does after a successful read or write: 1 when a file
// was chosen.
inline int ChooseAndAdopt(HWND owner, int mode) {
    FileChoice choice;
    if (!ChooseImageFile(owner, FileDialogMode(mode), &choice)) return 0;
    AdoptFileChoice(choice);
    return 1;
}

// Drops the WM_QUIT a destroyed main window posts, so that it cannot end a
// later modal loop of the same test program.
inline void DrainQuit() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// The real main window, made the way the program's entry point makes it: its
// window classes registered (registering again is harmless, since a test
// program makes many main windows), settings at their defaults and a fresh
// program directory. It is placed at (20, 30) - (right, bottom) and shown.
// setUp, when given, runs just before the window is created, for the
// settings and globals the window reads as it starts.
inline HWND MakeMainWindow(const char* dirName, int right, int bottom,
                           const std::function<void()>& setUp = nullptr) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    LoadStringA(instance, IDS_RESOURCE_NAME, gUi.resourceName, sizeof gUi.resourceName);
    if (!RegisterMainWindowClass(instance) || !RegisterStyleBarClass(instance) ||
        !RegisterImageWindowClass(instance))
        return nullptr;
    scan::DefaultSettings(&gSettings);
    UseFreshProgramDirectory(dirName);
    gSettings.windowRect[0] = 20;
    gSettings.windowRect[1] = 30;
    gSettings.windowRect[2] = right;
    gSettings.windowRect[3] = bottom;
    if (setUp) setUp();
    HWND main = CreateMainWindow(instance);
    if (main) ShowWindow(main, SW_SHOWNORMAL);
    return main;
}

} // namespace edtest
