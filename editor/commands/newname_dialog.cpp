// Dialog IDD_NEW_NAME: the name a filter is saved under.
#include <windows.h>

#include "commands/filters.h"
#include "resource.h"
#include "ui/dispatch.h"

namespace {

// Lives on AskNewFilterName's stack, which holds because DialogBoxParamA returns only after the
// dialog has ended.
struct NewNameState {
    const char* text; // what the edit starts with
};

LRESULT OnInitDialog(HWND dialog, LPARAM lParam) {
    auto* s = reinterpret_cast<NewNameState*>(lParam);
    SetWindowLongPtrA(dialog, GWLP_USERDATA, LONG_PTR(s));
    // One less than the buffer leaves room for the terminator, so a name typed to the limit
    // reaches OnOk whole.
    SendDlgItemMessageA(dialog, IDC_NEW_NAME, EM_LIMITTEXT, sizeof gFilters.newName - 1, 0);
    SetDlgItemTextA(dialog, IDC_NEW_NAME, s->text ? s->text : "");
    return TRUE;
}

LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    char name[sizeof gFilters.newName];
    GetDlgItemTextA(dialog, IDC_NEW_NAME, name, sizeof name);
    // The name is stored before the dialog ends, so it is already in place when AskNewFilterName
    // returns true. Cancel leaves it untouched.
    SetNewFilterName(name);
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

INT_PTR CALLBACK NewNameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const MessageEntry kMessages[] = {{WM_INITDIALOG, InitDialogMessage<OnInitDialog>},
                                             {WM_COMMAND, OnCommand}};
    static const MessageTable kTable = {ORV_TABLE_SIZE(kMessages), kMessages, kDefaultReturnZero};
    return INT_PTR(DispatchMessageTable(&kTable, dialog, message, wParam, lParam));
}

} // namespace

// Only OnOk ends the dialog with 1. Cancel gives 0 and a dialog that could not be created gives
// -1, so both come back as false.
bool AskNewFilterName(HWND owner, const char* text) {
    NewNameState s{text};
    return DialogBoxParamA(GetModuleHandleA(nullptr), "IDD_NEW_NAME", owner, NewNameDialogProc,
                           LPARAM(&s)) == 1;
}
