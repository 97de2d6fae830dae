// The third page: the payload is written into the program directory while
// the page shows each file and a progress strip; Cancel stops between files.
#include <windows.h>

#include "dispatch.h"
#include "resource.h"
#include "setup.h"

namespace {

LRESULT OnInitDialog(HWND page, WPARAM, LPARAM) {
    PostMessageA(page, WM_COMMAND, IDM_EXTRACT, 0);
    return TRUE;
}

LRESULT OnPaint(HWND page, WPARAM, LPARAM) {
    return PaintPagePicture(page);
}

LRESULT OnExtract(HWND page, WORD, LPARAM) {
    ExtractPayload(page); // ends the page
    return TRUE;
}

// Only asks the copying to stop; the file being written is finished first
// and ExtractPayload ends the page.
LRESULT OnCancel(HWND, WORD, LPARAM) {
    gSetup.cancelCopy = 1;
    return TRUE;
}

const dispatch::MessageEntry kMessages[] = {
    {WM_INITDIALOG, OnInitDialog},
    {WM_PAINT, OnPaint},
};
const dispatch::CommandEntry kCommands[] = {
    {IDM_EXTRACT, OnExtract},
    {IDCANCEL, OnCancel},
};
const dispatch::Tables kTables = ORV_TABLES(kMessages, kCommands);

} // namespace

INT_PTR CALLBACK CopyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return dispatch::DialogDispatch(kTables, page, message, wParam, lParam);
}
