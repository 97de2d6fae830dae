#include "fileio/recent.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "document/document.h"
#include "document/settings.h"
#include "fileio/fileio.h"
#include "imageio/formats_core.h"
#include "imageio/recent_list.h"
#include "orv/fileio.h"
#include "resource.h"
#include "ui/busy.h"
#include "ui/ui.h"

namespace {

constexpr char kGoneText[] =
    "The file\n%s\nno longer exists. It has been taken off the list of recent files.";
constexpr char kUnknownFormatText[] =
    "The file\n%s\nis not of a format this program opens (its name does not end with the "
    "extension of an image format).";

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

LRESULT OnRecentFileCommand(HWND window, WORD id, WORD, LPARAM) {
    const int index = int(id) - IDM_RECENT_FILE_1;
    // A copy: the list changes under the open.
    scan::RecentFile file;
    if (!RecentFileAt(index, &file)) return 0;
    BusyCursor busy(window);
    if (!FileExists(file.path)) {
        RemoveRecentFileAt(index);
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
