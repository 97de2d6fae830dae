/*
 * Routes a message or command by scanning its table from the first row. The first match is called
 * and its result returned as it stands; the table's default runs only when no row matches, so a
 * handler wanting default processing must call it itself.
 */
#include "ui/dispatch.h"

namespace {

LRESULT ApplyDefault(int kind, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (kind) {
    case kDefaultWindowProc:
        return DefWindowProcA(window, message, wParam, lParam);
    case kDefaultDialogProc:
        return DefDlgProcA(window, message, wParam, lParam);
    // Zero from a dialog procedure tells the dialog manager the message was not handled.
    default:
        return 0;
    }
}

} // namespace

LRESULT DispatchMessageTable(const MessageTable* table, HWND window, UINT message, WPARAM wParam,
                             LPARAM lParam) {
    for (int i = 0; i < table->count; ++i)
        if (table->entries[i].message == message)
            return table->entries[i].handler(window, message, wParam, lParam);
    return ApplyDefault(table->defaultKind, window, message, wParam, lParam);
}

LRESULT DispatchCommandTable(const CommandTable* table, HWND window, WPARAM wParam, LPARAM lParam) {
    WORD id = LOWORD(wParam);
    for (int i = 0; i < table->count; ++i)
        if (table->entries[i].id == id)
            return table->entries[i].handler(window, id, HIWORD(wParam), lParam);
    return ApplyDefault(table->defaultKind, window, WM_COMMAND, wParam, lParam);
}
