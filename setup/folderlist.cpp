// The two folder browsers' list: the up entry, the folders found, and the
// folder to be made, shown with the three folder icons.
#include <windows.h>
#include <commctrl.h>

#include "resource.h"
#include "setup.h"

namespace {

// What an item stands for, kept in its lParam: the list sorts its items by
// text, so an index alone does not tell.
enum ItemKind { kUpItem = 0, kFolderItem = 1, kNewFolderItem = 2 };

std::string& BrowsedFolder(install::BrowseMode mode) {
    return mode == install::kBrowseDirectory ? gSetup.parentFolder : gSetup.startMenuFolder;
}

void AddItem(HWND list, const std::string& text, int icon, ItemKind kind) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = INT_MAX; // at the end; the list sorts it into place
    item.pszText = const_cast<char*>(text.c_str());
    item.iImage = icon;
    item.lParam = kind;
    SendMessageA(list, LVM_INSERTITEMA, 0, LPARAM(&item));
}

} // namespace

void AttachFolderIcons(HWND list) {
    HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR32, 3, 0);
    if (!images) return;
    const int ids[3] = {IDI_FOLDER, IDI_UP, IDI_NEWFOLDER};
    int* positions[3] = {&gSetup.iconFolder, &gSetup.iconUp, &gSetup.iconNewFolder};
    for (int i = 0; i < 3; ++i) {
        HICON icon =
            HICON(LoadImageA(gSetup.instance, MAKEINTRESOURCEA(ids[i]), IMAGE_ICON, 16, 16, 0));
        *positions[i] = icon ? ImageList_AddIcon(images, icon) : -1;
        if (icon) DestroyIcon(icon);
    }
    // The list owns the image list and destroys it with itself.
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(images));
}

void FillFolderList(HWND dialog, int listId, int pathId, install::BrowseMode mode) {
    HWND list = GetDlgItem(dialog, listId);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    const std::string& path = BrowsedFolder(mode);
    if (install::HasUpEntry(mode, path.size())) AddItem(list, "........", gSetup.iconUp, kUpItem);
    // A drive root already ends in "\".
    bool root = mode == install::kBrowseDirectory && path.size() <= 3;
    std::string pattern = path + (root ? "*.*" : "\\*.*");
    WIN32_FIND_DATAA found;
    HANDLE search = pattern.size() < install::kMaxPath ? FindFirstFileA(pattern.c_str(), &found)
                                                       : INVALID_HANDLE_VALUE;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && found.cFileName[0] != '.')
                AddItem(list, found.cFileName, gSetup.iconFolder, kFolderItem);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    AddItem(list, gSetup.folderName, gSetup.iconNewFolder, kNewFolderItem);
    SetDlgItemTextA(dialog, pathId, install::BrowsedPath(mode, path, gSetup.folderName).c_str());
}

void FolderListDoubleClick(HWND dialog, int listId, int pathId, install::BrowseMode mode) {
    HWND list = GetDlgItem(dialog, listId);
    LRESULT selected = SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED);
    if (selected >= 0) {
        char text[256] = "";
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = int(selected);
        item.pszText = text;
        item.cchTextMax = 255;
        SendMessageA(list, LVM_GETITEMA, 0, LPARAM(&item));
        std::string& path = BrowsedFolder(mode);
        if (item.lParam == kUpItem) {
            path = install::UpOneLevel(mode, path);
        } else if (item.lParam == kFolderItem) {
            std::string next = install::Descend(mode, path, text);
            // A folder whose path the file functions cannot take is not entered.
            if (next.size() < install::kMaxPath) path = next;
        }
        // The folder still to be made cannot be entered.
    }
    FillFolderList(dialog, listId, pathId, mode);
}
