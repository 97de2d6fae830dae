#include "fileio/recent.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "document/document.h"
#include "document/settings.h"
#include "fileio/fileio.h"
#include "fileio/recent_core.h"
#include "imageio/formats_core.h"
#include "orv/fileio.h"
#include "resource.h"
#include "ui/busy.h"
#include "ui/ui.h"

namespace {

scan::RecentFiles gRecent;

constexpr char kGoneText[] =
    "The file\n%s\nno longer exists. It has been taken off the list of recent files.";
constexpr char kUnknownFormatText[] =
    "The file\n%s\nis not of a format this program opens (its name does not end with the "
    "extension of an image format).";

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

void ShowFileMessage(HWND owner, const char* format, const char* path) {
    char text[kDocumentPathBytes + 200];
    std::snprintf(text, sizeof text, format, path);
    MessageBoxA(owner, text, gUi.resourceName, MB_ICONEXCLAMATION);
}

// As File > Open ends: the document's name, format and folder follow the
// file, which goes to the top of the list.
void OpenNamedFile(const char* path, int code) {
    if (SavePrompt() == PromptResult::kCancelled) return;
    FileChoice choice{};
    lstrcpynA(choice.path, path, sizeof choice.path);
    choice.code = code;
    if (!OpenImageFile(choice.path, choice.code)) return;
    AdoptFileChoice(choice);
    RecordRecentFile(choice.path, choice.code);
}

// The format a dropped name stands for, as a name on the command line:
// its extension, with ".jpe" as JPEG.
int DroppedFormat(const char* path) {
    char lowered[kDocumentPathBytes];
    lstrcpynA(lowered, path, sizeof lowered);
    const size_t n = std::strlen(lowered);
    int code = FormatFromName(lowered);
    if (n >= 4 && std::strcmp(lowered + n - 4, ".jpe") == 0) code = scan::kFormatJpeg;
    return code;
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

LRESULT OnRecentFileCommand(HWND window, WORD id, WORD, LPARAM) {
    const int index = int(id) - IDM_RECENT_FILE_1;
    if (index < 0 || index >= gRecent.count) return 0;
    BusyCursor busy(window);
    // A copy: the list changes under the open.
    scan::RecentFile file = gRecent.files[index];
    if (!FileExists(file.path)) {
        scan::RemoveRecentFile(&gRecent, index);
        WriteList();
        RefreshMenu(window);
        ShowFileMessage(window, kGoneText, file.path);
        return 0;
    }
    OpenNamedFile(file.path, file.code);
    return 0;
}

void OpenDroppedFile(HWND window, HDROP drop) {
    char path[kDocumentPathBytes];
    const UINT n = DragQueryFileA(drop, 0, path, sizeof path);
    // A name longer than the document's path field is not taken cut short.
    const bool usable = n > 0 && n < sizeof path;
    DragFinish(drop);
    if (!usable) return;
    // The program that dropped the file may still be the active one.
    SetForegroundWindow(window);
    const int code = DroppedFormat(path);
    if (!code) {
        ShowFileMessage(window, kUnknownFormatText, path);
        return;
    }
    BusyCursor busy(window);
    OpenNamedFile(path, code);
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
