// The viewer's file operations on the thumbnail clicked last: copy, move,
// rename and delete through the shell (its confirmations and undo), and
// opening the file in the editor.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "imageio/file_dialog.h"
#include "imageio/recent_list.h"
#include "imageio/replace.h"
#include "imageio/save_prompt.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "ui/ui.h"
#include "viewer/viewer_core.h"
#include "viewer/viewer_state.h"

namespace {

constexpr char kNoSelectionText[] =
    "You must select which image you want to copy / replace.\nTo do that you must first "
    "select(click on) an image";
constexpr char kOntoItselfText[] = "You can not copy image file onto itself";
constexpr char kBadNameText[] =
    "A new name can not hold a folder: \\, /, : and .. are not allowed in it.";
constexpr char kBrowseTitle[] = "Select destination to copy to.";
constexpr size_t kNewNameChars = 256;

// A list of one path for the shell: the path and two NULs.
std::vector<char> PathList(const std::string& path) {
    std::vector<char> list(path.begin(), path.end());
    // The shell reads names until it meets an empty one, so the second NUL ends the list; with one
    // NUL it would read on past the path.
    list.push_back('\0');
    list.push_back('\0');
    return list;
}

// 1 done, 0 not done (refused, cancelled or failed; the shell told the user).
int ShellFileOperation(UINT operation, const std::string& from, const std::string* to) {
    // op holds only pointers into these two buffers, so both have to live until SHFileOperationA
    // returns.
    std::vector<char> fromList = PathList(from), toList;
    if (to) toList = PathList(*to);
    SHFILEOPSTRUCTA op{};
    op.hwnd = gUi.mainWindow;
    op.wFunc = operation;
    op.pFrom = fromList.data();
    op.pTo = to ? toList.data() : nullptr;
    op.fFlags = FOF_ALLOWUNDO;
    // A zero result alone is not enough: the shell reports an operation the user broke off through
    // fAnyOperationsAborted.
    return SHFileOperationA(&op) == 0 && !op.fAnyOperationsAborted ? 1 : 0;
}

// Shows the shell's folder dialog starting at the drives. The root list, the name buffer and the
// picked list all go back through shellMalloc, which therefore is released last. out is written
// only when true is returned.
bool BrowseShellFolder(HWND owner, std::string* out) {
    IMalloc* shellMalloc = nullptr;
    if (FAILED(SHGetMalloc(&shellMalloc)) || !shellMalloc) return false;
    LPITEMIDLIST root = nullptr;
    // If this fails, root stays null and the dialog starts at the desktop instead.
    SHGetSpecialFolderLocation(owner, CSIDL_DRIVES, &root);
    char* name = static_cast<char*>(shellMalloc->Alloc(MAX_PATH));
    bool chosen = false;
    if (name) {
        BROWSEINFOA bi{};
        bi.hwndOwner = owner;
        bi.pidlRoot = root;
        bi.pszDisplayName = name;
        bi.lpszTitle = kBrowseTitle;
        LPITEMIDLIST picked = SHBrowseForFolderA(&bi);
        if (picked) {
            char path[MAX_PATH] = {};
            // A picked item that is no file system folder has no path; it counts as nothing
            // chosen.
            if (SHGetPathFromIDListA(picked, path) && path[0]) {
                *out = path;
                chosen = true;
            }
            shellMalloc->Free(picked);
        }
        shellMalloc->Free(name);
    }
    if (root) shellMalloc->Free(root);
    shellMalloc->Release();
    return chosen;
}

// Dialog IDD_NEW_NAME over the viewer: the file's new name.
struct NewNameState {
    // Borrowed from the caller, so the string must outlive the modal dialog.
    const char* start;
    char name[kNewNameChars];
};

LRESULT OnNameInit(HWND dialog, UINT, WPARAM, LPARAM lParam) {
    auto* s = KeepDialogState<NewNameState>(dialog, lParam);
    // 255 characters and the NUL just fill name, so the text read on OK is not cut.
    SendDlgItemMessageA(dialog, IDC_NEW_NAME, EM_LIMITTEXT, kNewNameChars - 1, 0);
    SetDlgItemTextA(dialog, IDC_NEW_NAME, s->start);
    return TRUE;
}

LRESULT OnNameOk(HWND dialog, WORD, WORD, LPARAM) {
    auto* s = DialogState<NewNameState>(dialog);
    // The name is taken as typed; OnRename checks it after the dialog has closed.
    GetDlgItemTextA(dialog, IDC_NEW_NAME, s->name, sizeof s->name);
    EndDialog(dialog, 1);
    return 0;
}

LRESULT OnNameCancel(HWND dialog, WORD, WORD, LPARAM) {
    EndDialog(dialog, 0);
    return 0;
}

LRESULT OnNameCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    static const CommandEntry kCommands[] = {{IDOK, OnNameOk}, {IDCANCEL, OnNameCancel}};
    static const CommandTable kTable = {ORV_TABLE_SIZE(kCommands), kCommands, kDefaultReturnZero};
    return DispatchCommandTable(&kTable, dialog, wParam, lParam);
}

