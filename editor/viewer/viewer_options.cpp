// Dialog IDD_VIEWER_OPTIONS: the tile size and the folder sorting.
#include <windows.h>
#include <commctrl.h>

#include "document/settings.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "viewer/thumbnail_core.h"
#include "viewer/viewer_core.h"
#include "viewer/viewer_state.h"

namespace {

// The dialog's working copy. OnViewerOptions compares it with the values from before, and Cancel
// simply leaves it unused.
struct OptionsState {
    int width, height, sortFolders;
};

void AttachSpin(HWND dialog, int spin, int edit, int value) {
    SendDlgItemMessageA(dialog, spin, UDM_SETBUDDY, WPARAM(GetDlgItem(dialog, edit)), 0);
    // The message wants the maximum in the low word and the minimum in the high word, hence this
    // order.
    SendDlgItemMessageA(dialog, spin, UDM_SETRANGE, 0, MAKELPARAM(scan::kTileMax, scan::kTileMin));
    SendDlgItemMessageA(dialog, spin, UDM_SETPOS, 0, MAKELPARAM(value, 0));
    // The number is written here as well, so the field shows it whether or not the spin control
    // fills in its buddy.
    SetDlgItemInt(dialog, edit, UINT(value), FALSE);
}

LRESULT OnInit(HWND dialog, UINT, WPARAM, LPARAM lParam) {
    auto* s = KeepDialogState<OptionsState>(dialog, lParam);
    SetWindowPos(dialog, nullptr, 5, 24, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Clamping first gives ReadSide a valid value to fall back on. If the stored side was out of
    // range, OK then counts as a size change even when nothing was typed.
    s->width = scan::ClampTileSide(s->width);
    s->height = scan::ClampTileSide(s->height);
    AttachSpin(dialog, IDC_VOPT_WIDTH_SPIN, IDC_VOPT_WIDTH, s->width);
    AttachSpin(dialog, IDC_VOPT_HEIGHT_SPIN, IDC_VOPT_HEIGHT, s->height);
    CheckDlgButton(dialog, IDC_VOPT_SORT, s->sortFolders ? BST_CHECKED : BST_UNCHECKED);
    SetFocus(GetDlgItem(dialog, IDC_VOPT_WIDTH));
    return FALSE; // the focus is set
}

// The limit of 21 includes the NUL, so a 25-digit entry arrives as 20 characters and ParseTileSide
// refuses it for its length. An empty or refused field keeps its previous side without affecting
// the other one.
int ReadSide(HWND dialog, int edit, int previous) {
    char text[32] = {};
    // One more than 19 characters shows that the entry is too long.
    GetDlgItemTextA(dialog, edit, text, 21);
    return scan::ParseTileSide(text, previous);
}

LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    auto* s = DialogState<OptionsState>(dialog);
    s->width = ReadSide(dialog, IDC_VOPT_WIDTH, s->width);
    s->height = ReadSide(dialog, IDC_VOPT_HEIGHT, s->height);
    s->sortFolders = IsDlgButtonChecked(dialog, IDC_VOPT_SORT) == BST_CHECKED ? 1 : 0;
    EndDialog(dialog, 1);
    return 0;
}

LRESULT OnCancel(HWND dialog, WORD, WORD, LPARAM) {
    EndDialog(dialog, 0);
    return 0;
}

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    static const CommandEntry kCommands[] = {{IDOK, OnOk}, {IDCANCEL, OnCancel}};
    static const CommandTable kTable = {ORV_TABLE_SIZE(kCommands), kCommands, kDefaultReturnZero};
    return DispatchCommandTable(&kTable, dialog, wParam, lParam);
}

INT_PTR CALLBACK OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const MessageEntry kMessages[] = {{WM_INITDIALOG, OnInit}, {WM_COMMAND, OnCommand}};
    static const MessageTable kTable = {ORV_TABLE_SIZE(kMessages), kMessages, kDefaultReturnZero};
    return INT_PTR(DispatchMessageTable(&kTable, dialog, message, wParam, lParam));
}

} // namespace

LRESULT OnViewerOptions(ViewerState* v) {
    const OptionsState before = {gSettings.thumbWidth, gSettings.thumbHeight, v->sortFolders};
    OptionsState s = before;
    if (DialogBoxParamA(GetModuleHandleA(nullptr), "IDD_VIEWER_OPTIONS", v->window, OptionsProc,
                        LPARAM(&s)) != 1)
        return 0;
    const bool sizeChanged = s.width != before.width || s.height != before.height;
    // LoadThumbnails takes the tile size from gSettings and not from s, so the new size is handed
    // over before anything below loads again.
    SetThumbnailSize(s.width, s.height);
    // The new order has to be in v before RebuildTree runs, as that function is given nothing
    // else. At most one of the two branches runs: when both options changed, the rebuild is chosen
    // and no separate reload is started.
    if (s.sortFolders != before.sortFolders) {
        v->sortFolders = s.sortFolders;
        RebuildTree(v);
    } else if (sizeChanged) {
        ReloadThumbnails(v);
    }
    return 0;
}
