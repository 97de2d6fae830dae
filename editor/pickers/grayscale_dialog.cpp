// Dialog GrayScaleBox: turns the image grey at one of five levels, previewed
// on the image itself; Cancel puts the opening state back.
#include <windows.h>

#include "document/document.h"
#include "pickers/colour_dialog.h"
#include "pickers/pickers.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "ui/help.h"
#include "view/imagewin.h"

namespace {

// The level last chosen, for the run of the program.
int gGreyControl = IDC_GREY_DEFAULT;

struct GreyDialogState {
    OpeningCopies copies;
};

GreyDialogState* StateOf(HWND dialog) {
    return DialogState<GreyDialogState>(dialog);
}

// Always from the opening state, so switching levels never compounds.
void ShowLevel(GreyDialogState* s, int control) {
    // Kept at once, not on OK, so a level tried and then cancelled is still the one selected when
    // the dialog next opens.
    gGreyControl = control;
    const int level = scan::GreyLevelOfControl(control);
    scan::Triplet table[256];
    // Only the first used entries of table are filled below; the rest stay uninitialised, so
    // WriteTable gets the same count.
    const int used = TableEntriesInUse();
    for (int i = 0; i < used; ++i) {
        const scan::Triplet& b = s->copies.base[i];
        // At level 8 the colour 200, 100, 50 has red largest and becomes 200 - 2 * 8 = 184 in all
        // three channels.
        const uint8_t v = scan::GreyValue(b.red, b.green, b.blue, level);
        table[i] = scan::Triplet{v, v, v};
    }
    WriteTable(table, used);
    // Without a pixel copy the colour table alone carries the change. With one, the grey values
    // are computed from the copy and written through copies.rows.
    if (s->copies.pixels) scan::GreyPixels(s->copies.pixels, s->copies.rows, level);
    RebuildDisplayPalette(0);
    RepaintImage();
}

LRESULT OnInitDialog(HWND dialog, LPARAM lParam) {
    auto* s = KeepDialogState<GreyDialogState>(dialog, lParam);
    CheckRadioButton(dialog, IDC_GREY_BRIGHT2, IDC_GREY_DARK2, gGreyControl);
    // The preview starts before any click, so OK pressed straight away keeps the image grey at the
    // remembered level. The opening copies must therefore be filled before this message arrives.
    ShowLevel(s, gGreyControl);
    return TRUE;
}

LRESULT OnLevel(HWND dialog, WORD id, WORD code, LPARAM) {
    if (code == BN_CLICKED) ShowLevel(StateOf(dialog), id);
    return 0;
}

LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    // Nothing is computed here: the last ShowLevel has already changed the image itself.
    FinishColourDialog(dialog);
    return 0;
}

LRESULT OnCancel(HWND dialog, WORD, WORD, LPARAM) {
    CancelColourDialog(dialog, StateOf(dialog)->copies);
    return 0;
}

LRESULT OnHelp(HWND, WORD, WORD, LPARAM) {
    Help(356);
    return 0;
}

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    static const CommandEntry kCommands[] = {
        {IDC_GREY_BRIGHT2, OnLevel}, {IDC_GREY_BRIGHT2 + 1, OnLevel},
        {IDC_GREY_DEFAULT, OnLevel}, {IDC_GREY_DEFAULT + 1, OnLevel},
        {IDC_GREY_DARK2, OnLevel},   {IDOK, OnOk},
        {IDCANCEL, OnCancel},        {IDC_HELP_BUTTON, OnHelp}};
    static const CommandTable kTable = {ORV_TABLE_SIZE(kCommands), kCommands, kDefaultReturnZero};
    return DispatchCommandTable(&kTable, dialog, wParam, lParam);
}

INT_PTR CALLBACK GreyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const MessageEntry kMessages[] = {{WM_INITDIALOG, InitDialogMessage<OnInitDialog>},
                                             {WM_COMMAND, OnCommand}};
    static const MessageTable kTable = {ORV_TABLE_SIZE(kMessages), kMessages, kDefaultReturnZero};
    return INT_PTR(DispatchMessageTable(&kTable, dialog, message, wParam, lParam));
}

} // namespace

int OpenGrayScaleDialog(HWND owner) {
    // The state lives on this stack frame and is passed twice, as the copies for RunColourDialog
    // and whole as the pointer OnInitDialog receives. Any result other than 1 is reported as 0.
    GreyDialogState s{};
    return RunColourDialog(owner, "GrayScaleBox", GreyDialogProc, &s.copies, &s) == 1 ? 1 : 0;
}
