// The Start-menu browser: the folders below the Start menu's programs.
#include <windows.h>
#include <commctrl.h>

#include "dispatch.h"
#include "resource.h"
#include "setup.h"

namespace {

LRESULT OnInitDialog(HWND dialog, WPARAM, LPARAM) {
    SetDlgItemTextA(dialog, IDC_START_MENU_PATH, gSetup.startMenuFolder.c_str());
    // The icons come before the list is filled: AttachFolderIcons stores the image positions in
    // gSetup that FillFolderList gives to its items.
    AttachFolderIcons(GetDlgItem(dialog, IDC_START_MENU_LIST));
    FillFolderList(dialog, IDC_START_MENU_LIST, IDC_START_MENU_PATH, install::kBrowseStartMenu);
    return TRUE;
}

LRESULT OnNotify(HWND dialog, WPARAM, LPARAM lParam) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    // Other controls and other notifications fall through to FALSE.
    if (header->idFrom == IDC_START_MENU_LIST && header->code == UINT(NM_DBLCLK))
        FolderListDoubleClick(dialog, IDC_START_MENU_LIST, IDC_START_MENU_PATH,
                              install::kBrowseStartMenu);
    return FALSE;
}

LRESULT OnClose(HWND dialog, WORD, LPARAM) {
    // OK and Cancel both end here with the same result. Double clicks have already changed
    // gSetup.startMenuFolder, so there is nothing left to hand over.
    EndDialog(dialog, 0);
    return TRUE;
}

const dispatch::MessageEntry kMessages[] = {
    {WM_INITDIALOG, OnInitDialog},
    {WM_NOTIFY, OnNotify},
};
const dispatch::CommandEntry kCommands[] = {
    {IDOK, OnClose},
    {IDCANCEL, OnClose},
};
// The counts come from sizeof, so both arguments must be real arrays, not pointers.
const dispatch::Tables kTables = ORV_TABLES(kMessages, kCommands);

} // namespace

INT_PTR CALLBACK StartMenuBrowserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return dispatch::DialogDispatch(kTables, dialog, message, wParam, lParam);
}
