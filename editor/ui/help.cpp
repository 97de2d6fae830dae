/*
 * Sends help requests to WinHelp or, when one is set, to the observer instead. An open flag joins
 * the two entry points: opening sets it, and closing sends HELP_QUIT only while it is set.
 */
#include "ui/help.h"

#include <string>

#include "ui/ids.h"
#include "ui/notify.h"
#include "ui/ui.h"

HelpObserver gHelpObserver;
int gHelpOpen;

namespace {

void HelpCall(UINT command, DWORD context) {
    if (gHelpObserver) {
        gHelpObserver(command, context);
        return;
    }
    std::string path = std::string(gUi.programDirectory) + "\\TSVHELP.HLP";
    WinHelpA(gUi.mainWindow, path.c_str(), command, context);
}

} // namespace

void Help(DWORD context) {
    HelpCall(HELP_CONTEXT, context);
    // A topmost main window would hide the help window.
    NotifyMainWindow(kMsgHelpOpened);
    gHelpOpen = 1;
}

void CloseHelp() {
    if (!gHelpOpen) return;
    HelpCall(HELP_QUIT, 0);
    gHelpOpen = 0;
}
