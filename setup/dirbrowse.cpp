// The directory browser: a drive list, the folders of the parent folder and
// the install folder name.
#include <windows.h>

#include <cstring>
#include <commctrl.h>

#include "dispatch.h"
#include "resource.h"
#include "setup.h"

namespace {

// Keeps EN_UPDATE from re-entering while a refused name is put back.
bool gRestoringName;

// Shows gSetup.freeKb as it was last measured, so after a change of drive UpdateFreeSpace has to
// run first.
void ShowSpace(HWND dialog) {
    std::string text = " Available: " + std::to_string(gSetup.freeKb) +
                       " KB, Required: " + std::to_string(install::kRequiredKb) + " KB";
    SetDlgItemTextA(dialog, IDC_BROWSE_SPACE, text.c_str());
}

// Fills the controls from gSetup, which the directory page has already set up.
LRESULT OnInitDialog(HWND dialog, WPARAM, LPARAM) {
    HWND drives = GetDlgItem(dialog, IDC_BROWSE_DRIVES);
    for (size_t i = 0; i < gSetup.drives.size(); ++i) {
        if (gSetup.drives[i].empty()) continue;
        LRESULT item = SendMessageA(drives, CB_ADDSTRING, 0, LPARAM(gSetup.drives[i].c_str()));
        // Each item carries its index in gSetup.drives, because its position in the box can
        // differ. If drives[0] is empty and skipped, drives[1] becomes item 0 with data 1.
        SendMessageA(drives, CB_SETITEMDATA, WPARAM(item), LPARAM(i));
        if (int(i) == gSetup.selectedDrive) SendMessageA(drives, CB_SETCURSEL, WPARAM(item), 0);
    }
    ShowSpace(dialog);
    AttachFolderIcons(GetDlgItem(dialog, IDC_BROWSE_LIST));
    FillFolderList(dialog, IDC_BROWSE_LIST, IDC_BROWSE_PATH, install::kBrowseDirectory);
    // Setting the text makes the edit control send EN_UPDATE. The flag makes OnName ignore it, as
    // the list has just been filled.
    gRestoringName = true;
    SetDlgItemTextA(dialog, IDC_BROWSE_NAME, gSetup.folderName.c_str());
    gRestoringName = false;
    return TRUE;
}

LRESULT OnNotify(HWND dialog, WPARAM, LPARAM lParam) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->idFrom == IDC_BROWSE_LIST && header->code == UINT(NM_DBLCLK))
        FolderListDoubleClick(dialog, IDC_BROWSE_LIST, IDC_BROWSE_PATH, install::kBrowseDirectory);
    return FALSE;
}

LRESULT OnDrive(HWND dialog, WORD code, LPARAM) {
    // Acts once the user has accepted a choice, not while the list is open or being browsed.
    if (code != CBN_SELENDOK) return FALSE;
    HWND drives = GetDlgItem(dialog, IDC_BROWSE_DRIVES);
    LRESULT item = SendMessageA(drives, CB_GETCURSEL, 0, 0);
    if (item == CB_ERR) return TRUE;
    LRESULT index = SendMessageA(drives, CB_GETITEMDATA, WPARAM(item), 0);
    // Also catches CB_ERR, which is -1, before the value is used as an index.
    if (index < 0 || index >= LRESULT(gSetup.drives.size())) return TRUE;
    gSetup.selectedDrive = int(index);
    // The new parent is the drive's root. It is set before the folder list and the free space are
    // refreshed.
    gSetup.parentFolder = gSetup.drives[size_t(index)];
    FillFolderList(dialog, IDC_BROWSE_LIST, IDC_BROWSE_PATH, install::kBrowseDirectory);
    UpdateFreeSpace();
    ShowSpace(dialog);
    return TRUE;
}

// Takes over the name at each edit. A name longer than kMaxFolderName is refused: the last
// accepted one is put back from gSetup, with a beep.
LRESULT OnName(HWND dialog, WORD code, LPARAM) {
    if (code != EN_UPDATE || gRestoringName) return FALSE;
    char text[513] = "";
    GetDlgItemTextA(dialog, IDC_BROWSE_NAME, text, sizeof text);
    size_t length = std::strlen(text);
    if (length <= install::kMaxFolderName) {
        gSetup.folderName = text;
    } else {
        gRestoringName = true;
        SetDlgItemTextA(dialog, IDC_BROWSE_NAME, gSetup.folderName.c_str());
        gRestoringName = false;
        MessageBeep(UINT(-1));
    }
    FillFolderList(dialog, IDC_BROWSE_LIST, IDC_BROWSE_PATH, install::kBrowseDirectory);
    return TRUE;
}

// Reads the name once more and closes the browser only if it is not empty and the drive has enough
// space. The other paths return without EndDialog, so the user can correct the choice.
LRESULT OnOk(HWND dialog, WORD, LPARAM) {
    char text[install::kMaxFolderName + 2] = "";
    GetDlgItemTextA(dialog, IDC_BROWSE_NAME, text, sizeof text);
    gSetup.folderName = text;
    if (gSetup.folderName.empty()) {
        Ask(dialog, "You forget to select a directory", "Warning", MB_OK | MB_ICONWARNING);
        SetFocus(GetDlgItem(dialog, IDC_BROWSE_NAME));
        return TRUE;
    }
    // Measured again here, as the free space may have changed since the drive was picked.
    UpdateFreeSpace();
    if (gSetup.freeKb < install::kRequiredKb) {
        Ask(dialog,
            "You do not have enough Free disk space on this drive for installation. Change the "
            "drive or remove some other program-s to free more disk space.",
            "", MB_YESNO | MB_ICONERROR);
        return TRUE;
    }
    // OnBrowse on the directory page doesn't read this result; it takes the choice from gSetup.
    EndDialog(dialog, 0);
    return TRUE;
}

LRESULT OnCancel(HWND dialog, WORD, LPARAM) {
    EndDialog(dialog, 0);
    return TRUE;
}

const dispatch::MessageEntry kMessages[] = {
    {WM_INITDIALOG, OnInitDialog},
    {WM_NOTIFY, OnNotify},
};
// The drive and name handlers receive every notification of their controls and pick out the one
// they need by its code.
const dispatch::CommandEntry kCommands[] = {
    {IDOK, OnOk},
    {IDCANCEL, OnCancel},
    {IDC_BROWSE_DRIVES, OnDrive},
    {IDC_BROWSE_NAME, OnName},
};
const dispatch::Tables kTables = ORV_TABLES(kMessages, kCommands);

} // namespace

INT_PTR CALLBACK DirectoryBrowserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return dispatch::DialogDispatch(kTables, dialog, message, wParam, lParam);
}
