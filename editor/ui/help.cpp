#include "help.h"

#include <string>

#include "resource.h"
#include "shell.h"

HelpObserver gHelpObserver;
int gHelpOpen;

namespace {

void HelpCall(UINT command, DWORD context) {
    if (gHelpObserver) {
        gHelpObserver(command, context);
        return;
    }
    std::string path = std::string(gShell.programDirectory) + "\\TSVHELP.HLP";
    WinHelpA(gShell.mainWindow, path.c_str(), command, context);
}

} // namespace

void Help(DWORD context) {
    HelpCall(HELP_CONTEXT, context);
    // A topmost main window would hide the help window: on top becomes
    // normal, full screen keeps its mode but stops being topmost.
    HWND main = gShell.mainWindow;
    if (main &&
        (gShell.windowMode == IDM_MODE_ON_TOP || gShell.windowMode == IDM_MODE_FULL_SCREEN)) {
        if (gShell.windowMode == IDM_MODE_ON_TOP) {
            CheckMenuItem(GetMenu(main), IDM_MODE_ON_TOP, MF_BYCOMMAND | MF_UNCHECKED);
            CheckMenuItem(GetMenu(main), IDM_MODE_NORMAL, MF_BYCOMMAND | MF_CHECKED);
            gShell.windowMode = IDM_MODE_NORMAL;
        }
        gShell.zOrder = HWND_NOTOPMOST;
        SetWindowPos(main, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    gHelpOpen = 1;
}

void CloseHelp() {
    if (!gHelpOpen) return;
    HelpCall(HELP_QUIT, 0);
    gHelpOpen = 0;
}
