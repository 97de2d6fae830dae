// The last page: the Start-menu folder for the shortcuts. Finish and Cancel
// both register the product first; Finish then makes the shortcuts.
#include <windows.h>

#include "dispatch.h"
#include "product.h"
#include "resource.h"
#include "setup.h"

namespace {

LRESULT OnInitDialog(HWND page, WPARAM, LPARAM) {
    gSetup.startMenuFolder.clear();
    // ReadShellFolder strips one trailing "\", and the fallback has none either, because the code
    // below joins names with its own "\".
    if (!ReadShellFolder("Common Programs", &gSetup.startMenuFolder)) gSetup.startMenuFolder = "C:";
    SetDlgItemTextA(page, IDC_SHORTCUT_DIR, gSetup.startMenuFolder.c_str());
    return TRUE;
}

LRESULT OnPaint(HWND page, WPARAM, LPARAM) {
    return PaintPagePicture(page);
}

// Derives the shortcut folder from the Start-menu folder as it stands now, so it has to run after
// any browsing and before OnFinish reads gSetup.shortcutFolder.
void Register() {
    gSetup.shortcutFolder = install::ShortcutFolder(gSetup.startMenuFolder);
    RegisterProduct(gSetup.programDirectory, gSetup.shortcutFolder);
}

std::string InProgramDirectory(const char* name) {
    return gSetup.programDirectory + "\\" + name;
}

LRESULT OnFinish(HWND page, WORD, LPARAM) {
    Register();
    std::string desktop;
    // When the common desktop folder is unknown, only this shortcut is left out and the rest of
    // Finish goes on.
    if (IsDlgButtonChecked(page, IDC_DESKTOP_LINK) == BST_CHECKED &&
        ReadShellFolder("Common Desktop", &desktop))
        CreateShortcut(InProgramDirectory("Orvscan.exe"), desktop + "\\" + product::kEditorLink,
                       product::kName);
    const std::string& folder = gSetup.shortcutFolder;
    bool existed;
    // The folder has to exist before links are saved into it. On failure the page closes with
    // folderToOpen unset, but the registry records and any desktop shortcut stay.
    if (!CreateFolder(folder, &existed)) {
        Ask(page, "Can't create directory " + folder, kSetupCaption, MB_OK | MB_ICONERROR);
        EndDialog(page, 0);
        return TRUE;
    }
    CreateShortcut(InProgramDirectory("Orvscan.exe"), folder + "\\" + product::kEditorLink,
                   product::kName);
    CreateShortcut(InProgramDirectory("uninstall.exe"), folder + "\\" + product::kUninstallLink,
                   "Uninstall");
    CreateShortcut(InProgramDirectory("Readme.wri"), folder + "\\" + product::kReadmeLink,
                   "Readme");
    gSetup.folderToOpen = folder;
    EndDialog(page, 0);
    return TRUE;
}

LRESULT OnCancel(HWND page, WORD, LPARAM) {
    Register();
    // Answering No keeps the page open with the product already registered; a later Finish
    // registers it again with the folder chosen by then.
    if (Ask(page, "Cancel creating the shortcuts?", "Confirmation", MB_YESNO | MB_ICONQUESTION) ==
        IDYES)
        EndDialog(page, 1);
    return TRUE;
}

LRESULT OnBrowse(HWND page, WORD, LPARAM) {
    RunPage("IDD_BROWSE_SHORTCUT", StartMenuBrowserProc, page);
    // This text is for display only: Register works from gSetup.startMenuFolder and not from the
    // control. With "C:" as the folder it shows "C:\Orvane Scanner".
    std::string shown = gSetup.startMenuFolder + "\\" + product::kName;
    SetDlgItemTextA(page, IDC_SHORTCUT_DIR, shown.c_str());
    return TRUE;
}

const dispatch::MessageEntry kMessages[] = {
    {WM_INITDIALOG, OnInitDialog},
    {WM_PAINT, OnPaint},
};
// Windows also sends IDCANCEL for the Esc key, so that asks the same question as the button.
const dispatch::CommandEntry kCommands[] = {
    {IDOK, OnFinish},
    {IDCANCEL, OnCancel},
    {IDC_BROWSE, OnBrowse},
};
const dispatch::Tables kTables = ORV_TABLES(kMessages, kCommands);

} // namespace

INT_PTR CALLBACK ShortcutPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return dispatch::DialogDispatch(kTables, page, message, wParam, lParam);
}
