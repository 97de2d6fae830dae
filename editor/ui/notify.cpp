/*
 * SendMessage is synchronous: the main window's handler finishes before this returns.
 */
#include "ui/notify.h"

#include "ui/ui.h"

LRESULT NotifyMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
    return gUi.mainWindow ? SendMessageA(gUi.mainWindow, message, wParam, lParam) : 0;
}
