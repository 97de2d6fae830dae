// Program entry: splash, window class, program folder, settings, main
// window and the message loop with the accelerators.
#include <windows.h>

#include <cstring>

#include "document/imagewin.h"
#include "mainwin.h"
#include "orvlib.h"
#include "resource.h"
#include "settings.h"
#include "shell.h"
#include "stylebar.h"

namespace {

// The installed folder from the registry; without it the folder of the
// program itself, so that a document's folder (the usual current directory
// when a file is opened from the shell) never supplies settings or help.
void FindProgramDirectory() {
    const char* key = gtKeyPath();
    if (key && *key) {
        lstrcpynA(gShell.programDirectory, key, sizeof gShell.programDirectory);
        return;
    }
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    if (n == 0 || n >= sizeof exe) {
        GetCurrentDirectoryA(sizeof gShell.programDirectory, gShell.programDirectory);
        return;
    }
    char* slash = strrchr(exe, '\\');
    if (slash) *slash = '\0';
    lstrcpynA(gShell.programDirectory, exe, sizeof gShell.programDirectory);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    CmdBlazer(0, 0, 0, 0);
    TakeCommandPath(commandLine, gShell.commandPath, sizeof gShell.commandPath);
    LoadStringA(instance, IDS_RESOURCE_NAME, gShell.resourceName, sizeof gShell.resourceName);
    if (!RegisterMainWindowClass(instance)) return 0;
    if (!RegisterStyleBarClass(instance)) {
        KovMessages(nullptr, 8003, nullptr, MB_ICONHAND);
        return 0;
    }
    if (!RegisterImageWindowClass(instance)) {
        KovMessages(nullptr, 8003, nullptr, MB_ICONHAND);
        return 0;
    }
    FindProgramDirectory();
    orv::SetSettingsText(gSettings.lastDirectory, sizeof gSettings.lastDirectory,
                         gShell.programDirectory);
    if (!ReadSettings()) return 0;
    HWND main = CreateMainWindow(instance);
    if (!main) return 0;
    ShowWindow(main, gSettings.maximised == 1 ? SW_SHOWMAXIMIZED : show);
    UpdateWindow(main);
    SetForegroundWindow(main);
    HACCEL accelerators = LoadAcceleratorsA(instance, gShell.resourceName);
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
