// Dialog IMG_DI: brightness and the red, green and blue balance on four
// bars, previewed in the dialog; 24-bit pixels change only with Apply.
#include <windows.h>

#include "commands/filters.h"
#include "document/document.h"
#include "document/undo.h"
#include "pickers/colour_dialog.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "ui/help.h"
#include "view/imagewin.h"

namespace {

// Kept for the run of the program: the ZOOM check box and the bar moved
// last (its base carries over between uses of the dialog).
bool gAdjustZoom = false;
int gLastBar = 0;

// One per open dialog, held in the stack frame of OnColorAdjustCommand. MoveBar overwrites
// copies.base as it goes, so only copies.restore still has the opening colours.
struct AdjustDialogState {
    OpeningCopies copies;
    bool changed; // a bar moved since the last Apply (24-bit images)
};

// Usable only after OnInitDialog has stored the pointer with KeepDialogState.
AdjustDialogState* StateOf(HWND dialog) {
    return DialogState<AdjustDialogState>(dialog);
}

bool TrueColour() {
    return gDocument.image.logicalDepth > 8;
}

// b is 0 for brightness, then 1, 2 and 3 for red, green and blue, the numbering AdjustTriplet
// uses. The four control ids must therefore be consecutive and in that order.
HWND Bar(HWND dialog, int b) {
    return GetDlgItem(dialog, IDC_ADJUST_BAR0 + b);
}

void ResetBars(HWND dialog) {
    for (int b = 0; b < 4; ++b)
        ResetOffsetBar(Bar(dialog, b));
}

// No erase is requested because OnDrawItem fills the whole control itself. UpdateWindow paints at
// once, so pixels and display palette must be up to date before this call.
void RepaintPreview(HWND dialog) {
    HWND preview = GetDlgItem(dialog, IDC_ADJUST_PREVIEW);
    InvalidateRect(preview, nullptr, FALSE);
    UpdateWindow(preview);
}

// The offset is absolute for the bar being moved and counts from base, which is taken afresh when
// another bar starts. Brightness +20 turns a red of 100 into 120; moving the red bar to +30 then
// makes 120 the base and gives 130, and going on to +60 gives 140, not 150.
void MoveBar(HWND dialog, AdjustDialogState* s, int bar, int offset) {
    scan::Triplet table[256];
    ReadTable(table, 256);
    for (int i = 0; i < 256; ++i) {
        // Moving another bar starts from the colours the other bars made.
        if (bar != gLastBar) s->copies.base[i] = table[i];
        table[i] = scan::AdjustTriplet(s->copies.base[i], bar, offset);
    }
    WriteTable(table, 256);
    // Set only after the loop, since the test inside must give the same answer for all 256
    // entries.
    gLastBar = bar;
    // A palette image takes its colours from the table just written, so the preview can follow the
    // bar immediately.
    if (!TrueColour()) {
        RebuildDisplayPalette(0);
        RepaintPreview(dialog);
        return;
    }
    // The table has changed but the pixels have not; they wait for OnApply, which the button now
    // allows.
    s->changed = true;
    EnableWindow(GetDlgItem(dialog, IDC_ADJUST_APPLY), TRUE);
}

// Takes the table from restore, as base may already contain the effect of earlier bars. The
// display palette is rebuilt last, from the restored colours.
void RestoreOpening(const AdjustDialogState* s) {
    WriteTable(s->copies.restore, s->copies.entries);
    RestorePixels(s->copies);
    RebuildDisplayPalette(0);
}

LRESULT OnInitDialog(HWND dialog, LPARAM lParam) {
    auto* s = KeepDialogState<AdjustDialogState>(dialog, lParam);
    EnableWindow(GetDlgItem(dialog, IDC_ADJUST_APPLY), FALSE);
    s->changed = false;
    CheckDlgButton(dialog, IDC_ADJUST_ZOOM, gAdjustZoom ? BST_CHECKED : BST_UNCHECKED);
    ResetBars(dialog);
    return TRUE;
}

LRESULT OnHScroll(HWND dialog, HWND control, int request, int thumb) {
    // The control id gives the bar number, and scroll messages from outside the four bars are
    // ignored.
    const int bar = GetDlgCtrlID(control) - IDC_ADJUST_BAR0;
    if (bar < 0 || bar > 3) return 0;
    int offset = 0;
    if (StepOffsetBar(Bar(dialog, bar), request, thumb, &offset))
        MoveBar(dialog, StateOf(dialog), bar, offset);
    return 0;
}

// Recomputes the document's pixels from the opening copy with all four offsets together, so
// applying twice gives the same picture as applying once. Without a pixel copy, as for palette
// images, there is nothing to do.
LRESULT OnApply(HWND dialog, WORD, WORD, LPARAM) {
    AdjustDialogState* s = StateOf(dialog);
    if (!s->copies.pixels) return 0;
    scan::AdjustOffsets offsets;
    for (int b = 0; b < 4; ++b)
        offsets.bar[b] = scan::OffsetOfPosition(GetScrollPos(Bar(dialog, b), SB_CTL));
    scan::AdjustPixels(s->copies.pixels, s->copies.rows, offsets);
    RebuildDisplayPalette(0);
    RepaintPreview(dialog);
    EnableWindow(GetDlgItem(dialog, IDC_ADJUST_APPLY), FALSE);
    s->changed = false;
    return 0;
}

// The bars go back to no change along with the colours; otherwise the next Apply would read the
// old offsets again.
LRESULT OnUndo(HWND dialog, WORD, WORD, LPARAM) {
    RestoreOpening(StateOf(dialog));
    RepaintPreview(dialog);
    ResetBars(dialog);
    return 0;
}

LRESULT OnZoom(HWND dialog, WORD, WORD, LPARAM) {
    // The flag holds the state and the box is set from it, so the two agree whether or not the
    // button toggles itself.
    gAdjustZoom = !gAdjustZoom;
    CheckDlgButton(dialog, IDC_ADJUST_ZOOM, gAdjustZoom ? BST_CHECKED : BST_UNCHECKED);
    RepaintPreview(dialog);
    return 0;
}

LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    FinishColourDialog(dialog);
    return 0;
}

