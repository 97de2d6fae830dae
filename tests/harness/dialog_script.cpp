#include "dialog_script.h"

#include <gtest/gtest.h>

#include <utility>

namespace orvtest {

namespace {

// One script runs at a time: the dialogs are modal on the test thread.
struct PendingScript {
    const char* name = "";
    int markerId = 0;
    std::function<void(HWND)> script;
    int waits = 0;
};
PendingScript pending;

// Tries for half a second at 5 ms a try before giving up on the dialog.
const int kMaxWaits = 100;

BOOL CALLBACK FindMarkedDialog(HWND w, LPARAM found) {
    char cls[16];
    if (GetClassNameA(w, cls, sizeof cls) && std::string(cls) == "#32770" &&
        GetDlgItem(w, pending.markerId)) {
        *reinterpret_cast<HWND*>(found) = w;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK RunPendingScript(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindMarkedDialog, LPARAM(&dialog));
    // The modal loop shows the dialog the first time its queue is empty.
    if ((!dialog || !IsWindowVisible(dialog)) && ++pending.waits < kMaxWaits) {
        SetTimer(nullptr, 0, 5, RunPendingScript);
        return;
    }
    if (!dialog) {
        ADD_FAILURE() << "dialog " << pending.name << " not found";
        return;
    }
    // Taken out first: the script may itself run a script for a dialog it
    // opens, which replaces the pending one.
    std::function<void(HWND)> script = std::move(pending.script);
    script(dialog);
    if (IsWindowVisible(dialog)) EndDialog(dialog, 77);
}

} // namespace

INT_PTR RunDialogScript(const char* name, int markerId, const std::function<INT_PTR()>& show,
                        std::function<void(HWND)> script) {
    pending.name = name;
    pending.markerId = markerId;
    pending.script = std::move(script);
    pending.waits = 0;
    SetTimer(nullptr, 0, 1, RunPendingScript);
    return show();
}

std::string DialogText(HWND dialog, int id) {
    char buf[64];
    GetDlgItemTextA(dialog, id, buf, sizeof buf);
    return buf;
}

void TypeInto(HWND dialog, int id, const char* text) {
    SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1);
    SendDlgItemMessageA(dialog, id, EM_REPLACESEL, TRUE, LPARAM(text));
}

void PressButton(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
}

} // namespace orvtest
