// The progress dialog and RemoveProduct: the order is chosen so that an
// interrupted removal can be run again. The uninstall record is read first
// and deleted last, after the files; the associations go back before the
// files, while the association file is still there.
#include <windows.h>

#include <cstdio>

#include "dispatch.h"
#include "payload_list.h"
#include "product.h"
#include "resource.h"
#include "shell_folder.h"
#include "uninstall.h"

namespace {

void ShowStatus(HWND dialog, const std::string& text) {
    SetDlgItemTextA(dialog, IDC_STATUS, text.c_str());
    UpdateWindow(GetDlgItem(dialog, IDC_STATUS));
}

// Lets Escape through; stops as soon as it was pressed.
void DrainMessages(HWND dialog) {
    MSG message;
    while (!gUninstall.cancel && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(int(message.wParam));
            gUninstall.cancel = 1;
            break;
        }
        if (IsDialogMessageA(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

std::string InProgramDirectory(const std::string& name) {
    return gUninstall.programDirectory + "\\" + name;
}

std::string OwnPath() {
    char path[MAX_PATH] = "";
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return length > 0 && length < sizeof path ? CanonicalPath(path) : "";
}

// The running uninstaller cannot delete itself, nor the folder it is in:
// both go when Windows next starts.
void RemoveLater(const std::string& path) {
    MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// Removes the files, folders and shortcuts; 0 when done, 1 when cancelled.
int RemoveFiles(HWND dialog) {
    StripBegin(dialog, IDC_STRIP, payload::kFileCount);
    const std::string self = OwnPath();
    bool selfListed = false;
    for (int i = 0; i < payload::kFileCount && !gUninstall.cancel; ++i) {
        const char* name = payload::kFileNames[i];
        char text[64];
        std::snprintf(text, sizeof text, "Deleting: %s", name);
        ShowStatus(dialog, text);
        StripStep();
        std::string path = InProgramDirectory(name);
        if (!self.empty() && lstrcmpiA(CanonicalPath(path).c_str(), self.c_str()) == 0)
            selfListed = true;
        else
            DeleteFileA(path.c_str());
        DrainMessages(dialog);
    }
    if (gUninstall.cancel) {
        StripEnd();
        return 1;
    }
    // The files the editor made itself (the association file and its list
    // of recent files), and the pictures folder, if the user left nothing
    // in it.
    DeleteFileA(InProgramDirectory(product::kAssociationFile).c_str());
    DeleteFileA(InProgramDirectory(product::kRecentFilesFile).c_str());
    RemoveDirectoryA(InProgramDirectory(product::kPicturesFolder).c_str());
    RemoveDirectoryA(InProgramDirectory(product::kFiltersFolder).c_str());
    if (selfListed) RemoveLater(self);
    if (!RemoveDirectoryA(gUninstall.programDirectory.c_str()) && selfListed)
        RemoveLater(gUninstall.programDirectory);
    StripEnd();

    const std::string& folder = gUninstall.shortcutFolder;
    DeleteFileA((folder + "\\" + product::kEditorLink).c_str());
    DeleteFileA((folder + "\\" + product::kUninstallLink).c_str());
    DeleteFileA((folder + "\\" + product::kReadmeLink).c_str());
    std::string desktop;
    if (ReadShellFolder("Common Desktop", &desktop)) {
        std::string link = desktop + "\\" + product::kEditorLink;
        if (GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES) DeleteFileA(link.c_str());
    }
    RemoveDirectoryA(folder.c_str());
    return 0;
}

int RemoveProduct(HWND dialog) {
    gUninstall.cancel = 0;
    ShowStatus(dialog, "Removing registry keys");
    if (!ReadInstallRecord()) return 1;
    if (!IsOwnFolder(gUninstall.programDirectory)) {
        std::string text = "This uninstaller can only remove the installation it belongs to.\n"
                           "Run the uninstall.exe that is in " +
                           gUninstall.programDirectory;
        MessageBoxA(gUninstall.mainWindow, text.c_str(), kUninstallCaption, MB_OK | MB_ICONERROR);
        return 1;
    }
    RestoreAssociations();
    if (RemoveFiles(dialog) != 0) return 1;
    DeleteProductRecords();
    return 0;
}

LRESULT OnInitDialog(HWND dialog, WPARAM, LPARAM) {
    PostMessageA(dialog, WM_COMMAND, IDM_REMOVE, 0);
    return TRUE;
}

LRESULT OnRemove(HWND dialog, WORD, LPARAM) {
    EndDialog(dialog, RemoveProduct(dialog));
    return TRUE;
}

LRESULT OnEscape(HWND, WORD, LPARAM) {
    gUninstall.cancel = 1;
    return TRUE;
}

const dispatch::MessageEntry kMessages[] = {
    {WM_INITDIALOG, OnInitDialog},
};
const dispatch::CommandEntry kCommands[] = {
    {IDM_REMOVE, OnRemove},
    {IDCANCEL, OnEscape},
};
const dispatch::Tables kTables = ORV_TABLES(kMessages, kCommands);

} // namespace

INT_PTR CALLBACK RemoveDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return dispatch::DialogDispatch(kTables, dialog, message, wParam, lParam);
}
