// The viewer's tree of drives and folders. A node's folders are read when it
// is first opened (a placeholder child gives it its button until then);
// drives that are not fixed disks are read again each time.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/settings.h"
#include "ui/busy.h"
#include "ui/ui.h"
#include "viewer/viewer_core.h"
#include "viewer/viewer_state.h"

namespace {

// Fills a tree view with one item per drive and reads folders a level at a time. An item's data
// holds its drive index, with a higher bit set for folders; full paths are not stored but rebuilt
// by ItemFolderPath from the item texts. FillDriveTree has to run first, since it sets up the
// drive table the index refers to. FillNode then reads a node, either for an expand notification
// or for SelectTreePath walking down a path. A changed selection leads from ItemFolderPath to the
// thumbnails, the current folder and the history. The expanding flag is held while FillNode or
// RebuildTree changes the tree.
constexpr char kDriveNotReadyText[] = "Can't read from the drive: %s";
constexpr LPARAM kFolderItem = 0x10000; // high half 1: a folder; low half: drive index

// Returns the icon's index in the list, or -1 when it can't be loaded or added. The list keeps its
// own copy, so the loaded icon is destroyed either way.
int AddIcon(HIMAGELIST list, const char* name) {
    HICON icon = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    if (!icon) return -1;
    const int at = ImageList_AddIcon(list, icon);
    DestroyIcon(icon);
    return at;
}

// A negative image leaves the image fields out of the mask. The tree copies the text, so the
// caller's string need not outlive the call and the const_cast writes nothing.
HTREEITEM InsertItem(HWND tree, HTREEITEM parent, HTREEITEM after, const char* text, int image,
                     int selectedImage, LPARAM data) {
    TVINSERTSTRUCTA ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<char*>(text);
    ins.item.lParam = data;
    if (image >= 0) {
        ins.item.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        ins.item.iImage = image;
        ins.item.iSelectedImage = selectedImage;
    }
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, LPARAM(&ins)));
}

// The empty text is what marks a placeholder: FillNode and SelectTreePath recognise an unread node
// by a first child without text.
HTREEITEM InsertPlaceholder(HWND tree, HTREEITEM parent) {
    return InsertItem(tree, parent, TVI_LAST, "", -1, -1, 0);
}

HTREEITEM Relative(HWND tree, HTREEITEM item, UINT how) {
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, how, LPARAM(item)));
}

// When the tree can't supply the item, the result is empty and *data is left untouched, which is
// why callers set their variable to 0 first.
std::string ItemText(HWND tree, HTREEITEM item, LPARAM* data = nullptr) {
    char text[MAX_PATH] = {};
    TVITEMA it{};
    it.mask = TVIF_TEXT | TVIF_PARAM;
    it.hItem = item;
    it.pszText = text;
    it.cchTextMax = sizeof text;
    if (!SendMessageA(tree, TVM_GETITEMA, 0, LPARAM(&it))) return std::string();
    if (data) *data = it.lParam;
    return text;
}

// Looks at the first character alone, so "." and ".." match, and so does a folder named ".git".
bool IsDots(const char* name) {
    return name[0] == '.';
}

