// Program entry: splash, window class, program folder, settings, main
// window and the message loop with the accelerators.
#include <windows.h>

#include <cstring>

#include "document/settings.h"
#include "msgids.h"
#include "orvlib.h"
#include "resource.h"
#include "shell/mainwin.h"
#include "shell/stylebar.h"
#include "ui/ui.h"
#include "view/imagewin.h"
#include "viewer/viewer.h"

namespace {

// The installed folder from the registry; without it the folder of the
// program itself, so that a document's folder (the usual current directory
// when a file is opened from the shell) never supplies settings or help.
void FindProgramDirectory() {
    const char* key = gtKeyPath();
    if (key && *key) {
        UiSetProgramDirectory(key);
        return;
    }
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    if (n == 0 || n >= sizeof exe) {
        char current[kProgramDirectoryBytes];
        DWORD m = GetCurrentDirectoryA(sizeof current, current);
        UiSetProgramDirectory(m && m < sizeof current ? current : "");
        return;
    }
    char* slash = strrchr(exe, '\\');
    if (slash) *slash = '\0';
    UiSetProgramDirectory(exe);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    CmdBlazer(0, 0, 0, 0);
    char path[kCommandPathBytes];
    TakeCommandPath(commandLine, path, sizeof path);
    UiSetCommandPath(path);
    char name[sizeof gUi.resourceName];
    if (LoadStringA(instance, IDS_RESOURCE_NAME, name, sizeof name) <= 0) name[0] = '\0';
    UiSetResourceName(name);
    if (!RegisterMainWindowClass(instance)) return 0;
    if (!RegisterStyleBarClass(instance)) {
        KovMessages(nullptr, MSG_CANNOT_REGISTER_WINDOW, nullptr, MB_ICONHAND);
        return 0;
    }
    if (!RegisterImageWindowClass(instance) || !RegisterViewerClass(instance)) {
        KovMessages(nullptr, MSG_CANNOT_REGISTER_WINDOW, nullptr, MB_ICONHAND);
        return 0;
    }
    FindProgramDirectory();
    SetLastDirectory(gUi.programDirectory);
    if (!ReadSettings()) return 0;
    HWND main = CreateMainWindow(instance);
    if (!main) return 0;
    ShowWindow(main, gSettings.maximised == 1 ? SW_SHOWMAXIMIZED : show);
    UpdateWindow(main);
    SetForegroundWindow(main);
    HACCEL accelerators = LoadAcceleratorsA(instance, gUi.resourceName);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // Translated for the main window, so the shortcuts also work while a
        // child control has the focus.
        if (TranslateMainAccelerator(accelerators, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return int(msg.wParam);
}
