// Dialog IDD_OPTION: whether a lifted selection leaves the background
// colour behind, whether the transparent colour of a placed selection lets
// the image show through, and how many undo pages an image keeps.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>

#include "document/colours.h"
#include "document/document.h"
#include "document/settings.h"
#include "document/undo.h"
#include "pickers/pickers.h"
#include "resource.h"
#include "shell/command_list.h"
#include "shell/options_ids.h"
#include "ui/dispatch.h"
#include "ui/help.h"

namespace {

constexpr int kHelpContext = 293;

// Lives on the stack of OnOptionsCommand for as long as the dialog runs. The check boxes change
// the settings at once, so OnCancel needs these copies to undo them.
struct OptionsState {
    int background, transparent; // the options as the dialog found them
};

// At 24 bits a slot is shown as its colour, at lower depths as its palette index. The longest
// text, R=255 G=255, B=255, fits the buffer easily.
void ShowSlot(HWND dialog, int id, int slot) {
    char text[48];
    if (gDocument.image.logicalDepth == 24) {
        const COLORREF c = SlotColour(slot);
        std::snprintf(text, sizeof text, "R=%d G=%d, B=%d", GetRValue(c), GetGValue(c),
                      GetBValue(c));
    } else {
        std::snprintf(text, sizeof text, "%d", SlotIndex(slot));
    }
    SetDlgItemTextA(dialog, id, text);
}

bool Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

// A colour can be chosen only while its option is on, so this must run after each change of the
// options.
void EnableMapButtons(HWND dialog) {
    EnableWindow(GetDlgItem(dialog, IDC_OPT_BACKGROUND_MAP), gSettings.backgroundOption != 0);
    EnableWindow(GetDlgItem(dialog, IDC_OPT_TRANSPARENT_MAP), gSettings.transparentOption != 0);
}

LRESULT OnInitDialog(HWND dialog, LPARAM parameter) {
    OptionsState* s = KeepDialogState<OptionsState>(dialog, parameter);
    // Saved before any control can change the settings.
    s->background = gSettings.backgroundOption;
    s->transparent = gSettings.transparentOption;
    EnableMapButtons(dialog);
    ShowSlot(dialog, IDC_OPT_BACKGROUND_TEXT, kSlotBackground);
    ShowSlot(dialog, IDC_OPT_TRANSPARENT_TEXT, kSlotTransparent);
    CheckDlgButton(dialog, IDC_OPT_BACKGROUND, s->background ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_OPT_TRANSPARENT, s->transparent ? BST_CHECKED : BST_UNCHECKED);
    HWND spin = GetDlgItem(dialog, IDC_OPT_UNDO_SPIN);
    SendMessageA(spin, UDM_SETBUDDY, WPARAM(GetDlgItem(dialog, IDC_OPT_UNDO_PAGES)), 0);
    SendMessageA(spin, UDM_SETRANGE32, kUndoLimitMin, kUndoLimitMax);
    SendMessageA(spin, UDM_SETPOS32, 0, gUndo.limit);
    // OnOk reads the text of the edit and not the position of the spin control, so the text must
    // start as the present limit in digits.
    SetDlgItemInt(dialog, IDC_OPT_UNDO_PAGES, UINT(gUndo.limit), FALSE);
    return TRUE;
}

// A check box flips its option at once.
LRESULT OnOptionBox(HWND dialog, WORD, WORD, LPARAM) {
    // The setter takes both options together, so both boxes are read whichever one was clicked.
    SetSelectionOptions(Checked(dialog, IDC_OPT_BACKGROUND), Checked(dialog, IDC_OPT_TRANSPARENT));
    EnableMapButtons(dialog);
    return 0;
}

LRESULT OnColourMap(HWND dialog, WORD id, WORD, LPARAM) {
    const bool background = id == IDC_OPT_BACKGROUND_MAP;
    // The slot is set before the map opens, and the text is refreshed once OpenColourMap has
    // returned.
    SetColourMapSlot(background ? kSlotBackground : kSlotTransparent);
    OpenColourMap(dialog, kColourMapLocked);
    if (background)
        ShowSlot(dialog, IDC_OPT_BACKGROUND_TEXT, kSlotBackground);
    else
        ShowSlot(dialog, IDC_OPT_TRANSPARENT_TEXT, kSlotTransparent);
    return 0;
}

// Checks the page count before it closes the dialog. An entry that is no number or out of range
// sets the limit to 2, shows the message and leaves the dialog open with the focus on the edit.
LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    CloseHelp();
    char text[16];
    GetDlgItemTextA(dialog, IDC_OPT_UNDO_PAGES, text, sizeof text);
    char* end = nullptr;
    const unsigned long pages = std::strtoul(text, &end, 10);
    // strtoul alone would take leading blanks and signs, and would stop quietly at the first other
    // character. The first character must therefore be a digit and the parse must reach the end:
    // 12 passes, while 12a, -3 and an empty text do not.
    const bool number = text[0] >= '0' && text[0] <= '9' && *end == 0;
    if (!number || pages < unsigned(kUndoLimitMin) || pages > unsigned(kUndoLimitMax)) {
        SetUndoLimit(2);
        MessageBoxA(dialog, "This is a incorrect number of Undo pages", nullptr, MB_ICONHAND);
        SetFocus(GetDlgItem(dialog, IDC_OPT_UNDO_PAGES));
        return 0;
    }
    SetUndoLimit(int(pages));
    SetSelectionOptions(Checked(dialog, IDC_OPT_BACKGROUND), Checked(dialog, IDC_OPT_TRANSPARENT));
    EndDialog(dialog, 1);
    return 0;
}

