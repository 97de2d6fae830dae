// Dialog IDD_MATRIX_EDIT: pick a filter file, edit its 51 numbers, preview
// them on the image with Apply, and save them under a new name.
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "commands/filters.h"
#include "document/document.h"
#include "document/undo.h"
#include "orv/pixbuf.h"
#include "pickers/colour_dialog.h"
#include "resource.h"
#include "ui/busy.h"
#include "ui/dispatch.h"
#include "ui/help.h"
#include "ui/ui.h"
#include "view/imagewin.h"
#include "view/selection.h"

namespace {

const char kNoMemoryText[] = "There is not enough memory to preview filters on this image.";

struct MatrixDialogState {
    bool previewApplied; // Apply changed the pixels since the dialog opened
    bool showing;        // the dialog itself is writing the numbers
    // What every pass reads: the image as it was when the dialog opened
    // (without a selection; with one, its reserve buffer serves).
    BYTE* opening;
    // Size of the opening copy; Cancel compares it with the image before copying back, and the
    // buffer is freed with it.
    uint32_t bytes;
};

// Null until OnInitDialog has stored the pointer, which matters for notifications the edit
// controls send earlier.
MatrixDialogState* StateOf(HWND dialog) {
    return reinterpret_cast<MatrixDialogState*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

// Each pass starts from the unfiltered picture, so pressing Apply twice does not filter the result
// of the first pass again.
const BYTE* SourceOf(const MatrixDialogState* s) {
    return FloatingSelection() ? gSelection.reserve : s->opening;
}

// SetDlgItemInt makes each edit control notify the dialog at once. Without the flag OnCell would
// write every number back through CellValue, and one above 32000 would become 0.
void ShowMatrix(HWND dialog, MatrixDialogState* s) {
    s->showing = true;
    for (int i = 0; i < scan::kMatrixValues; ++i)
        SetDlgItemInt(dialog, IDC_MATRIX_FIRST + i, UINT(gFilters.matrix.v[i]), TRUE);
    s->showing = false;
}

// The value a cell's text stands for: 0 for an empty or invalid text and for
// anything above 32000 (which keeps sums of positive weights small); no
// lower bound.
int32_t CellValue(const char* text) {
    if (!*text) return 0;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    // The whole text must be a number: "12a" and "32001" give 0, while "-40000" is kept.
    if (end == text || *end || errno == ERANGE || v < INT32_MIN || v > 32000) return 0;
    return int32_t(v);
}

// Puts the unfiltered pixels back into the floating selection, for a new preview and for Cancel
// alike.
void CopySelectionReserveToWorking() {
    const uint32_t bytes = ImagePixelBytes(gSelection.image);
    if (gSelection.reserve && gSelection.image.pixels && bytes)
        std::memcpy(gSelection.image.pixels, gSelection.reserve, bytes);
}

void RunPass(HWND dialog, MatrixDialogState* s) {
    BusyCursor busy(GetParent(dialog) ? GetParent(dialog) : dialog);
    ApplyFilterMatrix(gFilters.matrix, SourceOf(s));
}

LRESULT OnInitDialog(HWND dialog, LPARAM lParam) {
    auto* s = reinterpret_cast<MatrixDialogState*>(lParam);
    SetWindowLongPtrA(dialog, GWLP_USERDATA, LONG_PTR(s));
    // The reserve takes the selection's pixels as they are now and becomes the baseline for every
    // pass and for Cancel. This has to happen before the first Apply changes them.
    if (FloatingSelection()) {
        const uint32_t bytes = ImagePixelBytes(gSelection.image);
        if (gSelection.reserve && gSelection.image.pixels && bytes)
            std::memcpy(gSelection.reserve, gSelection.image.pixels, bytes);
    }
    s->previewApplied = false;
    SetNewFilterName("");
    HWND list = GetDlgItem(dialog, IDC_MATRIX_LIST);
    FillFilterList(list);
    const LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    // The remembered position may lie past the end of the list; the current filter name then stays
    // as it was.
    if (gFilters.listPosition < count) {
        char name[sizeof gFilters.currentName];
        const LRESULT n = SendMessageA(list, CB_GETLBTEXTLEN, WPARAM(gFilters.listPosition), 0);
        // CB_GETLBTEXT takes no buffer size, so the length is checked first. It excludes the
        // terminating zero, hence the strict comparison.
        if (n >= 0 && size_t(n) < sizeof name &&
            SendMessageA(list, CB_GETLBTEXT, WPARAM(gFilters.listPosition), LPARAM(name)) >= 0)
            SetCurrentFilterName(name);
    }
    // The numbers are shown whether or not the file loads, so the cells start out matching the
    // matrix in memory.
    LoadFilterFile();
    ShowMatrix(dialog, s);
    return TRUE;
}

LRESULT OnCell(HWND dialog, WORD id, WORD code, LPARAM) {
    MatrixDialogState* s = StateOf(dialog);
    // Skips notifications that come before the state is stored, those caused by ShowMatrix, and
    // those that do not report a text change.
    if (!s || s->showing || (code != EN_UPDATE && code != EN_CHANGE)) return 0;
    char text[32];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    // Cells are numbered from IDC_MATRIX_FIRST in the order of the matrix values; OnCommand has
    // already checked the range. The value goes into the shared matrix at once, so the next pass
    // uses it without reading the cells.
    SetFilterValue(id - IDC_MATRIX_FIRST, CellValue(text));
    return 0;
}

LRESULT OnList(HWND dialog, WORD, WORD code, LPARAM) {
    // Only an accepted choice loads a file; opening or closing the list does nothing.
    if (code != CBN_SELENDOK) return 0;
    HWND list = GetDlgItem(dialog, IDC_MATRIX_LIST);
    const LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (at < 0) return 0;
    char name[sizeof gFilters.currentName];
    const LRESULT n = SendMessageA(list, CB_GETLBTEXTLEN, WPARAM(at), 0);
    if (n < 0 || size_t(n) >= sizeof name) return 0;
    SendMessageA(list, CB_GETLBTEXT, WPARAM(at), LPARAM(name));
    SetCurrentFilterName(name);
    // After a failed load the cells are left as they are.
    if (LoadFilterFile()) ShowMatrix(dialog, StateOf(dialog));
    return 0;
}

LRESULT OnApply(HWND dialog, WORD, WORD, LPARAM) {
    MatrixDialogState* s = StateOf(dialog);
    s->previewApplied = true;
    // The selection is put back to its unfiltered pixels before the pass, so nothing of an earlier
    // preview remains in it.
    if (FloatingSelection()) CopySelectionReserveToWorking();
    RunPass(dialog, s);
    RepaintImage();
    return 0;
}

LRESULT OnSaveAs(HWND dialog, WORD, WORD, LPARAM) {
    HWND list = GetDlgItem(dialog, IDC_MATRIX_LIST);
    LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
    // With nothing selected the first entry is used for both the remembered position and the
    // suggested name.
    if (at < 0) at = 0;
    SetFilterListPosition(int(at));
    char name[sizeof gFilters.newName] = "";
    const LRESULT n = SendMessageA(list, CB_GETLBTEXTLEN, WPARAM(at), 0);
    if (n >= 0 && size_t(n) < sizeof name)
        SendMessageA(list, CB_GETLBTEXT, WPARAM(at), LPARAM(name));
    SetNewFilterName(name);
    // The file is written only when a name was given; the list is then filled again so that it can
    // show the new file.
    if (AskNewFilterName(dialog, name)) {
        SaveFilterFile();
        FillFilterList(list);
    }
    return 0;
}

LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    MatrixDialogState* s = StateOf(dialog);
    // After an Apply the pixels already hold a filtered picture, so the pass runs here only when
    // there was none.
    if (!s->previewApplied) RunPass(dialog, s);
    // A floating selection's change reaches the pages when it is put down,
    // as with the menu filters; a page now would hold nothing new.
    if (!FloatingSelection()) RecordPage();
    EndDialog(dialog, 1);
    CloseHelp();
    RepaintImage();
    return 0;
}

LRESULT OnCancel(HWND dialog, WORD, WORD, LPARAM) {
    MatrixDialogState* s = StateOf(dialog);
    // Without an Apply the pixels are unchanged, so there is nothing to put back or repaint.
    if (s->previewApplied) {
        if (FloatingSelection()) {
            CopySelectionReserveToWorking();
        } else if (s->opening && HasImage() && ImagePixelBytes(gDocument.image) == s->bytes) {
            // The copy back is made only while the image still has the size it had at opening;
            // with any other size it would run past a buffer or restore a part.
            std::memcpy(gDocument.image.pixels, s->opening, s->bytes);
        }
        RepaintImage();
        s->previewApplied = false;
    }
    CloseHelp();
    EndDialog(dialog, 0);
    return 0;
}

LRESULT OnHelp(HWND, WORD, WORD, LPARAM) {
    Help(360);
    return 0;
}

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    static const CommandEntry kCommands[] = {
        {IDC_MATRIX_LIST, OnList},      {IDC_MATRIX_APPLY, OnApply},
        {IDC_MATRIX_SAVE_AS, OnSaveAs}, {IDOK, OnOk},
        {IDCANCEL, OnCancel},           {IDC_HELP_BUTTON, OnHelp}};
    static const CommandTable kTable = {ORV_TABLE_SIZE(kCommands), kCommands, kDefaultReturnZero};
    const WORD id = LOWORD(wParam);
    // The cells share one handler chosen by id range, so they are handled before the table, which
    // lists only the other controls.
    if (id >= IDC_MATRIX_FIRST && id <= IDC_MATRIX_LAST)
        return OnCell(dialog, id, HIWORD(wParam), lParam);
    return DispatchCommandTable(&kTable, dialog, wParam, lParam);
}

