// Commands of opening, saving and the format preferences, the file dialogs,
// and the first image at start.
#include <cstdio>
#include <cstring>

#include "msgids.h"
#include "document/document.h"
#include "document/settings.h"
#include "document/undo.h"
#include "fileio/fileio.h"
#include "fileio/prefs.h"
#include "orv/pixbuf.h"
#include "resource.h"
#include "ui/ui.h"
#include "view/imagewin.h"
#include "view/selection.h"
#include "view/view_commands.h"

namespace {

// The dialogs' name buffers, and the length a usable path has to exceed:
// anything shorter cannot name a drive, a folder and a file.
constexpr size_t kNameBytes = 512;
constexpr size_t kShortestPath = 7;
constexpr char kFirstRunPicture[] = "\\firsth.kbm";
constexpr char kFirstRunTitle[] = "STARTING - HELP ";
constexpr char kUntitledStem[] = "Untiled";

BOOL RunSystemDialog(OPENFILENAMEA* ofn, int mode) {
    return mode == 0 ? GetOpenFileNameA(ofn) : GetSaveFileNameA(ofn);
}

int CurrentFormatCode() {
    int code = gSettings.formatCode;
    return code < scan::kFormatBmp || code > scan::kFormatPcx ? scan::kFormatBmp : code;
}

// String 126 with every separator (its last character) made a NUL.
void LoadFilter(char* out, size_t size) {
    int n = LoadStringA(GetModuleHandleA(nullptr), IDS_FILE_FILTER, out, int(size) - 1);
    if (n <= 0) {
        out[0] = out[1] = '\0';
        return;
    }
    char separator = out[n - 1];
    for (int i = 0; i < n; ++i)
        if (out[i] == separator) out[i] = '\0';
    out[n] = '\0';
}

void RememberDirectory(const char* path) {
    char dir[kNameBytes];
    lstrcpynA(dir, path, sizeof dir);
    char* slash = std::strrchr(dir, '\\');
    if (slash) *slash = '\0';
    SetLastDirectory(dir);
}

bool FileExists(const char* path) {
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The dialog's overwrite question was about the name typed; when the forced
// extension changed it, the file really written is asked about here.
bool MayReplace(HWND owner, const char* typed, const char* written) {
    if (lstrcmpiA(typed, written) == 0 || !FileExists(written)) return true;
    char text[kNameBytes + 64];
    std::snprintf(text, sizeof text, "%s already exists.\nDo you want to replace it?", written);
    return MessageBoxA(owner, text, "Save As", MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

// An image made by New that was never saved under a name of its own: its
// path is the program folder's "Untiled<n>.bmp".
bool IsUntitled() {
    const char* path = gDocument.filePath;
    size_t dirLength = std::strlen(gUi.programDirectory);
    return std::strncmp(path, gUi.programDirectory, dirLength) == 0 && path[dirLength] == '\\' &&
           std::strncmp(path + dirLength + 1, kUntitledStem, sizeof kUntitledStem - 1) == 0;
}

// The hourglass with the mouse captured by the main window for a whole
// command, undone on every path.
struct BusyCursor {
    HCURSOR old;
    HWND window;
    explicit BusyCursor(HWND w) : old(SetCursor(LoadCursor(nullptr, IDC_WAIT))), window(w) {
        if (window) SetCapture(window);
    }
    ~BusyCursor() {
        if (window) ReleaseCapture();
        SetCursor(old);
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

void OnOpen(HWND window) {
    if (SavePrompt() == PromptResult::kCancelled) return;
    // The dialog names the file and format to read; when the file cannot be
    // read, the image that stays open gets its own name and format back, so
    // a later Save cannot write it over the file that was refused.
    char keptPath[sizeof gDocument.filePath];
    lstrcpynA(keptPath, gDocument.filePath, sizeof keptPath);
    const int keptCode = CurrentFormatCode();
    if (!FileDialog(window, 0)) return;
    if (LoadImageFile(CurrentFormatCode())) {
        AdoptOpenedImage();
        return;
    }
    SetFormatCode(keptCode);
    SetFilePath(keptPath);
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
    if (!FloatingSelection() || !FileDialog(window, 1)) return;
    // The selection keeps its own header: whatever the writer hands back
    // stays with the selection, never with the document.
    SaveOutcome out = SaveImageFile(gDocument.filePath, gSelection.image);
    if (!out.replacement) return;
    BYTE* old = ReplaceSelectionPixels(out.header, out.replacement);
    orv::PixFree(old ? old : out.replacement, 0);
    if (old) ReportGifReduced();
}

} // namespace

LRESULT OnNewCommand(HWND window, WORD, WORD, LPARAM) {
    if (SavePrompt() == PromptResult::kCancelled) return 0;
    if (RunNewBitDialog(window) == 1) AdoptOpenedImage();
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

bool SaveDocumentTo(const char* path) {
    // The file gets the image without the floating selection, which stays
    // floating and is drawn in again at its next move.
    if (FloatingSelection()) PlaceSelection(Placement::kRemove);
    SaveOutcome out = SaveImageFile(path, gDocument.image);
    if (out.replacement) {
        // The document holds the new pixels before the old ones go and
        // before any message box can paint the window.
        const int depth = gDocument.image.logicalDepth;
        BYTE* old = ReplaceImagePixels(out.header, out.replacement, depth);
        orv::PixFree(old ? old : out.replacement, 0);
        if (gUi.imageWindow) InvalidateRect(gUi.imageWindow, nullptr, FALSE);
        if (old) ReportGifReduced();
    }
    if (out.saved) SetModified(false);
    return out.saved;
}

void AdoptOpenedImage() {
    SetTitleName(gDocument.filePath);
    AfterImageReplaced();
}

PromptResult SavePrompt() {
    if (!gDocument.modified) return PromptResult::kGoOn;
    int answer = KovMessages(gUi.mainWindow, MSG_SAVE_CURRENT_IMAGE, nullptr,
                             MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO) return PromptResult::kGoOn;
    // Yes saves through Save As in the chosen format; a cancelled dialog or a
    // failed save keeps the image, as Cancel does.
    if (answer == IDYES && SaveDocumentAs(gUi.mainWindow)) return PromptResult::kGoOn;
    return PromptResult::kCancelled;
}

BOOL (*gRunFileDialog)(OPENFILENAMEA* ofn, int mode) = RunSystemDialog;

int FormatFromName(char* name) {
    return scan::FormatFromName(name);
}

int FileDialog(HWND owner, int mode) {
    char filter[1024];
    LoadFilter(filter, sizeof filter);
    char file[kNameBytes] = "";
    char title[kNameBytes] = "";
    const int code = CurrentFormatCode();
    if (mode == 1)
        std::snprintf(file, sizeof file, "%s%d", kUntitledStem, gDocument.untitledCounter);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = DWORD(code);
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrInitialDir = gSettings.lastDirectory;
    ofn.lpstrDefExt = scan::DefaultExtension(code);
    if (mode == 0) {
        ofn.lpstrTitle = "Open";
        ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    } else {
        ofn.lpstrTitle = "Save As";
        // A save names a file that need not exist yet.
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_EXTENSIONDIFFERENT | OFN_PATHMUSTEXIST;
    }
    if (!gRunFileDialog(&ofn, mode)) return 0;
    file[sizeof file - 1] = '\0';
    int chosen = int(ofn.nFilterIndex);
    if (chosen < scan::kFormatBmp || chosen > scan::kFormatPcx) chosen = code;
    if (mode == 1) {
        char written[kNameBytes];
        lstrcpynA(written, file, sizeof written);
        scan::ForceExtension(written, sizeof written, chosen);
        if (!MayReplace(owner, file, written)) return 0;
        const char* name = title[0] ? title : file;
        const char* slash = std::strrchr(name, '\\');
        if (slash) name = slash + 1;
        if (std::strncmp(name, kUntitledStem, sizeof kUntitledStem - 1) == 0) TakeUntitledNumber();
        lstrcpynA(file, written, sizeof file);
    }
    SetFormatCode(chosen);
    SetFilePath(file);
    RememberDirectory(file);
    return 1;
}

int SaveDocumentAs(HWND owner) {
    if (!HasImage() || !FileDialog(owner, 1)) return 0;
    return SaveDocumentTo(gDocument.filePath) ? 1 : 0;
}

void LoadStartImage(HWND mainWindow) {
    char path[kNameBytes];
    int mode = 1, code = scan::kFormatBmp;
    lstrcpynA(path, gUi.commandPath, sizeof path);
    if (std::strlen(path) > kShortestPath) {
        code = FormatFromName(path);
        size_t n = std::strlen(path);
        if (n >= 3 && std::strcmp(path + n - 3, "jpe") == 0) code = scan::kFormatJpeg;
        mode = code ? 3 : 2;
    } else {
        lstrcpynA(path, gSettings.lastFile, sizeof path);
        char lowered[kNameBytes];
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
        LoadImageFile(code);
        return;
    }
    std::snprintf(path, sizeof path, "%s%s", gUi.programDirectory, kFirstRunPicture);
    CharLowerA(path);
    SetFilePath(path);
    SetTitleName(kFirstRunTitle);
    // The picture is only a greeting: without it the editor starts empty.
    if (FileExists(path)) LoadImageFile(scan::kFormatBmp);
}
