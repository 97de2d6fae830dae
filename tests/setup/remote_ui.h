// Driving another process's windows by messages, as a user would: finding
// its pages and message boxes, reading their texts and pressing buttons.
// Every wait gives up after a while, so a program that never shows what is
// expected fails the test instead of hanging it.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace remote {

inline std::string ClassOf(HWND w) {
    char name[64] = "";
    GetClassNameA(w, name, sizeof name);
    return name;
}

// WM_GETTEXT, which the system carries across processes.
inline std::string Text(HWND w) {
    char buffer[8192] = "";
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(w, WM_GETTEXT, sizeof buffer, LPARAM(buffer), SMTO_ABORTIFHUNG, 5000,
                             &result))
        return "";
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

inline std::string ControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control ? Text(control) : "(no control " + std::to_string(id) + ")";
}

inline void SetText(HWND dialog, int id, const std::string& text) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(GetDlgItem(dialog, id), WM_SETTEXT, 0, LPARAM(text.c_str()),
                        SMTO_ABORTIFHUNG, 5000, &result);
}

inline void Press(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
}

struct WindowSearch {
    DWORD process;
    std::vector<HWND> found;
};

inline BOOL CALLBACK CollectProcessWindow(HWND w, LPARAM p) {
    WindowSearch* s = reinterpret_cast<WindowSearch*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == s->process && IsWindowVisible(w)) s->found.push_back(w);
    return TRUE;
}

inline BOOL CALLBACK CollectChild(HWND w, LPARAM p) {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
    return TRUE;
}

inline std::vector<HWND> TopWindows(DWORD process) {
    WindowSearch search{process, {}};
    EnumWindows(CollectProcessWindow, LPARAM(&search));
    return search.found;
}

inline std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(parent, CollectChild, LPARAM(&found));
    return found;
}

// Polls until find returns a window, for up to the given seconds.
inline HWND WaitFor(const std::function<HWND()>& find, int seconds = 60) {
    for (int i = 0; i < seconds * 50; ++i) {
        if (HWND w = find()) return w;
        Sleep(20);
    }
    return nullptr;
}

inline bool IsDialog(HWND w) {
    return ClassOf(w) == "#32770";
}

// A page or browser of the process: the dialog that holds the marker
// control (and not the one it must not hold, when given).
inline HWND FindPage(DWORD process, int marker, int without = 0) {
    for (HWND w : TopWindows(process))
        if (IsDialog(w) && GetDlgItem(w, marker) && !(without && GetDlgItem(w, without))) return w;
    return nullptr;
}

// A message box: a dialog with buttons and no edits, lists or the progress
// strip of the installer's copy page.
inline bool IsMessageBox(HWND w) {
    if (!IsDialog(w) || GetDlgItem(w, 214)) return false;
    bool buttons = false;
    for (HWND child : Children(w)) {
        std::string cls = ClassOf(child);
        if (cls == "Edit" || cls == "SysListView32" || cls == "ComboBox") return false;
        buttons = buttons || cls == "Button";
    }
    return buttons;
}

// The texts of a message box's static controls, joined.
inline std::string MessageText(HWND box) {
    std::string text;
    for (HWND child : Children(box))
        if (ClassOf(child) == "Static") {
            std::string part = Text(child);
            if (!part.empty()) text += text.empty() ? part : " " + part;
        }
    return text;
}

// A shown message box; its text is read to be sure it is ready (a window
// whose program is busy answers no text yet).
inline HWND FindMessageBox(DWORD process) {
    for (HWND w : TopWindows(process))
        if (IsMessageBox(w) && !MessageText(w).empty()) return w;
    return nullptr;
}

} // namespace remote