INT_PTR CALLBACK MatrixDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const MessageEntry kMessages[] = {{WM_INITDIALOG, InitDialogMessage<OnInitDialog>},
                                             {WM_COMMAND, OnCommand}};
    static const MessageTable kTable = {ORV_TABLE_SIZE(kMessages), kMessages, kDefaultReturnZero};
    return INT_PTR(DispatchMessageTable(&kTable, dialog, message, wParam, lParam));
}

} // namespace

LRESULT OnFilterDialogCommand(HWND window, WORD, WORD, LPARAM) {
    // Images of 8 bits or fewer hold palette indices, and a weighted sum of indices is not a
    // colour.
    if (!HasImage() || gDocument.image.logicalDepth <= 8) return 0;
    MatrixDialogState s{};
    // Without a selection the passes read a copy of the image as it is now,
    // which also gives Cancel the exact picture back.
    if (!FloatingSelection()) {
        s.bytes = ImagePixelBytes(gDocument.image);
        // An image of 0 bytes is treated like a failed allocation: the message appears and the
        // dialog does not open.
        s.opening = s.bytes ? gTestSeamPixelCopyAlloc(s.bytes) : nullptr;
        if (!s.opening) {
            MessageBoxA(window, kNoMemoryText, nullptr, MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
        std::memcpy(s.opening, gDocument.image.pixels, s.bytes);
    }
    DialogBoxParamA(GetModuleHandleA(nullptr), "IDD_MATRIX_EDIT", window, MatrixDialogProc,
                    LPARAM(&s));
    // Freed only after the modal dialog has ended, since Apply, OK and Cancel may all read the
    // copy until then.
    orv::PixFree(s.opening, s.bytes);
    return 0;
}
