// Dialog IDD_COLORIZE: an offset for each of red, green and blue, previewed
// in the dialog; OK applies pending offsets to 24-bit pixels.
#include <windows.h>

#include <cstdio>

#include "commands/filters.h"
#include "document/document.h"
#include "document/undo.h"
#include "pickers/colour_dialog.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "ui/help.h"
#include "view/imagewin.h"

namespace {

struct ColorizeDialogState {
    OpeningCopies copies; // the base table never changes: bars never compound
    bool changed;         // a bar moved since the last Apply (24-bit images)
    bool busy;            // Apply is running
    // Worked out once in OnInitDialog, and used by OnDrawItem for every repaint.
    RECT drawing;         // where the preview goes in the preview control
};

ColorizeDialogState* StateOf(HWND dialog) {
    return DialogState<ColorizeDialogState>(dialog);
}

const int kBars[] = {IDC_COLORIZE_RED, IDC_COLORIZE_GREEN, IDC_COLORIZE_BLUE};

// Reads the bar itself, so the scroll position is the only record of an offset; a bar at 255
// stands for 0.
int Offset(HWND dialog, int bar) {
    return scan::OffsetOfPosition(GetScrollPos(GetDlgItem(dialog, bar), SB_CTL));
}

void ResetBars(HWND dialog) {
    for (int bar : kBars) {
        ResetOffsetBar(GetDlgItem(dialog, bar));
        // The text control beside a bar has the id 122 minus the bar's id. MoveBar relies on the
        // same sum, so bars and texts must be renumbered together.
        SetDlgItemTextA(dialog, 122 - bar, "0");
    }
}

void RepaintPreview(HWND dialog) {
    HWND preview = GetDlgItem(dialog, IDC_COLORIZE_PREVIEW);
    InvalidateRect(preview, nullptr, FALSE);
    UpdateWindow(preview);
}

// Computes the document's pixels from the opening copy and the present bar positions. Because the
// source never changes, OnApply and OnOk can both run it without adding the offsets twice.
void PixelPass(HWND dialog, ColorizeDialogState* s) {
    if (!s->copies.pixels) return;
    scan::ColorizePixels(s->copies.pixels, s->copies.rows, Offset(dialog, IDC_COLORIZE_RED),
                         Offset(dialog, IDC_COLORIZE_GREEN), Offset(dialog, IDC_COLORIZE_BLUE));
    RebuildDisplayPalette(0);
}

// Counts from the opening colours each time: a red of 100 with the bar at +20 gives 120, and
// moving on to +25 gives 125, not 145.
void MoveBar(HWND dialog, ColorizeDialogState* s, int bar, int offset) {
    scan::Triplet table[256];
    const int n = s->copies.entries;
    // The current table is read first so that the two channels not being moved keep what their own
    // bars gave them.
    ReadTable(table, n);
    for (int i = 0; i < n; ++i) {
        const scan::Triplet& b = s->copies.base[i];
        // The other channels get offset 0 and come back as their opening values, which is why only
        // the moved channel is copied below.
        const scan::Triplet c = scan::ColorizeTriplet(b, bar == IDC_COLORIZE_RED ? offset : 0,
                                                      bar == IDC_COLORIZE_GREEN ? offset : 0,
                                                      bar == IDC_COLORIZE_BLUE ? offset : 0);
        if (bar == IDC_COLORIZE_RED) table[i].red = c.red;
        if (bar == IDC_COLORIZE_GREEN) table[i].green = c.green;
        if (bar == IDC_COLORIZE_BLUE) table[i].blue = c.blue;
    }
    WriteTable(table, n);
    char text[16];
    std::snprintf(text, sizeof text, "%d", offset);
    SetDlgItemTextA(dialog, 122 - bar, text);
    // A pixel copy exists only above 8 bits. Such an image shows the change after Apply, while a
    // palette image is repainted right away.
    if (s->copies.pixels) {
        s->changed = true;
        EnableWindow(GetDlgItem(dialog, IDC_COLORIZE_APPLY), TRUE);
        return;
    }
    RebuildDisplayPalette(0);
    RepaintPreview(dialog);
}

// Puts back table, bars and pixels, but does not repaint or clear changed; OnUndo does both
// afterwards. The base table can serve as the source here because MoveBar only reads it.
void RestoreOpening(HWND dialog, ColorizeDialogState* s) {
    if (s->copies.pixels) EnableWindow(GetDlgItem(dialog, IDC_COLORIZE_APPLY), FALSE);
    WriteTable(s->copies.base, s->copies.entries);
    ResetBars(dialog);
    RestorePixels(s->copies);
    RebuildDisplayPalette(0);
}

LRESULT OnInitDialog(HWND dialog, LPARAM lParam) {
    auto* s = KeepDialogState<ColorizeDialogState>(dialog, lParam);
    RECT area;
    GetClientRect(GetDlgItem(dialog, IDC_COLORIZE_PREVIEW), &area);
    // Narrower or shorter images are drawn at their own size, centred.
    const int aw = area.right - area.left, ah = area.bottom - area.top;
    // Each side is limited separately. In an area of 200 by 100, an image of 120 by 60 is drawn
    // from (40, 20) to (160, 80), while one of 400 by 50 gets 200 by 50.
    const int w = gDocument.image.width < aw ? gDocument.image.width : aw;
    const int h = gDocument.image.height < ah ? gDocument.image.height : ah;
    s->drawing = RECT{area.left + (aw - w) / 2, area.top + (ah - h) / 2, 0, 0};
    s->drawing.right = s->drawing.left + w;
    s->drawing.bottom = s->drawing.top + h;
    EnableWindow(GetDlgItem(dialog, IDC_COLORIZE_APPLY), FALSE);
    s->changed = false;
    ResetBars(dialog);
    return TRUE;
}

LRESULT OnHScroll(HWND dialog, HWND control, int request, int thumb) {
    const int bar = GetDlgCtrlID(control);
    // The range test needs the red, green and blue ids to be consecutive, with red lowest and blue
    // highest.
    if (bar < IDC_COLORIZE_RED || bar > IDC_COLORIZE_BLUE) return 0;
    int offset = 0;
    if (StepOffsetBar(control, request, thumb, &offset))
        MoveBar(dialog, StateOf(dialog), bar, offset);
    return 0;
}

LRESULT OnApply(HWND dialog, WORD, WORD, LPARAM) {
    ColorizeDialogState* s = StateOf(dialog);
    // An Apply command that arrives while one is still running is dropped.
    if (s->busy) return 0;
    s->busy = true;
    // Cleared because the pass below takes in every offset set so far; OnOk then has nothing left
    // to apply unless a bar moves again.
    s->changed = false;
    EnableWindow(GetDlgItem(dialog, IDC_COLORIZE_APPLY), FALSE);
    PixelPass(dialog, s);
    RepaintPreview(dialog);
    s->busy = false;
    return 0;
}

LRESULT OnUndo(HWND dialog, WORD, WORD, LPARAM) {
    ColorizeDialogState* s = StateOf(dialog);
    RestoreOpening(dialog, s);
    // Without this, OK would run a needless pixel pass after an undo.
    s->changed = false;
    RepaintPreview(dialog);
    return 0;
}

LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    ColorizeDialogState* s = StateOf(dialog);
    // Offsets set since the last Apply still have to reach the pixels. The pass reads the bars, so
    // it must come before FinishColourDialog.
    if (s->changed) PixelPass(dialog, s);
    FinishColourDialog(dialog);
    return 0;
}

