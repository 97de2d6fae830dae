// Table-driven dispatch used by every window and dialog procedure of the
// editor: a message table maps window messages to handlers, a command table
// maps WM_COMMAND ids to handlers.
#pragma once
#include <windows.h>

// What happens to a message no entry handles.
enum DefaultKind {
    kDefaultReturnZero = 0, // dialogs
    kDefaultWindowProc = 1, // windows
    kDefaultDialogProc = 2,
};

typedef LRESULT (*MessageHandler)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
typedef LRESULT (*CommandHandler)(HWND window, WORD id, WORD code, LPARAM lParam);

struct MessageEntry {
    UINT message;
    MessageHandler handler;
};

struct MessageTable {
    int count;
    const MessageEntry* entries;
    int defaultKind;
};

struct CommandEntry {
    WORD id;
    CommandHandler handler;
};

struct CommandTable {
    int count;
    const CommandEntry* entries;
    int defaultKind;
};

// The first entry for the message gets (window, message, wParam, lParam).
LRESULT DispatchMessageTable(const MessageTable* table, HWND window, UINT message, WPARAM wParam,
                             LPARAM lParam);

// The first entry for LOWORD(wParam) gets (window, id, HIWORD(wParam), lParam);
// without one the default kind is applied to WM_COMMAND.
LRESULT DispatchCommandTable(const CommandTable* table, HWND window, WPARAM wParam, LPARAM lParam);

// A dialog's state record travels in its creation parameter: WM_INITDIALOG
// keeps it in the window, every later handler takes it from there.
template <class State> State* KeepDialogState(HWND dialog, LPARAM parameter) {
    SetWindowLongPtrA(dialog, GWLP_USERDATA, LONG_PTR(parameter));
    return reinterpret_cast<State*>(parameter);
}
template <class State> State* DialogState(HWND dialog) {
    return reinterpret_cast<State*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

#define ORV_TABLE_SIZE(entries) int(sizeof(entries) / sizeof((entries)[0]))