LRESULT OnCancel(HWND dialog, WORD, WORD, LPARAM) {
    const OptionsState* s = DialogState<OptionsState>(dialog);
    CloseHelp();
    // Puts back the two options the check boxes may have changed. The undo limit from the edit is
    // not applied on this way out.
    SetSelectionOptions(s->background, s->transparent);
    EndDialog(dialog, 0);
    return 0;
}

LRESULT OnHelpButton(HWND, WORD, WORD, LPARAM) {
    Help(kHelpContext);
    return 0;
}

const CommandEntry kCommands[] = {
    {IDC_OPT_BACKGROUND, OnOptionBox},
    {IDC_OPT_TRANSPARENT, OnOptionBox},
    {IDC_OPT_BACKGROUND_MAP, OnColourMap},
    {IDC_OPT_TRANSPARENT_MAP, OnColourMap},
    {IDOK, OnOk},
    {IDCANCEL, OnCancel},
    {IDC_HELP_BUTTON, OnHelpButton},
};
const CommandTable kCommandTable = {ORV_TABLE_SIZE(kCommands), kCommands, kDefaultReturnZero};

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kCommandTable, dialog, wParam, lParam);
}

const MessageEntry kMessages[] = {{WM_INITDIALOG, InitDialogMessage<OnInitDialog>},
                                  {WM_COMMAND, OnCommand}};
// Zero tells the dialog manager that a message was not handled, so it does its own default work.
const MessageTable kMessageTable = {ORV_TABLE_SIZE(kMessages), kMessages, kDefaultReturnZero};

INT_PTR CALLBACK OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kMessageTable, dialog, message, wParam, lParam);
}

} // namespace

// The up-down class must be registered before the dialog is created, because a template naming an
// unknown class makes the creation fail. DialogBoxParamA returns only when the dialog has closed,
// so the local state outlives its use.
LRESULT OnOptionsCommand(HWND window, WORD, WORD, LPARAM) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    OptionsState state{};
    DialogBoxParamA(GetModuleHandleA(nullptr), "IDD_OPTION", window, OptionsProc, LPARAM(&state));
    return 0;
}
