// The installer's entry: registers the background window's class, creates
// the window (whose creation starts the wizard) and runs the message loop.
#include <windows.h>
#include <commctrl.h>

#include "resource.h"
#include "setup.h"

SetupState gSetup;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    gSetup.instance = instance;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    char className[64] = "SETUP";
    LoadStringA(instance, IDS_CLASS, className, sizeof className);
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = BackgroundWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SETUP));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    windowClass.lpszClassName = className;
    // A failed registration is tried once more before giving up.
    if (!RegisterClassA(&windowClass) && !RegisterClassA(&windowClass)) return 0;

    HWND window = CreateWindowExA(0, className, className, WS_POPUP | WS_VISIBLE, 0, 0, 0, 0,
                                  nullptr, nullptr, instance, nullptr);
    if (!window) return 0;
    HACCEL accelerators = LoadAcceleratorsA(instance, className); // there is none
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (accelerators && TranslateAcceleratorA(window, accelerators, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return int(message.wParam);
}
