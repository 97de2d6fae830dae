// Table-driven dispatch used by every window and dialog procedure of the
// editor: a message table maps window messages to handlers, a command table
// maps WM_COMMAND ids to handlers.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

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

// Typed handlers, as windowsx.h's message crackers give them: a table row
// names its handler through the adaptor of the message's shape, and the
// handler takes what the message means instead of unpacking wParam and
// lParam, e.g. {WM_SIZE, SizeMessage<OnSize>} with
// LRESULT OnSize(HWND window, UINT state, int width, int height).

// Mouse messages: the point in client coordinates and the key flags (MK_*).
template <LRESULT (*Handler)(HWND, int x, int y, UINT keys)>
LRESULT MouseMessage(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    return Handler(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), UINT(wParam));
}
// A private message carrying a point as (wParam x, lParam y).
template <LRESULT (*Handler)(HWND, int x, int y)>
LRESULT PointMessage(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    return Handler(window, int(wParam), int(lParam));
}
// WM_SIZE: the kind of size change and the new client size.
template <LRESULT (*Handler)(HWND, UINT state, int width, int height)>
LRESULT SizeMessage(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    return Handler(window, UINT(wParam), int(LOWORD(lParam)), int(HIWORD(lParam)));
}
// WM_TIMER: the timer's id.
template <LRESULT (*Handler)(HWND, UINT_PTR timer)>
LRESULT TimerMessage(HWND window, UINT, WPARAM wParam, LPARAM) {
    return Handler(window, UINT_PTR(wParam));
}
// WM_HSCROLL and WM_VSCROLL: the bar control (null: the window's own bar),
// the request (SB_*) and the thumb position it carries.
template <LRESULT (*Handler)(HWND, HWND control, int request, int position)>
LRESULT ScrollMessage(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    return Handler(window, reinterpret_cast<HWND>(lParam), int(LOWORD(wParam)),
                   int(HIWORD(wParam)));
}
// WM_DRAWITEM: what to draw.
template <LRESULT (*Handler)(HWND, const DRAWITEMSTRUCT& item)>
LRESULT DrawItemMessage(HWND window, UINT, WPARAM, LPARAM lParam) {
    return Handler(window, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
}
// WM_NOTIFY: the notification's header (its full record starts with it).
template <LRESULT (*Handler)(HWND, NMHDR* header)>
LRESULT NotifyMessage(HWND window, UINT, WPARAM, LPARAM lParam) {
    return Handler(window, reinterpret_cast<NMHDR*>(lParam));
}
// WM_INITDIALOG: the creation parameter (the dialog's state record); the
// result says whether the system gives the default control the focus.
template <LRESULT (*Handler)(HWND, LPARAM parameter)>
LRESULT InitDialogMessage(HWND dialog, UINT, WPARAM, LPARAM lParam) {
    return Handler(dialog, lParam);
}
// WM_INITMENU: the menu about to open.
template <LRESULT (*Handler)(HWND, HMENU menu)>
LRESULT InitMenuMessage(HWND window, UINT, WPARAM wParam, LPARAM) {
    return Handler(window, reinterpret_cast<HMENU>(wParam));
}
// WM_MENUSELECT: the item (an id, or a pop-up's position), its MF_* flags
// and the menu; flags 0xFFFF with no menu means the menu closed.
template <LRESULT (*Handler)(HWND, UINT item, UINT flags, HMENU menu)>
LRESULT MenuSelectMessage(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    return Handler(window, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
}
// WM_DISPLAYCHANGE: the new bits per pixel and screen size.
template <LRESULT (*Handler)(HWND, int bitsPerPixel, int width, int height)>
LRESULT DisplayChangeMessage(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    return Handler(window, int(wParam), int(LOWORD(lParam)), int(HIWORD(lParam)));
}
// WM_CAPTURECHANGED: the window that takes the mouse capture (null when it
// was released).
template <LRESULT (*Handler)(HWND, HWND taker)>
LRESULT CaptureChangedMessage(HWND window, UINT, WPARAM, LPARAM lParam) {
    return Handler(window, reinterpret_cast<HWND>(lParam));
}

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