INT_PTR CALLBACK NewNameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const MessageEntry kMessages[] = {{WM_INITDIALOG, OnNameInit},
                                             {WM_COMMAND, OnNameCommand}};
    static const MessageTable kTable = {ORV_TABLE_SIZE(kMessages), kMessages, kDefaultReturnZero};
    return INT_PTR(DispatchMessageTable(&kTable, dialog, message, wParam, lParam));
}

} // namespace

bool (*gBrowseDestination)(HWND owner, std::string* out) = BrowseShellFolder;

LRESULT OnCopyOrMove(ViewerState* v, WORD id) {
    // The shortest name that passes is one letter with a three-letter extension, such as "a.bmp"
    // with its 5 characters.
    if (v->selectedName.size() < 5 || v->currentFolder.size() < 2) {
        MessageBoxA(v->window, kNoSelectionText, nullptr, MB_ICONERROR);
        return 0;
    }
    const std::string source = v->currentFolder + v->selectedName;
    std::string destination;
    if (!gBrowseDestination(v->window, &destination) || destination.empty()) return 0;
    // A drive root such as "D:\" already ends in a backslash, while "D:\pics" needs one before the
    // file name is added.
    if (destination.back() != '\\') destination += '\\';
    destination += v->selectedName;
    // Windows file names ignore case, so "c:\pics\A.bmp" is the same file as "C:\Pics\a.bmp" and
    // is refused too.
    if (lstrcmpiA(destination.c_str(), source.c_str()) == 0) {
        MessageBoxA(v->window, kOntoItselfText, nullptr, MB_ICONERROR);
        return 0;
    }
    const bool move = id == IDV_MOVE;
    // Only a move takes a file out of the shown folder. A copy goes to another folder, so the
    // thumbnails still match.
    if (ShellFileOperation(move ? FO_MOVE : FO_COPY, source, &destination) && move)
        ReloadThumbnails(v);
    return 0;
}

LRESULT OnRename(ViewerState* v) {
    if (v->selectedName.empty()) return 0;
    NewNameState s{v->selectedName.c_str(), {}};
    // The dialog ends with 1 only on OK. Cancel gives 0 and a dialog that could not be created
    // gives -1 or 0, so both leave the file alone.
    if (DialogBoxParamA(GetModuleHandleA(nullptr), "IDD_NEW_NAME", v->window, NewNameProc,
                        LPARAM(&s)) != 1)
        return 0;
    if (!scan::IsPlainFileName(s.name)) {
        MessageBoxA(v->window, kBadNameText, nullptr, MB_ICONERROR);
        return 0;
    }
    const std::string source = v->currentFolder + v->selectedName;
    // The new name is joined to the same folder, so a rename cannot move the file as long as
    // IsPlainFileName has passed it.
    const std::string destination = v->currentFolder + s.name;
    if (ShellFileOperation(FO_RENAME, source, &destination)) ReloadThumbnails(v);
    return 0;
}

LRESULT OnDelete(ViewerState* v) {
    if (v->selectedName.empty()) return 0;
    // A delete has no destination, so null is passed and pTo stays null. The thumbnails are loaded
    // again only if the shell finished; after a refusal the list stays as it is.
    if (ShellFileOperation(FO_DELETE, v->currentFolder + v->selectedName, nullptr))
        ReloadThumbnails(v);
    return 0;
}

void OpenFromViewer(ViewerState* v) {
    const std::string path = v->currentFolder + v->selectedName;
    // FormatFromName gets its own copy, so whatever it does to the buffer, OpenImageFile and
    // RecordRecentFile receive the path unchanged.
    std::vector<char> lower(path.begin(), path.end());
    lower.push_back('\0');
    const int code = FormatFromName(lower.data());
    // An unknown format ends here, before the user is asked about saving or the viewer is
    // minimized.
    if (!code) return;
    // A modified image is offered for saving first; Cancel keeps it.
    if (SavePrompt() == PromptResult::kCancelled) return;
    ShowWindow(v->window, SW_MINIMIZE);
    // Only a file that did open enters the recent list.
    if (OpenImageFile(path.c_str(), code)) RecordRecentFile(path.c_str(), code);
}
