/*
 * Opens topics in the WinHelp file and sends the quit call only if a topic was requested since the
 * last close; a set observer receives the calls instead of WinHelp.
 */
#include "help.h"

#include <string>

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
    gHelpOpen = 1;
}

void CloseHelp() {
    if (!gHelpOpen) return;
    HelpCall(HELP_QUIT, 0);
    gHelpOpen = 0;
}
