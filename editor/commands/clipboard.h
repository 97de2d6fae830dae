// The clipboard commands of the Edit menu: Cut, Copy, Paste and Paste
// Window, exchanging packed pictures (CF_DIB) with other programs.
#pragma once
#include <windows.h>

LRESULT OnCutCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnCopyCommand(HWND window, WORD id, WORD code, LPARAM lParam);
// Paste (50104) and Paste Window (50105): one handler that knows the id.
LRESULT OnPasteCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// Test seam: how the commands open the clipboard (OpenClipboard unless a
// test makes it fail).
extern BOOL(WINAPI* gOpenClipboardSeam)(HWND owner);
