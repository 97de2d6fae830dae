// Table-driven dispatch for the installer's and uninstaller's windows and
// pages: a message table maps window messages to handlers and a command
// table maps WM_COMMAND ids to handlers, as in the editor.
#pragma once
#include <windows.h>

namespace dispatch {

typedef LRESULT (*MessageHandler)(HWND window, WPARAM wParam, LPARAM lParam);
typedef LRESULT (*CommandHandler)(HWND window, WORD code, LPARAM lParam);

struct MessageEntry {
    UINT message;
    MessageHandler handler;
};

struct CommandEntry {
    WORD id;
    CommandHandler handler;
};

struct Tables {
    const MessageEntry* messages;
    int messageCount;
    const CommandEntry* commands;
    int commandCount;
};

// Runs the handler for the message (WM_COMMAND through the command table);
// false when there is none.
inline bool Dispatch(const Tables& tables, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                     LRESULT* result) {
    if (message == WM_COMMAND) {
        for (int i = 0; i < tables.commandCount; ++i)
            if (tables.commands[i].id == LOWORD(wParam)) {
                *result = tables.commands[i].handler(window, HIWORD(wParam), lParam);
                return true;
            }
    }
    for (int i = 0; i < tables.messageCount; ++i)
        if (tables.messages[i].message == message) {
            *result = tables.messages[i].handler(window, wParam, lParam);
            return true;
        }
    return false;
}

// A window procedure's lookup; unhandled messages go to DefWindowProc.
inline LRESULT WindowDispatch(const Tables& tables, HWND window, UINT message, WPARAM wParam,
                              LPARAM lParam) {
    LRESULT result = 0;
    if (Dispatch(tables, window, message, wParam, lParam, &result)) return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

// A dialog procedure's lookup; unhandled messages return FALSE.
inline INT_PTR DialogDispatch(const Tables& tables, HWND dialog, UINT message, WPARAM wParam,
                              LPARAM lParam) {
    LRESULT result = 0;
    if (Dispatch(tables, dialog, message, wParam, lParam, &result)) return INT_PTR(result);
    return FALSE;
}

} // namespace dispatch

#define ORV_COUNT(entries) int(sizeof(entries) / sizeof((entries)[0]))
#define ORV_TABLES(messages, commands)                                                             \
    dispatch::Tables {                                                                             \
        messages, ORV_COUNT(messages), commands, ORV_COUNT(commands)                               \
    }