LRESULT OnCancel(HWND dialog, WORD, WORD, LPARAM) {
    CancelColourDialog(dialog, StateOf(dialog)->copies);
    return 0;
}

LRESULT OnHelp(HWND, WORD, WORD, LPARAM) {
    Help(278);
    return 0;
}

LRESULT OnDrawItem(HWND dialog, const DRAWITEMSTRUCT& item) {
    if (item.CtlID != IDC_COLORIZE_PREVIEW) return FALSE;
    // Blackens the whole control first, since the drawing rectangle may leave a margin and
    // RepaintPreview asks for no erase.
    FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    PaintDocumentPreview(item.hDC, item.rcItem, StateOf(dialog)->drawing);
    return TRUE;
}

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    static const CommandEntry kCommands[] = {{IDC_COLORIZE_APPLY, OnApply},
                                             {IDC_COLORIZE_UNDO, OnUndo},
                                             {IDOK, OnOk},
                                             {IDCANCEL, OnCancel},
                                             {IDC_HELP_BUTTON, OnHelp}};
    static const CommandTable kTable = {ORV_TABLE_SIZE(kCommands), kCommands, kDefaultReturnZero};
    return DispatchCommandTable(&kTable, dialog, wParam, lParam);
}

INT_PTR CALLBACK ColorizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const MessageEntry kMessages[] = {{WM_INITDIALOG, InitDialogMessage<OnInitDialog>},
                                             {WM_HSCROLL, ScrollMessage<OnHScroll>},
                                             {WM_DRAWITEM, DrawItemMessage<OnDrawItem>},
                                             {WM_COMMAND, OnCommand}};
    static const MessageTable kTable = {ORV_TABLE_SIZE(kMessages), kMessages, kDefaultReturnZero};
    return INT_PTR(DispatchMessageTable(&kTable, dialog, message, wParam, lParam));
}

} // namespace

// The state stays in this stack frame while the dialog uses it through the pointer. Zeroing it
// also starts busy as false, which OnInitDialog does not set.
LRESULT OnColorizeCommand(HWND window, WORD, WORD, LPARAM) {
    ColorizeDialogState s{};
    RunColourDialog(window, "IDD_COLORIZE", ColorizeDialogProc, &s.copies, &s);
    return 0;
}
