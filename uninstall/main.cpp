// The uninstaller's entry: registers the main window's class and creates the
// window, whose creation starts the removal.
#include <windows.h>

#include "resource.h"
#include "uninstall.h"

// Pumps messages for one top-level window until its destruction posts the quit message, then
// returns the code that message carries. gUninstall is the state shared with the window and dialog
// handlers; its instance is stored before there is any window whose handlers could need it.
UninstallState gUninstall;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    gUninstall.instance = instance;
    char className[64] = "UNINSTALL";
    LoadStringA(instance, IDS_CLASS, className, sizeof className);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_UNINSTALL));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    windowClass.lpszClassName = className;
    if (!RegisterClassA(&windowClass)) return 0;
    // The window starts with no size; its WM_CREATE handler, which runs before this call returns,
    // stretches it over the screen.
    HWND window = CreateWindowExA(0, className, className,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE,
                                  0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!window) return 0;
    HACCEL accelerators = LoadAcceleratorsA(instance, className); // there is none
    MSG message;
    // GetMessageA gives 0 for the quit message and -1 for an error, so this test ends the loop on
    // both.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (accelerators && TranslateAcceleratorA(window, accelerators, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return int(message.wParam);
}