// Whether folder (ending in "\") holds a sub-folder.
bool HasSubfolder(const std::string& folder) {
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((folder + "*.*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDots(fd.cFileName)) found = true;
    } while (!found && FindNextFileA(find, &fd));
    FindClose(find);
    return found;
}

// The folders of folder (ending in "\") as items under parent after the
// given item; each gets a placeholder when it holds folders itself.
void AddSubfolders(ViewerState* v, const std::string& folder, HTREEITEM after, HTREEITEM parent,
                   int drive) {
    // The shortest usable path is a root such as "C:\", three characters; this also stops the
    // empty string ItemFolderPath returns on failure.
    if (folder.size() < 3) return;
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((folder + "*.*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDots(fd.cFileName))
                names.push_back(fd.cFileName);
        } while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    // The names are collected and the search closed before any item is added, so the HasSubfolder
    // searches below don't run inside this one.
    for (const std::string& name : names) {
        HTREEITEM item = InsertItem(v->tree, parent, after, name.c_str(), v->folderOffIcon,
                                    v->folderOnIcon, LPARAM(drive) | kFolderItem);
        if (!item) break;
        // Chaining each item after the last keeps the order in which the folders were found,
        // unless the sort below is switched on.
        after = item;
        if (HasSubfolder(folder + name + "\\") && !Relative(v->tree, item, TVGN_CHILD))
            InsertPlaceholder(v->tree, item);
    }
    if (v->sortFolders) SendMessageA(v->tree, TVM_SORTCHILDREN, 0, LPARAM(parent));
}

// The low 16 bits are the index for drive and folder items alike: 0x10002 is a folder on drive 2.
int DriveOf(LPARAM data) {
    return int(data & 0xFFFF);
}

// Reads the folders of item when it still has its placeholder, or again for
// a drive item of a drive that is not a fixed disk.
void FillNode(ViewerState* v, HTREEITEM item) {
    LPARAM data = 0;
    ItemText(v->tree, item, &data);
    const int drive = DriveOf(data);
    if (drive >= v->driveCount) return;
    // The old value is put back on each way out below, so a call made while RebuildTree holds the
    // flag doesn't clear it early.
    const bool wasExpanding = v->expanding;
    v->expanding = true;
    // Moving to the drive's root doubles as the test that the drive can be read. It changes the
    // current directory of the whole process.
    if (!SetCurrentDirectoryA(v->drives[drive])) {
        char text[128];
        std::snprintf(text, sizeof text, kDriveNotReadyText, v->drives[drive]);
        MessageBoxA(gUi.mainWindow, text, nullptr, MB_ICONERROR);
        v->expanding = wasExpanding;
        return;
    }
    const std::string folder = ItemFolderPath(v, item);
    HTREEITEM first = Relative(v->tree, item, TVGN_CHILD);
    if (first && ItemText(v->tree, first).empty()) {
        SendMessageA(v->tree, WM_SETREDRAW, FALSE, 0);
        // The new items go in after the placeholder, which is deleted only afterwards, because its
        // handle is the insertion point.
        AddSubfolders(v, folder, first, item, drive);
        SendMessageA(v->tree, TVM_DELETEITEM, 0, LPARAM(first));
        SendMessageA(v->tree, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(v->tree, nullptr, TRUE);
    } else if (first && !(data & kFolderItem) && v->driveTypes[drive] != DRIVE_FIXED) {
        SendMessageA(v->tree, WM_SETREDRAW, FALSE, 0);
        while (HTREEITEM child = Relative(v->tree, item, TVGN_CHILD))
            SendMessageA(v->tree, TVM_DELETEITEM, 0, LPARAM(child));
        AddSubfolders(v, folder, TVI_LAST, item, drive);
        SendMessageA(v->tree, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(v->tree, nullptr, TRUE);
    }
    v->expanding = wasExpanding;
}

// The volume name is asked for only when the drive is neither removable nor a CD-ROM. A volume
// named DATA gives "DATA [D:\]"; if the query fails, the part before the bracket stays empty.
std::string DriveLabel(const char* root, UINT type) {
    char text[MAX_PATH + 40];
    if (type == DRIVE_REMOVABLE) {
        std::snprintf(text, sizeof text, "FLOPPY [%s]", root);
    } else if (type == DRIVE_CDROM) {
        std::snprintf(text, sizeof text, "CD-ROM [%s]", root);
    } else {
        char volume[MAX_PATH + 1] = {};
        if (!GetVolumeInformationA(root, volume, sizeof volume, nullptr, nullptr, nullptr, nullptr,
                                   0))
            volume[0] = '\0';
        std::snprintf(text, sizeof text, "%s [%s]", volume, root);
    }
    return text;
}

} // namespace

// Makes a new image list and restarts the drive table at 0 without clearing old items or freeing
// an old list; RebuildTree does both before calling it.
void FillDriveTree(ViewerState* v) {
    v->treeImages = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 10, 10);
    if (v->treeImages) {
        v->folderOnIcon = AddIcon(v->treeImages, "BFOLDER_ON");
        v->folderOffIcon = AddIcon(v->treeImages, "BFOLDER_OFF");
        v->driveIcon = AddIcon(v->treeImages, "BDRIVE_C");
        SendMessageA(v->tree, TVM_SETIMAGELIST, TVSIL_NORMAL, LPARAM(v->treeImages));
    }
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof current, current);
    char currentDrive[4] = {};
    // Takes the part before the first backslash in upper case, so "c:\work" gives "C:" and then
    // the root "C:\". The drive names below are upper-cased too, as the two are compared exactly.
    // A network path starts with a backslash, matches no drive and leaves nothing selected.
    for (int i = 0; i < 3 && current[i] && current[i] != '\\'; ++i)
        currentDrive[i] = char(std::toupper(static_cast<unsigned char>(current[i])));
    std::string currentRoot = std::string(currentDrive) + "\\";

    char strings[256] = {};
    GetLogicalDriveStringsA(sizeof strings - 1, strings);
    v->driveCount = 0;
    HTREEITEM after = TVI_FIRST, currentItem = nullptr;
    // The drive strings lie end to end, each with its own zero, and an empty one ends the list;
    // "C:\" therefore advances by 4.
    for (const char* d = strings; *d && d < strings + 255 && v->driveCount < kMaxDrives;
         d += lstrlenA(d) + 1) {
        const int index = v->driveCount;
        lstrcpynA(v->drives[index], d, sizeof v->drives[index]);
        CharUpperA(v->drives[index]);
        v->driveTypes[index] = GetDriveTypeA(v->drives[index]);
        int icon = v->driveIcon;
        SHFILEINFOA info{};
        if (v->treeImages &&
            SHGetFileInfoA(v->drives[index], 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON) &&
            info.hIcon) {
            // The list copies the shell's icon, and the handle belongs to the caller, so it is
            // destroyed even if adding failed and the stock drive icon stays in use.
            const int at = ImageList_AddIcon(v->treeImages, info.hIcon);
            if (at >= 0) icon = at;
            DestroyIcon(info.hIcon);
        }
        const std::string label = DriveLabel(v->drives[index], v->driveTypes[index]);
        HTREEITEM item = InsertItem(v->tree, TVI_ROOT, after, label.c_str(), icon, icon, index);
        if (!item || !InsertPlaceholder(v->tree, item)) break;
        // Counted only once both inserts worked. If the placeholder fails, the drive item stays
        // with an index equal to driveCount, which FillNode and ItemFolderPath reject.
        ++v->driveCount;
        after = item;
        if (currentRoot == v->drives[index]) currentItem = item;
    }
    if (!currentItem) return;
    v->currentFolder = currentRoot;
    SendMessageA(v->tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(currentItem));
    SelectTreePath(v, currentRoot.c_str(), false);
}

std::string ItemFolderPath(ViewerState* v, HTREEITEM item) {
    // A call made while another is building a path gets an empty string, which callers treat as no
    // folder.
    if (v->buildingPath || !item) return std::string();
    v->buildingPath = true;
    std::vector<std::string> folders;
    LPARAM data = 0;
    // Climbs from the item to its drive, so the names come out deepest first: for "C:\a\b\" the
    // list is b, a, and it is read backwards below. The drive's own text is a label, so the root
    // is taken from the drive table instead.
    for (HTREEITEM at = item; at; at = Relative(v->tree, at, TVGN_PARENT)) {
        std::string text = ItemText(v->tree, at, &data);
        if (!(data & kFolderItem)) break; // the drive item
        folders.push_back(text);
    }
    std::string path;
    const int drive = DriveOf(data);
    if (drive < v->driveCount) {
        path = v->drives[drive];
        if (path.empty() || path.back() != '\\') path += '\\';
        for (auto f = folders.rbegin(); f != folders.rend(); ++f)
            path += *f + "\\";
    }
    v->buildingPath = false;
    return path;
}

void SelectTreePath(ViewerState* v, const char* path, bool select) {
    if (!path || lstrlenA(path) <= 2) return;
    const std::string p = path;
    size_t slash = p.find('\\');
    const std::string drivePart = p.substr(0, slash);
    HTREEITEM item = nullptr;
    for (HTREEITEM at = Relative(v->tree, nullptr, TVGN_ROOT); at;
         at = Relative(v->tree, at, TVGN_NEXT)) {
        LPARAM data = 0;
        ItemText(v->tree, at, &data);
        const int drive = DriveOf(data);
        // Just the first two characters are compared, without regard to case, so "c:" finds the
        // drive stored as "C:\".
        if (drive < v->driveCount && drivePart.size() >= 2 &&
            CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, v->drives[drive], 2,
                           drivePart.c_str(), 2) == CSTR_EQUAL) {
            item = at;
            break;
        }
    }
    // For "C:\a\b" slash goes 2, 4, npos and the names are a and b. A closing backslash ends the
    // loop, and a doubled one gives an empty name that is skipped.
    while (item && slash != std::string::npos && slash + 1 < p.size()) {
        const size_t next = p.find('\\', slash + 1);
        const std::string name =
            p.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1);
        slash = next;
        if (name.empty()) continue;
        SendMessageA(v->tree, TVM_EXPAND, TVE_EXPAND, LPARAM(item));
        // An expansion the tree did not report (it reports only the first
        // one) still needs the node's folders.
        HTREEITEM child = Relative(v->tree, item, TVGN_CHILD);
        if (child && ItemText(v->tree, child).empty()) {
            FillNode(v, item);
            child = Relative(v->tree, item, TVGN_CHILD);
        }
        while (child && lstrcmpiA(ItemText(v->tree, child).c_str(), name.c_str()) != 0)
            child = Relative(v->tree, child, TVGN_NEXT);
        // A folder that is no longer there ends the walk, and the deepest item found so far is the
        // one selected.
        if (!child) break;
        item = child;
    }
    // Posted rather than sent, so the selection changes after this function has returned, when the
    // message queue is next served.
    if (select && item) PostMessageA(v->tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(item));
}

