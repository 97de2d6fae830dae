// The clipboard commands of the Edit menu: Cut, Copy, Paste and Paste
// Window, exchanging packed pictures (CF_DIB) with other programs.
#pragma once
#include <windows.h>

LRESULT OnCutCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnCopyCommand(HWND window, WORD id, WORD code, LPARAM lParam);
// Paste (50104) and Paste Window (50105): one handler that knows the id.
LRESULT OnPasteCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// What the clipboard commands need from the composition root, which
// installs them when the main window is made. savePrompt: Paste Window
// replaces the image, so a modified one is offered for saving first; true
// goes on (saved, or left unsaved by choice), false keeps the image.
// Without it a modified image is never replaced. chooseSelectTool: a pasted
// picture floats, so the select tool is chosen and its button pressed.
struct ClipboardShellHooks {
    bool (*savePrompt)();
    void (*chooseSelectTool)();
};
void SetClipboardShellHooks(const ClipboardShellHooks& hooks);

// Test seam: how the commands open the clipboard (OpenClipboard unless a
// test makes it fail).
extern BOOL(WINAPI* gOpenClipboardSeam)(HWND owner);
