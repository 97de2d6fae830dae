/*
 * Shows the Open and Save As dialogs for images and later writes the accepted choice into the
 * program's state. ChooseImageFile loads the filter text, fills the dialog structure, runs it
 * through gRunFileDialog and returns a FileChoice; AdoptFileChoice takes that choice in a
 * separate, later call. Filter index and format code are the same number throughout, so the filter
 * string has to list the formats in code order.
 */
#include "imageio/file_dialog.h"

#include <cstdio>
#include <cstring>

#include "document/settings.h"
#include "imageio/formats_core.h"
#include "resource.h"

namespace {

constexpr char kUntitledStem[] = "Untiled";

BOOL RunSystemDialog(OPENFILENAMEA* ofn, int mode) {
    return mode == 0 ? GetOpenFileNameA(ofn) : GetSaveFileNameA(ofn);
}

// The dialog's overwrite question was about the name typed; when the forced
// extension changed it, the file really written is asked about here.
bool MayReplace(HWND owner, const char* typed, const char* written) {
    // Names equal but for case mean the dialog's own overwrite prompt has already covered this
    // file.
    if (lstrcmpiA(typed, written) == 0 || !FileExists(written)) return true;
    char text[kDocumentPathBytes + 64];
    std::snprintf(text, sizeof text, "%s already exists.\nDo you want to replace it?", written);
    return MessageBoxA(owner, text, "Save As", MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

const char* FileNamePart(const char* path) {
    const char* slash = std::strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

} // namespace

BOOL (*gRunFileDialog)(OPENFILENAMEA* ofn, int mode) = RunSystemDialog;

bool LoadDialogFilter(UINT id, char* out, size_t size) {
    // Two bytes are held back so that both closing NULs fit: LoadStringA returns at most size - 3
    // characters, which puts the last NUL at index size - 2 or lower.
    int n = LoadStringA(GetModuleHandleA(nullptr), id, out, int(size) - 2);
    if (n <= 0) {
        out[0] = out[1] = '\0';
        return false;
    }
    const char separator = out[n - 1];
    for (int i = 0; i < n; ++i)
        if (out[i] == separator) out[i] = '\0';
    out[n] = out[n + 1] = '\0';
    return true;
}

OPENFILENAMEA PrepareFileDialog(HWND owner, const char* filter, int filterIndex, char* file,
                                DWORD fileBytes, const char* initialDir, const char* caption) {
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = DWORD(filterIndex);
    ofn.lpstrFile = file;
    ofn.nMaxFile = fileBytes;
    ofn.lpstrInitialDir = initialDir;
    ofn.lpstrTitle = caption;
    return ofn;
}

int CurrentFormatCode() {
    const int code = gSettings.formatCode;
    return code < scan::kFormatBmp || code > scan::kFormatPcx ? scan::kFormatBmp : code;
}

int FormatFromName(char* name) {
    return scan::FormatFromName(name);
}

bool FileExists(const char* path) {
    DWORD a = GetFileAttributesA(path);
    // A directory of that name does not count as a file, so it never triggers the replace
    // question.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ChooseImageFile(HWND owner, FileDialogMode mode, FileChoice* choice) {
    char filter[1024];
    LoadDialogFilter(IDS_FILE_FILTER, filter, sizeof filter);
    char file[kDocumentPathBytes] = "";
    char title[kDocumentPathBytes] = "";
    const int code = CurrentFormatCode();
    const bool saving = mode == FileDialogMode::kSaveAs;
    if (saving) std::snprintf(file, sizeof file, "%s%d", kUntitledStem, gDocument.untitledCounter);
    OPENFILENAMEA ofn = PrepareFileDialog(owner, filter, code, file, sizeof file,
                                          gSettings.lastDirectory, saving ? "Save As" : "Open");
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrDefExt = scan::DefaultExtension(code);
    // A save names a file that need not exist yet.
    ofn.Flags = saving ? OFN_OVERWRITEPROMPT | OFN_EXTENSIONDIFFERENT | OFN_PATHMUSTEXIST
                       : OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!gRunFileDialog(&ofn, saving ? 1 : 0)) return false;
    file[sizeof file - 1] = '\0';
    int chosen = int(ofn.nFilterIndex);
    // An index outside 1 to 8 names no format, so the code the dialog started with stays.
    if (chosen < scan::kFormatBmp || chosen > scan::kFormatPcx) chosen = code;
    *choice = FileChoice{};
    choice->code = chosen;
    if (saving) {
        // The typed name stays in file while this copy gets the forced extension, because
        // MayReplace compares the two: with PNG chosen, photo.jpeg becomes photo.png and is asked
        // about if that file exists.
        char written[kDocumentPathBytes];
        lstrcpynA(written, file, sizeof written);
        scan::ForceExtension(written, sizeof written, chosen);
        if (!MayReplace(owner, file, written)) return false;
        const char* name = FileNamePart(title[0] ? title : file);
        // The prefix test is case-sensitive and leaves out the closing NUL, so Untiled3.bmp
        // matches and untiled3.bmp does not.
        choice->untitledName = std::strncmp(name, kUntitledStem, sizeof kUntitledStem - 1) == 0;
        lstrcpynA(file, written, sizeof file);
    }
    lstrcpynA(choice->path, file, sizeof choice->path);
    return true;
}

void AdoptFileChoice(const FileChoice& choice) {
    SetFormatCode(choice.code);
    SetFilePath(choice.path);
    char dir[kDocumentPathBytes];
    lstrcpynA(dir, choice.path, sizeof dir);
    char* slash = std::strrchr(dir, '\\');
    // Cutting at the last backslash turns C:\pics\a.bmp into C:\pics.
    if (slash) *slash = '\0';
    SetLastDirectory(dir);
    if (choice.untitledName) TakeUntitledNumber();
}
