// The File menu's commands: New, Open, Save, Save As and Save Selected, and
// the first image at start.
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "document/settings.h"
#include "fileio/fileio.h"
#include "fileio/recent.h"
#include "imageio/formats_core.h"
#include "msgids.h"
#include "orv/pixbuf.h"
#include "orvlib.h"
#include "resource.h"
#include "ui/busy.h"
#include "ui/ui.h"
#include "view/selection.h"

namespace {

// The length a usable path has to exceed: anything shorter cannot name a
// drive, a folder and a file.
constexpr size_t kShortestPath = 7;
constexpr char kFirstRunPicture[] = "\\firsth.kbm";
constexpr char kFirstRunTitle[] = "STARTING - HELP ";
constexpr char kUntitledStem[] = "Untiled";

// An image made by New that was never saved under a name of its own: its
// path is the program folder's "Untiled<n>.bmp".
bool IsUntitled() {
    const char* path = gDocument.filePath;
    size_t dirLength = std::strlen(gUi.programDirectory);
    return std::strncmp(path, gUi.programDirectory, dirLength) == 0 && path[dirLength] == '\\' &&
           std::strncmp(path + dirLength + 1, kUntitledStem, sizeof kUntitledStem - 1) == 0;
}

// The dialog names the file and format to read; only a file that could be
// read replaces the image and becomes the document's name and format, so a
// refused file leaves the open image, its name and its undo pages as they
// were.
void OnOpen(HWND window) {
    if (SavePrompt() == PromptResult::kCancelled) return;
    FileChoice choice;
    if (!ChooseImageFile(window, FileDialogMode::kOpen, &choice)) return;
    if (!OpenImageFile(choice.path, choice.code)) return;
    AdoptFileChoice(choice);
    RecordRecentFile(choice.path, choice.code);
}

void OnSave(HWND window) {
    ImageDocument& d = gDocument;
    if (!HasImage() || std::strlen(d.filePath) <= kShortestPath) return;
    if (IsUntitled()) {
        SaveDocumentAs(window);
        return;
    }
    if (KovMessages(window, MSG_SAVE_CURRENT_IMAGE, d.filePath, MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    SaveDocumentTo(d.filePath);
}

void OnSaveSelected(HWND window) {
    FileChoice choice;
    if (!FloatingSelection() || !ChooseImageFile(window, FileDialogMode::kSaveAs, &choice)) return;
    // The selection keeps its own header: whatever the writer hands back
    // stays with the selection, never with the document.
    SaveOutcome out = SaveImageFile(choice.path, choice.code, gSelection.image);
    if (out.saved) AdoptFileChoice(choice);
    if (!out.replacement) return;
    BYTE* old = ReplaceSelectionPixels(out.header, out.replacement);
    orv::PixFree(old ? old : out.replacement, 0);
    if (old) ReportGifReduced();
}

} // namespace

LRESULT OnNewCommand(HWND window, WORD, WORD, LPARAM) {
    if (SavePrompt() == PromptResult::kCancelled) return 0;
    RunNewBitDialog(window);
    return 0;
}

LRESULT OnOpenCommand(HWND window, WORD, WORD, LPARAM) {
    BusyCursor busy(window);
    OnOpen(window);
    return 0;
}

LRESULT OnSaveCommand(HWND window, WORD, WORD, LPARAM) {
    BusyCursor busy(window);
    OnSave(window);
    return 0;
}

LRESULT OnSaveAsCommand(HWND window, WORD, WORD, LPARAM) {
    BusyCursor busy(window);
    if (HasImage()) SaveDocumentAs(window);
    return 0;
}

LRESULT OnSaveSelectedCommand(HWND window, WORD, WORD, LPARAM) {
    BusyCursor busy(window);
    OnSaveSelected(window);
    return 0;
}

void LoadStartImage(HWND mainWindow) {
    char path[kDocumentPathBytes];
    int mode = 1, code = scan::kFormatBmp;
    lstrcpynA(path, gUi.commandPath, sizeof path);
    if (std::strlen(path) > kShortestPath) {
        code = FormatFromName(path);
        size_t n = std::strlen(path);
        if (n >= 3 && std::strcmp(path + n - 3, "jpe") == 0) code = scan::kFormatJpeg;
        mode = code ? 3 : 2;
    } else {
        lstrcpynA(path, gSettings.lastFile, sizeof path);
        char lowered[kDocumentPathBytes];
        lstrcpynA(lowered, path, sizeof lowered);
        if (std::strlen(path) > kShortestPath && FileExists(path) &&
            (code = FormatFromName(lowered)) != 0)
            mode = 3;
    }
    if (mode == 2) {
        SendMessageA(mainWindow, WM_COMMAND, IDM_OPEN, 0);
        return;
    }
    if (mode == 3) {
        SetFormatCode(code);
        SetFilePath(path);
        SetTitleName(path);
        if (OpenImageFile(path, code)) RecordRecentFile(path, code);
        return;
    }
    std::snprintf(path, sizeof path, "%s%s", gUi.programDirectory, kFirstRunPicture);
    CharLowerA(path);
    SetFilePath(path);
    SetTitleName(kFirstRunTitle);
    // The picture is only a greeting: without it the editor starts empty.
    if (FileExists(path)) OpenImageFile(path, scan::kFormatBmp, kFirstRunTitle);
}