LRESULT OnCancel(HWND dialog, WORD, WORD, LPARAM) {
    CancelColourDialog(dialog, StateOf(dialog)->copies);
    return 0;
}

LRESULT OnHelp(HWND, WORD, WORD, LPARAM) {
    Help(357);
    return 0;
}

// The preview: black behind; with ZOOM a larger image is halved until it
// fits, otherwise shown at 1:1 (centred where smaller, clipped where
// larger).
LRESULT OnDrawItem(HWND, const DRAWITEMSTRUCT& item) {
    if (item.CtlID != IDC_ADJUST_PREVIEW) return FALSE;
    const RECT& area = item.rcItem;
    FillRect(item.hDC, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (!HasImage()) return TRUE;
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    int w = gDocument.image.width, h = gDocument.image.height;
    if (gAdjustZoom) {
        // Both sides are halved together, never below 1: 1000 by 600 in an area of 200 by 150 goes
        // through 500 by 300 and 250 by 150 to 125 by 75. The second condition ends the loop at 1
        // by 1 even if the area is empty.
        while ((w > areaWidth || h > areaHeight) && (w > 1 || h > 1)) {
            w = w / 2 > 1 ? w / 2 : 1;
            h = h / 2 > 1 ? h / 2 : 1;
        }
    }
    // A side that fills or exceeds the area starts at its edge; 125 in 200 starts 37 pixels in.
    const int x = area.left + (w < areaWidth ? (areaWidth - w) / 2 : 0);
    const int y = area.top + (h < areaHeight ? (areaHeight - h) / 2 : 0);
    const RECT dest = {x, y, x + w, y + h};
    PaintDocumentPreview(item.hDC, area, dest);
    return TRUE;
}

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    static const CommandEntry kCommands[] = {
        {IDC_ADJUST_APPLY, OnApply}, {IDC_ADJUST_UNDO, OnUndo},
        {IDC_ADJUST_ZOOM, OnZoom},   {IDOK, OnOk},
        {IDCANCEL, OnCancel},        {IDC_HELP_BUTTON, OnHelp}};
    static const CommandTable kTable = {ORV_TABLE_SIZE(kCommands), kCommands, kDefaultReturnZero};
    return DispatchCommandTable(&kTable, dialog, wParam, lParam);
}

INT_PTR CALLBACK AdjustDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const MessageEntry kMessages[] = {{WM_INITDIALOG, InitDialogMessage<OnInitDialog>},
                                             {WM_HSCROLL, ScrollMessage<OnHScroll>},
                                             {WM_DRAWITEM, DrawItemMessage<OnDrawItem>},
                                             {WM_COMMAND, OnCommand}};
    static const MessageTable kTable = {ORV_TABLE_SIZE(kMessages), kMessages, kDefaultReturnZero};
    return INT_PTR(DispatchMessageTable(&kTable, dialog, message, wParam, lParam));
}

} // namespace

// The dialog procedure works on s through a pointer, so s must last until RunColourDialog returns.
// Zeroing it leaves copies.pixels null until a copy is made.
LRESULT OnColorAdjustCommand(HWND window, WORD, WORD, LPARAM) {
    AdjustDialogState s{};
    RunColourDialog(window, "IMG_DI", AdjustDialogProc, &s.copies, &s);
    return 0;
}
