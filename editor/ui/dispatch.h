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

#define ORV_TABLE_SIZE(entries) int(sizeof(entries) / sizeof((entries)[0]))
