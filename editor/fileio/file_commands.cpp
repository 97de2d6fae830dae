// Commands of opening, saving and the format preferences, the file dialogs,
// and the first image at start.
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "document/selection.h"
#include "fileio.h"
#include "prefs.h"
#include "resource.h"
#include "shell/mainwin.h"
#include "shell/modules.h"
#include "shell/settings.h"
#include "shell/shell.h"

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
    return code < orv::kFormatBmp || code > orv::kFormatPcx ? orv::kFormatBmp : code;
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
    orv::SetSettingsText(gSettings.lastDirectory, sizeof gSettings.lastDirectory, dir);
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
    size_t dirLength = std::strlen(gShell.programDirectory);
    return std::strncmp(path, gShell.programDirectory, dirLength) == 0 && path[dirLength] == '\\' &&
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

// Saves the whole image to the document's file path; the modified flag is
// cleared only when the file was written.
bool SaveWholeImage() {
    ImageDocument& d = gDocument;
    int saved = 0;
    BYTE* kept = SaveImageFile(d.filePath, d.info, d.pixels, &saved);
    if (kept != d.pixels) d.pixels = kept;
    if (saved) d.modified = 0;
    if (kept && gShell.imageWindow) InvalidateRect(gShell.imageWindow, nullptr, FALSE);
    return saved != 0;
}

void OnOpen(HWND window) {
    if (gDocument.modified && SavePrompt() == 10) return;
    if (!FileDialog(window, 0)) return;
    if (LoadImageFile(CurrentFormatCode())) AdoptOpenedImage();
}

void OnSave(HWND window) {
    ImageDocument& d = gDocument;
    if (!d.info || std::strlen(d.filePath) <= kShortestPath) return;
    if (IsUntitled()) {
        SaveDocumentAs(window);
        return;
    }
    if (KovMessages(window, 9004, d.filePath, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The file gets the image without the floating selection, which stays
    // floating and is drawn in again at its next move.
    if (FloatingSelection()) PlaceSelection(0);
    SaveWholeImage();
}

void OnSaveSelected(HWND window) {
    HGLOBAL info = nullptr;
    BYTE* pixels = nullptr;
    if (!FloatingSelection(&info, &pixels) || !info || !pixels) return;
    if (!FileDialog(window, 1)) return;
    int saved = 0;
    // The selection keeps its own header: whatever the writer hands back
    // stays with the selection, never with the document.
    BYTE* kept = SaveImageFile(gDocument.filePath, info, pixels, &saved);
    if (kept != pixels) gSelection.working = kept;
}

LRESULT OnFileCommand(HWND window, WORD id, WORD, LPARAM) {
    BusyCursor busy(window);
    switch (id) {
    case IDM_OPEN:
        OnOpen(window);
        break;
    case IDM_SAVE:
        OnSave(window);
        break;
    case IDM_SAVE_AS:
        if (gDocument.info) SaveDocumentAs(window);
        break;
    case IDM_SAVE_SELECTED:
        OnSaveSelected(window);
        break;
    default:
        break;
    }
    return 0;
}

const CommandEntry kFileCommands[] = {
    {IDM_OPEN, OnFileCommand},
    {IDM_SAVE, OnFileCommand},
    {IDM_SAVE_AS, OnFileCommand},
    {IDM_SAVE_SELECTED, OnFileCommand},
    {IDM_PREF_FORMATS, OnPreferencesCommand},
};

} // namespace

const CommandTable kFileCommandTable = {ORV_TABLE_SIZE(kFileCommands), kFileCommands,
                                        kDefaultWindowProc};

BOOL (*gRunFileDialog)(OPENFILENAMEA* ofn, int mode) = RunSystemDialog;

int FormatFromName(char* name) {
    return orv::FormatFromName(name);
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
    ofn.lpstrDefExt = orv::DefaultExtension(code);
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
    if (chosen < orv::kFormatBmp || chosen > orv::kFormatPcx) chosen = code;
    if (mode == 1) {
        char written[kNameBytes];
        lstrcpynA(written, file, sizeof written);
        orv::ForceExtension(written, sizeof written, chosen);
        if (!MayReplace(owner, file, written)) return 0;
        const char* name = title[0] ? title : file;
        const char* slash = std::strrchr(name, '\\');
        if (slash) name = slash + 1;
        if (std::strncmp(name, kUntitledStem, sizeof kUntitledStem - 1) == 0)
            ++gDocument.untitledCounter;
        lstrcpynA(file, written, sizeof file);
    }
    gSettings.formatCode = chosen;
    orv::SetSettingsText(gDocument.filePath, sizeof gDocument.filePath, file);
    RememberDirectory(file);
    return 1;
}

int SaveDocumentAs(HWND owner) {
    if (!gDocument.info || !FileDialog(owner, 1)) return 0;
    if (FloatingSelection()) PlaceSelection(0);
    return SaveWholeImage() ? 1 : 0;
}

void LoadStartImage(HWND mainWindow) {
    ImageDocument& d = gDocument;
    char path[kNameBytes];
    int mode = 1, code = orv::kFormatBmp;
    lstrcpynA(path, gShell.commandPath, sizeof path);
    if (std::strlen(path) > kShortestPath) {
        code = FormatFromName(path);
        size_t n = std::strlen(path);
        if (n >= 3 && std::strcmp(path + n - 3, "jpe") == 0) code = orv::kFormatJpeg;
        mode = code ? 3 : 2;
    } else {
        lstrcpynA(path, gSettings.lastFile, sizeof path);
        char lowered[kNameBytes];
        lstrcpynA(lowered, path, sizeof lowered);
        if (std::strlen(path) > kShortestPath && FileExists(path) &&
            (code = FormatFromName(lowered)) != 0)
            mode = 3;
    }
    FreeImage(1);
    if (mode == 2) {
        SendMessageA(mainWindow, WM_COMMAND, IDM_OPEN, 0);
        return;
    }
    bool loaded = false;
    if (mode == 3) {
        gSettings.formatCode = code;
        orv::SetSettingsText(d.filePath, sizeof d.filePath, path);
        orv::SetSettingsText(d.titleName, sizeof d.titleName, path);
        loaded = LoadImageFile(code) != 0;
    } else {
        std::snprintf(path, sizeof path, "%s%s", gShell.programDirectory, kFirstRunPicture);
        CharLowerA(path);
        orv::SetSettingsText(d.filePath, sizeof d.filePath, path);
        orv::SetSettingsText(d.titleName, sizeof d.titleName, kFirstRunTitle);
        // The picture is only a greeting: without it the editor starts empty.
        if (FileExists(path)) loaded = LoadImageFile(orv::kFormatBmp) != 0;
    }
    if (gDocumentLinks.resetZoom) gDocumentLinks.resetZoom();
    if (loaded && gDocumentLinks.fitWindowToImage) gDocumentLinks.fitWindowToImage(0);
}