LRESULT OnTreeItemExpanded(ViewerState* v, const NMTREEVIEWA* nm) {
    // Collapsing lacks this bit and reads nothing.
    if (nm->action & TVE_EXPAND) FillNode(v, nm->itemNew.hItem);
    return 0;
}

LRESULT OnTreeSelChanged(ViewerState* v, const NMTREEVIEWA* nm) {
    BusyCursor busy;
    const std::string path = ItemFolderPath(v, nm->itemNew.hItem);
    if (path.size() < 3) return 0;
    // The operations act on the folder whose thumbnails are shown: a folder
    // without images leaves both as they were.
    if (!LoadThumbnails(v, path)) return 0;
    v->currentFolder = path;
    char history[scan::kFolderHistoryCount][scan::kFolderHistoryBytes];
    // The history is changed in a copy; a negative result leaves the saved settings as they were,
    // though the current folder has already moved.
    std::memcpy(history, gSettings.folderHistory, sizeof history);
    const int at = scan::RememberFolder(history[0], scan::kFolderHistoryCount,
                                        scan::kFolderHistoryBytes, path.c_str());
    if (at < 0) return 0;
    SetFolderHistory(history);
    FillHistoryList(v, at);
    return 0;
}

void RebuildTree(ViewerState* v) {
    SendMessageA(v->tree, WM_SETREDRAW, FALSE, 0);
    // The tree doesn't own its normal image list, so it is detached before being destroyed and the
    // tree is never left with a dead handle.
    SendMessageA(v->tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    if (v->treeImages) ImageList_Destroy(v->treeImages);
    v->treeImages = nullptr;
    // Emptying the tree moves the selection; that must not load anything.
    v->expanding = true;
    SendMessageA(v->tree, TVM_SELECTITEM, TVGN_CARET, 0);
    SendMessageA(v->tree, TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
    v->expanding = false;
    // Copied because FillDriveTree overwrites currentFolder with the root of the current
    // directory's drive.
    const std::string folder = v->currentFolder;
    // The drive root is selected again by the fill; its load is skipped
    // while the tree is rebuilt, and the folder shown before comes back.
    v->expanding = true;
    FillDriveTree(v);
    v->expanding = false;
    SendMessageA(v->tree, WM_SETREDRAW, TRUE, 0);
    v->currentFolder = folder;
    SelectTreePath(v, folder.c_str(), true);
}
