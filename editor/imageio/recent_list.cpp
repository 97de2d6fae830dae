#include "imageio/recent_list.h"

#include <string>

#include "document/document.h"
#include "orv/fileio.h"
#include "resource.h"
#include "ui/ui.h"

namespace {

scan::RecentFiles gRecent;

std::string ListPath() {
    return std::string(gUi.programDirectory) + "\\" + kRecentFilesName;
}

// Written at once, so a list survives a program that does not end cleanly.
// The list is a convenience: a folder that cannot take it costs nothing
// more than the list.
void WriteList() {
    const std::string text = scan::FormatRecentFiles(gRecent);
    orv::SafeWriter out;
    if (!out.open(ListPath().c_str())) return;
    out.write(text.data(), text.size());
    out.commit();
}

// The main menu's File menu, the pop-up that holds Exit.
HMENU FileMenu(HWND mainWindow) {
    HMENU bar = mainWindow ? GetMenu(mainWindow) : nullptr;
    HMENU file = bar ? GetSubMenu(bar, 0) : nullptr;
    return file && GetMenuState(file, IDM_EXIT, MF_BYCOMMAND) != UINT(-1) ? file : nullptr;
}

int ExitPosition(HMENU file) {
    const int n = GetMenuItemCount(file);
    for (int i = 0; i < n; ++i)
        if (GetMenuItemID(file, i) == IDM_EXIT) return i;
    return -1;
}

bool IsRecentId(UINT id) {
    return id >= IDM_RECENT_FILE_1 && id < IDM_RECENT_FILE_1 + scan::kRecentFileCount;
}

// The items sit between the separator above them and one of their own
// above Exit: "... Printer Setup | &1 ... &4 | Exit".
void RefreshMenu(HWND mainWindow) {
    HMENU file = FileMenu(mainWindow);
    if (!file) return;
    int exitAt = ExitPosition(file);
    if (exitAt >= 2 && GetMenuItemID(file, exitAt - 1) == UINT(0) &&
        IsRecentId(GetMenuItemID(file, exitAt - 2)))
        DeleteMenu(file, UINT(exitAt - 1), MF_BYPOSITION);
    for (int i = 0; i < scan::kRecentFileCount; ++i)
        DeleteMenu(file, UINT(IDM_RECENT_FILE_1 + i), MF_BYCOMMAND);
    if (gRecent.count == 0) return;
    exitAt = ExitPosition(file);
    if (exitAt < 0) return;
    for (int i = 0; i < gRecent.count; ++i) {
        char text[scan::kRecentPathBytes * 2 + 8];
        scan::RecentMenuText(i, gRecent.files[i].path, text, sizeof text);
        InsertMenuA(file, UINT(exitAt + i), MF_BYPOSITION | MF_STRING,
                    UINT_PTR(IDM_RECENT_FILE_1 + i), text);
    }
    InsertMenuA(file, UINT(exitAt + gRecent.count), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    DrawMenuBar(mainWindow);
}

} // namespace

void StartRecentFiles(HWND mainWindow) {
    gRecent.count = 0;
    orv::FileView view;
    if (view.open(ListPath().c_str(), scan::kRecentFileMaxBytes))
        scan::ParseRecentFiles(view.data(), view.size(), &gRecent);
    RefreshMenu(mainWindow);
}

void RecordRecentFile(const char* path, int code) {
    if (!scan::AddRecentFile(&gRecent, path, code)) return;
    WriteList();
    RefreshMenu(gUi.mainWindow);
}

bool RecentFileAt(int index, scan::RecentFile* out) {
    if (index < 0 || index >= gRecent.count) return false;
    *out = gRecent.files[index];
    return true;
}

void RemoveRecentFileAt(int index) {
    if (index < 0 || index >= gRecent.count) return;
    scan::RemoveRecentFile(&gRecent, index);
    WriteList();
    RefreshMenu(gUi.mainWindow);
}

int RecentFileCount() {
    return gRecent.count;
}

const char* RecentFilePath(int index) {
    return index >= 0 && index < gRecent.count ? gRecent.files[index].path : "";
}

void ForgetRecentFiles() {
    gRecent.count = 0;
}
